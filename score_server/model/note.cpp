/*
 * Stores, parses and writes the p-fields of a note. Up to six values live in the note's inline
 * array and more live in one heap block, and the count alone tells which: an m_count above six
 * means the union holds the block. So every step that changes the count first copies the values
 * out of the side it leaves. Copies and moves go through assignPFields and takeFieldsOf, and
 * growth goes through resizePFields. Both parsers gather up to six numbers on the stack and then
 * store them at once.
 */
#include "model/note.h"

#include "framework/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace morvane::palvero {

namespace {

// This is the number of significant digits given to framework::appendGeneral for each written
// p-field.
constexpr int PFieldDigits = 9;

// The characters between the numbers of a note's text. The parse meets
// every character of a score text, and a look-up in a table is quicker
// than five comparisons.
constexpr std::array<bool, 256> Separators = [] {
    std::array<bool, 256> separators{};
    // The letter i is a separator, so the opcode at the head of a score line is passed over like a
    // blank rather than read as a number.
    for (const char c : {' ', '\t', '\n', '\r', 'i'})
        separators[static_cast<unsigned char>(c)] = true;
    return separators;
}();

bool isSeparator(char c)
{
    return Separators[static_cast<unsigned char>(c)];
}

std::size_t skipSeparators(std::string_view text, std::size_t position)
{
    while (position < text.size() && isSeparator(text[position]))
        ++position;
    return position;
}

// The length of the token at the start of `rest` when it is a short decimal
// all through (framework::readShortDecimal), with its value; else 0.
std::size_t readShortDecimalToken(std::string_view rest, double& value)
{
    std::size_t length = 0;
    // A number that readShortDecimal reads but that runs straight into some other character is
    // rejected, so the caller converts the whole token and not just a prefix of it.
    if (!framework::readShortDecimal(rest, value, length) ||
        (length < rest.size() && !isSeparator(rest[length])))
        return 0;
    return length;
}

} // namespace

// Only the first character is kept: "inst" sets 'i'.
void CNote::setOpcode(std::string_view text)
{
    if (!text.empty())
        m_opcode = text.front();
}

// m_count starts at 0, so the note counts as inline and owns no block before assignPFields fills
// it.
CNote::CNote(const CNote& other) : m_count(0), m_opcode(other.m_opcode)
{
    assignPFields(other.pFields());
}

CNote::CNote(CNote&& other) noexcept : m_count(0), m_opcode(other.m_opcode)
{
    takeFieldsOf(other);
}

CNote& CNote::operator=(const CNote& other)
{
    if (this != &other) {
        assignPFields(other.pFields());
        m_opcode = other.m_opcode;
    }
    return *this;
}

CNote& CNote::operator=(CNote&& other) noexcept
{
    if (this != &other) {
        // This note's own block is freed before the other's union bytes overwrite the pointer.
        releaseHeap();
        m_opcode = other.m_opcode;
        takeFieldsOf(other);
    }
    return *this;
}

void CNote::takeFieldsOf(CNote& other) noexcept
{
    // Inline values or the block of a long note, whichever the other holds.
    std::memcpy(static_cast<void*>(m_inline), other.m_inline, sizeof m_inline);
    m_count = other.m_count;
    // With a count of 0 the other note no longer owns the block whose pointer it still holds, so
    // its destructor frees nothing.
    other.m_count = 0;
}

void CNote::releaseHeap() noexcept
{
    if (onHeap())
        delete[] m_heap.values;
    m_count = 0;
}

