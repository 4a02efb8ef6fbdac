// Every codec and container pair the size budget window offers, run through the ffmpeg of the build
// machine (Debian's 5.1, from scripts/setup.sh) on sources of a fraction of a second: where the budget
// gives a command, both passes must run and the file must read back with the codecs asked for; where
// it names the pair as one that does not go, ffmpeg must indeed refuse it or write what no reader
// recognises.
#include "calc/budget/budget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace budget;
namespace fs = std::filesystem;

namespace {

// Short names for the logs, and the codec names ffprobe reads back.
constexpr const char* kVideoProbeNames[] = {"mpeg4", "h264", "hevc", "av1"};
constexpr const char* kAudioProbeNames[] = {"aac", "ac3", "eac3", "dts", "opus", "mp3", "flac", "pcm_s16le"};
// How a source track of each codec is made (DTS needs ffmpeg's experimental encoder).
constexpr const char* kAudioSourceOptions[] = {"aac",     "ac3",        "eac3", "dca -strict -2",
                                               "libopus", "libmp3lame", "flac", "pcm_s16le"};
constexpr const char* kContainerExtensions[] = {"mkv", "mp4", "mp4", "ts", "m2ts", "avi"};

// Runs a shell command in the folder; true when it succeeds. Its output goes to the folder's log.txt.
bool run(const fs::path& folder, const std::string& command)
{
    const std::string line = "cd '" + folder.string() + "' && { " + command + " ; } > log.txt 2>&1";
    return std::system(line.c_str()) == 0;
}

std::string read(const fs::path& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A 0.4 s source: a lossless 64 x 64 picture and the given audio tracks, each made by its ffmpeg
// encoder options from a tone of that many channels.
std::string makeSource(const fs::path& folder, const std::string& name,
                       const std::vector<std::pair<std::string, int>>& audio)
{
    std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=64x64:rate=10:duration=0.4";
    std::string maps = " -map 0:v -c:v libx264 -preset ultrafast -qp 0";
    for (std::size_t i = 0; i < audio.size(); ++i) {
        const auto& [encoder, channels] = audio[i];
        command += " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.4";
        const std::string stream = std::to_string(i);
        maps += " -map " + std::to_string(i + 1) + ":a -ac:a:" + stream + " " + std::to_string(channels) +
                " -c:a:" + stream + " " + encoder;
    }
    if (!run(folder, command + maps + " " + name))
        return command + maps + "\n" + read(folder / "log.txt");
    return {};
}

// The codec name (and channels) of each stream ffprobe reads in the file.
std::vector<std::string> probe(const fs::path& folder, const std::string& file)
{
    // A transport stream lists its streams once more under its program: each index counts once.
    if (!run(folder,
             "ffprobe -v error -show_entries stream=index,codec_name,channels -of csv=p=0 " + file + " > probe.txt"))
        return {};
    std::vector<std::string> streams;
    std::istringstream lines(read(folder / "probe.txt"));
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == ',' || line.back() == '\r'))
            line.pop_back();
        const auto comma = line.find(',');
        if (comma == std::string::npos)
            continue;
        if (std::stoul(line.substr(0, comma)) == streams.size())
            streams.push_back(line.substr(comma + 1));
    }
    return streams;
}

// The inputs of one second with the given streams and room to spare.
BudgetInputs inputs(Container container, VideoCodec video, std::vector<AudioTrack> audio)
{
    BudgetInputs in;
    in.seconds = 1;
    in.frameRate = 10;
    in.targetBytes = 20e6;
    in.keyFrameInterval = 10;
    in.container = container;
    in.codec = video;
    in.audio = std::move(audio);
    return in;
}

std::string extensionOf(Container container)
{
    return kContainerExtensions[static_cast<int>(container)];
}

// One pair: the inputs, the source their command reads, and either the streams the file must show
// or, for a pair the budget names, the plain ffmpeg command that must fail or write other streams.
struct PairCase {
    std::string name;
    BudgetInputs inputs;
    fs::path source;
    std::vector<std::string> streams;
    std::string plainCommand; // writes plain.<extension>
    std::string refusedCodec; // what the plain file must not show
};

// Runs a case in its own folder; an empty text when it holds, else what went wrong.
std::string check(const PairCase& c, const fs::path& folder)
{
    fs::create_directories(folder);
    std::error_code ignored;
    fs::remove(folder / "input.mkv", ignored);
    fs::create_symlink(c.source, folder / "input.mkv");
    const std::string output = "output." + extensionOf(c.inputs.container);
    fs::remove(folder / output, ignored);
    const std::string problem = pairingProblem(c.inputs);
    if (problem.empty()) {
        const std::string command = commandLine(c.inputs, computeBudget(c.inputs), "/dev/null");
        if (command.empty())
            return "no command";
        if (!run(folder, command))
            return command + "\n" + read(folder / "log.txt");
        const std::vector<std::string> streams = probe(folder, output);
        if (streams != c.streams) {
            std::string shown;
            for (const auto& stream : streams)
                shown += stream + " ";
            return "the file holds " + shown + "after " + command;
        }
        return {};
    }
    if (!commandLine(c.inputs, computeBudget(c.inputs), "/dev/null").empty())
        return "a command for a pair named as not going: " + problem;
    const std::string plain = "plain." + extensionOf(c.inputs.container);
    fs::remove(folder / plain, ignored);
    if (!run(folder, c.plainCommand + " " + plain))
        return {}; // refused
    for (const std::string& stream : probe(folder, plain)) {
        if (stream.rfind(c.refusedCodec, 0) == 0)
            return "ffmpeg writes and reads back " + stream + " although the budget says: " + problem;
    }
    return {};
}

