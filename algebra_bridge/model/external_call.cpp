/*
 * Maps a call's row index to the matching ScoreHandleFunctions member. It unpacks the arguments by
 * position and type and wraps the result as an Answer; rows whose function returns nothing give
 * the empty Answer.
 */
#include "model/external_call.h"

#include <stdexcept>

namespace morvane::tolvane {

namespace {

// Typed access to the arguments, which the link has read by the row's types.
class Arguments
{
public:
    // Holds only a reference, so an Arguments must not outlive the vector it reads.
    explicit Arguments(const std::vector<ArgumentValue>& values) : m_values(values) {}

    // at() throws std::out_of_range for a missing position, and std::get throws
    // std::bad_variant_access when the value holds another type.
    std::int32_t integer(std::size_t i) const { return std::get<std::int32_t>(m_values.at(i)); }
    double real(std::size_t i) const { return std::get<double>(m_values.at(i)); }
    const std::string& string(std::size_t i) const { return std::get<std::string>(m_values.at(i)); }
    const std::vector<double>& reals(std::size_t i) const
    {
        return std::get<std::vector<double>>(m_values.at(i));
    }

private:
    const std::vector<ArgumentValue>& m_values;
};

} // namespace

Answer callScoreFunction(ScoreHandleFunctions& f, std::size_t index,
                         const std::vector<ArgumentValue>& values)
{
    const Arguments a(values);
    // The 29 cases, 0 to 28, follow the rows of the external function table. Each case reads the
    // argument positions and types its row declares, so reordering either side breaks the other.
    switch (index) {
    case 0:
        return f.tlvCreate(a.string(0));
    case 1:
        return f.tlvDoModal(a.integer(0));
    case 2:
        return f.tlvDestroy(a.integer(0));
    case 3:
        return f.tlvGetDivisionsPerOctave(a.integer(0));
    case 4:
        f.tlvSetDivisionsPerOctave(a.integer(0), a.real(1));
        // The empty braces make a std::monostate Answer, the alternative used for rows with no
        // answer.
        return {};
    case 5:
        return f.tlvGetUseEqualTemperament(a.integer(0));
    case 6:
        f.tlvSetUseEqualTemperament(a.integer(0), a.integer(1));
        return {};
    case 7:
        f.tlvSetFilename(a.integer(0), a.string(1));
        return {};
    case 8:
        return f.tlvGetInstrumentCount(a.integer(0));
    case 9:
        f.tlvSetInstrumentCount(a.integer(0), a.integer(1));
        return {};
    case 10:
        return f.tlvGetNoteCount(a.integer(0));
    case 11:
        return f.tlvSetNoteCount(a.integer(0), a.integer(1));
    case 12:
        f.tlvInitialize(a.integer(0));
        return {};
    case 13:
        return f.tlvOutputSoundfileMix(a.integer(0));
    case 14:
        return f.tlvSave(a.integer(0), a.string(1));
    case 15:
        return f.tlvImport(a.integer(0), a.string(1));
    case 16:
        f.tlvScaleFindActual(a.integer(0));
        return {};
    case 17:
        f.tlvScaleActualToTarget(a.integer(0));
        return {};
    case 18:
        f.tlvScaleTargetToActual(a.integer(0));
        return {};
    case 19:
        // Nine arguments: the handle, the subscript and seven reals, the last of them homogeneity.
        return f.tlvSetNote(a.integer(0), a.integer(1), a.real(2), a.real(3), a.real(4), a.real(5),
                            a.real(6), a.real(7), a.real(8));
    case 20:
        return f.tlvAddNote(a.integer(0), a.real(1), a.real(2), a.real(3), a.real(4), a.real(5),
                            a.real(6), a.real(7));
    case 21:
        return f.tlvExportArrangement(a.integer(0), a.string(1));
    case 22:
        return f.tlvSetArrangement(a.integer(0), a.integer(1), a.string(2));
    case 23:
        return f.tlvAddInstrument(a.integer(0), a.string(1), a.string(2), a.integer(3));
    case 24:
        return f.tlvSetInstrument(a.integer(0), a.integer(1), a.string(2), a.string(3),
                                  a.integer(4));
    case 25:
        return f.tlvImportFunctions(a.integer(0), a.string(1));
    case 26:
        return f.tlvOpen(a.integer(0), a.string(1));
    case 27:
        // Indexes 27 and 28 take the handle and one RealList, which is passed on as a span over
        // the stored vector.
        return f.tlvSetScoreList(a.integer(0), a.reals(1));
    case 28:
        return f.tlvAddScoreList(a.integer(0), a.reals(1));
    }
    // Reached only for an index outside 0 to 28.
    throw std::out_of_range("no external function has this index");
}

} // namespace morvane::tolvane
