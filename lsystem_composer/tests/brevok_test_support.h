// Helpers shared by the Brevok tests: a working directory of their own, a
// score stand-in that records the calls it receives, and file contents.
#pragma once

#include "automation/interfaces.h"
#include "framework/tests/temporary_directory.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace morvane::brevok::test_support {

// A fresh temporary directory that is the current directory for the test's
// lifetime, since Iterate's work files live in the current directory.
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

inline void writeFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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

// One call that reached the score stand-in: the member's position, the call
// kind and the argument values.
struct ScoreCall
{
    automation::DispId id = 0;
    std::uint16_t flags = 0;
    std::vector<automation::Variant> arguments;
};

// Stands in for the score object: records every call by member position
// and answers with an empty result.
class RecordingScore final : public automation::Dispatch
{
public:
    static constexpr automation::DispId NoteCount = 9;
    static constexpr automation::DispId ScaleActualToTarget = 37;
    static constexpr automation::DispId SaveToInsideFile = 40;
    static constexpr automation::DispId NoteAdd = 43;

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
                               automation::Variant* result, automation::ExceptionInfo*) override
    {
        ScoreCall call{id, flags, {}};
        for (const automation::Variant& argument : arguments)
            call.arguments.push_back(argument.value());
        m_calls.push_back(std::move(call));
        if (result) {
            const auto answer = m_answers.find(id);
            *result = answer == m_answers.end() ? automation::Variant() : answer->second;
        }
        return automation::hresult::Ok;
    }

    // The result every later call of the member gets.
    void answer(automation::DispId id, automation::Variant result) { m_answers[id] = result; }

    const std::vector<ScoreCall>& calls() const { return m_calls; }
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
    std::map<automation::DispId, automation::Variant> m_answers;
};

} // namespace morvane::brevok::test_support
