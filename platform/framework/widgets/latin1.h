// Text is 8-bit inside the programs; Qt's strings meet it as Latin-1, so
// every byte survives the round trip.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace morvane::framework {

inline QString toQString(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string fromQString(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace morvane::framework
