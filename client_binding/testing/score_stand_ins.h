// Stand-ins for the score object, for tests and benchmarks of the client
// programs: they answer the binding's calls by member position without the
// score server.
#pragma once

#include "automation/interfaces.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace morvane::client::testing {

// The reference counting and the parts of the interface that no client of
// the binding uses; a stand-in answers only invoke().
class ScoreStandIn : public automation::Dispatch
{
public:
    virtual ~ScoreStandIn() = default;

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

private:
    std::uint32_t m_references = 0;
};

// Positions of the members the client programs call.
namespace member {
inline constexpr automation::DispId Filename = 7;
inline constexpr automation::DispId NoteCount = 9;
inline constexpr automation::DispId OutputSoundfilePlay = 20;
inline constexpr automation::DispId DoModal = 21;
inline constexpr automation::DispId Import = 29;
inline constexpr automation::DispId ScaleActualToTarget = 37;
inline constexpr automation::DispId SaveToInsideFile = 40;
inline constexpr automation::DispId NoteAdd = 43;
inline constexpr automation::DispId Open = 50;
} // namespace member

// Counts the notes it is sent and answers NoteAdd with the count, as the
// score does; keeps nothing else, so that it costs next to nothing.
class CountingScore final : public ScoreStandIn
{
public:
    automation::HResult invoke(automation::DispId id, std::uint16_t, std::span<automation::Variant>,
                               automation::Variant* result, automation::ExceptionInfo*) override
    {
        if (id == member::NoteAdd)
            ++notes;
        if (result)
            *result = automation::Variant(static_cast<std::int32_t>(notes));
        return automation::hresult::Ok;
    }

    std::int64_t notes = 0;
};

// One call that reached the recording stand-in.
struct ScoreCall
{
    automation::DispId id = 0;
    std::uint16_t flags = 0;
    std::vector<automation::Variant> arguments;
};

// Records every call by member position, answers with what the test set
// for the member (nothing by default), or fails the members it is told to
// as a member failure does.
class RecordingScore final : public ScoreStandIn
{
public:
    static constexpr automation::DispId Filename = member::Filename;
    static constexpr automation::DispId NoteCount = member::NoteCount;
    static constexpr automation::DispId OutputSoundfilePlay = member::OutputSoundfilePlay;
    static constexpr automation::DispId DoModal = member::DoModal;
    static constexpr automation::DispId Import = member::Import;
    static constexpr automation::DispId ScaleActualToTarget = member::ScaleActualToTarget;
    static constexpr automation::DispId SaveToInsideFile = member::SaveToInsideFile;
    static constexpr automation::DispId NoteAdd = member::NoteAdd;
    static constexpr automation::DispId Open = member::Open;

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
        if (result) {
            const auto answer = m_answers.find(id);
            *result = answer == m_answers.end() ? automation::Variant() : answer->second;
        }
        return automation::hresult::Ok;
    }

    // The result every later call of the member gets.
    void answer(automation::DispId id, automation::Variant result) { m_answers[id] = result; }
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
    std::vector<ScoreCall> m_calls;
    std::map<automation::DispId, automation::Variant> m_answers;
    std::set<automation::DispId> m_failing;
};

} // namespace morvane::client::testing
