#pragma once
// The disk space calculator's arithmetic: the megabytes of hard disk that the two intermediate files
// of a conversion take, the video-only AVI (known by its bitrate and the running time, or by its size)
// and the audio file (16-bit stereo WAV at 44.1 or 48 kHz, or a compressed constant-bitrate stream),
// and the text rules of its window's four fields (movie length in minutes, video bitrate in kbps,
// video size in MB, compressed audio bitrate in kbps).
//
// Here a kilobit per second is 1024 bits per second, a kilobyte 1024 bytes, a megabyte 1024 KB.

#include "core/convert.h"
#include "core/movie_length.h"

#include <array>
#include <string>
#include <string_view>

// The calculators share one library; this one's helpers live in a namespace of their own.
namespace disk {

// The audio options, in the order of their indexes (the value kept in HdAudioMode).
enum class HdAudio : short { Wav44 = 0, Wav48 = 1, Other = 2 };

// 1 for DivX 3.xx (0), 0.9765625 for DivX 4.xx/5.xx (1): the newer codecs count 1000 bits per
// kilobit, which is 1000/1024 of the 1024-bit kilobit used here.
double codecFactorFor(short divXVersion);

// The video-only file by its bitrate: ((bitrate × factor) × 60) × minutes ÷ 8192 megabytes.
double videoMegabytesFor(double bitrate, double codecFactor, double minutes);

// The audio rate in kilobytes per second: the fixed rate of a WAV option, or the other bitrate ÷ 8.
double audioRateFor(HdAudio mode, double otherBitrate);

// ((minutes × 60) × audio rate) ÷ 1024 + video megabytes.
double totalMegabytes(double minutes, double audioRate, double videoMegabytes);

// The window's inputs: the texts of its four fields and the indexes of its three option groups.
struct DiskFields {
    std::string Video1;  // video bitrate, kbps
    std::string Video2;  // video-only size, MB
    std::string MLength; // minutes
    std::string MP2;     // other audio bitrate, kbps
    short DivX = 0;
    int Video = 0; // 0 by bitrate, 1 by size
    HdAudio Audio = HdAudio::Wav44;
};

// The derived values of the window.
struct DiskSpace {
    double codecFactor = 1;
    double videoMegabytes = 0;
    double audioRate = 0; // KB/s
    double total = 0;     // MB

    void setCodec(short divXVersion) { codecFactor = codecFactorFor(divXVersion); }
    void videoFromBitrate(double bitrate, double minutes)
    {
        videoMegabytes = videoMegabytesFor(bitrate, codecFactor, minutes);
    }
    void videoFromSize(double megabytes) { videoMegabytes = megabytes; }
    void audioFrom(HdAudio mode, double otherBitrate) { audioRate = audioRateFor(mode, otherBitrate); }
    void recomputeTotal(double minutes) { total = totalMegabytes(minutes, audioRate, videoMegabytes); }
    // Every value from the fields, each number the field number of its text (an empty text is 0).
    void recompute(const DiskFields& fields, const NumberFormat& format);
};

// The total as the result label shows it: whole megabytes, halves away from zero, no group
// separator; empty when the total is 0 or less, or not a finite number.
std::string resultText(double total, const NumberFormat& format);
// The same, and also empty while the movie length text reads as 0 or less (the opening and a key
// released in the length field use this stricter test).
std::string resultTextForLength(double total, std::string_view lengthText, const NumberFormat& format);

// Cleaning a field: repair (not a number becomes the number at its start), then sign fix (a
// negative number loses its sign). An empty text stays empty.
std::string cleanField(std::string_view text, const NumberFormat& format);
// The fallback of an empty field: "1". Any other text is returned unchanged.
std::string fillEmptyText(std::string_view text);

// A stored option value as the index of an option of 0..last: rounded to the nearest whole number
// and held inside the range (a hand-edited settings file may hold anything).
int optionIndex(double stored, int last);

// The items of the compressed audio bitrate list, in kbps.
const std::array<const char*, 16>& audioBitrateItems();

} // namespace disk
