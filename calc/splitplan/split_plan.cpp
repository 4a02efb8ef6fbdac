// The split planner: greedy cuts under a cap, or cuts nearest the equal shares, each part measured
// with the size budget's container overhead.
#include "calc/splitplan/split_plan.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace splitplan {

namespace {

using budget::AudioCodec;
using budget::Container;
using budget::VideoCodec;

constexpr std::array<const char*, kToolCount> kToolNames{"mkvmerge", "ffmpeg"};
// How far the source's own overhead may move the model's, either way.
constexpr double kLeastOverheadScale = 0.5;
constexpr double kMostOverheadScale = 2.0;

VideoCodec videoCodecOf(const std::string& codec)
{
    if (codec == "hevc")
        return VideoCodec::Hevc;
    if (codec == "av1")
        return VideoCodec::Av1;
    if (codec == "mpeg4" || codec == "msmpeg4v3")
        return VideoCodec::Mpeg4Asp;
    return VideoCodec::H264;
}

// Subtitle packets count as frames of a track whose frames carry no header of their own.
AudioCodec audioCodecOf(const media::StreamInfo& stream)
{
    if (stream.kind != media::StreamKind::Audio)
        return AudioCodec::Pcm;
    const std::string& c = stream.codec;
    if (c == "aac")
        return AudioCodec::Aac;
    if (c == "ac3")
        return AudioCodec::Ac3;
    if (c == "eac3")
        return AudioCodec::Eac3;
    if (c == "dts")
        return AudioCodec::Dts;
    if (c == "opus")
        return AudioCodec::Opus;
    if (c == "mp3" || c == "mp2")
        return AudioCodec::Mp3;
    if (c == "flac")
        return AudioCodec::Flac;
    if (c.rfind("pcm_", 0) == 0)
        return AudioCodec::Pcm;
    return AudioCodec::Aac;
}

std::string lowerExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return ext;
}

std::string withoutExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

std::string bytesText(double bytes)
{
    std::array<char, 32> text{};
    auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), static_cast<long long>(std::llround(bytes)));
    return std::string(text.data(), end);
}

Container containerOfExtension(const std::string& ext)
{
    if (ext == ".mp4" || ext == ".mov" || ext == ".m4v")
        return Container::Mp4;
    if (ext == ".ts")
        return Container::MpegTs;
    if (ext == ".m2ts" || ext == ".mts")
        return Container::M2ts;
    if (ext == ".avi")
        return Container::Avi;
    return Container::Mkv;
}

// The container the source was read from, by its demuxer (a transport stream's packet size by its name).
std::optional<Container> sourceContainer(const media::MediaInfo& info)
{
    if (info.container.rfind("matroska", 0) == 0)
        return Container::Mkv;
    if (info.container.rfind("mov,mp4", 0) == 0)
        return Container::Mp4;
    if (info.container == "avi")
        return Container::Avi;
    if (info.container == "mpegts")
        return containerOfExtension(lowerExtension(info.path)) == Container::M2ts ? Container::M2ts : Container::MpegTs;
    return std::nullopt;
}

// Running sums over the groups of pictures, so that any run of groups is measured in one step.
class GroupSums {
public:
    explicit GroupSums(const media::MediaInfo& info) : m_streams(info.streams.size())
    {
        const std::size_t groups = info.groups.size();
        m_bytes.assign((groups + 1) * m_streams, 0);
        m_packets.assign((groups + 1) * m_streams, 0);
        m_frames.assign(groups + 1, 0);
        for (std::size_t g = 0; g < groups; ++g) {
            for (std::size_t s = 0; s < m_streams; ++s) {
                m_bytes[(g + 1) * m_streams + s] = m_bytes[g * m_streams + s] + info.groups[g].streamBytes[s];
                m_packets[(g + 1) * m_streams + s] = m_packets[g * m_streams + s] + info.groups[g].streamPackets[s];
            }
            m_frames[g + 1] = m_frames[g] + info.groups[g].videoFrames;
        }
    }
    // Groups [first, end).
    double bytes(std::size_t stream, std::size_t first, std::size_t end) const
    {
        return static_cast<double>(m_bytes[end * m_streams + stream] - m_bytes[first * m_streams + stream]);
    }
    double packets(std::size_t stream, std::size_t first, std::size_t end) const
    {
        return static_cast<double>(m_packets[end * m_streams + stream] - m_packets[first * m_streams + stream]);
    }
    std::uint64_t frames(std::size_t first, std::size_t end) const { return m_frames[end] - m_frames[first]; }
    double payload(std::size_t first, std::size_t end) const
    {
        double sum = 0;
        for (std::size_t s = 0; s < m_streams; ++s)
            sum += bytes(s, first, end);
        return sum;
    }

private:
    std::size_t m_streams;
    std::vector<std::uint64_t> m_bytes;   // [group boundary][stream]
    std::vector<std::uint64_t> m_packets; // likewise
    std::vector<std::uint64_t> m_frames;
};

