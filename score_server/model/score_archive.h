// The score archive (".osc"): the binary form of a whole score, also stored
// at an offset inside other documents.
#pragma once

#include "framework/archive_stream.h"
#include "model/score_data.h"

#include <cstdint>

namespace morvane::palvero {

// The version byte every archive is written with. Version 2 added the test
// score, version 3 the special notes; older archives lack them.
inline constexpr std::uint8_t ScoreArchiveVersion = 3;

void storeScore(framework::ArchiveWriter& archive, const ScoreData& score);

// Reads a whole archive into a new score. The fields an older version does
// not hold (the test score before version 2, the special notes before
// version 3) are taken from `current`, so that the caller can replace its
// score with the result only once everything has been read. Fails with
// ArchiveException (cause EndOfFile for any archive that ends early or counts
// more items than its bytes can hold) and std::bad_alloc; leaves by
// framework::WorkCancelled between two list items once cancellation is
// requested.
ScoreData loadScore(framework::ArchiveReader& archive, const ScoreData& current);

// The record forms of one note and one instrument inside the archive.
void storeNote(framework::ArchiveWriter& archive, const CNote& note);
void loadNote(framework::ArchiveReader& archive, CNote& note);
void storeInstrument(framework::ArchiveWriter& archive, const CInstrument& instrument);
void loadInstrument(framework::ArchiveReader& archive, CInstrument& instrument);

} // namespace morvane::palvero
