#include "calc/budget/budget.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace budget {

namespace {

constexpr double kBitsPerByte = 8;
constexpr double kBitsPerKilobit = 1000; // ffmpeg's "k"
constexpr double kBytesPerKbpsSecond = kBitsPerKilobit / kBitsPerByte;
constexpr double kAudioSampleRate = 48000; // every codec's frame length is taken at 48 kHz
// What an uncompressed track is assumed to carry when its source is not known.
constexpr int kAssumedChannels = 2;
constexpr int kAssumedBitsPerSample = 16;
constexpr int kSurroundChannels = 6;          // 5.1
constexpr double kSvtAv1HighestKbps = 100000; // the encoder's own limit
constexpr double kShortestSeconds = 1 - 1e-9; // one second, whatever the minutes it came from

// --- Matroska (ffmpeg's muxer; the fixed part also holds the room mkvmerge reserves) ---------------
// A SimpleBlock: its ID (1 byte) and size (1 to 8 bytes), then track number, time code and flags (4).
constexpr double kMkvBlockIdBytes = 1;
constexpr double kMkvBlockHeaderBytes = 4;
// A cluster: ID 4, size 3, CRC-32 element 6, time stamp element 4.
constexpr double kMkvClusterBytes = 17;
// ffmpeg closes a cluster after 5 seconds and opens one at every video key frame.
constexpr double kMkvClusterSeconds = 5;
// A cue point (time, track, cluster position, relative position) per video key frame.
constexpr double kMkvCueBytes = 20;
// EBML head, seek head, segment information, tags and the void space mkvmerge keeps for its index.
constexpr double kMkvFileBytes = 5120;
constexpr double kMkvTrackBytes = 256; // a track entry with its codec private data and tags

// --- MP4 (ISO base media file; ffmpeg's muxer) ---------------------------------------------------
constexpr double kMp4SampleSizeBytes = 4;          // stsz, every video and audio frame
constexpr double kMp4CompositionBytes = 8;         // ctts, every video frame when frames are reordered
constexpr double kMp4SyncSampleBytes = 4;          // stss, every key frame
constexpr double kMp4ChunkOffsetBytes = 4;         // stco
constexpr double kMp4ChunkOffset64Bytes = 8;       // co64, once a file passes 4 GiB
constexpr double kMp4SampleToChunkBytes = 12;      // stsc, an entry wherever the samples per chunk change
constexpr double kMp4FileBytes = 512;              // ftyp, mdat header, moov, mvhd, udta
constexpr double kMp4TrackBytes = 384;             // trak down to stsd, with the codec's configuration
constexpr double k32BitOffsetLimit = 4294967296.0; // 2^32 bytes: an offset past it needs co64

// --- Fragmented MP4 (ffmpeg's frag_keyframe: one fragment per video key frame) -------------------
constexpr double kFragmentBytes = 32;           // moof 8, mfhd 16, mdat header 8
constexpr double kFragmentTrackBytes = 80;      // traf 8, tfhd 28, tfdt 20, trun header 24
constexpr double kFragmentIndexBytes = 19;      // the fragment's entry in each track's tfra
constexpr double kFragmentSampleBytes = 4;      // trun: the size of every frame
constexpr double kFragmentCompositionBytes = 4; // trun: the composition offset of reordered frames

// --- MPEG transport stream (ffmpeg's muxer) ------------------------------------------------------
constexpr double kTsPacketBytes = 188;
constexpr double kM2tsPacketBytes = 192; // a 4-byte arrival time stamp before every packet
constexpr double kTsPayloadBytes = 184;  // a packet's 4-byte header leaves this much
// The last packet of every PES is filled up by adaptation-field stuffing: half a payload on average.
constexpr double kTsMeanStuffingBytes = kTsPayloadBytes / 2;
constexpr double kPesHeaderBytes = 14;        // with a presentation time
constexpr double kPesHeaderWithDtsBytes = 19; // with a decoding time as well (reordered frames)
constexpr double kTsPcrBytes = 8;             // adaptation field carrying a clock reference
constexpr double kTsPcrPeriodSeconds = 0.02;
// Program tables: PAT and PMT every 0.1 s, SDT every 0.5 s, one packet each, written at the first
// video frame past the period.
constexpr double kTsPatPeriodSeconds = 0.1;
constexpr double kTsSdtPeriodSeconds = 0.5;
// Audio frames are gathered into one PES up to 2930 bytes, or 0.7 s of sound.
constexpr double kTsAudioPesBytes = 2930;
constexpr double kTsAudioPesSeconds = 0.7;
constexpr double kAdtsHeaderBytes = 7;    // every AAC frame carries its own header in a TS
constexpr double kOpusTsHeaderBytes = 3;  // the Opus control header before every frame
constexpr double kH264DelimiterBytes = 6; // the access unit delimiter the muxer puts before a frame
constexpr double kHevcDelimiterBytes = 7;
constexpr double kH264ParameterSetBytes = 40;  // SPS and PPS repeated before every key frame
constexpr double kHevcParameterSetBytes = 100; // VPS, SPS and PPS
// An M2TS file ends on a whole aligned unit of 32 packets: half of one on average.
constexpr double kM2tsAlignedUnitPackets = 32;

// --- AVI (ffmpeg's muxer, OpenDML past 1 GiB) --------------------------------------------------
constexpr double kAviChunkHeaderBytes = 8;
constexpr double kAviMeanPadBytes = 0.5;       // chunks are padded to an even length
constexpr double kAviIndexEntryBytes = 16;     // idx1, for the chunks of the first RIFF
constexpr double kAviOpenDmlEntryBytes = 8;    // ix## standard index, once the file passes 1 GiB
constexpr double kAviRiffBytes = 1073741824.0; // 1 GiB: ffmpeg starts a new RIFF-AVIX there
constexpr double kAviRiffHeaderBytes = 24;
constexpr double kAviRiffStreamIndexBytes = 32; // an ix## header per stream and RIFF
constexpr double kAviFileBytes = 1516;          // RIFF, hdrl, avih, INFO and padding
constexpr double kAviStreamBytes = 4228;        // strl with the room kept for the OpenDML super index

// --- Quality --------------------------------------------------------------------------------------
// Bits per pixel at which each codec gives a good picture of calm content (MPEG-4 ASP, H.264, HEVC,
// AV1). Rough rules of thumb: content moves the rate needed by half or more.
constexpr std::array<double, kVideoCodecCount> kGoodBitsPerPixel{0.2, 0.07, 0.0482, 0.036};

constexpr std::array<const char*, kContainerCount> kContainerNames{"MKV",     "MP4",  "MP4 fragmented",
                                                                   "MPEG-TS", "M2TS", "AVI"};
constexpr std::array<const char*, kAudioCodecCount> kAudioCodecNames{"AAC",  "AC-3", "E-AC-3", "DTS",
                                                                     "Opus", "MP3",  "FLAC",   "PCM"};
constexpr std::array<const char*, kVideoCodecCount> kVideoCodecNames{"MPEG-4 ASP", "H.264", "HEVC", "AV1"};
constexpr std::array<const char*, kSizeUnitCount> kSizeUnitNames{"MB", "MiB", "GB", "GiB", "B"};
constexpr std::array<const char*, kChannelChoiceCount> kChannelChoiceNames{"as source", "stereo", "5.1"};

// CDs count 2048-byte sectors (74, 80 and 90 minutes); the DVD-9 preset is the smaller of the two
// dual-layer formats; upload caps count MB of 10^6 bytes, the smaller reading of a cap.
constexpr std::array<TargetPreset, 16> kPresets{{
    {"CD 650 MB", 681984000.0},
    {"CD 700 MB", 737280000.0},
    {"CD 800 MB", 829440000.0},
    {"DVD-5 DVD+R", 4700372992.0},
    {"DVD-5 DVD-R", 4707319808.0},
    {"DVD-9", 8543666176.0},
    {"BD-25", 25025314816.0},
    {"BD-50", 50050629632.0},
    {"BD-100", 100103356416.0},
    {"FAT32 file limit", 4294967295.0},
    {"Upload 8 MB", 8e6},
    {"Upload 10 MB", 10e6},
    {"Upload 25 MB", 25e6},
    {"Upload 50 MB", 50e6},
    {"Upload 64 MB", 64e6},
    {"Upload 100 MB", 100e6},
}};

// A count of whole things that the quantity reaches: 1500.0000000001 frames are 1500, not 1501.
double wholeCount(double quantity)
{
    if (!(quantity > 0))
        return 0;
    return std::ceil(quantity * (1 - 1e-12));
}

// The length of an EBML size field for a payload of that many bytes.
double ebmlSizeLength(double bytes)
{
    double length = 1;
    double limit = 127; // 2^7 - 1 (all ones is reserved for "unknown")
    while (bytes >= limit && length < 8) {
        ++length;
        limit = limit * 128 + 127;
    }
    return length;
}

double meanFrameBytes(double bytes, double frames)
{
    return frames > 0 ? bytes / frames : 0;
}

double totalAudioFrames(const StreamLayout& layout)
{
    double frames = 0;
    for (const auto& track : layout.audio)
        frames += track.frames;
    return frames;
}

double streamCount(const StreamLayout& layout)
{
    return 1 + static_cast<double>(layout.audio.size());
}

double mkvOverhead(const StreamLayout& s)
{
    const auto block = [](double frameBytes) {
        return kMkvBlockIdBytes + ebmlSizeLength(frameBytes + kMkvBlockHeaderBytes) + kMkvBlockHeaderBytes;
    };
    double bytes = s.videoFrames * block(meanFrameBytes(s.videoBytes, s.videoFrames));
    for (const auto& track : s.audio)
        bytes += track.frames * block(meanFrameBytes(track.bytes, track.frames));
    const double clusters = wholeCount(s.seconds / kMkvClusterSeconds) + s.keyFrames;
    bytes += clusters * kMkvClusterBytes + s.keyFrames * kMkvCueBytes;
    bytes += s.parts * (kMkvFileBytes + streamCount(s) * kMkvTrackBytes);
    return bytes;
}

// Entries of a sample-to-chunk table for samples spread over chunks as evenly as interleaving does:
// 1.875 samples a chunk are runs of 2 broken by a 1 every eighth chunk, two changes per break.
double sampleToChunkEntries(double samples, double chunks)
{
    if (!(chunks > 0))
        return 0;
    const double perChunk = samples / chunks;
    const double fraction = perChunk - std::floor(perChunk);
    return 1 + chunks * 2 * std::min(fraction, 1 - fraction);
}

double mp4Overhead(const StreamLayout& s, double offsetBytes)
{
    const bool reordered = s.bFrames && s.codec != VideoCodec::Av1;
    double bytes = s.videoFrames * (kMp4SampleSizeBytes + (reordered ? kMp4CompositionBytes : 0));
    bytes += s.keyFrames * kMp4SyncSampleBytes;
    // ffmpeg writes packets in time order, so a chunk is a run of one track's frames between
    // another track's: a video frame stands alone as soon as one audio track has more frames.
    double mostAudioFrames = 0;
    for (const auto& track : s.audio) {
        const double chunks = std::min(track.frames, s.videoFrames);
        bytes += track.frames * kMp4SampleSizeBytes + chunks * offsetBytes +
                 sampleToChunkEntries(track.frames, chunks) * kMp4SampleToChunkBytes;
        mostAudioFrames = std::max(mostAudioFrames, track.frames);
    }
    if (!s.audio.empty()) {
        const double chunks = std::min(s.videoFrames, mostAudioFrames);
        bytes += chunks * offsetBytes + sampleToChunkEntries(s.videoFrames, chunks) * kMp4SampleToChunkBytes;
    }
    bytes += s.parts * (kMp4FileBytes + streamCount(s) * kMp4TrackBytes);
    return bytes;
}

// The muxer turns to 64-bit chunk offsets once the file it writes passes 4 GiB: the file with its
// tables, not the target it was meant for.
double mp4Overhead(const StreamLayout& s)
{
    const double narrow = mp4Overhead(s, kMp4ChunkOffsetBytes);
    if (s.partBytes + narrow / s.parts < k32BitOffsetLimit)
        return narrow;
    return mp4Overhead(s, kMp4ChunkOffset64Bytes);
}

double fragmentedMp4Overhead(const StreamLayout& s)
{
    const bool reordered = s.bFrames && s.codec != VideoCodec::Av1;
    const double fragments = std::max(s.keyFrames, s.parts);
    double bytes = s.videoFrames * (kFragmentSampleBytes + (reordered ? kFragmentCompositionBytes : 0));
    bytes += totalAudioFrames(s) * kFragmentSampleBytes;
    bytes += fragments * (kFragmentBytes + streamCount(s) * (kFragmentTrackBytes + kFragmentIndexBytes));
    bytes += s.parts * (kMp4FileBytes + streamCount(s) * kMp4TrackBytes);
    return bytes;
}

// Seconds between two program tables written at the first video frame past their period.
double tablePeriod(double periodSeconds, double frameRate)
{
    return std::max(1.0, std::ceil(periodSeconds * frameRate * (1 - 1e-12))) / frameRate;
}

double transportStreamOverhead(const StreamLayout& s, double packetBytes)
{
    const bool h264 = s.codec == VideoCodec::H264;
    const bool hevc = s.codec == VideoCodec::Hevc;
    const bool reordered = s.bFrames && s.codec != VideoCodec::Av1;
    // The elementary streams grow by what a transport stream needs inside them.
    double elementary = s.videoBytes;
    elementary += s.videoFrames * (h264 ? kH264DelimiterBytes : hevc ? kHevcDelimiterBytes : 0);
    elementary += s.keyFrames * (h264 ? kH264ParameterSetBytes : hevc ? kHevcParameterSetBytes : 0);
    // One PES per video frame; the clock reference rides on video frames at most every 20 ms.
    double pesHeaders = s.videoFrames * (reordered ? kPesHeaderWithDtsBytes : kPesHeaderBytes);
    double pesCount = s.videoFrames;
    const double pcrPerSecond = s.frameRate / std::max(1.0, std::ceil(kTsPcrPeriodSeconds * s.frameRate));
    pesHeaders += s.seconds * pcrPerSecond * kTsPcrBytes;
    for (const auto& track : s.audio) {
        const double frameHeader = track.codec == AudioCodec::Aac    ? kAdtsHeaderBytes
                                   : track.codec == AudioCodec::Opus ? kOpusTsHeaderBytes
                                                                     : 0;
        const double frameBytes = meanFrameBytes(track.bytes, track.frames) + frameHeader;
        const double byBytes = frameBytes > 0 ? std::floor(kTsAudioPesBytes / frameBytes) : 1;
        const double bySeconds = std::floor(kTsAudioPesSeconds / audioFrameSeconds(track.codec));
        const double framesPerPes = std::max(1.0, std::min(byBytes, bySeconds));
        const double pes = wholeCount(track.frames / framesPerPes);
        elementary += track.bytes + track.frames * frameHeader;
        pesHeaders += pes * kPesHeaderBytes;
        pesCount += pes;
    }
    const double packets = (elementary + pesHeaders + pesCount * kTsMeanStuffingBytes) / kTsPayloadBytes;
    const double tablesPerSecond =
        2 / tablePeriod(kTsPatPeriodSeconds, s.frameRate) + 1 / tablePeriod(kTsSdtPeriodSeconds, s.frameRate);
    double tablePackets = s.seconds * tablesPerSecond + s.parts * 3; // each part starts with its tables
    double bytes = (packets + tablePackets) * packetBytes;
    if (packetBytes == kM2tsPacketBytes)
        bytes += s.parts * kM2tsAlignedUnitPackets / 2 * packetBytes;
    double streamBytes = s.videoBytes;
    for (const auto& track : s.audio)
        streamBytes += track.bytes;
    return bytes - streamBytes;
}

double aviOverhead(const StreamLayout& s)
{
    // ffmpeg writes every video frame and every audio packet as a chunk of its own.
    const double chunks = s.videoFrames + totalAudioFrames(s);
    double bytes = chunks * (kAviChunkHeaderBytes + kAviMeanPadBytes);
    const double riffsPerPart = std::max(1.0, wholeCount(s.partBytes / kAviRiffBytes));
    if (riffsPerPart > 1) {
        // The old index covers the chunks of the first RIFF only (its share of the part's bytes);
        // the OpenDML index covers every chunk.
        const double firstRiffShare = kAviRiffBytes / s.partBytes;
        bytes += chunks * (kAviIndexEntryBytes * firstRiffShare + kAviOpenDmlEntryBytes);
        bytes += s.parts * riffsPerPart * (kAviRiffHeaderBytes + streamCount(s) * kAviRiffStreamIndexBytes);
    } else {
        bytes += chunks * kAviIndexEntryBytes;
    }
    bytes += s.parts * (kAviFileBytes + streamCount(s) * kAviStreamBytes);
    return bytes;
}

bool finite(double value)
{
    return std::isfinite(value);
}

bool sensible(const BudgetInputs& in)
{
    const auto positive = [](double v) { return finite(v) && v > 0; };
    if (!positive(in.seconds) || !positive(in.frameRate) || !positive(in.targetBytes) || !positive(in.parts) ||
        !positive(in.keyFrameInterval))
        return false;
    if (!(in.seconds >= kShortestSeconds) || !(in.seconds * in.frameRate >= 1)) // not even one frame
        return false;
    if (!finite(in.marginPercent) || in.marginPercent < 0 || in.marginPercent >= 100)
        return false;
    if (!finite(in.extrasBytes) || in.extrasBytes < 0 || !finite(in.width) || !finite(in.height))
        return false;
    if (in.audio.size() > static_cast<std::size_t>(kMaxAudioTracks))
        return false;
    for (const auto& track : in.audio) {
        const double amount = track.passthroughBytes ? *track.passthroughBytes : track.kbps;
        if (!finite(amount) || amount < 0)
            return false;
        if (track.sourceTrack < -1 || !finite(track.source.sampleRate) || track.source.sampleRate < 0 ||
            track.source.channels < 0 || track.source.bitsPerSample < 0)
            return false;
    }
    return true;
}

double trackBytes(const AudioTrack& track, double seconds)
{
    if (track.passthroughBytes)
        return *track.passthroughBytes;
    if (track.codec == AudioCodec::Pcm)
        return pcmBytes(track, seconds);
    if (track.codec == AudioCodec::Flac)
        return 0; // unknown: missingInput says so and the budget stays empty
    return track.kbps * kBytesPerKbpsSecond * seconds;
}

// Whole kilobits per second as ffmpeg reads them, without a locale.
std::string numberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

// "+3.20dB", "-7.25dB": two decimals keep the level within 0.005 dB of the gain asked for.
std::string gainText(double db)
{
    char buffer[64];
    const double rounded = std::round(db * 100) / 100;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::abs(rounded), std::chars_format::fixed, 2);
    return std::string(rounded < 0 ? "-" : "+") + std::string(buffer, result.ptr) + "dB";
}

