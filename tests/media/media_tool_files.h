#pragma once
// Movie files written by ffmpeg while a test runs, and what ffprobe reads in them: the reference the
// probe and the split planner are held against. Small pictures and a few seconds each, so that
// writing them takes a moment.

#include "temp_folder.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace media_test {

// A number as ffprobe writes it (always with a period, whatever the locale).
inline double number(const std::string& text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Runs a command line through the shell; true when it exits with 0.
inline bool run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

inline std::string quoted(const std::string& path)
{
    std::string out = "'";
    for (char c : path) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A SubRip file with a cue every two seconds over `seconds`.
inline void writeSubtitles(const std::string& path, int seconds)
{
    std::ofstream out(path, std::ios::binary);
    auto stamp = [](int s) {
        char text[32];
        std::snprintf(text, sizeof text, "00:%02d:%02d,000", s / 60, s % 60);
        return std::string(text);
    };
    int cue = 1;
    for (int s = 0; s + 1 < seconds; s += 2, ++cue)
        out << cue << "\n" << stamp(s) << " --> " << stamp(s + 1) << "\nLine number " << cue << "\n\n";
}

// One movie to write: its video and audio sources and codecs, in ffmpeg's words.
struct MovieRecipe {
    std::string video = "libx264 -preset veryfast";
    std::string audio = "aac -b:a 96k"; // empty: no audio
    int audioChannels = 2;
    std::string secondAudio; // empty: one audio track
    std::string subtitles;   // a subtitle encoder ("srt", "ass", "mov_text"), or empty
    std::string rate = "25"; // frames per second as ffmpeg takes it ("24000/1001")
    int seconds = 4;
    int keyInterval = 25; // frames between key frames
    std::string size = "320x180";
    std::string videoFilter;  // added to the picture (setsar=...)
    std::string videoBitrate; // empty: the encoder's default quality
    std::string format;       // ffmpeg's -f, when the extension does not say
};

// The ffmpeg command that writes the recipe to `out`; `subtitleFile` is the SubRip input.
inline std::string ffmpegCommand(const MovieRecipe& r, const std::string& out, const std::string& subtitleFile)
{
    const std::string seconds = std::to_string(r.seconds);
    std::string c =
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=" + r.size + ":rate=" + r.rate + ":duration=" + seconds;
    int inputs = 1;
    int audioInput = -1;
    int secondAudioInput = -1;
    int subtitleInput = -1;
    if (!r.audio.empty()) {
        c += " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + seconds;
        audioInput = inputs++;
    }
    if (!r.secondAudio.empty()) {
        c += " -f lavfi -i sine=frequency=660:sample_rate=48000:duration=" + seconds;
        secondAudioInput = inputs++;
    }
    if (!r.subtitles.empty()) {
        c += " -i " + quoted(subtitleFile);
        subtitleInput = inputs++;
    }
    c += " -map 0:v";
    if (audioInput >= 0)
        c += " -map " + std::to_string(audioInput) + ":a";
    if (secondAudioInput >= 0)
        c += " -map " + std::to_string(secondAudioInput) + ":a";
    if (subtitleInput >= 0)
        c += " -map " + std::to_string(subtitleInput) + ":s";
    c += " -c:v " + r.video + " -g " + std::to_string(r.keyInterval) + " -keyint_min " + std::to_string(r.keyInterval) +
         " -pix_fmt yuv420p";
    if (r.video.rfind("libx265", 0) == 0)
        c += " -x265-params log-level=error:keyint=" + std::to_string(r.keyInterval) +
             ":min-keyint=" + std::to_string(r.keyInterval) + ":scenecut=0";
    else if (r.video.rfind("libx264", 0) == 0)
        c += " -sc_threshold 0";
    if (!r.videoBitrate.empty())
        c += " -b:v " + r.videoBitrate;
    if (!r.videoFilter.empty())
        c += " -vf " + r.videoFilter;
    if (audioInput >= 0)
        c += " -c:a:0 " + r.audio + " -ac:a:0 " + std::to_string(r.audioChannels);
    if (secondAudioInput >= 0)
        c += " -c:a:1 " + r.secondAudio;
    if (subtitleInput >= 0)
        c += " -c:s " + r.subtitles;
    if (!r.format.empty())
        c += " -f " + r.format;
    return c + " " + quoted(out);
}

// Writes the recipe into `folder` as `name`; throws when ffmpeg fails.
inline std::string writeMovie(const TempFolder& folder, const std::string& name, const MovieRecipe& recipe)
{
    const std::string subtitles = folder.file(name + ".srt");
    if (!recipe.subtitles.empty())
        writeSubtitles(subtitles, recipe.seconds);
    const std::string out = folder.file(name);
    if (!run(ffmpegCommand(recipe, out, subtitles)))
        throw std::runtime_error("ffmpeg could not write " + name);
    return out;
}

// What ffprobe reads of one stream.
struct ProbedStream {
    std::string kind; // "video", "audio", "subtitle"
    std::string codec;
    std::uint64_t bytes = 0;
    std::uint64_t packets = 0;
    std::vector<double> keyTimes; // presentation times of the key frames, in file order
    std::vector<std::int64_t> keyPositions;
    std::vector<std::uint64_t> framesPerGroup; // packets from each key frame to the next, in file order
    int channels = 0;
    int sampleRate = 0;
    std::string sampleAspect;  // "4:3"
    std::string displayAspect; // "16:9"
    std::string frameRate;     // r_frame_rate, "24000/1001"
};

// ffprobe's streams and the sums over its packets, by stream index.
inline std::map<int, ProbedStream> ffprobeStreams(const TempFolder& folder, const std::string& file)
{
    const std::string json = folder.file("ffprobe.json");
    if (!run("ffprobe -v error -show_streams -show_packets -of json " + quoted(file) + " > " + quoted(json)))
        throw std::runtime_error("ffprobe could not read " + file);
    const auto doc = nlohmann::json::parse(readText(json));
    std::map<int, ProbedStream> streams;
    for (const auto& s : doc.at("streams")) {
        ProbedStream p;
        p.kind = s.value("codec_type", "");
        p.codec = s.value("codec_name", "");
        p.channels = s.value("channels", 0);
        p.sampleRate = std::atoi(s.value("sample_rate", "0").c_str());
        p.sampleAspect = s.value("sample_aspect_ratio", "");
        p.displayAspect = s.value("display_aspect_ratio", "");
        p.frameRate = s.value("r_frame_rate", "");
        streams[s.at("index").get<int>()] = p;
    }
    for (const auto& packet : doc.at("packets")) {
        ProbedStream& p = streams[packet.at("stream_index").get<int>()];
        const auto size = std::stoull(packet.at("size").get<std::string>());
        if (size == 0)
            continue;
        p.bytes += size;
        ++p.packets;
        const std::string flags = packet.value("flags", "");
        if (p.kind == "video" && !flags.empty() && flags[0] == 'K') {
            const std::string time =
                packet.contains("pts_time") ? packet.value("pts_time", "") : packet.value("dts_time", "");
            p.keyTimes.push_back(number(time));
            p.keyPositions.push_back(packet.contains("pos") ? std::stoll(packet.value("pos", "-1")) : -1);
            p.framesPerGroup.push_back(0);
        }
        if (p.kind == "video" && !p.framesPerGroup.empty())
            ++p.framesPerGroup.back();
    }
    return streams;
}

} // namespace media_test
