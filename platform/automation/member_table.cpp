/*
 * Maps member names to dispatch identifiers regardless of ASCII case, and identifiers back to
 * rows; each row's identifier is its position plus one.
 */
#include "automation/member_table.h"

#include "framework/ascii_case.h"

namespace morvane::automation {

MemberTable::MemberTable(std::initializer_list<MemberRow> rows) : m_rows(rows)
{
    // With duplicate names, emplace keeps the first, so later rows with that name can be reached
    // only by identifier.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_idsByLowerName.emplace(framework::asciiLowerCase(m_rows[i].info.name),
                                 static_cast<DispId>(i + 1));
}

DispId MemberTable::idOfName(std::string_view name) const
{
    auto found = m_idsByLowerName.find(framework::asciiLowerCase(name));
    return found == m_idsByLowerName.end() ? DispIdUnknown : found->second;
}

const MemberRow* MemberTable::row(DispId id) const
{
    if (id < 1 || static_cast<std::size_t>(id) > m_rows.size())
        return nullptr;
    return &m_rows[static_cast<std::size_t>(id) - 1];
}

} // namespace morvane::automation
