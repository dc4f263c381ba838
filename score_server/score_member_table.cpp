/*
 * Builds the automation dispatch table for CScore. Each row binds the name a client sees to one of
 * three kinds of entry: a getter and setter pair, a callable member, or an indexed getter and
 * setter. The bound members are template arguments, so a row that names a missing member, or one
 * whose signature does not fit, fails to compile. The table is a function-local static, so it is
 * built once, on the first call, and every CScore shares it. Client names need not match the C++
 * names: "Export", "Import" and "Open" are bound to exportMember, importMember and openMember.
 */
#include "score.h"

namespace morvane::palvero {

using namespace automation;

// The order of the rows is the contract with the clients, which call by position.
const MemberTable& CScore::memberTable() const
{
    // The rows run in this order: the plain properties, then the methods, then the single indexed
    // property, Arrangement. Adding, removing or moving a row in the middle shifts the position of
    // every row after it, so clients that call by position would reach the wrong member. New rows
    // keep earlier positions only when they go at the end. C++ rules make this static's
    // initialization safe even when the first calls come from several threads at once.
    static const MemberTable table{
        property<&CScore::inputMidiFilename, &CScore::setInputMidiFilename>("InputMidiFilename"),
        property<&CScore::inputSoundFilename, &CScore::setInputSoundFilename>("InputSoundFilename"),
        property<&CScore::outputMidiFilename, &CScore::setOutputMidiFilename>("OutputMidiFilename"),
        property<&CScore::outputSoundFilename, &CScore::setOutputSoundFilename>(
            "OutputSoundFilename"),
        property<&CScore::divisionsPerOctave, &CScore::setDivisionsPerOctave>("DivisionsPerOctave"),
        property<&CScore::useEqualTemperament, &CScore::setUseEqualTemperament>(
            "UseEqualTemperament"),
        property<&CScore::filename, &CScore::setFilename>("Filename"),
        property<&CScore::instrumentCount, &CScore::setInstrumentCount>("InstrumentCount"),
        property<&CScore::noteCount, &CScore::setNoteCount>("NoteCount"),
        property<&CScore::functions, &CScore::setFunctions>("Functions"),
        property<&CScore::testScore, &CScore::setTestScore>("TestScore"),
        property<&CScore::specialNotes, &CScore::setSpecialNotes>("SpecialNotes"),
        method<&CScore::inputMidifilePlay>("InputMidifilePlay"),
        method<&CScore::inputMidifileEdit>("InputMidifileEdit"),
        method<&CScore::inputSoundfileEdit>("InputSoundfileEdit"),
        method<&CScore::inputSoundfilePlay>("InputSoundfilePlay"),
        method<&CScore::outputMidifileEdit>("OutputMidifileEdit"),
        method<&CScore::outputMidifilePlay>("OutputMidifilePlay"),
        method<&CScore::outputSoundfileEdit>("OutputSoundfileEdit"),
        method<&CScore::outputSoundfilePlay>("OutputSoundfilePlay"),
        method<&CScore::doModal>("DoModal"),
        method<&CScore::soundFilenameExtension>("SoundFilenameExtension"),
        method<&CScore::initialize>("Initialize"),
        method<&CScore::csoundCommand>("CsoundCommand"),
        method<&CScore::scoreFilename>("ScoreFilename"),
        method<&CScore::orchestraFilename>("OrchestraFilename"),
        method<&CScore::outputSoundfileMix>("OutputSoundfileMix"),
        method<&CScore::exportMember>("Export"),
        method<&CScore::importMember>("Import"),
        method<&CScore::importMidi>("ImportMidi"),
        method<&CScore::importScore>("ImportScore"),
        method<&CScore::importOrchestra>("ImportOrchestra"),
        method<&CScore::exportMidi>("ExportMidi"),
        method<&CScore::exportOrchestra>("ExportOrchestra"),
        method<&CScore::exportScore>("ExportScore"),
        method<&CScore::scaleFindActual>("ScaleFindActual"),
        method<&CScore::scaleActualToTarget>("ScaleActualToTarget"),
        method<&CScore::scaleTargetToActual>("ScaleTargetToActual"),
        method<&CScore::loadFromInsideFile>("LoadFromInsideFile"),
        method<&CScore::saveToInsideFile>("SaveToInsideFile"),
        method<&CScore::noteGet>("NoteGet"),
        method<&CScore::noteSet>("NoteSet"),
        method<&CScore::noteAdd>("NoteAdd"),
        method<&CScore::exportArrangement>("ExportArrangement"),
        method<&CScore::captionGet>("CaptionGet"),
        method<&CScore::instrumentAdd>("InstrumentAdd"),
        method<&CScore::instrumentGet>("InstrumentGet"),
        method<&CScore::instrumentSet>("InstrumentSet"),
        method<&CScore::importFunctions>("ImportFunctions"),
        method<&CScore::openMember>("Open"),
        method<&CScore::exportData>("ExportData"),
        method<&CScore::exportVrml>("ExportVrml"),
        method<&CScore::instrumentNumber>("InstrumentNumber"),
        method<&CScore::scaleActualSet>("ScaleActualSet"),
        method<&CScore::scaleActualGet>("ScaleActualGet"),
        method<&CScore::scaleTargetSet>("ScaleTargetSet"),
        method<&CScore::scaleTargetGet>("ScaleTargetGet"),
        method<&CScore::exportFunctions>("ExportFunctions"),
        method<&CScore::exportAllText>("ExportAllText"),
        method<&CScore::importAllText>("ImportAllText"),
        indexedProperty<&CScore::arrangement, &CScore::setArrangement>("Arrangement"),
    };
    // The reference points at the static, so it stays valid for the rest of the program and needs
    // no copy.
    return table;
}

} // namespace morvane::palvero
