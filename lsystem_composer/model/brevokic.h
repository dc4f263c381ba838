#pragma once

#include "automation/dispatch_object.h"
#include "automation/ref.h"
#include "lsystem.h"
#include "score_driver.h"
#include "turtle_interpreter.h"
#include "work_limits.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::brevok {

// The L-system document and Brevok's automation object "BREVOK.BREVOKIC":
// the composition (axiom, rules, set types, generations, auto-rescale), the
// turtle that turns words into notes, and the document's own score object
// of the score server, which holds the notes. Published through a
// twelve-member table; the main dialog drives it through the same members.
class CBrevokic final : public automation::DispatchObject
{
public:
    static constexpr const char* ProgId = "BREVOK.BREVOKIC";
    static constexpr automation::Guid ClassId =
        automation::Guid::fromText("{1462CB81-E978-11CF-917D-444553540000}");
    static constexpr automation::Guid DispatchInterfaceId =
        automation::Guid::fromText("{1462CB80-E978-11CF-917D-444553540000}");

    // Creates the document's score object through the score server's
    // binding sequence; a failure is reported with a quit request, and the
    // document then works without a score.
    CBrevokic();
    // A document that drives the given score object (none: no score).
    explicit CBrevokic(automation::Ref<automation::Dispatch> score);

    // 1-4: properties
    std::int32_t iterationCount() { return m_lsystem.iterationCount; }
    void setIterationCount(std::int32_t count) { m_lsystem.iterationCount = count; }
    std::string axiom() { return m_lsystem.axiom; }
    void setAxiom(std::string axiom) { m_lsystem.axiom = std::move(axiom); }
    std::string filename() { return m_filename; }
    void setFilename(std::string filename) { m_filename = std::move(filename); }
    bool autoRescale() { return m_lsystem.autoRescale; }
    void setAutoRescale(bool on) { m_lsystem.autoRescale = on; }

    // 5-7: documents. A file that cannot be opened or created is reported in
    // a message box and its cause returned; failures while reading or
    // writing leave the member as exceptions, with the document unchanged.
    // The document and its score take a new name only from a save that
    // succeeded.
    std::int32_t fileOpen(std::string path);
    std::int32_t fileSave();
    std::int32_t fileSaveAs(std::string path);
    // The same as automation callers reach them: a failure while reading or
    // writing fails the call with the file's own message, under the code of
    // the internal application error that callers know.
    std::int32_t fileOpenMember(std::string path);
    std::int32_t fileSaveMember();
    std::int32_t fileSaveAsMember(std::string path);

    // 8-10
    // Rewrites the axiom generation after generation through the work files
    // "Source.tmp" and "Target.tmp" in the current directory, then empties
    // the score and interprets the last generation into it. Returns 0, the
    // error number of a failed rename or removal, or the cause of a work
    // file that could not be created. Leaves by WorkLimitReached when the
    // run reaches one of its WorkLimits, by framework::WorkCancelled when
    // cancellation is requested. Only a run that succeeds leaves a work
    // file behind: "Target.tmp" with the last generation.
    std::int32_t iterate();
    void interpret(std::string word) { interpretWord(word); }
    void initialize();

    // 11-12: indexed properties
    std::string replacementRule(std::string symbol);
    void setReplacementRule(std::string symbol, std::string replacement);
    double pitchClassTransformation(std::string name, double x);
    void setPitchClassTransformation(std::string name, double x, double value);

    // What the main dialog shows and edits.
    LSystem& lsystem() { return m_lsystem; }
    const TurtleState& turtle() const { return m_turtle; }
    client::CScoreDriver& score() { return m_score; }

    void setWorkLimits(const WorkLimits& limits) { m_limits = limits; }
    // Lets a window's pending events through now and then while Iterate
    // runs on the window's thread (RunCheckpoint).
    void setEventPump(std::function<void()> pump) { m_eventPump = std::move(pump); }

protected:
    const automation::MemberTable& memberTable() const override;
    const automation::Guid& dispatchInterfaceId() const override { return DispatchInterfaceId; }

private:
    // Writes the document and its score to path; the names stay as they were.
    std::int32_t saveTo(const std::string& path);
    void interpretWord(std::string_view word);
    void sendNote(const NoteVector& note);

    std::string m_filename;
    LSystem m_lsystem;
    TurtleState m_turtle;
    client::CScoreDriver m_score;
    WorkLimits m_limits;
    std::function<void()> m_eventPump;
    // Notes that the running Iterate has sent; unset outside Iterate.
    std::optional<std::uint64_t> m_notesThisRun;
};

} // namespace morvane::brevok
