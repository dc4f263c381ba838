#include "model/note.h"

#include "framework/number_text.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace morvane::palvero {

namespace {

constexpr double StepTolerance = 1e-6;
constexpr int PFieldDigits = 9;

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 'i';
}

} // namespace

void CNote::setOpcode(std::string_view text)
{
    if (!text.empty())
        m_opcode = text.front();
}

double CNote::pField(std::int64_t index) const
{
    if (index < 0 || static_cast<std::uint64_t>(index) >= m_pFields.size())
        return 0.0;
    return m_pFields[static_cast<std::size_t>(index)];
}

void CNote::setPField(std::int64_t index, double value)
{
    if (index < 0)
        return;
    const auto position = static_cast<std::size_t>(index);
    if (position >= m_pFields.size())
        m_pFields.resize(position + 1, 0.0);
    m_pFields[position] = value;
}

void CNote::appendText(std::string& out) const
{
    out += m_opcode;
    out += ' ';
    for (double value : m_pFields) {
        out += ' ';
        framework::appendGeneral(out, value, PFieldDigits);
    }
}

void CNote::appendTextTempered(std::string& out, double divisions) const
{
    out += m_opcode;
    out += ' ';
    for (std::size_t i = 0; i < m_pFields.size(); ++i) {
        out += ' ';
        const double value =
            i == OctaveField ? temperedPitch(m_pFields[i], divisions) : m_pFields[i];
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
    m_pFields.clear();
    std::size_t position = 0;
    while (position < text.size()) {
        while (position < text.size() && isSeparator(text[position]))
            ++position;
        std::size_t end = position;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        if (end > position)
            m_pFields.push_back(
                framework::parseLeadingDouble(text.substr(position, end - position)));
        position = end;
    }
}

double temperedPitch(double pitch, double divisions)
{
    const double steps = pitch * divisions;
    if (divisions == 0.0 || !std::isfinite(steps))
        return pitch;
    const double truncated = std::trunc(steps + std::copysign(StepTolerance, steps));
    if (truncated < std::numeric_limits<std::int32_t>::min() ||
        truncated > std::numeric_limits<std::int32_t>::max())
        return pitch;
    return static_cast<double>(static_cast<std::int32_t>(truncated)) / divisions;
}

} // namespace morvane::palvero