std::string kbpsText(double kbps)
{
    return numberText(kbps) + "k";
}

const char* encoderName(VideoCodec codec)
{
    switch (codec) {
    case VideoCodec::Mpeg4Asp: return "mpeg4";
    case VideoCodec::H264: return "libx264";
    case VideoCodec::Hevc: return "libx265";
    case VideoCodec::Av1: return "libsvtav1";
    }
    return "libx264";
}

const char* audioEncoderName(AudioCodec codec)
{
    switch (codec) {
    case AudioCodec::Aac: return "aac";
    case AudioCodec::Ac3: return "ac3";
    case AudioCodec::Eac3: return "eac3";
    case AudioCodec::Dts: return "dca";
    case AudioCodec::Opus: return "libopus";
    case AudioCodec::Mp3: return "libmp3lame";
    case AudioCodec::Flac: return "flac";
    case AudioCodec::Pcm: return "pcm_s16le";
    }
    return "aac";
}

// Uncompressed sound as the container stores it: big-endian Blu-ray PCM in M2TS, little-endian
// elsewhere, at the source's depth when it has more than 16 bits.
std::string pcmEncoderName(Container container, const AudioTrack& track)
{
    if (container == Container::M2ts)
        return "pcm_bluray";
    return track.source.bitsPerSample > kAssumedBitsPerSample ? "pcm_s24le" : "pcm_s16le";
}

