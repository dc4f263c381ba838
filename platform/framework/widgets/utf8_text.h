// Text is 8-bit inside the programs; at the Qt boundary it is UTF-8, the
// system's encoding for file names and text.
//
// A byte that is not part of a valid UTF-8 sequence shows as the Latin-1
// character of the same value. That is decided byte by byte, not for the
// whole text: a path whose folders were named on this system and whose file
// name came from an older 8-bit one shows both parts as they were written,
// where a whole-text fallback would garble the UTF-8 folders as soon as one
// byte is not UTF-8. Either way the shown text alone cannot give the bytes
// back (Latin-1 "\xE9" and UTF-8 "\xC3\xA9" both show as "é"), so a control
// keeps the bytes it was given until the user edits it (kept_text.h).
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace morvane::framework {

// The bytes as UTF-8, each byte outside a valid UTF-8 sequence as Latin-1.
QString toQString(std::string_view bytes);

// Text from Qt (typed, chosen or composed there) as UTF-8 bytes.
std::string fromQString(const QString& text);

} // namespace morvane::framework
