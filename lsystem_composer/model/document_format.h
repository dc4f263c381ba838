#pragma once

#include "lsystem.h"

namespace morvane::framework {
class ArchiveReader;
class ArchiveWriter;
} // namespace morvane::framework

namespace morvane::brevok {

// The document's own data at the front of a ".bvk" file, in the archive
// encoding: the rules, the set types, the document version, the axiom, the
// iteration count and (from version 2 on) the auto-rescale switch. The
// score server's archive of the score follows it in the same file.
inline constexpr std::uint16_t DocumentVersion = 2;

void storeDocument(framework::ArchiveWriter& archive, const LSystem& lsystem);

// Overwrites the fields of `lsystem` as they are read; a field that an
// older version lacks keeps its value. Counts are checked against the bytes
// left before anything is allocated. Throws ArchiveException (or
// FileException) on a truncated or malformed document.
void loadDocument(framework::ArchiveReader& archive, LSystem& lsystem);

} // namespace morvane::brevok