bool isMp4(Container container)
{
    return container == Container::Mp4 || container == Container::Mp4Fragmented;
}

bool isTransportStream(Container container)
{
    return container == Container::MpegTs || container == Container::M2ts;
}

const char* containerName(Container container)
{
    return kContainerNames[static_cast<std::size_t>(container)];
}

const char* outputName(Container container)
{
    switch (container) {
    case Container::Mkv: return "output.mkv";
    case Container::Mp4:
    case Container::Mp4Fragmented: return "output.mp4";
    case Container::MpegTs: return "output.ts";
    case Container::M2ts: return "output.m2ts";
    case Container::Avi: return "output.avi";
    }
    return "output.mkv";
}

// The video options shared by both passes.
// pass is 0 for the single pass of an encoder without two-pass statistics.
std::string videoOptions(const BudgetInputs& in, double kbps, int pass)
{
    std::string text = std::string("-c:v ") + encoderName(in.codec) + " -b:v " + kbpsText(kbps);
    text += " -g " + numberText(std::floor(in.keyFrameInterval));
    if (in.codec != VideoCodec::Av1) {
        if (!in.bFrames)
            text += " -bf 0";
        else if (in.codec == VideoCodec::Mpeg4Asp)
            text += " -bf 2"; // ffmpeg's MPEG-4 encoder makes none unless asked
    }
    if (pass == 0)
        return text;
    if (in.codec == VideoCodec::Hevc)
        text += " -x265-params pass=" + std::to_string(pass); // libx265 ignores -pass
    else
        text += " -pass " + std::to_string(pass);
    return text;
}