// Runs the cases on four workers, each in a folder of its own.
void checkAll(const std::vector<PairCase>& cases, const fs::path& folder)
{
    std::mutex lock;
    std::vector<std::pair<std::string, std::string>> failures;
    std::size_t next = 0;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            for (;;) {
                std::size_t i = 0;
                {
                    const std::lock_guard<std::mutex> guard(lock);
                    if (next == cases.size())
                        return;
                    i = next++;
                }
                const std::string failure = check(cases[i], folder / ("worker" + std::to_string(w)));
                if (!failure.empty()) {
                    const std::lock_guard<std::mutex> guard(lock);
                    failures.emplace_back(cases[i].name, failure);
                }
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    for (const auto& [name, failure] : failures)
        ADD_FAILURE() << name << ": " << failure;
}

class FfmpegPairs : public testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        m_folder = fs::temp_directory_path() / ("quorvel-budget-pairs-" + std::to_string(random()));
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    fs::path m_folder;
};

TEST_F(FfmpegPairs, EveryVideoCodecInEveryContainerRunsOrIsNamed)
{
    ASSERT_EQ(makeSource(m_folder, "source.mkv", {{"flac", 2}}), "");
    std::vector<PairCase> cases;
    for (int c = 0; c < kContainerCount; ++c) {
        for (int v = 0; v < kVideoCodecCount; ++v) {
            const auto container = static_cast<Container>(c);
            const auto video = static_cast<VideoCodec>(v);
            AudioTrack aac;
            aac.kbps = 96;
            // HEVC and AV1 are the codecs some containers cannot carry.
            const std::string encoder = video == VideoCodec::Hevc ? "libx265" : "libsvtav1";
            cases.push_back({std::string(videoCodecNames()[v]) + " in " + containerNames()[c],
                             inputs(container, video, {aac}),
                             m_folder / "source.mkv",
                             {kVideoProbeNames[v], "aac,2"},
                             "ffmpeg -nostdin -y -i input.mkv -map 0:v:0 -c:v " + encoder + " -b:v 200k -an",
                             kVideoProbeNames[v]});
        }
    }
    checkAll(cases, m_folder);
}

TEST_F(FfmpegPairs, EveryAudioCodecInEveryContainerRunsOrIsNamed)
{
    std::vector<PairCase> cases;
    for (int a = 0; a < kAudioCodecCount; ++a) {
        const auto codec = static_cast<AudioCodec>(a);
        // The source carries the codec itself, for a passed-through track to copy.
        const std::string source = std::string("source_") + kAudioProbeNames[a] + ".mkv";
        ASSERT_EQ(makeSource(m_folder, source, {{kAudioSourceOptions[a], 2}}), "");
        for (int c = 0; c < kContainerCount; ++c) {
            const auto container = static_cast<Container>(c);
            for (bool passedThrough : {false, true}) {
                AudioTrack track;
                track.codec = codec;
                track.kbps = codec == AudioCodec::Dts ? 768 : 128;
                if (passedThrough || codec == AudioCodec::Flac)
                    track.passthroughBytes = 100000;
                // MPEG-4 ASP goes in every container and is the quickest encoder.
                const std::string audio =
                    codec == AudioCodec::Pcm && container == Container::M2ts ? "pcm_bluray" : kAudioProbeNames[a];
                cases.push_back({std::string(audioCodecNames()[a]) + (passedThrough ? " passed through" : " encoded") +
                                     " in " + containerNames()[c],
                                 inputs(container, VideoCodec::Mpeg4Asp, {track}),
                                 m_folder / source,
                                 {"mpeg4", audio + ",2"},
                                 "ffmpeg -nostdin -y -i input.mkv -map 0:v:0 -map 0:a:0 -c copy -strict -2",
                                 kAudioProbeNames[a]});
            }
        }
    }
    checkAll(cases, m_folder);
}

TEST_F(FfmpegPairs, TracksComeFromTheirSourceTrackWithTheirChannels)
{
    // The source: an AC-3 5.1 track and a stereo MP3.
    ASSERT_EQ(makeSource(m_folder, "source.mkv", {{"ac3", 6}, {"libmp3lame", 2}}), "");
    AudioTrack surround;
    surround.codec = AudioCodec::Ac3;
    surround.passthroughBytes = 100000;
    surround.sourceTrack = 0;
    AudioTrack stereo;
    stereo.codec = AudioCodec::Aac;
    stereo.kbps = 128;
    stereo.sourceTrack = 0;
    stereo.channels = Channels::Stereo;
    AudioTrack commentary;
    commentary.codec = AudioCodec::Opus;
    commentary.kbps = 64;
    commentary.sourceTrack = 1;
    std::vector<PairCase> cases;
    for (Container container : {Container::Mkv, Container::Mp4}) {
        cases.push_back({containerNames()[static_cast<int>(container)],
                         inputs(container, VideoCodec::H264, {surround, stereo, commentary}),
                         m_folder / "source.mkv",
                         {"h264", "ac3,6", "aac,2", "opus,2"},
                         {},
                         {}});
    }
    checkAll(cases, m_folder);
}

} // namespace
