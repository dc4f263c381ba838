// Helpers shared by the Glimvarn tests: small bitmaps painted pixel by
// pixel, a score stand-in that records the calls it receives, a working
// directory of the test's own, file contents, and a render's start.
#pragma once

#include "additive_synthesis.h"
#include "automation/interfaces.h"
#include "framework/tests/hex_bytes.h"
#include "framework/tests/temporary_directory.h"
#include "image_pixels.h"
#include "score_stand_ins.h"

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace morvane::glimvarn::test_support {

// Claims the sound file of base's render and starts it, as the main
// dialog's additive synthesis does once the files are written.
inline void startRenderOf(const std::string& base, const Pause& pause = nullptr)
{
    const framework::CsoundRender render = additiveRender(base, "Glimvarn");
    startAdditiveRender(render, framework::claimRender(render), pause);
}

inline std::uint32_t rgb(int red, int green, int blue)
{
    return 0xFF000000u | static_cast<std::uint32_t>(red) << 16 |
           static_cast<std::uint32_t>(green) << 8 | static_cast<std::uint32_t>(blue);
}

// A black bitmap to paint on.
class Canvas
{
public:
    Canvas(std::int32_t width, std::int32_t height)
        : m_width(width), m_height(height),
          m_words(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), rgb(0, 0, 0))
    {
    }

    Canvas& set(std::int32_t x, std::int32_t y, std::uint32_t colour)
    {
        m_words[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                static_cast<std::size_t>(x)] = colour;
        return *this;
    }
    // Columns first to last, both included, of one row.
    Canvas& bar(std::int32_t y, std::int32_t first, std::int32_t last, std::uint32_t colour)
    {
        for (std::int32_t x = first; x <= last; ++x)
            set(x, y, colour);
        return *this;
    }

    ImagePixels pixels() const { return ImagePixels(m_width, m_height, m_words); }

    QImage image() const
    {
        QImage image(m_width, m_height, QImage::Format_RGB32);
        for (std::int32_t y = 0; y < m_height; ++y)
            for (std::int32_t x = 0; x < m_width; ++x)
                image.setPixel(
                    x, y,
                    m_words[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                            static_cast<std::size_t>(x)]);
        return image;
    }

private:
    std::int32_t m_width;
    std::int32_t m_height;
    std::vector<std::uint32_t> m_words;
};

// A fresh temporary directory that is the current directory for the test's
// lifetime, since the programs' files are named relative to it.
class WorkingDirectory
{
public:
    WorkingDirectory() : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(m_directory.path());
    }
    ~WorkingDirectory() { std::filesystem::current_path(m_previous); }

    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    std::string file(std::string_view name) const { return m_directory.file(name); }
    const std::filesystem::path& path() const { return m_directory.path(); }

private:
    framework::test_support::TemporaryDirectory m_directory;
    std::filesystem::path m_previous;
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using framework::test_support::bytes;

using client::testing::RecordingScore;
using client::testing::ScoreCall;

} // namespace morvane::glimvarn::test_support