class PartMeasure {
public:
    PartMeasure(const media::MediaInfo& info, Container container) : m_info(info), m_sums(info), m_container(container)
    {
        const media::StreamInfo& video = *info.video();
        m_frameRate = video.frameRate.known() ? video.frameRate.value() : 25.0;
        m_end = std::max(info.durationSeconds, info.groups.back().startSeconds + 1.0 / m_frameRate);
        // A source in the output's own container shows what that container really adds (a
        // transport stream's payload, for one, already holds its frame headers): the model is
        // scaled to match the source as a whole.
        if (sourceContainer(info) == container) {
            const std::size_t groups = info.groups.size();
            const double modelled = bytes(0, groups) - m_sums.payload(0, groups);
            const double actual = static_cast<double>(info.fileBytes) - m_sums.payload(0, groups);
            if (modelled > 0 && actual > 0)
                m_overheadScale = std::clamp(actual / modelled, kLeastOverheadScale, kMostOverheadScale);
        }
    }

    double start(std::size_t first) const { return first == 0 ? 0.0 : m_info.groups[first].startSeconds; }
    double end(std::size_t endGroup) const
    {
        return endGroup >= m_info.groups.size() ? m_end : m_info.groups[endGroup].startSeconds;
    }
    double frameRate() const { return m_frameRate; }
    const GroupSums& sums() const { return m_sums; }

    // The file that groups [first, end) make, its payload and the container's overhead.
    double bytes(std::size_t first, std::size_t endGroup) const
    {
        const media::StreamInfo& video = *m_info.video();
        const auto videoAt = static_cast<std::size_t>(m_info.videoStream);
        budget::StreamLayout layout;
        layout.seconds = std::max(end(endGroup) - start(first), 1.0 / m_frameRate);
        layout.frameRate = m_frameRate;
        layout.videoFrames = static_cast<double>(m_sums.frames(first, endGroup));
        layout.keyFrames = static_cast<double>(endGroup - first);
        layout.videoBytes = m_sums.bytes(videoAt, first, endGroup);
        layout.parts = 1;
        layout.bFrames = video.reorderedFrames;
        layout.codec = videoCodecOf(video.codec);
        for (std::size_t s = 0; s < m_info.streams.size(); ++s) {
            const media::StreamInfo& stream = m_info.streams[s];
            if (s == videoAt || (stream.kind != media::StreamKind::Audio && stream.kind != media::StreamKind::Subtitle))
                continue;
            layout.audio.push_back(
                {audioCodecOf(stream), m_sums.packets(s, first, endGroup), m_sums.bytes(s, first, endGroup)});
        }
        const double payload = m_sums.payload(first, endGroup);
        layout.partBytes = payload;
        return payload + m_overheadScale * budget::containerOverhead(m_container, layout);
    }

    PartPlan part(std::size_t first, std::size_t endGroup) const
    {
        PartPlan p;
        p.startSeconds = start(first);
        p.endSeconds = end(endGroup);
        p.frames = m_sums.frames(first, endGroup);
        p.bytes = bytes(first, endGroup);
        p.firstGroup = first;
        p.groupCount = endGroup - first;
        return p;
    }

private:
    const media::MediaInfo& m_info;
    GroupSums m_sums;
    Container m_container;
    double m_frameRate = 25;
    double m_end = 0;
    double m_overheadScale = 1;
};

