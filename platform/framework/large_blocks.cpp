/*
 * Allocates blocks below MappedThreshold from malloc, and larger ones as private anonymous
 * mappings rounded up to whole multiples of the threshold. releaseLargeBlock repeats that rounding
 * from the size alone, so each caller must pass back the size it allocated. GrowableBlock records
 * the kind it holds in m_mapped, and it stays mapped once a resize reaches the threshold.
 */
#include "framework/large_blocks.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace morvane::framework {

namespace {

constexpr std::size_t PageSize = 4096;

std::size_t roundedUp(std::size_t bytes, std::size_t unit)
{
    // Refuses sizes whose rounding would wrap past SIZE_MAX; roundedUp of 3 MiB by 2 MiB gives 4
    // MiB.
    if (bytes > SIZE_MAX - unit)
        throw std::bad_alloc();
    return (bytes + unit - 1) / unit * unit;
}

// Maps fresh zeroed pages and asks for huge pages behind them; a kernel that
// offers none gives ordinary pages, which work the same.
void* mapPages(std::size_t bytes)
{
    void* pages =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    ::madvise(pages, bytes, MADV_HUGEPAGE);
    return pages;
}

} // namespace

void* allocateLargeBlock(std::size_t bytes)
{
    if (bytes >= MappedThreshold)
        return mapPages(roundedUp(bytes, MappedThreshold));
    // malloc(0) may return null, so one byte is asked for, which keeps null meaning failure.
    if (void* block = std::malloc(bytes == 0 ? 1 : bytes))
        return block;
    throw std::bad_alloc();
}

void releaseLargeBlock(void* block, std::size_t bytes) noexcept
{
    // The size was rounded up without overflow when the block was made.
    if (bytes >= MappedThreshold)
        ::munmap(block, (bytes + MappedThreshold - 1) / MappedThreshold * MappedThreshold);
    else
        std::free(block);
}

MappedBlock::MappedBlock(std::size_t bytes)
    : m_size(roundedUp(std::max<std::size_t>(bytes, 1), PageSize))
{
    // At least one page, so even a zero size maps something that munmap can take back.
    m_data = static_cast<char*>(mapPages(m_size));
}

MappedBlock::~MappedBlock()
{
    ::munmap(m_data, m_size);
}

GrowableBlock::GrowableBlock(GrowableBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, false))
{
}

GrowableBlock& GrowableBlock::operator=(GrowableBlock&& other) noexcept
{
    // Without this check, a self-move would release the block and then take nothing back.
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

GrowableBlock::~GrowableBlock()
{
    release();
}

void GrowableBlock::release() noexcept
{
    if (m_mapped)
        ::munmap(m_data, m_size);
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_mapped = false;
}

void GrowableBlock::resize(std::size_t bytes)
{
    if (bytes == 0) {
        release();
        return;
    }
    if (m_mapped) {
        // The pages move, or the mapping grows where it is; the kernel keeps
        // the huge-page request of the mapping for the pages it adds.
        const std::size_t size =
            roundedUp(bytes, bytes >= MappedThreshold ? MappedThreshold : PageSize);
        // A mapped block shrinks only to whole 4 KiB pages below the threshold and never returns
        // to malloc; a resize to 5000 bytes gives 8192.
        if (size == m_size)
            return;
        // On failure the old mapping is untouched, so the block stays as it was.
        void* moved = ::mremap(m_data, m_size, size, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
            throw std::bad_alloc();
        m_data = moved;
        m_size = size;
        return;
    }
    // realloc of a null pointer allocates afresh for a first resize.
    if (bytes < MappedThreshold) {
        void* grown = std::realloc(m_data, bytes);
        if (grown == nullptr)
            throw std::bad_alloc();
        m_data = grown;
        m_size = bytes;
        return;
    }
    const std::size_t size = roundedUp(bytes, MappedThreshold);
    void* pages = mapPages(size);
    if (m_data != nullptr)
        std::memcpy(pages, m_data, m_size);
    std::free(m_data);
    m_data = pages;
    m_size = size;
    m_mapped = true;
}

} // namespace morvane::framework
