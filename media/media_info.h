#pragma once
// What a movie file holds, as the probe reads it without decoding: its streams (codec, duration;
// picture size, exact frame rate and aspect for video; channels, sample rate and average bitrate for
// audio) and each stream's exact payload bytes, with the video's key frames and the bytes of every
// stream between one key frame and the next. Plain data with no library behind it, so that the
// planners that use it build everywhere.
//
// Units: bytes, seconds; a kbps is 1000 bit/s.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace media {

enum class StreamKind { Video, Audio, Subtitle, Other };

// An exact fraction (a frame rate, an aspect ratio); 0/1 when unknown.
struct Rational {
    std::int64_t num = 0;
    std::int64_t den = 1;
    double value() const { return den == 0 ? 0.0 : static_cast<double>(num) / static_cast<double>(den); }
    bool known() const { return num > 0 && den > 0; }
    friend bool operator==(const Rational&, const Rational&) = default;
};

struct StreamInfo {
    int index = 0; // in the file
    StreamKind kind = StreamKind::Other;
    std::string codec; // the decoder's short name: "h264", "aac", "subrip", ...
    std::string language;
    double durationSeconds = 0; // from the first packet's time to the end of the last packet
    std::uint64_t bytes = 0;    // payload bytes of every packet
    std::uint64_t packets = 0;
    // Video
    int width = 0;
    int height = 0;
    Rational frameRate;           // snapped to the nominal rate it is within 0.01 % of
    Rational sampleAspect;        // of a pixel (1/1 when the file says nothing)
    Rational displayAspect;       // of the picture
    bool reorderedFrames = false; // decoding order differs from display order (B-frames)
    // Audio
    int channels = 0;
    int sampleRate = 0;
    double averageKbps = 0; // from the bytes and the duration; kbps = 1000 bit/s
};

// One group of pictures: from a video key frame to the next (the last to the end of the file).
// The other streams' packets count in the group whose time span holds their time.
struct GroupOfPictures {
    double startSeconds = 0;        // the key frame's presentation time, from the file's start
    std::int64_t bytePosition = -1; // of the key frame in the file (-1 when the demuxer does not say)
    std::uint64_t videoFrames = 0;
    std::uint64_t videoBytes = 0;
    std::vector<std::uint64_t> streamBytes;   // per stream, in the order of MediaInfo::streams
    std::vector<std::uint64_t> streamPackets; // likewise
};

struct MediaInfo {
    std::string path;
    std::string container; // the demuxer's name ("matroska,webm", "mov,mp4,m4a,3gp,3g2,mj2", "mpegts", "avi")
    std::uint64_t fileBytes = 0;
    double durationSeconds = 0; // the longest stream's
    std::vector<StreamInfo> streams;
    int videoStream = -1;                // position in `streams` of the first video stream, or -1
    std::vector<GroupOfPictures> groups; // empty without video
    std::vector<std::string> warnings;   // readable but odd (a damaged stretch, an early end)

    int count(StreamKind kind) const;
    const StreamInfo* video() const { return videoStream < 0 ? nullptr : &streams[videoStream]; }
};

// The fraction in lowest terms; 0/1 unless both are positive.
Rational reducedRational(std::int64_t num, std::int64_t den);
// The nominal rate (24000/1001, 25, 30000/1001, ...) a measured one is within 0.01 % of.
std::optional<Rational> nominalFrameRate(Rational measured);
// The nominal frame rate a measured one is within 0.01 % of (24000/1001, 25, 30000/1001, ...), or
// the measured rate itself, reduced.
Rational snapFrameRate(Rational measured);

// A frame rate as users read it: "25", "23.976", "29.97".
std::string frameRateText(Rational rate);

// "1:58:12" (hours:minutes:seconds, the seconds rounded down); minutes and seconds alone under an hour ("4:05").
std::string durationText(double seconds);

} // namespace media