std::string defaultPattern(Tool tool, const std::string& input)
{
    if (tool == Tool::Mkvmerge)
        return withoutExtension(input) + "-part.mkv"; // mkvmerge numbers the parts itself: -part-001.mkv
    std::string ext = lowerExtension(input);
    if (ext.empty())
        ext = ".mkv";
    return withoutExtension(input) + "-part%03d" + ext;
}

void buildCommand(Plan& plan, Tool tool, const std::string& input, double frameRate)
{
    if (plan.parts.size() < 2)
        return;
    // Both tools cut at the first key frame at or after a time: half a frame before the key frame
    // is past the one before it and safe from rounding.
    const double lead = 0.5 / frameRate;
    std::string times;
    for (std::size_t i = 1; i < plan.parts.size(); ++i) {
        const double at = std::max(0.0, plan.parts[i].startSeconds - lead);
        if (!times.empty())
            times += ',';
        times += tool == Tool::Mkvmerge ? mkvmergeTime(at) : ffmpegSeconds(at);
    }
    if (tool == Tool::Mkvmerge)
        plan.command = {"mkvmerge", "-o", plan.outputPattern, "--split", "timestamps:" + times, input};
    else
        plan.command = {"ffmpeg",  "-i",
                        input,     "-map",
                        "0",       "-c",
                        "copy",    "-f",
                        "segment", "-segment_times",
                        times,     "-reset_timestamps",
                        "1",       plan.outputPattern};
    for (const std::string& argument : plan.command) {
        if (!plan.commandText.empty())
            plan.commandText += ' ';
        plan.commandText += shellQuoted(argument);
    }
}

} // namespace

const char* toolName(Tool tool)
{
    return kToolNames[static_cast<std::size_t>(tool)];
}

std::optional<Tool> toolFromName(const std::string& name)
{
    for (int i = 0; i < kToolCount; ++i) {
        if (name == kToolNames[static_cast<std::size_t>(i)])
            return static_cast<Tool>(i);
    }
    return std::nullopt;
}

std::span<const budget::TargetPreset> capPresets()
{
    return budget::targetPresets();
}

