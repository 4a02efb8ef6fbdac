#pragma once
// The human text of the command line: rows in columns, each column as wide as its widest cell
// (counted in characters, not bytes, so that UTF-8 names line up), separated by two blanks.

#include <string>
#include <vector>

namespace cli {

enum class Align { Left, Right };

class TextTable {
public:
    explicit TextTable(std::vector<Align> columns);
    void add(std::vector<std::string> row);
    // Makes a column at least this wide (a batch knows its names before any row ends).
    void reserve(std::size_t column, std::size_t characters);
    // One row laid out in the widths found so far, without the line's end.
    std::string line(const std::vector<std::string>& row) const;
    // Every row added, each ended by "\n".
    std::string text() const;

private:
    std::vector<Align> m_align;
    std::vector<std::size_t> m_width;
    std::vector<std::vector<std::string>> m_rows;
};

// Characters in UTF-8 text.
std::size_t characterCount(const std::string& text);

} // namespace cli