// The options of audio track index of the output.
std::string audioOptions(const BudgetInputs& in, const AudioTrack& track, std::size_t index, bool& experimental)
{
    const std::string stream = ":a:" + std::to_string(index);
    // FLAC in MP4 is still experimental to ffmpeg's muxer, copied or encoded.
    experimental = experimental || (track.codec == AudioCodec::Flac && isMp4(in.container));
    // Uncompressed sound is always written in the container's own form (no loss), never copied.
    if (track.passthroughBytes && track.codec != AudioCodec::Pcm)
        return " -c" + stream + " copy";
    std::string text = " -c" + stream + " ";
    text += track.codec == AudioCodec::Pcm ? pcmEncoderName(in.container, track) : audioEncoderName(track.codec);
    if (!isLossless(track.codec))
        text += " -b" + stream + " " + kbpsText(track.kbps);
    // Free VBR lets libopus land far under the rate on easy material; constrained keeps to it.
    if (track.codec == AudioCodec::Opus)
        text += " -vbr" + stream + " constrained";
    if (track.channels == Channels::Stereo)
        text += " -ac" + stream + " 2";
    else if (track.channels == Channels::Surround51)
        text += " -ac" + stream + " " + std::to_string(kSurroundChannels);
    if (track.gainDb && std::isfinite(*track.gainDb))
        text += " -filter" + stream + " volume=" + gainText(*track.gainDb);
    experimental = experimental || track.codec == AudioCodec::Dts; // ffmpeg's DTS encoder
    return text;
}

} // namespace

