#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace morvane::palvero {

// One Csound score statement: an opcode letter and a growable list of
// p-fields. The first six follow the note convention: instrument, start,
// length, pitch in linear octaves, decibels, pan.
class CNote
{
public:
    static constexpr std::size_t DimensionCount = 6;
    enum Dimension : std::size_t
    {
        InstrumentField = 0,
        StartField = 1,
        LengthField = 2,
        OctaveField = 3,
        DecibelsField = 4,
        PanField = 5,
    };

    CNote() : m_count(DimensionCount), m_inline{} {}
    CNote(double instrument, double start, double length, double octave, double decibels,
          double pan)
        : m_count(DimensionCount), m_inline{instrument, start, length, octave, decibels, pan}
    {
    }
    CNote(const CNote& other);
    CNote(CNote&& other) noexcept;
    CNote& operator=(const CNote& other);
    CNote& operator=(CNote&& other) noexcept;
    // Inline, and with nothing to store, since a score of millions of notes
    // is destroyed note by note.
    ~CNote()
    {
        if (onHeap())
            delete[] m_heap.values;
    }

    char opcode() const { return m_opcode; }
    std::string opcodeText() const { return std::string(1, m_opcode); }
    // The opcode becomes the first character of the text; an empty text changes nothing.
    void setOpcode(std::string_view text);
    void setOpcode(char opcode) { m_opcode = opcode; }

    // A read outside the p-fields gives 0.0; a write past the end grows the
    // list with 0.0 first; a write at a negative index does nothing.
    double pField(std::int64_t index) const
    {
        if (index < 0 || static_cast<std::uint64_t>(index) >= m_count)
            return 0.0;
        return values()[index];
    }
    void setPField(std::int64_t index, double value);

    double instrument() const { return pField(InstrumentField); }
    double start() const { return pField(StartField); }
    double length() const { return pField(LengthField); }
    double octave() const { return pField(OctaveField); }
    double decibels() const { return pField(DecibelsField); }
    double pan() const { return pField(PanField); }
    void setInstrument(double value) { setPField(InstrumentField, value); }
    void setStart(double value) { setPField(StartField, value); }
    void setLength(double value) { setPField(LengthField, value); }
    void setOctave(double value) { setPField(OctaveField, value); }
    void setDecibels(double value) { setPField(DecibelsField, value); }
    void setPan(double value) { setPField(PanField, value); }

    // The p-fields, p-field 1 first; the view lasts until the count changes.
    std::span<const double> pFields() const { return {values(), m_count}; }
    std::span<double> pFields() { return {values(), m_count}; }
    std::size_t pFieldCount() const { return m_count; }
    // Changes the number of p-fields; added ones are 0.0. Throws std::bad_alloc.
    void resizePFields(std::size_t count);
    void appendPField(double value);
    // The values must not be this note's own.
    void assignPFields(std::span<const double> values);

    // The text form: the opcode, one blank, then each p-field after a blank
    // with nine significant digits. No line end.
    std::string text() const;
    // The same with the pitch (p-field 4) written tempered to `divisions` steps an octave.
    std::string textTempered(double divisions) const;
    void appendText(std::string& out) const;
    void appendTextTempered(std::string& out, double divisions) const;

    // Parses a text form: the p-fields become the numbers found between
    // blanks, tabs, line ends and the letter i. The opcode stays.
    void setText(std::string_view text);
    // The same for a text of at most six numbers, each a plain decimal that
    // framework::readShortDecimal reads, as nearly all are; false, leaving
    // the note as it was, for any other text. A note that holds its p-fields
    // in itself takes no memory for it, so that threads that must not
    // allocate can read the common notes.
    bool setPlainText(std::string_view text);

private:
    // Up to six p-fields live in the note itself; a note with more keeps
    // all of them in one block of its own. So a plain note is 56 bytes with
    // no allocation, and it holds no pointer into itself: its bytes may be
    // moved to another address (NoteList relies on that).
    static constexpr std::size_t InlineCapacity = DimensionCount;
    struct HeapFields
    {
        double* values;
        std::size_t capacity;
    };

    bool onHeap() const { return m_count > InlineCapacity; }
    const double* values() const { return onHeap() ? m_heap.values : m_inline; }
    double* values() { return onHeap() ? m_heap.values : m_inline; }
    // Takes the other note's p-fields, leaving it none; this note holds no block.
    void takeFieldsOf(CNote& other) noexcept;
    // The first `count` values, at most six, become the p-fields.
    void setInlineFields(const std::array<double, InlineCapacity>& values, std::size_t count);
    void releaseHeap() noexcept;

    std::uint32_t m_count;
    char m_opcode = 'i';
    union {
        double m_inline[InlineCapacity];
        HeapFields m_heap;
    };
};

// The pitch in equal temperament of `divisions` steps an octave: the step
// number truncated toward zero, allowing 1e-6 of a step, so that a pitch
// written as text and read back keeps its step. A pitch that cannot be
// tempered (no divisions, or a step number that is not a finite 32-bit
// integer) is given back untempered. Inline, since the display tempers
// every note on every paint.
inline double temperedPitch(double pitch, double divisions)
{
    constexpr double StepTolerance = 1e-6;
    // The truncated step number must be a 32-bit integer; the conversion
    // then truncates, which costs far less than std::trunc.
    constexpr double Below = std::numeric_limits<std::int32_t>::min() - 1.0;
    constexpr double Above = std::numeric_limits<std::int32_t>::max() + 1.0;
    const double steps = pitch * divisions;
    const double shifted = steps + std::copysign(StepTolerance, steps);
    if (divisions == 0.0 || !(shifted > Below && shifted < Above))
        return pitch;
    return static_cast<double>(static_cast<std::int32_t>(shifted)) / divisions;
}

} // namespace morvane::palvero
