#pragma once

#include "automation/dispatch_object.h"
#include "automation/ref.h"
#include "model/score_data.h"

#include <cstdint>
#include <string>

namespace morvane::palvero {

// The score object: one piece of music with its notes, instruments,
// arrangement, function statements and rendering options, published to
// automation clients through its 61-member table. A member's identifier is
// its row; the clients call by that number.
class CScore final : public automation::DispatchObject
{
public:
    static constexpr automation::Guid ClassId =
        automation::Guid::fromText("{38E0343B-8FAF-11CF-BB20-444553540000}");
    static constexpr automation::Guid DispatchInterfaceId =
        automation::Guid::fromText("{38E0343A-8FAF-11CF-BB20-444553540000}");

    CScore();
    ~CScore() override;

    ScoreData& data() { return m_data; }
    const ScoreData& data() const { return m_data; }
    // Set while Initialize or Import changes the score: the display draws nothing then.
    bool busy() const { return m_busy != 0; }

    // 1-12: properties
    std::string inputMidiFilename() { return m_data.inputMidiFilename; }
    void setInputMidiFilename(std::string value) { m_data.inputMidiFilename = std::move(value); }
    std::string inputSoundFilename() { return m_data.inputSoundFilename; }
    void setInputSoundFilename(std::string value) { m_data.inputSoundFilename = std::move(value); }
    std::string outputMidiFilename();
    void setOutputMidiFilename(std::string value) { m_data.outputMidiFilename = std::move(value); }
    std::string outputSoundFilename();
    void setOutputSoundFilename(std::string value)
    {
        m_data.outputSoundFilename = std::move(value);
    }
    double divisionsPerOctave() { return m_data.divisionsPerOctave; }
    void setDivisionsPerOctave(double value) { m_data.divisionsPerOctave = value; }
    bool useEqualTemperament() { return m_data.useEqualTemperament != 0; }
    void setUseEqualTemperament(bool value) { m_data.useEqualTemperament = value ? 1 : 0; }
    std::string filename() { return m_data.filename; }
    void setFilename(std::string value);
    std::int32_t instrumentCount();
    void setInstrumentCount(std::int32_t count);
    std::int32_t noteCount();
    void setNoteCount(std::int32_t count);
    std::string functions() { return m_data.functions; }
    void setFunctions(std::string value) { m_data.functions = std::move(value); }
    std::string testScore() { return m_data.testScore; }
    void setTestScore(std::string value) { m_data.testScore = std::move(value); }
    std::string specialNotes() { return m_data.specialNotes; }
    void setSpecialNotes(std::string value) { m_data.specialNotes = std::move(value); }

    // 13-20: the shell opens or edits the score's files
    std::int32_t inputMidifilePlay();
    std::int32_t inputMidifileEdit();
    std::int32_t inputSoundfileEdit();
    std::int32_t inputSoundfilePlay();
    std::int32_t outputMidifileEdit();
    std::int32_t outputMidifilePlay();
    std::int32_t outputSoundfileEdit();
    std::int32_t outputSoundfilePlay();

    // 21-27
    std::int32_t doModal();
    std::string soundFilenameExtension();
    void initialize();
    std::string csoundCommand();
    std::string scoreFilename();
    std::string orchestraFilename();
    std::int32_t outputSoundfileMix();

    // 28-35: files
    std::int32_t exportFile(std::string path);
    std::int32_t importFile(std::string path);
    std::int32_t importMidi(std::string path);
    std::int32_t importScore(std::string path);
    std::int32_t importOrchestra(std::string path);
    std::int32_t exportMidi(std::string path);
    std::int32_t exportOrchestra(std::string path);
    std::int32_t exportScore(std::string path);

    // 36-40
    void scaleFindActual();
    void scaleActualToTarget();
    void scaleTargetToActual();
    std::int32_t loadFromInsideFile(std::string path, std::int32_t& start, std::int32_t& end);
    std::int32_t saveToInsideFile(std::string path, std::int32_t& start, std::int32_t& end);

    // 41-48: notes and instruments
    std::int32_t noteGet(std::int32_t index, double& instrument, double& start, double& length,
                         double& octave, double& decibels, double& pan);
    std::int32_t noteSet(std::int32_t index, double instrument, double start, double length,
                         double octave, double decibels, double pan);
    std::int32_t noteAdd(double instrument, double start, double length, double octave,
                         double decibels, double pan);
    std::int32_t exportArrangement(std::string path);
    std::string captionGet();
    std::int32_t instrumentAdd(std::string name, std::string definition, std::int16_t program);
    std::int32_t instrumentGet(std::int32_t index, std::string& name, std::string& definition,
                               std::int16_t& program);
    std::int32_t instrumentSet(std::int32_t index, std::string name, std::string definition,
                               std::int16_t program);