const std::array<const char*, kContainerCount>& containerNames()
{
    return kContainerNames;
}

const std::array<const char*, kAudioCodecCount>& audioCodecNames()
{
    return kAudioCodecNames;
}

const std::array<const char*, kVideoCodecCount>& videoCodecNames()
{
    return kVideoCodecNames;
}

const std::array<const char*, kSizeUnitCount>& sizeUnitNames()
{
    return kSizeUnitNames;
}

const std::array<const char*, kChannelChoiceCount>& channelChoiceNames()
{
    return kChannelChoiceNames;
}

bool isLossless(AudioCodec codec)
{
    return codec == AudioCodec::Flac || codec == AudioCodec::Pcm;
}

int outputChannels(const AudioTrack& track)
{
    switch (track.channels) {
    case Channels::Stereo: return 2;
    case Channels::Surround51: return kSurroundChannels;
    case Channels::AsSource: break;
    }
    return track.source.channels > 0 ? track.source.channels : kAssumedChannels;
}

double pcmBytes(const AudioTrack& track, double seconds)
{
    const double rate = track.source.sampleRate > 0 ? track.source.sampleRate : kAudioSampleRate;
    // Deeper sources are written as 24 bits (pcm_s24le; Blu-ray PCM pads 24 bits to 32 in memory
    // only, not in the file).
    const int bits = track.source.bitsPerSample > kAssumedBitsPerSample ? 24 : kAssumedBitsPerSample;
    return seconds * rate * outputChannels(track) * (bits / kBitsPerByte);
}

