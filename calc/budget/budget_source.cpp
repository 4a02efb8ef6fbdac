// The size budget's fields from a probed movie.
#include "calc/budget/budget_source.h"

#include <algorithm>
#include <cmath>

namespace budget {

namespace {

std::optional<VideoCodec> videoCodecOf(const std::string& codec)
{
    if (codec == "h264")
        return VideoCodec::H264;
    if (codec == "hevc")
        return VideoCodec::Hevc;
    if (codec == "av1")
        return VideoCodec::Av1;
    if (codec == "mpeg4")
        return VideoCodec::Mpeg4Asp;
    return std::nullopt;
}

AudioCodec audioCodecOf(const std::string& codec)
{
    if (codec == "ac3")
        return AudioCodec::Ac3;
    if (codec == "eac3")
        return AudioCodec::Eac3;
    if (codec == "dts")
        return AudioCodec::Dts;
    if (codec == "opus")
        return AudioCodec::Opus;
    if (codec == "mp3" || codec == "mp2")
        return AudioCodec::Mp3;
    if (codec == "flac")
        return AudioCodec::Flac;
    if (codec.rfind("pcm_", 0) == 0)
        return AudioCodec::Pcm;
    return AudioCodec::Aac;
}

std::string fileName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string channelsText(int channels)
{
    switch (channels) {
    case 1: return "mono";
    case 2: return "stereo";
    case 6: return "5.1";
    case 8: return "7.1";
    default: return channels > 0 ? std::to_string(channels) + " channels" : std::string();
    }
}

} // namespace

std::vector<std::string> sourceTrackLabels(const media::MediaInfo& info)
{
    std::vector<std::string> labels;
    for (const media::StreamInfo& stream : info.streams) {
        if (stream.kind != media::StreamKind::Audio)
            continue;
        const bool known = stream.codec == "aac" || stream.codec == "ac3" || stream.codec == "eac3" ||
                           stream.codec == "dts" || stream.codec == "opus" || stream.codec == "mp3" ||
                           stream.codec == "flac" || stream.codec.rfind("pcm_", 0) == 0;
        std::string label = std::to_string(labels.size() + 1) + ": ";
        label += known ? audioCodecNames()[static_cast<std::size_t>(audioCodecOf(stream.codec))] : stream.codec;
        if (const std::string channels = channelsText(stream.channels); !channels.empty())
            label += " " + channels;
        if (!stream.language.empty() && stream.language != "und")
            label += " " + stream.language;
        labels.push_back(std::move(label));
    }
    return labels;
}

std::string fillFromSource(BudgetFields& fields, double& movieLength, const media::MediaInfo& info,
                           const NumberFormat& format)
{
    const media::StreamInfo* video = info.video();
    if (!video)
        return fileName(info.path) + " has no video stream";
    const double seconds = video->durationSeconds > 0 ? video->durationSeconds : info.durationSeconds;
    if (seconds > 0) {
        const double hours = std::floor(seconds / 3600);
        const double minutes = std::floor((seconds - hours * 3600) / 60);
        fields.time.Time1 = plainText(hours, format);
        fields.time.Time2 = plainText(minutes, format);
        fields.time.Time3 = plainText(seconds - hours * 3600 - minutes * 60, format);
        lengthFromTime(fields.time, movieLength, format);
    }
    if (video->frameRate.known())
        fields.FrameRate = plainText(video->frameRate.value(), format);
    if (video->width > 0 && video->height > 0) {
        fields.Width = plainText(video->width, format);
        fields.Height = plainText(video->height, format);
    }
    if (const auto codec = videoCodecOf(video->codec))
        fields.Codec = static_cast<int>(*codec);
    const double family = unitBytes(sizeFamily(static_cast<SizeUnit>(fields.TargetUnit)));
    fields.ARate.fill(std::string());
    fields.ASize.fill(std::string());
    fields.ACodec.fill(0);
    fields.AChannels.fill(static_cast<int>(Channels::AsSource));
    std::size_t row = 0;
    double subtitleBytes = 0;
    for (const media::StreamInfo& stream : info.streams) {
        if (stream.kind == media::StreamKind::Audio && row < fields.ASize.size()) {
            fields.ACodec[row] = static_cast<int>(audioCodecOf(stream.codec));
            fields.ASource[row] = static_cast<int>(row); // the file's audio tracks in order
            fields.ASize[row] = sizeFieldText(static_cast<double>(stream.bytes) / family, format);
            ++row;
        } else if (stream.kind == media::StreamKind::Subtitle) {
            subtitleBytes += static_cast<double>(stream.bytes);
        }
    }
    fields.Extras = sizeFieldText(subtitleBytes / family, format);
    fields.SourcePath = info.path;
    fields.SourceSubtitles = info.count(media::StreamKind::Subtitle);
    return {};
}

std::string sourceInfoText(const media::MediaInfo& info)
{
    std::string text = fileName(info.path) + ": " + media::durationText(info.durationSeconds);
    if (const media::StreamInfo* video = info.video()) {
        if (video->frameRate.known())
            text += ", " + media::frameRateText(video->frameRate) + " fps";
        if (video->width > 0 && video->height > 0)
            text += ", " + std::to_string(video->width) + "\u00d7" + std::to_string(video->height);
    }
    const int audio = info.count(media::StreamKind::Audio);
    const int subtitles = info.count(media::StreamKind::Subtitle);
    text += ", " + std::to_string(audio) + " audio";
    text += ", " + std::to_string(subtitles) + (subtitles == 1 ? " subtitle" : " subtitles");
    return text;
}

} // namespace budget
