#include "automation/member_table.h"

namespace morvane::automation {

namespace {

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

} // namespace

MemberTable::MemberTable(std::initializer_list<MemberRow> rows) : m_rows(rows)
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_idsByLowerName.emplace(lowerCase(m_rows[i].info.name), static_cast<DispId>(i + 1));
}

DispId MemberTable::idOfName(std::string_view name) const
{
    auto found = m_idsByLowerName.find(lowerCase(name));
    return found == m_idsByLowerName.end() ? DispIdUnknown : found->second;
}

const MemberRow* MemberTable::row(DispId id) const
{
    if (id < 1 || static_cast<std::size_t>(id) > m_rows.size())
        return nullptr;
    return &m_rows[static_cast<std::size_t>(id) - 1];
}

} // namespace morvane::automation