double unitBytes(SizeUnit unit)
{
    switch (unit) {
    case SizeUnit::MB: return 1e6;
    case SizeUnit::MiB: return 1048576.0; // 2^20
    case SizeUnit::GB: return 1e9;
    case SizeUnit::GiB: return 1073741824.0; // 2^30
    case SizeUnit::B: return 1;
    }
    return 1e6;
}

SizeUnit sizeFamily(SizeUnit unit)
{
    return unit == SizeUnit::MiB || unit == SizeUnit::GiB ? SizeUnit::MiB : SizeUnit::MB;
}

std::span<const TargetPreset> targetPresets()
{
    return kPresets;
}

std::optional<double> presetBytes(std::string_view name)
{
    for (const auto& preset : kPresets) {
        if (name == preset.name)
            return preset.bytes;
    }
    return std::nullopt;
}

const std::array<const char*, 8>& frameRateItems()
{
    static const std::array<const char*, 8> items{"23.976", "24", "25", "29.97", "30", "50", "59.94", "60"};
    return items;
}

double audioFrameSeconds(AudioCodec codec)
{
    switch (codec) {
    case AudioCodec::Aac: return 1024 / kAudioSampleRate;
    case AudioCodec::Ac3:
    case AudioCodec::Eac3: // six blocks of 256 samples
        return 1536 / kAudioSampleRate;
    case AudioCodec::Dts: return 512 / kAudioSampleRate;
    case AudioCodec::Opus: return 0.02;
    case AudioCodec::Mp3: return 1152 / kAudioSampleRate;
    case AudioCodec::Flac: // the encoder chooses; 4096 samples is the usual block
        return 4096 / kAudioSampleRate;
    case AudioCodec::Pcm: // no frames of its own: the packets ffmpeg hands on
        return 1024 / kAudioSampleRate;
    }
    return 1024 / kAudioSampleRate;
}