    // 49-61
    std::int32_t importFunctions(std::string path);
    std::int32_t open(std::string path);
    std::int32_t exportData(std::string path);
    std::int32_t exportVrml(std::string path);
    std::int32_t instrumentNumber(std::string name);
    std::int32_t scaleActualSet(double instrumentMinimum, double startMinimum, double lengthMinimum,
                                double octaveMinimum, double decibelsMinimum, double panMinimum,
                                double instrumentRange, double startRange, double lengthRange,
                                double octaveRange, double decibelsRange, double panRange);
    std::int32_t scaleActualGet(double& instrumentMinimum, double& startMinimum,
                                double& lengthMinimum, double& octaveMinimum,
                                double& decibelsMinimum, double& panMinimum,
                                double& instrumentRange, double& startRange, double& lengthRange,
                                double& octaveRange, double& decibelsRange, double& panRange);
    void scaleTargetSet(double instrumentMinimum, double startMinimum, double lengthMinimum,
                        double octaveMinimum, double decibelsMinimum, double panMinimum,
                        double instrumentRange, double startRange, double lengthRange,
                        double octaveRange, double decibelsRange, double panRange);
    void scaleTargetGet(double& instrumentMinimum, double& startMinimum, double& lengthMinimum,
                        double& octaveMinimum, double& decibelsMinimum, double& panMinimum,
                        double& instrumentRange, double& startRange, double& lengthRange,
                        double& octaveRange, double& decibelsRange, double& panRange);
    std::int32_t exportFunctions(std::string path);
    std::int32_t exportAllText(std::string path);
    // Always gives ImportAllTextResult.
    std::int32_t importAllText(std::string path);
    static constexpr std::int32_t ImportAllTextResult = -1;
    std::string arrangement(std::int32_t index);
    void setArrangement(std::int32_t index, std::string name);

    // The number of score objects created so far in this process.
    static std::int32_t createdScoreCount();

    // Whether the score still bears a name that it was created or
    // initialized with: it was neither opened from nor saved to a file.
    bool isUnnamed() const;

    // The score window's file commands. Each reads or writes by the path's
    // type, as Import and Export do, but tells the user of every failure:
    // file failures, archives that cannot be read or written and MIDI files
    // that cannot be read leave as a framework::FileException or a
    // framework::ArchiveException that names the file, and so does a path of
    // a type that nothing reads or writes (Import and Export pass it over
    // silently). The Csound texts' and the number table's readers and
    // writers tell of their failures themselves and give their result.
    //
    // Open, except that a file that cannot be read or loaded leaves the
    // score and its file name as they were, so that a Save that follows
    // never writes over that file.
    std::int32_t openDocument(const std::string& path);
    // Import; an archive read whole names the score by path, since the name
    // stored in it may be another file's by now.
    std::int32_t importDocument(const std::string& path);
    std::int32_t exportDocument(const std::string& path);
    // Export of an archive under its new name: the score takes path as its
    // name for the write (the output names following as a rename makes
    // them) and keeps it only when the archive was written.
    void saveDocumentAs(const std::string& path);
    // ImportMidi and ExportMidi, naming the file by its full path; a file
    // that is not a MIDI file leaves as an archive failure of a bad format.
    void importMidiDocument(const std::string& path);
    void exportMidiDocument(const std::string& path);
    // ImportAllText and ExportAllText.
    void importTextDumpDocument(const std::string& path);
    void exportTextDumpDocument(const std::string& path);
    // OutputMidifilePlay and OutputMidifileEdit: the MIDI file is written as
    // exportMidiDocument writes it, and the shell is asked only when it was.
    std::int32_t outputMidiDocumentVerb(std::string_view verb);

protected:
    const automation::MemberTable& memberTable() const override;
    const automation::Guid& dispatchInterfaceId() const override { return DispatchInterfaceId; }

private:
    // What an import gave its caller, whether it read the file whole, and
    // whether the file was taken for an archive.
    struct ImportOutcome
    {
        std::int32_t result = 0;
        bool read = true;
        bool archive = false;
    };

    // Export, Import and Open as automation callers reach them: a file that
    // cannot be opened, read or written fails the call with the file's own
    // message, which names the file and the cause.
    std::int32_t exportMember(std::string path);
    std::int32_t importMember(std::string path);
    std::int32_t openMember(std::string path);

    ImportOutcome importByExtension(std::string path);
    ImportOutcome importDocumentFile(std::string path);
    // Open's work, reading the file with importer.
    ImportOutcome openFile(std::string path, ImportOutcome (CScore::*importer)(std::string));
    // ImportAllText's work: true when the dump was read.
    bool readTextDumpFile(const std::string& path);
    std::int32_t shellVerbOnOutputMidi(std::string_view verb);

    std::int32_t m_busy = 0;
    ScoreData m_data;
};

} // namespace morvane::palvero
