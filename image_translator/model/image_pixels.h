// The pixels of a bitmap as the translations read them.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>

namespace morvane::glimvarn {

// A non-owning view of a bitmap whose pixels are 32-bit words 0xAARRGGBB
// (the layout of Qt's RGB32 images; the top byte is ignored), row by row
// from the top, each row `width` words long.
class ImagePixels
{
public:
    ImagePixels(std::int32_t width, std::int32_t height, std::span<const std::uint32_t> words)
        : m_width(width), m_height(height), m_words(words)
    {
        if (width <= 0 || height <= 0)
            throw std::invalid_argument("an image needs at least one row and one column");
        if (words.size() / static_cast<std::size_t>(width) < static_cast<std::size_t>(height))
            throw std::invalid_argument("fewer pixels than the image's size");
    }

    std::int32_t width() const { return m_width; }
    std::int32_t height() const { return m_height; }

    std::uint32_t pixel(std::int32_t x, std::int32_t y) const
    {
        return m_words[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                       static_cast<std::size_t>(x)];
    }

private:
    std::int32_t m_width;
    std::int32_t m_height;
    std::span<const std::uint32_t> m_words;
};

inline int redOf(std::uint32_t pixel)
{
    return static_cast<int>((pixel >> 16) & 0xFF);
}
inline int greenOf(std::uint32_t pixel)
{
    return static_cast<int>((pixel >> 8) & 0xFF);
}
inline int blueOf(std::uint32_t pixel)
{
    return static_cast<int>(pixel & 0xFF);
}

// The pixel as a colour value with red in its lowest byte, green in the
// second and blue in the third: 65536 * blue + 256 * green + red.
inline std::uint32_t colourValueOf(std::uint32_t pixel)
{
    return static_cast<std::uint32_t>(blueOf(pixel)) << 16 |
           static_cast<std::uint32_t>(greenOf(pixel)) << 8 |
           static_cast<std::uint32_t>(redOf(pixel));
}

} // namespace morvane::glimvarn
