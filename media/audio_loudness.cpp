#include "media/audio_loudness.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <array>
#include <memory>

namespace media {

namespace {

constexpr unsigned kPacketsPerCheck = 256;

std::string errorText(int code)
{
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    if (av_strerror(code, text.data(), text.size()) < 0)
        return "error " + std::to_string(code);
    return text.data();
}

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct SwrFree {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// One decoded track on its way to the measurement. The converter and the measurement are made at
// the first frame, from what the decoder really gives (a header may say nothing of the layout).
struct TrackDecoder {
    int streamIndex = 0;
    TrackLoudness out;
    std::unique_ptr<AVCodecContext, CodecFree> codec;
    std::unique_ptr<SwrContext, SwrFree> converter;
    std::unique_ptr<LoudnessStream> stream;
    std::vector<float> buffer;
    int channels = 0;
    int rate = 0;

    void fail(const std::string& message)
    {
        if (out.error.empty())
            out.error = message;
    }

    void take(const AVFrame& frame, const LoudnessOptions& options)
    {
        if (!out.error.empty())
            return;
        if (!stream) {
            channels = frame.ch_layout.nb_channels;
            rate = frame.sample_rate;
            const std::uint32_t mask = frame.ch_layout.order == AV_CHANNEL_ORDER_NATIVE
                                           ? static_cast<std::uint32_t>(frame.ch_layout.u.mask & 0xFFFFFFFFu)
                                           : 0;
            SwrContext* raw = nullptr;
            AVChannelLayout layout{};
            av_channel_layout_copy(&layout, &frame.ch_layout);
            const int status = swr_alloc_set_opts2(&raw, &layout, AV_SAMPLE_FMT_FLT, rate, &layout,
                                                   static_cast<AVSampleFormat>(frame.format), rate, 0, nullptr);
            av_channel_layout_uninit(&layout);
            if (status < 0 || !raw || swr_init(raw) < 0) {
                swr_free(&raw);
                fail("its samples cannot be converted");
                return;
            }
            converter.reset(raw);
            stream = std::make_unique<LoudnessStream>(rate, channels, mask, options);
        }
        if (frame.ch_layout.nb_channels != channels || frame.sample_rate != rate) {
            fail("its channels or sample rate change in the middle");
            return;
        }
        buffer.resize(static_cast<std::size_t>(frame.nb_samples) * static_cast<std::size_t>(channels));
        auto* target = reinterpret_cast<std::uint8_t*>(buffer.data());
        const int got = swr_convert(converter.get(), &target, frame.nb_samples,
                                    const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
        if (got < 0) {
            fail("its samples cannot be converted");
            return;
        }
        stream->add(buffer.data(), static_cast<std::size_t>(got));
    }

    // Every frame the decoder holds; `packet` null drains it at the end.
    void decode(const AVPacket* packet, AVFrame& frame, const LoudnessOptions& options)
    {
        if (!out.error.empty())
            return;
        const int sent = avcodec_send_packet(codec.get(), packet);
        if (sent < 0 && sent != AVERROR_EOF) {
            // A damaged packet: the decoder goes on with the next one, as players do.
            if (sent != AVERROR_INVALIDDATA)
                fail("it cannot be decoded (" + errorText(sent) + ")");
            return;
        }
        for (;;) {
            const int status = avcodec_receive_frame(codec.get(), &frame);
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
                return;
            if (status < 0) {
                if (status != AVERROR_INVALIDDATA)
                    fail("it cannot be decoded (" + errorText(status) + ")");
                return;
            }
            take(frame, options);
            av_frame_unref(&frame);
        }
    }
};

} // namespace

AudioLoudnessResult measureAudioLoudness(const std::string& path, std::optional<int> track,
                                         const ProbeProgress& progress, const LoudnessOptions& options)
{
    AudioLoudnessResult result;
    auto fail = [&](const std::string& what) {
        result.error = path + ": " + what;
        return result;
    };
    AVFormatContext* rawContext = nullptr;
    int status = avformat_open_input(&rawContext, path.c_str(), nullptr, nullptr);
    if (status < 0)
        return fail("not a movie or audio file that can be read (" + errorText(status) + ")");
    std::unique_ptr<AVFormatContext, FormatCloser> context(rawContext);
    status = avformat_find_stream_info(context.get(), nullptr);
    if (status < 0)
        return fail("the streams could not be read (" + errorText(status) + ")");

    std::vector<TrackDecoder> decoders;
    std::vector<int> decoderOf(context->nb_streams, -1);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* avStream = context->streams[i];
        if (avStream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        const int number = ++result.audioTracks;
        if (track && *track != number)
            continue;
        TrackDecoder decoder;
        decoder.streamIndex = static_cast<int>(i);
        decoder.out.track = number;
        const AVCodec* codec = avcodec_find_decoder(avStream->codecpar->codec_id);
        if (!codec) {
            decoder.fail("no decoder for its codec");
        } else {
            decoder.codec.reset(avcodec_alloc_context3(codec));
            if (!decoder.codec || avcodec_parameters_to_context(decoder.codec.get(), avStream->codecpar) < 0 ||
                avcodec_open2(decoder.codec.get(), codec, nullptr) < 0)
                decoder.fail("its decoder cannot be opened");
        }
        decoderOf[i] = static_cast<int>(decoders.size());
        decoders.push_back(std::move(decoder));
    }
    if (result.audioTracks == 0)
        return fail("the file holds no audio track");
    if (track && (*track < 1 || *track > result.audioTracks))
        return fail("there is no audio track " + std::to_string(*track) + " (the file has " +
                    std::to_string(result.audioTracks) + ")");

    // Only the chosen tracks' packets are read at all.
    for (unsigned i = 0; i < context->nb_streams; ++i)
        if (decoderOf[i] < 0)
            context->streams[i]->discard = AVDISCARD_ALL;

    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    if (!packet || !frame)
        return fail("out of memory");
    const std::int64_t fileBytes = context->pb ? avio_size(context->pb) : -1;
    unsigned sinceCheck = 0;
    for (;;) {
        if (progress && ++sinceCheck >= kPacketsPerCheck) {
            sinceCheck = 0;
            const std::int64_t at = context->pb ? avio_tell(context->pb) : 0;
            const double share = fileBytes > 0 ? std::min(1.0, static_cast<double>(at) / fileBytes) : 0.0;
            if (!progress(share)) {
                result.aborted = true;
                return result;
            }
        }
        status = av_read_frame(context.get(), packet.get());
        if (status == AVERROR_EOF)
            break;
        if (status < 0) {
            if (status == AVERROR_INVALIDDATA)
                continue; // a damaged stretch: the demuxer goes on after it
            return fail("reading stopped (" + errorText(status) + ")");
        }
        const int index = packet->stream_index;
        if (index >= 0 && static_cast<unsigned>(index) < decoderOf.size() && decoderOf[index] >= 0)
            decoders[static_cast<std::size_t>(decoderOf[index])].decode(packet.get(), *frame, options);
        av_packet_unref(packet.get());
    }
    if (progress && !progress(1.0)) {
        result.aborted = true;
        return result;
    }
    for (TrackDecoder& decoder : decoders) {
        if (decoder.codec && decoder.out.error.empty())
            decoder.decode(nullptr, *frame, options);
        if (decoder.out.error.empty()) {
            if (decoder.stream)
                decoder.out.figures = decoder.stream->finish();
            else
                decoder.fail("it holds no samples");
            if (!decoder.out.figures.error.empty())
                decoder.fail(decoder.out.figures.error);
        }
        result.tracks.push_back(std::move(decoder.out));
    }
    return result;
}

} // namespace media