std::optional<double> capBytesFromText(std::string_view text, budget::SizeUnit bareUnit, bool decimalComma)
{
    auto trimmed = [](std::string_view t) {
        while (!t.empty() && t.front() == ' ')
            t.remove_prefix(1);
        while (!t.empty() && t.back() == ' ')
            t.remove_suffix(1);
        return t;
    };
    text = trimmed(text);
    auto lower = [](std::string_view t) {
        std::string out(t);
        std::transform(out.begin(), out.end(), out.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        return out;
    };
    for (const budget::TargetPreset& preset : capPresets()) {
        if (lower(text) == lower(preset.name))
            return preset.bytes;
    }
    std::size_t split = text.size();
    while (split > 0 && std::isalpha(static_cast<unsigned char>(text[split - 1])))
        --split;
    const std::string unitText = lower(text.substr(split));
    std::string number(trimmed(text.substr(0, split)));
    if (decimalComma)
        std::replace(number.begin(), number.end(), ',', '.');
    budget::SizeUnit unit = bareUnit;
    if (!unitText.empty()) {
        bool found = false;
        for (int i = 0; i < budget::kSizeUnitCount; ++i) {
            if (unitText == lower(budget::sizeUnitNames()[static_cast<std::size_t>(i)])) {
                unit = static_cast<budget::SizeUnit>(i);
                found = true;
            }
        }
        if (!found)
            return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || end != number.data() + number.size() || !(value > 0) || !std::isfinite(value))
        return std::nullopt;
    return std::floor(value * budget::unitBytes(unit));
}

Container outputContainer(Tool tool, const std::string& inputPath)
{
    if (tool == Tool::Mkvmerge)
        return Container::Mkv;
    return containerOfExtension(lowerExtension(inputPath));
}

std::string mkvmergeTime(double seconds)
{
    const auto nanoseconds = static_cast<long long>(std::llround(std::max(0.0, seconds) * 1e9));
    const long long whole = nanoseconds / 1000000000LL;
    std::array<char, 48> text{};
    std::snprintf(text.data(), text.size(), "%02lld:%02lld:%02lld.%09lld", whole / 3600, (whole / 60) % 60, whole % 60,
                  nanoseconds % 1000000000LL);
    return text.data();
}

std::string ffmpegSeconds(double seconds)
{
    std::array<char, 48> text{};
    auto [end, ec] =
        std::to_chars(text.data(), text.data() + text.size(), std::max(0.0, seconds), std::chars_format::fixed, 6);
    return std::string(text.data(), end);
}

std::string shellQuoted(const std::string& argument)
{
    const bool plain = !argument.empty() && std::all_of(argument.begin(), argument.end(), [](unsigned char ch) {
        return std::isalnum(ch) || std::string_view("-_./:,=%+@").find(static_cast<char>(ch)) != std::string_view::npos;
    });
    if (plain)
        return argument;
    std::string out = "'";
    for (char ch : argument) {
        if (ch == '\'')
            out += "'\\''";
        else
            out += ch;
    }
    return out + "'";
}

Plan planSplit(const media::MediaInfo& info, const PlanRequest& request)
{
    Plan plan;
    plan.container = outputContainer(request.tool, info.path);
    plan.outputPattern =
        request.outputPattern.empty() ? defaultPattern(request.tool, info.path) : request.outputPattern;
    if (!info.video() || info.groups.empty()) {
        plan.message = "no video stream: the parts are cut at the video's key frames";
        return plan;
    }
    const PartMeasure measure(info, plan.container);
    const std::size_t groups = info.groups.size();

    if (request.capBytes) {
        const double cap = *request.capBytes;
        if (!(cap > 0) || !std::isfinite(cap)) {
            plan.message = "the cap must be a size above 0";
            return plan;
        }
        plan.capBytes = cap;
        plan.usableBytes = std::floor(cap * (1 - kCapMarginShare));
        // Greedy: each part takes as many whole groups as stay under the usable size, which gives
        // the fewest parts, all but the last filled.
        std::size_t first = 0;
        while (first < groups) {
            if (measure.bytes(first, first + 1) > plan.usableBytes) {
                plan.parts.clear();
                plan.message = "the group of pictures at " + media::durationText(info.groups[first].startSeconds) +
                               " needs " + bytesText(measure.bytes(first, first + 1)) +
                               " bytes, more than the cap less its margin (" + bytesText(plan.usableBytes) +
                               " bytes): no cut at a key frame keeps that part under the cap";
                return plan;
            }
            std::size_t end = first + 1;
            while (end < groups && measure.bytes(first, end + 1) <= plan.usableBytes)
                ++end;
            plan.parts.push_back(measure.part(first, end));
            first = end;
        }
    } else {
        const int parts = request.parts;
        if (parts < 1) {
            plan.message = "the number of parts must be 1 or more";
            return plan;
        }
        if (static_cast<std::size_t>(parts) > groups) {
            plan.message = "the file has " + std::to_string(groups) + " key frames: it can be cut into at most " +
                           std::to_string(groups) + " parts";
            return plan;
        }
        // Each cut at the key frame whose running payload is nearest its share of the whole.
        const double total = measure.sums().payload(0, groups);
        std::size_t first = 0;
        for (int k = 1; k <= parts; ++k) {
            std::size_t end = groups;
            if (k < parts) {
                const double share = total * k / parts;
                const std::size_t latest =
                    groups - static_cast<std::size_t>(parts - k); // leaves a group for each later part
                end = first + 1;
                double best = std::abs(measure.sums().payload(0, end) - share);
                for (std::size_t b = end + 1; b <= latest; ++b) {
                    const double off = std::abs(measure.sums().payload(0, b) - share);
                    if (off > best)
                        break;
                    best = off;
                    end = b;
                }
            }
            plan.parts.push_back(measure.part(first, end));
            first = end;
        }
    }

    plan.planned = true;
    double largest = 0;
    double sum = 0;
    for (const PartPlan& p : plan.parts) {
        largest = std::max(largest, p.bytes);
        sum += p.bytes;
    }
    plan.largestShare =
        plan.capBytes > 0 ? largest / plan.capBytes : largest / (sum / static_cast<double>(plan.parts.size()));
    if (plan.parts.size() == 1)
        plan.message = "the whole file fits: it needs no split";
    buildCommand(plan, request.tool, info.path, measure.frameRate());
    return plan;
}

} // namespace splitplan