void CNote::resizePFields(std::size_t count)
{
    // m_count is 32 bits wide, so a larger count is reported as an allocation failure.
    if (count > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    const auto newCount = static_cast<std::uint32_t>(count);
    if (count <= InlineCapacity) {
        // The block pointer shares storage with m_inline, so it is saved in kept before values are
        // copied over it.
        if (onHeap()) {
            const double* kept = m_heap.values;
            std::copy_n(kept, count, m_inline);
            delete[] kept;
        }
        // Only the new slots are zeroed: growing inline from 3 to 5 fields zeroes slots 3 and 4.
        // After leaving the heap m_count still holds the old, larger count, so nothing is zeroed.
        std::fill(m_inline + std::min<std::size_t>(m_count, count), m_inline + count, 0.0);
        m_count = newCount;
        return;
    }
    // Within the block's capacity only the count changes. Shrinking keeps the block, and growing
    // zeroes the new slots.
    if (onHeap() && count <= m_heap.capacity) {
        if (count > m_count)
            std::fill(m_heap.values + m_count, m_heap.values + count, 0.0);
        m_count = newCount;
        return;
    }
    // Growing one at a time, as parsing does, doubles the block.
    const std::size_t capacity = std::max(count, 2 * std::size_t{m_count});
    // A note of six inline fields that gains a seventh gets a block of max(7, 12) = 12 doubles.
    auto* grown = new double[capacity];
    const std::span<const double> kept = pFields();
    std::copy(kept.begin(), kept.end(), grown);
    std::fill(grown + kept.size(), grown + count, 0.0);
    // releaseHeap runs only after the old values are copied. For an inline note it merely sets the
    // count to 0 before the union takes the block.
    releaseHeap();
    m_heap = {grown, capacity};
    m_count = newCount;
}

void CNote::appendPField(double value)
{
    // The position is taken before resizing, since resizing changes m_count and may move the
    // values to a new block.
    const std::size_t position = m_count;
    resizePFields(position + 1);
    values()[position] = value;
}

void CNote::assignPFields(std::span<const double> source)
{
    // An inline note that gets at most six values is filled directly. Every other case first drops
    // to zero fields, which frees any block, and then resizes, so no old values are copied into
    // the new block.
    if (!onHeap() && source.size() <= InlineCapacity) {
        std::copy(source.begin(), source.end(), m_inline);
        m_count = static_cast<std::uint32_t>(source.size());
        return;
    }
    resizePFields(0);
    resizePFields(source.size());
    std::copy(source.begin(), source.end(), values());
}

void CNote::setPField(std::int64_t index, double value)
{
    if (index < 0)
        return;
    const auto position = static_cast<std::size_t>(index);
    if (position >= m_count)
        resizePFields(position + 1);
    values()[position] = value;
}

void CNote::appendText(std::string& out) const
{
    // The opcode, a blank, and then a blank before each field give two blanks after the opcode: "i
    // 1 0 2".
    out += m_opcode;
    out += ' ';
    for (const double value : pFields()) {
        out += ' ';
        framework::appendGeneral(out, value, PFieldDigits);
    }
}

void CNote::appendTextTempered(std::string& out, double divisions) const
{
    out += m_opcode;
    out += ' ';
    const std::span<const double> fields = pFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out += ' ';
        // Only p-field 4, the pitch, is tempered; every other field is written as stored.
        const double value = i == OctaveField ? temperedPitch(fields[i], divisions) : fields[i];
        framework::appendGeneral(out, value, PFieldDigits);
    }
}

std::string CNote::text() const
{
    std::string out;
    appendText(out);
    return out;
}

std::string CNote::textTempered(double divisions) const
{
    std::string out;
    appendTextTempered(out, divisions);
    return out;
}

void CNote::setText(std::string_view text)
{
    // The numbers of a plain note are gathered here and stored at once.
    std::array<double, InlineCapacity> first{};
    std::size_t count = 0;
    for (std::size_t position = skipSeparators(text, 0); position < text.size();
         position = skipSeparators(text, position)) {
        const std::string_view rest = text.substr(position);
        double value = 0.0;
        // A token that is a short decimal all through, as nearly all are, is
        // read in one go; any other takes the general conversion.
        std::size_t length = readShortDecimalToken(rest, value);
        // On the general path the token runs to the next separator, so parseLeadingDouble sees the
        // whole token.
        if (length == 0) {
            while (length < rest.size() && !isSeparator(rest[length]))
                ++length;
            value = framework::parseLeadingDouble(rest.substr(0, length));
        }
        // The first six values stay on the stack. At the seventh they are stored, and each further
        // value is appended, which doubles the block as it fills.
        if (count < InlineCapacity) {
            first[count] = value;
        } else {
            if (count == InlineCapacity)
                assignPFields(first);
            appendPField(value);
        }
        ++count;
        position += length;
    }
    // A text of six or fewer numbers is stored in one step; a text with no numbers leaves the note
    // no p-fields.
    if (count <= InlineCapacity)
        setInlineFields(first, count);
}

bool CNote::setPlainText(std::string_view text)
{
    std::array<double, InlineCapacity> fields{};
    std::size_t count = 0;
    for (std::size_t position = skipSeparators(text, 0); position < text.size();
         position = skipSeparators(text, position)) {
        double value = 0.0;
        const std::size_t length = readShortDecimalToken(text.substr(position), value);
        // Returning here, before setInlineFields, leaves the note unchanged. A token that is not a
        // short decimal, or a seventh number, fails the whole text.
        if (length == 0 || count == InlineCapacity)
            return false;
        fields[count++] = value;
        position += length;
    }
    setInlineFields(fields, count);
    return true;
}

void CNote::setInlineFields(const std::array<double, InlineCapacity>& values, std::size_t count)
{
    // A note that holds a block gives it up through assignPFields, which frees the block and
    // stores the values inline.
    if (onHeap()) {
        assignPFields(std::span(values.data(), count));
        return;
    }
    // A plain note takes its numbers in one copy of a fixed size.
    std::copy(values.begin(), values.end(), m_inline);
    // All six slots are copied even when count is smaller; the extra ones lie beyond m_count and
    // are never read.
    m_count = static_cast<std::uint32_t>(count);
}

} // namespace morvane::palvero
