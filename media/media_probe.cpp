// The probe over FFmpeg's demuxers: the streams' parameters from the container (and the few frames
// the demuxer inspects to complete them), then one pass that only reads packets.
#include "media/media_probe.h"

#include "platform/path_text.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
#include <libavutil/rational.h>
}

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

namespace media {

namespace {

// Packets between two check points: often enough to stop within a few milliseconds, rarely enough
// to cost nothing.
constexpr unsigned kPacketsPerCheck = 512;
// A file whose packets end this much before the length its header declares is reported as cut short.
constexpr double kEarlyEndSeconds = 1.0;
constexpr double kEarlyEndShare = 0.02;

std::string ffmpegErrorText(int code)
{
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    if (av_strerror(code, text.data(), text.size()) < 0)
        return "error " + std::to_string(code);
    return text.data();
}

// One packet as the pass keeps it until the groups of pictures are known.
struct PacketRecord {
    double seconds;            // presentation time (decoding time when the file gives none), from the file's start
    std::int64_t bytePosition; // -1 when the demuxer does not say
    std::uint32_t bytes;
    std::int32_t stream; // position in MediaInfo::streams
    bool key;
};

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// The interrupt check FFmpeg calls while it opens the file and inspects its first frames: it
// passes the user's abort on to blocking reads inside the library.
struct InterruptState {
    const ProbeProgress* progress = nullptr;
    unsigned calls = 0;
    bool aborted = false;
};

int interruptCheck(void* opaque)
{
    auto* state = static_cast<InterruptState*>(opaque);
    if (state->aborted)
        return 1;
    if (state->progress && *state->progress && (++state->calls % kPacketsPerCheck) == 0)
        state->aborted = !(*state->progress)(0.0);
    return state->aborted ? 1 : 0;
}

StreamKind kindOf(AVMediaType type)
{
    switch (type) {
    case AVMEDIA_TYPE_VIDEO: return StreamKind::Video;
    case AVMEDIA_TYPE_AUDIO: return StreamKind::Audio;
    case AVMEDIA_TYPE_SUBTITLE: return StreamKind::Subtitle;
    default: return StreamKind::Other;
    }
}

Rational reduced(std::int64_t num, std::int64_t den)
{
    if (num <= 0 || den <= 0)
        return {};
    int n = 0;
    int d = 0;
    av_reduce(&n, &d, num, den, INT_MAX);
    return {n, d};
}

Rational fromAv(AVRational r)
{
    return reduced(r.num, r.den);
}

// The rate from the spread of the presentation times: (frames - 1) intervals between the first and
// the last frame, as a fraction over a microsecond clock.
Rational rateFromTimes(std::vector<double> times)
{
    if (times.size() < 3)
        return {};
    std::sort(times.begin(), times.end());
    const double span = times.back() - times.front();
    if (!(span > 0))
        return {};
    constexpr std::int64_t kMicroseconds = 1000000;
    return reduced(static_cast<std::int64_t>(times.size() - 1) * kMicroseconds,
                   static_cast<std::int64_t>(std::llround(span * kMicroseconds)));
}

// The bytes of a file held in memory, read through FFmpeg's I/O callbacks.
struct MemoryInput {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

int readMemory(void* opaque, std::uint8_t* buffer, int bytes)
{
    auto* in = static_cast<MemoryInput*>(opaque);
    const std::size_t left = in->size - in->position;
    if (left == 0)
        return AVERROR_EOF;
    const std::size_t taken = std::min(left, static_cast<std::size_t>(std::max(bytes, 0)));
    std::copy_n(in->data + in->position, taken, buffer);
    in->position += taken;
    return static_cast<int>(taken);
}

std::int64_t seekMemory(void* opaque, std::int64_t offset, int whence)
{
    auto* in = static_cast<MemoryInput*>(opaque);
    const auto size = static_cast<std::int64_t>(in->size);
    if (whence & AVSEEK_SIZE)
        return size;
    std::int64_t target = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = static_cast<std::int64_t>(in->position) + offset; break;
    case SEEK_END: target = size + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (target < 0 || target > size)
        return AVERROR(EINVAL);
    in->position = static_cast<std::size_t>(target);
    return target;
}

ProbeResult probeOpened(const std::string& path, std::uint64_t fileBytes, AVIOContext* io,
                        const ProbeProgress& progress);

} // namespace

ProbeResult probeFile(const std::string& path, const ProbeProgress& progress)
{
    ProbeResult result;
    const std::string& name = path;
    auto fail = [&](const std::string& what) {
        result.info.reset();
        result.error = name + ": " + what;
        return result;
    };

    // Only a regular file: a pipe or a device would block or never end.
    std::error_code statusError;
    const auto fsPath = pathFromUtf8(path);
    const auto status = std::filesystem::status(fsPath, statusError);
    if (statusError || !std::filesystem::exists(status))
        return fail("the file could not be found");
    if (!std::filesystem::is_regular_file(status))
        return fail("not a regular file");
    const std::uintmax_t fileBytes = std::filesystem::file_size(fsPath, statusError);
    if (statusError)
        return fail("its size could not be read (" + statusError.message() + ")");
    if (fileBytes == 0)
        return fail("the file is empty");

    return probeOpened(path, fileBytes, nullptr, progress);
}

ProbeResult probeBytes(const std::uint8_t* data, std::size_t size, const std::string& name)
{
    if (size == 0) {
        ProbeResult result;
        result.error = name + ": the file is empty";
        return result;
    }
    constexpr int kBufferBytes = 4096;
    MemoryInput input{data, size, 0};
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (!buffer) {
        ProbeResult result;
        result.error = name + ": out of memory";
        return result;
    }
    AVIOContext* io = avio_alloc_context(buffer, kBufferBytes, 0, &input, readMemory, nullptr, seekMemory);
    if (!io) {
        av_free(buffer);
        ProbeResult result;
        result.error = name + ": out of memory";
        return result;
    }
    ProbeResult result = probeOpened(name, size, io, {});
    // The library may have replaced the buffer it was given.
    av_freep(&io->buffer);
    avio_context_free(&io);
    return result;
}

namespace {

ProbeResult probeOpened(const std::string& path, std::uint64_t fileBytes, AVIOContext* io,
                        const ProbeProgress& progress)
{
    ProbeResult result;
    const std::string& name = path;
    auto fail = [&](const std::string& what) {
        result.info.reset();
        result.error = name + ": " + what;
        return result;
    };
    av_log_set_level(AV_LOG_QUIET);
    InterruptState interrupt;
    interrupt.progress = &progress;
    AVFormatContext* rawContext = avformat_alloc_context();
    if (!rawContext)
        return fail("out of memory");
    rawContext->interrupt_callback.callback = interruptCheck;
    rawContext->interrupt_callback.opaque = &interrupt;
    if (io) {
        rawContext->pb = io;
        rawContext->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    int status2 = avformat_open_input(&rawContext, path.c_str(), nullptr, nullptr);
    if (status2 < 0) {
        // avformat_open_input frees the context on failure.
        if (interrupt.aborted) {
            result.aborted = true;
            return fail("reading was stopped");
        }
        return fail("not a movie or audio file that can be read (" + ffmpegErrorText(status2) + ")");
    }
    std::unique_ptr<AVFormatContext, FormatCloser> context(rawContext);
    // Matroska and MP4 store whole frames with their key frame flags, so their packets need no
    // parser: the pass then never scans the payload (a quarter of its time). A transport stream's and
    // an AVI's packets are framed by the parser and keep it.
    const std::string demuxer = context->iformat && context->iformat->name ? context->iformat->name : "";
    if (demuxer.rfind("matroska", 0) == 0 || demuxer.rfind("mov,", 0) == 0)
        context->flags |= AVFMT_FLAG_NOPARSE;
    status2 = avformat_find_stream_info(context.get(), nullptr);
    if (interrupt.aborted) {
        result.aborted = true;
        return fail("reading was stopped");
    }
    if (status2 < 0)
        return fail("the streams could not be read (" + ffmpegErrorText(status2) + ")");
    if (context->nb_streams == 0)
        return fail("the file holds no streams");

    MediaInfo info;
    info.path = path;
    info.container = context->iformat && context->iformat->name ? context->iformat->name : "";
    info.fileBytes = fileBytes;

    // Positions in info.streams by the file's stream index.
    std::vector<int> position(context->nb_streams, -1);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const AVCodecParameters* par = stream->codecpar;
        StreamInfo s;
        s.index = static_cast<int>(i);
        s.kind = kindOf(par->codec_type);
        if (s.kind == StreamKind::Other)
            continue;
        s.codec = avcodec_get_name(par->codec_id);
        if (const AVDictionaryEntry* language = av_dict_get(stream->metadata, "language", nullptr, 0))
            s.language = language->value;
        if (s.kind == StreamKind::Video) {
            if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
                continue; // a cover picture, not the movie
            s.width = par->width;
            s.height = par->height;
            s.sampleAspect =
                fromAv(av_guess_sample_aspect_ratio(context.get(), const_cast<AVStream*>(stream), nullptr));
            if (!s.sampleAspect.known())
                s.sampleAspect = {1, 1};
            s.displayAspect = reduced(static_cast<std::int64_t>(par->width) * s.sampleAspect.num,
                                      static_cast<std::int64_t>(par->height) * s.sampleAspect.den);
            s.reorderedFrames = par->video_delay > 0;
        } else if (s.kind == StreamKind::Audio) {
            s.channels = par->ch_layout.nb_channels;
            s.sampleRate = par->sample_rate;
        }
        position[i] = static_cast<int>(info.streams.size());
        if (s.kind == StreamKind::Video && info.videoStream < 0)
            info.videoStream = static_cast<int>(info.streams.size());
        info.streams.push_back(std::move(s));
    }
    if (info.streams.empty())
        return fail("the file holds no video, audio or subtitle stream");

    // The times are counted from the file's start, as the splitting tools count them.
    const double fileStart =
        context->start_time != AV_NOPTS_VALUE ? static_cast<double>(context->start_time) / AV_TIME_BASE : 0.0;

    std::vector<PacketRecord> packets;
    packets.reserve(1u << 16);
    std::vector<double> firstTime(info.streams.size(), std::numeric_limits<double>::infinity());
    std::vector<double> endTime(info.streams.size(), -std::numeric_limits<double>::infinity());
    std::vector<double> lastTime(info.streams.size(), 0.0);
    std::vector<double> timeBase(context->nb_streams);
    for (unsigned i = 0; i < context->nb_streams; ++i)
        timeBase[i] = av_q2d(context->streams[i]->time_base);

    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!packet)
        return fail("out of memory");
    unsigned sinceCheck = 0;
    for (;;) {
        const int read = av_read_frame(context.get(), packet.get());
        if (read < 0) {
            if (interrupt.aborted) {
                result.aborted = true;
                return fail("reading was stopped");
            }
            if (read != AVERROR_EOF) {
                if (packets.empty())
                    return fail("no packet could be read (" + ffmpegErrorText(read) + ")");
                const std::int64_t at = context->pb ? avio_tell(context->pb) : -1;
                info.warnings.push_back("reading stopped at byte " + std::to_string(at) + " of " +
                                        std::to_string(fileBytes) + " (" + ffmpegErrorText(read) + ")");
            }
            break;
        }
        const int at = packet->stream_index >= 0 && packet->stream_index < static_cast<int>(position.size())
                           ? position[packet->stream_index]
                           : -1;
        if (at >= 0 && packet->size > 0) {
            StreamInfo& s = info.streams[at];
            s.bytes += static_cast<std::uint64_t>(packet->size);
            ++s.packets;
            const double base = timeBase[packet->stream_index];
            double seconds;
            if (packet->pts != AV_NOPTS_VALUE)
                seconds = static_cast<double>(packet->pts) * base - fileStart;
            else if (packet->dts != AV_NOPTS_VALUE)
                seconds = static_cast<double>(packet->dts) * base - fileStart;
            else
                seconds = lastTime[at];
            lastTime[at] = seconds;
            firstTime[at] = std::min(firstTime[at], seconds);
            endTime[at] = std::max(endTime[at], seconds + static_cast<double>(packet->duration) * base);
            packets.push_back({seconds, packet->pos, static_cast<std::uint32_t>(packet->size), at,
                               (packet->flags & AV_PKT_FLAG_KEY) != 0});
        }
        av_packet_unref(packet.get());
        if (++sinceCheck == kPacketsPerCheck) {
            sinceCheck = 0;
            if (progress) {
                const std::int64_t offset = context->pb ? avio_tell(context->pb) : 0;
                const double fraction =
                    std::clamp(static_cast<double>(offset) / static_cast<double>(fileBytes), 0.0, 1.0);
                if (!progress(fraction)) {
                    result.aborted = true;
                    return fail("reading was stopped");
                }
            }
        }
    }
    if (packets.empty())
        return fail("no packet of any stream could be read");

