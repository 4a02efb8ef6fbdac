#pragma once
// The size budget: the video bitrate that fills a target size (discs, a file-size limit, an upload
// cap) in today's containers, beside several audio tracks (encoded at a bitrate or passed through
// at a known size), extras and a safety margin. Each container adds its own overhead, modelled on
// how ffmpeg's muxers lay files out: bytes per video frame, per key frame, per audio frame, per
// second and fixed ones per file. The result also gives bits per pixel with a coarse quality word
// and a two-pass ffmpeg command line at the computed bitrate.
//
// Units: sizes are bytes; a kbps is 1000 bits per second everywhere (as ffmpeg's "k" counts).

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace budget {

// The orders of the enumerations are those of the window's lists and of the budget settings file.
enum class Container : int { Mkv, Mp4, Mp4Fragmented, MpegTs, M2ts, Avi };
enum class AudioCodec : int { Aac, Ac3, Eac3, Dts, Opus, Mp3, Flac, Pcm };
enum class VideoCodec : int { Mpeg4Asp, H264, Hevc, Av1 };
// The unit of a typed target size. MB and GB count powers of ten, MiB and GiB powers of two; B is
// a plain byte count (as ffprobe and file managers print sizes).
enum class SizeUnit : int { MB, MiB, GB, GiB, B };
// The channels an encoded audio track is given: the source track's own, or mixed to stereo or 5.1.
enum class Channels : int { AsSource, Stereo, Surround51 };

constexpr int kContainerCount = 6;
constexpr int kAudioCodecCount = 8;
constexpr int kVideoCodecCount = 4;
constexpr int kSizeUnitCount = 5;
constexpr int kChannelChoiceCount = 3;
constexpr int kMaxAudioTracks = 8;

// The names the window's lists show, in the enumerations' order.
const std::array<const char*, kContainerCount>& containerNames();
const std::array<const char*, kAudioCodecCount>& audioCodecNames();
const std::array<const char*, kVideoCodecCount>& videoCodecNames();
const std::array<const char*, kSizeUnitCount>& sizeUnitNames();
const std::array<const char*, kChannelChoiceCount>& channelChoiceNames();

// Bytes in one of the unit.
double unitBytes(SizeUnit unit);
// The unit of the window's other sizes (passthrough tracks, extras, results) for a target unit:
// MB for MB, GB and B, MiB for MiB and GiB.
SizeUnit sizeFamily(SizeUnit unit);

// A target from the preset list: an exact byte count.
struct TargetPreset {
    const char* name;
    double bytes;
};
std::span<const TargetPreset> targetPresets();
// The bytes of the preset of that name, or nothing when the text names no preset.
std::optional<double> presetBytes(std::string_view name);

// The frame rates offered in the window's list, in frames per second.
const std::array<const char*, 8>& frameRateItems();

// Samples per frame (or per packet) of each audio codec at 48 kHz, in seconds.
double audioFrameSeconds(AudioCodec codec);

// Lossless codecs have no bitrate of their own: their size is given, or estimated (PCM).
bool isLossless(AudioCodec codec);

// What is known of a source audio track. Zeros stand for "not known": the budget then assumes
// stereo, 48 kHz and 16 bits where it needs them (an uncompressed track's size).
struct SourceAudio {
    int channels = 0;
    double sampleRate = 0; // Hz
    int bitsPerSample = 0;
};

struct AudioTrack {
    AudioCodec codec = AudioCodec::Aac;
    double kbps = 0;                        // encoded at this bitrate (not for FLAC and PCM)
    std::optional<double> passthroughBytes; // or copied from the source at this size (wins)
    int sourceTrack = -1; // the source's audio track it is made from, from 0; -1: the same number as this
    Channels channels = Channels::AsSource; // for an encoded track
    SourceAudio source;
    // A linear gain in dB for an encoded track (a loudness target reached by one volume change);
    // a copied track cannot take one.
    std::optional<double> gainDb;
};

// The channels an encoded track ends up with (the source's own when known, else stereo).
int outputChannels(const AudioTrack& track);
// The bytes of an encoded PCM track: running time x sample rate x channels x bytes per sample.
double pcmBytes(const AudioTrack& track, double seconds);

struct BudgetInputs {
    double seconds = 0;       // running time
    double frameRate = 0;     // frames per second
    double targetBytes = 0;   // one disc or part
    double parts = 1;         // discs or parts the movie is spread over
    double marginPercent = 0; // kept free of the whole target
    Container container = Container::Mkv;
    bool bFrames = true;
    double keyFrameInterval = 0; // frames between key frames (the encoder's -g)
    std::vector<AudioTrack> audio;
    double extrasBytes = 0; // subtitles, menus and the like
    double width = 0;       // pixels; only bits per pixel use the picture size
    double height = 0;
    VideoCodec codec = VideoCodec::H264;
    std::string sourcePath;  // the movie the command reads; empty: the stand-in "input.mkv"
    int sourceSubtitles = 0; // its subtitle streams, counted in the extras
};

enum class Fit {
    Empty,      // an input makes no sense (a zero running time, no target, an absurd number) or is
                // missing (the size of a FLAC track)
    DoesNotFit, // the audio, extras and overhead leave no room for the video
    Fits,
};

struct BudgetFigures {
    Fit fit = Fit::Empty;
    double videoKbps = 0;      // whole kbps, rounded down so that the file stays inside the target
    double videoBytes = 0;     // at videoKbps
    double audioBytes = 0;     // every track
    double overheadBytes = 0;  // the container's, over all parts
    double totalBytes = 0;     // video + audio + extras + overhead
    double bitsPerPixel = 0;   // 0 when the picture size is unknown
    double shortfallBytes = 0; // DoesNotFit: how far the smallest video (1 kbps) lands over the target
};

// The budget. Every figure is finite; an Empty result has every figure 0, and a DoesNotFit one
// has the audio, overhead and total without video. The video bitrate is the largest whole kbps
// whose file (video, audio, extras and the container's overhead for that video) stays within the
// target less the margin: a larger target never gives a smaller bitrate.
BudgetFigures computeBudget(const BudgetInputs& inputs);

// Why the inputs make no budget although every number is sensible (a FLAC track without its size),
// for the window to say; empty when nothing is missing.
std::string missingInput(const BudgetInputs& inputs);

// Why ffmpeg cannot write these streams into the container ("Opus cannot go in AVI: choose MP3 or
// AC-3"); empty when every stream goes. Checked against Debian's ffmpeg 5.1: what it refuses, what
// it writes only as unreadable private data, and what no player reads back.
std::string pairingProblem(const BudgetInputs& inputs);

// What the overhead model sees of the streams of a whole movie.
struct StreamLayout {
    double seconds = 0;
    double frameRate = 0;
    double videoFrames = 0;
    double keyFrames = 0;
    double videoBytes = 0;
    double partBytes = 0; // the streams and extras of one part's file (chooses 64-bit offsets, RIFFs)
    double parts = 1;
    bool bFrames = false; // reordered frames: the container stores a decoding time beside each frame
    VideoCodec codec = VideoCodec::H264;
    struct Track {
        AudioCodec codec;
        double frames;
        double bytes;
    };
    std::vector<Track> audio;
};

// The layout of the inputs' streams with this many video bytes.
StreamLayout layoutFor(const BudgetInputs& inputs, double videoBytes);
// The container's bytes beyond the streams' own bytes, over all parts.
double containerOverhead(Container container, const StreamLayout& layout);

// A coarse word for the bits per pixel of the codec ("Poor" to "Excellent"); empty for 0 or less.
std::string qualityWord(VideoCodec codec, double bitsPerPixel);

// The two passes of ffmpeg at the computed bitrate, joined by "&&": the first writes only the
// encoder's statistics (to nullDevice), the second the file with its audio tracks ("copy" for a
// passed-through track), each mapped from its own source track. AV1 (SVT-AV1, whose ffmpeg wrapper
// keeps no statistics between passes) is one pass. The input is the source movie, quoted for a POSIX
// shell, whose subtitle streams are copied where the container takes them; without one "input.mkv"
// stands for the user's file, as the output name always does. Empty unless the budget fits and every
// stream goes in the container.
// A word for a POSIX shell: in single quotes, each ' inside as '\''.
std::string shellQuoted(std::string_view path);

std::string commandLine(const BudgetInputs& inputs, const BudgetFigures& figures, std::string_view nullDevice);

} // namespace budget
