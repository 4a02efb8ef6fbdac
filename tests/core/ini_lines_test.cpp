// The line rules of the INI-style files: splitting, trimming and the unreadable-line reason.
#include "core/ini_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(IniLines, SplitsOnEveryLineEnd)
{
    struct Row {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::vector<Row> rows{
        {"nothing", "", {}},
        {"CR LF ends", "1\r\n2\r\n", {"1", "2"}},
        {"CR and LF alone", "1\r2\n3\r\n", {"1", "2", "3"}},
        {"an unterminated last line counts", "1\r\n2", {"1", "2"}},
        {"empty lines count", "\r\n\n\r", {"", "", ""}},
        {"LF CR is two ends", "1\n\r2", {"1", "", "2"}},
        {"blanks stay", " 1 \r\n", {" 1 "}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(splitIniLines(row.bytes), row.lines);
    }
}

TEST(IniLines, TrimsBlanksAndTabsOnly)
{
    EXPECT_EQ(trimmedIniLine(" \t25.5\t "), "25.5");
    EXPECT_EQ(trimmedIniLine(" \t "), "");
    EXPECT_EQ(trimmedIniLine("a b"), "a b");
    EXPECT_EQ(trimmedIniLine("\v1\v"), "\v1\v");
}

TEST(IniLines, UnreadableLineNamesNumberAndText)
{
    EXPECT_EQ(unreadableLineReason(7, "abc"), "line 7 (\"abc\") cannot be read");
}

} // namespace
