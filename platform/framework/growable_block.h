// Raw memory for arrays that may grow large, such as the notes of a score.
//
// A process that reads a large file spends much of its time on the first
// touch of fresh memory, page by page. Blocks of a huge page and more are
// therefore mapped from the kernel with transparent huge pages asked for,
// and they grow and shrink by remapping their pages, never by copying.
// Smaller blocks come from the C library's allocator.
#pragma once

#include <cstddef>

namespace morvane::framework {

class GrowableBlock
{
public:
    // From this size on a block is mapped on its own, in whole huge pages.
    static constexpr std::size_t MappedThreshold = std::size_t{2} << 20;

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
