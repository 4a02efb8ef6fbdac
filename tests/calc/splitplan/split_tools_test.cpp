// Plans carried out: ffmpeg writes a movie, the probe reads it, the plan's own command runs
// (mkvmerge or ffmpeg's segment muxer) and the parts it writes are measured: none over the cap, all
// but the last at least 95 % of it with a key frame every half second, and equal parts within 5 %.
#include "calc/splitplan/split_plan.h"
#include "media/media_probe.h"

#include "media/media_tool_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using splitplan::Tool;

struct ToolRow {
    const char* name;
    const char* source; // the movie's file name; its extension chooses the container
    Tool tool;
    double cap;    // 0: equal parts
    int parts = 0; // in parts mode
};

void PrintTo(const ToolRow& row, std::ostream* out)
{
    *out << row.name;
}

// The files a plan's command wrote: those in the folder whose names start as the pattern's does.
std::vector<std::uintmax_t> partSizes(const TempFolder& folder, const std::string& prefix)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::uintmax_t> sizes;
    for (const auto& file : files)
        sizes.push_back(std::filesystem::file_size(file));
    return sizes;
}

class SplitWithTools : public ::testing::TestWithParam<ToolRow> { };

TEST_P(SplitWithTools, PartsWrittenStayUnderTheCapAndFillIt)
{
    const ToolRow& row = GetParam();
    TempFolder folder("quorvel-split-");
    media_test::MovieRecipe recipe;
    recipe.seconds = 90;
    recipe.keyInterval = 12; // a key frame every 0.48 s
    recipe.videoBitrate = "400k";
    recipe.size = "192x108";
    recipe.subtitles = std::string(row.source).ends_with(".mkv")   ? "srt"
                       : std::string(row.source).ends_with(".mp4") ? "mov_text"
                                                                   : "";
    const std::string movie = media_test::writeMovie(folder, row.source, recipe);
    const media::ProbeResult probe = media::probeFile(movie);
    ASSERT_TRUE(probe.info) << probe.error;

    splitplan::PlanRequest request;
    if (row.cap > 0)
        request.capBytes = row.cap;
    else
        request.parts = row.parts;
    request.tool = row.tool;
    const std::string prefix = std::string("part-") + row.name;
    request.outputPattern = folder.file(
        prefix + (row.tool == Tool::Mkvmerge ? std::string(".mkv")
                                             : "%03d" + std::filesystem::path(row.source).extension().string()));
    const splitplan::Plan plan = splitplan::planSplit(*probe.info, request);
    ASSERT_TRUE(plan.planned) << plan.message;
    ASSERT_GE(plan.parts.size(), 3u);

    // mkvmerge ends with 1 on warnings (none of which matter here), ffmpeg with 0.
    const int status =
        std::system((plan.commandText + " > " + media_test::quoted(folder.file("tool.log")) + " 2>&1").c_str());
    ASSERT_TRUE(status == 0 || (row.tool == Tool::Mkvmerge && WEXITSTATUS(status) == 1))
        << media_test::readText(folder.file("tool.log"));

    const std::vector<std::uintmax_t> sizes = partSizes(folder, prefix);
    std::string written;
    for (std::uintmax_t size : sizes)
        written += (written.empty() ? "" : " ") + std::to_string(size);
    RecordProperty("part_bytes", written);
    ASSERT_EQ(sizes.size(), plan.parts.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE("part " + std::to_string(i + 1) + " of " + std::to_string(sizes.size()) + ": " +
                     std::to_string(sizes[i]) + " bytes, planned " + std::to_string(plan.parts[i].bytes));
        if (row.cap > 0) {
            EXPECT_LE(static_cast<double>(sizes[i]), row.cap);
            if (i + 1 < sizes.size()) {
                EXPECT_GE(static_cast<double>(sizes[i]), 0.95 * row.cap);
            }
        }
    }
    if (row.parts > 0) {
        const auto [smallest, largest] = std::minmax_element(sizes.begin(), sizes.end());
        EXPECT_LE(static_cast<double>(*largest - *smallest), 0.05 * static_cast<double>(*largest));
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, SplitWithTools,
                         ::testing::Values(ToolRow{"mkvmerge_from_mkv", "a.mkv", Tool::Mkvmerge, 1.2e6},
                                           ToolRow{"mkvmerge_from_mp4", "b.mp4", Tool::Mkvmerge, 1048576},
                                           ToolRow{"ffmpeg_mkv", "c.mkv", Tool::Ffmpeg, 1.2e6},
                                           ToolRow{"ffmpeg_mp4", "d.mp4", Tool::Ffmpeg, 1.2e6},
                                           ToolRow{"ffmpeg_ts", "e.ts", Tool::Ffmpeg, 1.2e6},
                                           ToolRow{"mkvmerge_three_parts", "f.mkv", Tool::Mkvmerge, 0, 3},
                                           ToolRow{"ffmpeg_four_parts", "g.mp4", Tool::Ffmpeg, 0, 4}),
                         [](const ::testing::TestParamInfo<ToolRow>& row) { return std::string(row.param.name); });

} // namespace
