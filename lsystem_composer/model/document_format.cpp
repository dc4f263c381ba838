/*
 * Encodes and decodes the document's part of a file in the archive encoding. The writer puts out
 * the rule count and records, the set-type count and records, the version, the axiom, the
 * iteration count and the auto-rescale flag. The reader takes them in the same order and leaves
 * out what an older version lacks.
 */
#include "document_format.h"

#include "framework/archive_stream.h"

namespace morvane::brevok {

using framework::ArchiveReader;
using framework::ArchiveWriter;

namespace {

// The fewest bytes a record can take: its counts, versions and empty strings.
constexpr std::uint64_t SmallestRuleRecord = 2 + 1 + 1;
// Together with the size above, this is handed to readCount, so that a claimed count can be
// weighed against the bytes left.
constexpr std::uint64_t SmallestSetTypeRecord = 2 + 2 + 1;
// Each table entry is one Int32, so a table count is checked at four bytes per entry.
constexpr std::uint64_t TableEntrySize = sizeof(std::int32_t);

// Set-type records of version 1 carry four more bytes after the name.
constexpr std::uint16_t SetTypeVersionWithTrailer = 1;

void storeRule(ArchiveWriter& archive, const CReplacementRule& rule)
{
    archive.writeUInt16(CReplacementRule::RecordVersion);
    archive.writeString(rule.symbol);
    archive.writeString(rule.replacement);
}

CReplacementRule loadRule(ArchiveReader& archive)
{
    // The rule version is read and dropped: every version is read with the same layout.
    archive.readUInt16();
    CReplacementRule rule;
    rule.symbol = archive.readString();
    rule.replacement = archive.readString();
    return rule;
}

void storeSetType(ArchiveWriter& archive, const CPitchClassTransformation& setType)
{
    archive.writeCount(setType.table.size());
    for (const std::int32_t entry : setType.table)
        archive.writeInt32(entry);
    // In a set-type record the table comes before the version, so the version cannot change how
    // the table is read.
    archive.writeUInt16(CPitchClassTransformation::RecordVersion);
    archive.writeString(setType.symbol);
}

CPitchClassTransformation loadSetType(ArchiveReader& archive)
{
    CPitchClassTransformation setType;
    setType.table.resize(archive.readCount(TableEntrySize));
    for (std::int32_t& entry : setType.table)
        entry = archive.readInt32();
    const std::uint16_t version = archive.readUInt16();
    setType.symbol = archive.readString();
    // Only version 1 records carry the extra Int32. It is read and discarded so that the next
    // record starts at the right byte.
    if (version == SetTypeVersionWithTrailer)
        archive.readInt32();
    return setType;
}

} // namespace

void storeDocument(ArchiveWriter& archive, const LSystem& lsystem)
{
    archive.writeCount(lsystem.rules.size());
    for (const CReplacementRule& rule : lsystem.rules)
        storeRule(archive, rule);
    archive.writeCount(lsystem.setTypes.size());
    for (const CPitchClassTransformation& setType : lsystem.setTypes)
        storeSetType(archive, setType);
    archive.writeUInt16(DocumentVersion);
    archive.writeString(lsystem.axiom);
    archive.writeInt32(lsystem.iterationCount);
    // The flag is stored as an Int32, 1 or 0, and any nonzero value reads back as on.
    archive.writeInt32(lsystem.autoRescale ? 1 : 0);
}

void loadDocument(ArchiveReader& archive, LSystem& lsystem)
{
    // The lists grow record by record, so that memory follows the bytes
    // actually read rather than the count a file claims.
    std::vector<CReplacementRule> rules;
    // The smallest record size lets readCount check the claim: 1,000 rules need at least 4,000
    // bytes left.
    for (std::uint64_t left = archive.readCount(SmallestRuleRecord); left > 0; --left)
        rules.push_back(loadRule(archive));
    // Assigned only once the whole list has been read, so a failure inside the list leaves the old
    // rules in place.
    lsystem.rules = std::move(rules);

    std::vector<CPitchClassTransformation> setTypes;
    for (std::uint64_t left = archive.readCount(SmallestSetTypeRecord); left > 0; --left)
        setTypes.push_back(loadSetType(archive));
    lsystem.setTypes = std::move(setTypes);

    // A version 1 document ends with the iteration count. From version 2 an auto-rescale Int32
    // follows, and without it the flag keeps its value.
    const std::int16_t version = archive.readInt16();
    lsystem.axiom = archive.readString();
    lsystem.iterationCount = archive.readInt32();
    if (version > 1)
        lsystem.autoRescale = archive.readInt32() != 0;
}

} // namespace morvane::brevok
