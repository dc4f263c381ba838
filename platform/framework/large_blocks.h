// Memory for arrays and buffers that may grow large, such as the notes of a
// score or the bytes of a file.
//
// A process that reads a large file spends much of its time on the first
// touch of fresh memory, page by page. Blocks of a huge page and more are
// therefore mapped from the kernel on their own, with transparent huge pages
// asked for, which the kernel gives where it offers them; a GrowableBlock
// grows and shrinks by remapping its pages, never by copying. Smaller
// blocks come from the C library's allocator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace morvane::framework {

// From this size on a block is mapped on its own, in whole huge pages.
inline constexpr std::size_t MappedThreshold = std::size_t{2} << 20;

// A block of at least `bytes` bytes, which must be given back with the same
// size. Throws std::bad_alloc.
void* allocateLargeBlock(std::size_t bytes);
void releaseLargeBlock(void* block, std::size_t bytes) noexcept;

// An allocator for containers that may grow large.
template <class T> class LargeBlockAllocator
{
public:
    using value_type = T;

    LargeBlockAllocator() = default;
    template <class U> LargeBlockAllocator(const LargeBlockAllocator<U>&) {}

    T* allocate(std::size_t count)
    {
        if (count > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(allocateLargeBlock(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept
    {
        releaseLargeBlock(block, count * sizeof(T));
    }

    template <class U> bool operator==(const LargeBlockAllocator<U>&) const { return true; }
};

// Pages mapped from the kernel for one block alone, and unmapped when it
// ends, whatever its size. A block of some hundred KiB that the C library
// maps and frees again makes it take later blocks of up to that size from
// its heap instead, where it may keep them after they are freed; a buffer
// that lives for one task, such as those of threads that read a file in
// pieces, should leave the allocator as it found it.
class MappedBlock
{
public:
    // Throws std::bad_alloc.
    explicit MappedBlock(std::size_t bytes);
    MappedBlock(const MappedBlock&) = delete;
    MappedBlock& operator=(const MappedBlock&) = delete;
    ~MappedBlock();

    char* data() const { return m_data; }

private:
    char* m_data;
    std::size_t m_size;
};

class GrowableBlock
{
public:
    static constexpr std::size_t MappedThreshold = framework::MappedThreshold;

    GrowableBlock() = default;
    GrowableBlock(GrowableBlock&& other) noexcept;
    GrowableBlock& operator=(GrowableBlock&& other) noexcept;
    GrowableBlock(const GrowableBlock&) = delete;
    GrowableBlock& operator=(const GrowableBlock&) = delete;
    ~GrowableBlock();

    void* data() const { return m_data; }
    // The bytes the block holds; at least what the last resize asked for.
    std::size_t size() const { return m_size; }

    // Makes the block hold at least `bytes` bytes, keeping its first bytes
    // up to the smaller of the two sizes; the block may move, and the bytes
    // beyond the old size are unspecified. Throws std::bad_alloc, leaving the
    // block as it was. A size of 0 releases the block.
    void resize(std::size_t bytes);

private:
    void release() noexcept;

    void* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
};

} // namespace morvane::framework