    for (std::size_t i = 0; i < info.streams.size(); ++i) {
        StreamInfo& s = info.streams[i];
        if (s.packets > 0 && endTime[i] > firstTime[i])
            s.durationSeconds = endTime[i] - firstTime[i];
        if (s.kind == StreamKind::Audio && s.durationSeconds > 0)
            s.averageKbps = static_cast<double>(s.bytes) * 8.0 / s.durationSeconds / 1000.0;
        info.durationSeconds = std::max(info.durationSeconds, s.durationSeconds);
    }

    if (info.videoStream >= 0) {
        StreamInfo& video = info.streams[info.videoStream];
        AVStream* stream = context->streams[video.index];
        std::vector<double> videoTimes;
        videoTimes.reserve(video.packets);
        for (const PacketRecord& p : packets) {
            if (p.stream == info.videoStream)
                videoTimes.push_back(p.seconds);
        }
        // The container's rate first, then the one the frames' times show; a nominal rate near
        // either wins over the raw fraction.
        const Rational guessed = fromAv(av_guess_frame_rate(context.get(), stream, nullptr));
        const Rational measured = rateFromTimes(std::move(videoTimes));
        if (const auto nominal = nominalFrameRate(guessed))
            video.frameRate = *nominal;
        else if (const auto nominalMeasured = nominalFrameRate(measured))
            video.frameRate = *nominalMeasured;
        else
            video.frameRate = guessed.known() ? guessed : measured;

        // Groups of pictures in decoding order: a key frame opens one. Frames before the first key
        // frame join the first group.
        std::vector<std::int64_t> keyPositions;
        const std::size_t streamCount = info.streams.size();
        auto newGroup = [&](double start) {
            GroupOfPictures group;
            group.startSeconds = start;
            group.streamBytes.assign(streamCount, 0);
            group.streamPackets.assign(streamCount, 0);
            info.groups.push_back(std::move(group));
        };
        for (const PacketRecord& p : packets) {
            if (p.stream != info.videoStream)
                continue;
            if (p.key || info.groups.empty()) {
                newGroup(p.seconds);
                info.groups.back().bytePosition = p.bytePosition;
            }
            GroupOfPictures& group = info.groups.back();
            ++group.videoFrames;
            group.videoBytes += p.bytes;
            group.streamBytes[p.stream] += p.bytes;
            ++group.streamPackets[p.stream];
        }
        // A video stream without a single frame has no groups: the file then plans no cuts.
        if (info.groups.empty())
            info.warnings.push_back("the video stream holds no frames");
        // The groups' starts rise; a packet of another stream belongs to the last group starting at
        // or before its time.
        std::vector<double> starts;
        starts.reserve(info.groups.size());
        for (const GroupOfPictures& g : info.groups)
            starts.push_back(g.startSeconds);
        const bool rising = std::is_sorted(starts.begin(), starts.end());
        if (!rising)
            info.warnings.push_back(
                "the key frames' times do not rise; the groups of pictures are counted in file order");
        std::size_t current = 0;
        for (const PacketRecord& p : packets) {
            if (info.groups.empty())
                break;
            if (p.stream == info.videoStream) {
                if (p.key)
                    ++current;
                continue;
            }
            std::size_t g;
            if (rising) {
                const auto after = std::upper_bound(starts.begin(), starts.end(), p.seconds);
                g = after == starts.begin() ? 0 : static_cast<std::size_t>(after - starts.begin()) - 1;
            } else {
                g = current == 0 ? 0 : current - 1;
            }
            info.groups[g].streamBytes[p.stream] += p.bytes;
            ++info.groups[g].streamPackets[p.stream];
        }
    }

    // A header that declares a longer movie than the packets hold: the file was cut short.
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
        const double declared = static_cast<double>(context->duration) / AV_TIME_BASE;
        if (declared - info.durationSeconds > std::max(kEarlyEndSeconds, declared * kEarlyEndShare))
            info.warnings.push_back("the packets end at " + durationText(info.durationSeconds) + " of the " +
                                    durationText(declared) + " the file declares: it may be cut short");
    }
    if (progress)
        progress(1.0);
    result.info = std::move(info);
    return result;
}

} // namespace

} // namespace media