StreamLayout layoutFor(const BudgetInputs& in, double videoBytes)
{
    StreamLayout layout;
    layout.seconds = in.seconds;
    layout.frameRate = in.frameRate;
    layout.videoFrames = wholeCount(in.seconds * in.frameRate);
    layout.keyFrames = std::max(1.0, wholeCount(layout.videoFrames / std::max(1.0, std::floor(in.keyFrameInterval))));
    layout.videoBytes = videoBytes;
    layout.parts = std::floor(in.parts);
    layout.bFrames = in.bFrames;
    layout.codec = in.codec;
    double streamBytes = videoBytes + in.extrasBytes;
    for (const auto& track : in.audio) {
        const double bytes = trackBytes(track, in.seconds);
        layout.audio.push_back({track.codec, wholeCount(in.seconds / audioFrameSeconds(track.codec)), bytes});
        streamBytes += bytes;
    }
    // The file as it will be, not the target: the overhead must follow the video alone, or a
    // larger target could give a smaller video.
    layout.partBytes = layout.parts >= 1 ? streamBytes / layout.parts : streamBytes;
    return layout;
}

double containerOverhead(Container container, const StreamLayout& layout)
{
    switch (container) {
    case Container::Mkv: return mkvOverhead(layout);
    case Container::Mp4: return mp4Overhead(layout);
    case Container::Mp4Fragmented: return fragmentedMp4Overhead(layout);
    case Container::MpegTs: return transportStreamOverhead(layout, kTsPacketBytes);
    case Container::M2ts: return transportStreamOverhead(layout, kM2tsPacketBytes);
    case Container::Avi: return aviOverhead(layout);
    }
    return 0;
}

BudgetFigures computeBudget(const BudgetInputs& in)
{
    if (!sensible(in) || std::floor(in.parts) < 1 || !missingInput(in).empty())
        return {};
    BudgetFigures figures;
    for (const auto& track : in.audio)
        figures.audioBytes += trackBytes(track, in.seconds);
    const double usable = in.targetBytes * std::floor(in.parts) * (1 - in.marginPercent / 100);
    const double besideVideo = figures.audioBytes + in.extrasBytes;
    if (!finite(usable) || !finite(besideVideo))
        return {};
    const auto overhead = [&](double videoBytes) { return containerOverhead(in.container, layoutFor(in, videoBytes)); };
    // The whole file for this much video, summed the same way wherever it is compared or shown.
    const auto total = [&](double videoBytes, double overheadBytes) {
        return videoBytes + overheadBytes + besideVideo;
    };
    const double secondsKbps = in.seconds * kBytesPerKbpsSecond;
    const auto fits = [&](double kbps) {
        const double video = kbps * secondsKbps;
        return total(video, overhead(video)) <= usable;
    };

    // The file grows with every kbps (the overhead never shrinks faster than the video grows), so
    // the largest whole kbps that fits is found by halving the range of whole numbers: the answer
    // depends only on which bitrates fit, and a larger target lets at least the same ones fit.
    double low = 0;                                                     // fits, or 0
    double high = std::floor((usable - besideVideo) / secondsKbps) + 1; // does not fit
    if (!(high > 1) || !finite(high))
        high = 1;
    while (high - low > 1) {
        const double middle = std::floor(low + (high - low) / 2);
        // Beyond 2^53 doubles skip whole numbers: the halving ends where it can no longer split.
        if (!(middle > low && middle < high))
            break;
        if (fits(middle))
            low = middle;
        else
            high = middle;
    }
    // SVT-AV1 refuses a target above its highest rate: the budget stops there (the file then stays
    // under the target).
    const double kbps = in.codec == VideoCodec::Av1 ? std::min(low, kSvtAv1HighestKbps) : low;
    if (!(kbps >= 1)) {
        figures.fit = Fit::DoesNotFit;
        figures.overheadBytes = overhead(0);
        figures.totalBytes = total(0, figures.overheadBytes);
        figures.shortfallBytes = std::max(0.0, total(secondsKbps, overhead(secondsKbps)) - usable);
    } else {
        figures.fit = Fit::Fits;
        figures.videoKbps = kbps;
        figures.videoBytes = kbps * secondsKbps;
        figures.overheadBytes = overhead(figures.videoBytes);
        figures.totalBytes = total(figures.videoBytes, figures.overheadBytes);
        const double pixelsPerSecond = in.width * in.height * in.frameRate;
        if (pixelsPerSecond > 0)
            figures.bitsPerPixel = kbps * kBitsPerKilobit / pixelsPerSecond;
    }
    for (double value : {figures.videoKbps, figures.videoBytes, figures.audioBytes, figures.overheadBytes,
                         figures.totalBytes, figures.bitsPerPixel, figures.shortfallBytes}) {
        if (!finite(value))
            return {};
    }
    return figures;
}

