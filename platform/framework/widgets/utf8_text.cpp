/*
 * Converts between 8-bit strings and QString. toQString walks the bytes and skips over each valid
 * UTF-8 sequence to grow a run. At a byte that starts no valid sequence, it decodes the pending
 * run with Qt's UTF-8 decoder and appends that byte as the code point of the same value.
 * fromQString is plain UTF-8 encoding.
 */
#include "framework/widgets/utf8_text.h"

namespace morvane::framework {

namespace {

bool inRange(unsigned char byte, unsigned char low, unsigned char high)
{
    return byte >= low && byte <= high;
}

// The length of the valid UTF-8 sequence that begins the bytes, or 0 when
// they do not begin with one: overlong forms, surrogates and code points
// above U+10FFFF are not valid.
std::size_t validSequenceLength(std::string_view bytes)
{
    // front() needs at least one byte; toQString only calls this with position inside the bytes.
    const auto lead = static_cast<unsigned char>(bytes.front());
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // The second byte's range is narrowed for E0 and F0 (overlong forms), for ED (surrogates) and
    // for F4 (above U+10FFFF).
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (inRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (inRange(lead, 0xE0, 0xEF)) {
        length = 3;
        if (lead == 0xE0)
            secondLow = 0xA0;
        else if (lead == 0xED)
            secondHigh = 0x9F;
    } else if (inRange(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0)
            secondLow = 0x90;
        else if (lead == 0xF4)
            secondHigh = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut short fails here. "\xC3" alone needs 2 bytes but has 1, so it shows as "Ã".
    if (bytes.size() < length ||
        !inRange(static_cast<unsigned char>(bytes[1]), secondLow, secondHigh))
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!inRange(static_cast<unsigned char>(bytes[i]), 0x80, 0xBF))
            return 0;
    }
    return length;
}

void appendUtf8(QString& text, std::string_view bytes)
{
    if (!bytes.empty())
        text += QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

QString toQString(std::string_view bytes)
{
    QString text;
    // No byte yields more than one UTF-16 unit: a 4-byte sequence gives only 2. The byte count is
    // therefore enough room.
    text.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t runStart = 0;
    std::size_t position = 0;
    while (position < bytes.size()) {
        const std::size_t length = validSequenceLength(bytes.substr(position));
        if (length != 0) {
            position += length;
            continue;
        }
        // The run before the bad byte holds only validated sequences, so it is decoded in one
        // call.
        appendUtf8(text, bytes.substr(runStart, position - runStart));
        text += QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[position])));
        // The next run starts just after the bad byte. For "\xED\xA0\x80", each of the three bytes
        // fails on its own and shows separately.
        runStart = ++position;
    }
    appendUtf8(text, bytes.substr(runStart));
    return text;
}

std::string fromQString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace morvane::framework
