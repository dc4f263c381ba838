// Helpers shared by the Glimvarn tests: small bitmaps painted pixel by
// pixel, a score stand-in that records the calls it receives, a working
// directory of the test's own, and file contents.
#pragma once

#include "automation/interfaces.h"
#include "framework/tests/temporary_directory.h"
#include "image_pixels.h"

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

// Bytes written as hexadecimal pairs, blanks ignored: "02 00" is 0x02 0x00.
inline std::string bytes(std::string_view hex)
{
    std::string out;
    int high = -1;
    for (const char c : hex) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<char>(high * 16 + digit));
            high = -1;
        }
    }
    return out;
}

// One call that reached the score stand-in.
struct ScoreCall
{
    automation::DispId id = 0;
    std::uint16_t flags = 0;
    std::vector<automation::Variant> arguments;
};

// Stands in for the score object: records every call by member position
// and answers with an empty result, or fails the members it is told to.
class RecordingScore final : public automation::Dispatch
{
public:
    static constexpr automation::DispId Filename = 7;
    static constexpr automation::DispId NoteCount = 9;
    static constexpr automation::DispId OutputSoundfilePlay = 20;
    static constexpr automation::DispId DoModal = 21;
    static constexpr automation::DispId Import = 29;
    static constexpr automation::DispId NoteAdd = 43;
    static constexpr automation::DispId Open = 50;

    automation::HResult queryInterface(const automation::Guid&, void** object) override
    {
        *object = static_cast<Dispatch*>(this);
        addRef();
        return automation::hresult::Ok;
    }
    std::uint32_t addRef() override { return ++m_references; }
    std::uint32_t release() override
    {
        const std::uint32_t left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    automation::HResult idOfName(std::string_view, automation::DispId*) override
    {
        return automation::hresult::UnknownName;
    }
    automation::HResult memberInfo(automation::DispId, automation::MemberInfo*) override
    {
        return automation::hresult::MemberNotFound;
    }
    automation::HResult invoke(automation::DispId id, std::uint16_t flags,
                               std::span<automation::Variant> arguments,
                               automation::Variant* result,
                               automation::ExceptionInfo* exception) override
    {
        ScoreCall call{id, flags, {}};
        for (const automation::Variant& argument : arguments)
            call.arguments.push_back(argument.value());
        m_calls.push_back(std::move(call));
        if (m_failing.contains(id)) {
            if (exception)
                *exception = {automation::InternalApplicationError,
                              automation::InternalApplicationErrorText};
            return automation::hresult::Exception;
        }
        if (result)
            *result = automation::Variant();
        return automation::hresult::Ok;
    }

    // Every later call of the member fails as a member failure does.
    void fail(automation::DispId id) { m_failing.insert(id); }

    const std::vector<ScoreCall>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    std::vector<automation::DispId> ids() const
    {
        std::vector<automation::DispId> ids;
        for (const ScoreCall& call : m_calls)
            ids.push_back(call.id);
        return ids;
    }
    std::size_t countOf(automation::DispId id) const
    {
        return static_cast<std::size_t>(std::count_if(
            m_calls.begin(), m_calls.end(), [id](const ScoreCall& call) { return call.id == id; }));
    }
    // The string argument of every call of the member.
    std::vector<std::string> texts(automation::DispId id) const
    {
        std::vector<std::string> texts;
        for (const ScoreCall& call : m_calls)
            if (call.id == id)
                texts.push_back(call.arguments.at(0).string());
        return texts;
    }
    // The p-fields of every NoteAdd, in order.
    std::vector<std::vector<double>> notes() const
    {
        std::vector<std::vector<double>> notes;
        for (const ScoreCall& call : m_calls) {
            if (call.id != NoteAdd)
                continue;
            std::vector<double>& fields = notes.emplace_back();
            for (const automation::Variant& argument : call.arguments)
                fields.push_back(argument.r8());
        }
        return notes;
    }

private:
    std::uint32_t m_references = 0;
    std::vector<ScoreCall> m_calls;
    std::set<automation::DispId> m_failing;
};

} // namespace morvane::glimvarn::test_support
