#include "cli/text_table.h"

#include <algorithm>

namespace cli {

std::size_t characterCount(const std::string& text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

TextTable::TextTable(std::vector<Align> columns) : m_align(std::move(columns)), m_width(m_align.size(), 0)
{
}

void TextTable::add(std::vector<std::string> row)
{
    row.resize(m_align.size());
    for (std::size_t i = 0; i < row.size(); ++i)
        m_width[i] = std::max(m_width[i], characterCount(row[i]));
    m_rows.push_back(std::move(row));
}

void TextTable::reserve(std::size_t column, std::size_t characters)
{
    if (column < m_width.size())
        m_width[column] = std::max(m_width[column], characters);
}

std::string TextTable::line(const std::vector<std::string>& row) const
{
    std::string text;
    for (std::size_t i = 0; i < m_align.size(); ++i) {
        const std::string cell = i < row.size() ? row[i] : std::string();
        const std::size_t pad = m_width[i] - std::min(m_width[i], characterCount(cell));
        const bool last = i + 1 == m_align.size();
        if (i > 0)
            text += "  ";
        if (m_align[i] == Align::Right)
            text += std::string(pad, ' ') + cell;
        else
            text += last ? cell : cell + std::string(pad, ' ');
    }
    return text;
}

std::string TextTable::text() const
{
    std::string text;
    for (const auto& row : m_rows)
        text += line(row) + "\n";
    return text;
}

} // namespace cli