std::string missingInput(const BudgetInputs& in)
{
    for (std::size_t i = 0; i < in.audio.size(); ++i) {
        const AudioTrack& track = in.audio[i];
        if (track.codec == AudioCodec::Flac && !track.passthroughBytes)
            return "FLAC's size depends on the material: give the size of audio track " + std::to_string(i + 1);
    }
    return {};
}

std::string pairingProblem(const BudgetInputs& in)
{
    const std::string container = containerName(in.container);
    const auto problem = [&](const char* codec, const char* choices) {
        return std::string(codec) + " cannot go in " + container + ": choose " + choices;
    };
    // ffmpeg writes HEVC into AVI without a codec tag (it reads back as raw video) and AV1 into a
    // transport stream as private data.
    if (in.codec == VideoCodec::Hevc && in.container == Container::Avi)
        return problem("HEVC", "MPEG-4 ASP or H.264");
    if (in.codec == VideoCodec::Av1 && isTransportStream(in.container))
        return problem("AV1", "H.264 or HEVC");
    for (const auto& track : in.audio) {
        // AVI has no tag for Opus; MP4 no PCM that ffmpeg 5.1 writes; a transport stream carries
        // FLAC, and PCM other than Blu-ray's in M2TS, only as private data no reader recognises.
        if (track.codec == AudioCodec::Opus && in.container == Container::Avi)
            return problem("Opus", "MP3 or AC-3");
        if (track.codec == AudioCodec::Pcm && isMp4(in.container))
            return problem("PCM", "FLAC or AAC");
        if (track.codec == AudioCodec::Pcm && in.container == Container::MpegTs)
            return problem("PCM", "AC-3 or AAC");
        if (track.codec == AudioCodec::Flac && in.container == Container::MpegTs)
            return problem("FLAC", "AC-3 or AAC");
        if (track.codec == AudioCodec::Flac && in.container == Container::M2ts)
            return problem("FLAC", "PCM or AC-3");
    }
    return {};
}

std::string qualityWord(VideoCodec codec, double bitsPerPixel)
{
    if (!(bitsPerPixel > 0) || !finite(bitsPerPixel))
        return {};
    const double ratio = bitsPerPixel / kGoodBitsPerPixel[static_cast<std::size_t>(codec)];
    if (ratio < 0.4)
        return "Poor";
    if (ratio < 0.75)
        return "Fair";
    if (ratio < 1.4)
        return "Good";
    if (ratio < 3)
        return "Very Good";
    return "Excellent";
}

std::string shellQuoted(std::string_view path)
{
    std::string quoted = "'";
    for (char c : path) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string commandLine(const BudgetInputs& in, const BudgetFigures& figures, std::string_view nullDevice)
{
    if (figures.fit != Fit::Fits || !pairingProblem(in).empty())
        return {};
    const std::string input =
        "ffmpeg -y -i " + (in.sourcePath.empty() ? std::string("input.mkv") : shellQuoted(in.sourcePath)) + " ";
    // Only Matroska takes every subtitle format as it is (text, styled text, pictures).
    const bool subtitles = in.sourceSubtitles > 0 && in.container == Container::Mkv;
    const bool twoPass = in.codec != VideoCodec::Av1;
    std::string second = input + "-map 0:v:0 " + videoOptions(in, figures.videoKbps, twoPass ? 2 : 0);
    if (in.codec == VideoCodec::Hevc && isMp4(in.container))
        second += " -tag:v hvc1"; // the tag Apple's players and upload sites look for
    bool experimental = false;
    for (std::size_t i = 0; i < in.audio.size(); ++i) {
        const int source = in.audio[i].sourceTrack;
        second += " -map 0:a:" + (source >= 0 ? std::to_string(source) : std::to_string(i));
    }
    if (subtitles)
        second += " -map 0:s?";
    for (std::size_t i = 0; i < in.audio.size(); ++i)
        second += audioOptions(in, in.audio[i], i, experimental);
    if (in.audio.empty())
        second += " -an";
    if (subtitles)
        second += " -c:s copy";
    if (experimental)
        second += " -strict -2";
    if (in.container == Container::Mp4)
        second += " -movflags +faststart"; // the index before the data: playback starts at once
    if (in.container == Container::Mp4Fragmented)
        // delay_moov: AC-3 and E-AC-3 tracks need their first packet before the header is written.
        second += " -movflags +frag_keyframe+empty_moov+delay_moov+default_base_moof";
    second += " ";
    second += outputName(in.container);
    if (!twoPass)
        return second;
    const std::string first =
        input + "-map 0:v:0 " + videoOptions(in, figures.videoKbps, 1) + " -an -f null " + std::string(nullDevice);
    return first + " && " + second;
}

} // namespace budget
