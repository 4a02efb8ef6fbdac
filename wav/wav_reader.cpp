#include "wav/wav_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

short bytesToInteger(const unsigned char* bytes)
{
    return static_cast<short>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
}

std::uint32_t bytesToUnsigned(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

int bytesToLong(const unsigned char* bytes)
{
    return static_cast<int>(bytesToUnsigned(bytes));
}

std::string formatDuration(double seconds, const NumberFormat& format)
{
    if (!(seconds > 0)) // negative or not a number
        seconds = 0;
    // Rounded to the thousandths shown (half away from zero, as the pattern rounds) before the split,
    // so that 59.9996 s reads 0:01:00. and never 0:00:60.
    seconds = std::round(seconds * 1000) / 1000;
    const double hours = std::trunc(seconds / 3600);
    const double rest = seconds - 3600 * hours;
    const double minutes = std::trunc(rest / 60);
    const double secs = rest - 60 * minutes;
    std::string text = patternText(hours, "0", format) + ":" + patternText(minutes, "00", format) + ":";
    return text + patternText(secs, "00.###", format);
}

std::string formatTrackTime(double seconds)
{
    constexpr double kLongest = 1e15; // seconds; far beyond any file, and within a whole number
    const auto whole = seconds > 0 ? static_cast<std::uint64_t>(std::min(seconds, kLongest)) : std::uint64_t(0);
    auto twoDigits = [](std::uint64_t value) { return (value < 10 ? "0" : "") + std::to_string(value); };
    return std::to_string(whole / 3600) + ":" + twoDigits(whole / 60 % 60) + ":" + twoDigits(whole % 60);
}

namespace {

constexpr std::size_t kFormatBlockBytes = 24;
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kSearchWindowBytes = 65536;
constexpr std::uint64_t kWrapBytes = std::uint64_t(1) << 32; // what a 32-bit size loses when it wraps

bool isFormatTag(const unsigned char* b)
{
    return std::memcmp(b, "fmt ", 4) == 0 || std::memcmp(b, "FMT ", 4) == 0;
}

bool isDataTag(const unsigned char* b)
{
    return std::memcmp(b, "data", 4) == 0 || std::memcmp(b, "DATA", 4) == 0;
}

// Reads count bytes at offset; bytes past the end of the data read as 0.
FileStatus readPadded(ByteSource& source, std::uint64_t offset, unsigned char* buffer, std::size_t count)
{
    std::size_t got = 0;
    FileStatus status = source.readAt(offset, buffer, count, got);
    if (status)
        return status;
    std::fill(buffer + got, buffer + count, static_cast<unsigned char>(0));
    return std::nullopt;
}

// The first offset from 0 to last (inclusive) at which a tag whose four bytes lie in the file matches.
// Reads in windows so that a search to the end of a large file stays fast.
template <typename Match>
FileStatus searchTag(ByteSource& source, std::uint64_t fileLength, std::uint64_t last, Match match,
                     std::optional<std::uint64_t>& found)
{
    found.reset();
    if (fileLength < 4)
        return std::nullopt;
    last = std::min(last, fileLength - 4);
    std::vector<unsigned char> window(kSearchWindowBytes + 3);
    for (std::uint64_t start = 0; start <= last; start += kSearchWindowBytes) {
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(window.size(), fileLength - start));
        std::size_t got = 0;
        if (FileStatus status = source.readAt(start, window.data(), want, got))
            return status;
        if (got < 4)
            return std::nullopt; // the file shrank under us: nothing more to find
        const std::uint64_t lastHere = std::min<std::uint64_t>(last - start, got - 4);
        for (std::uint64_t i = 0; i <= lastHere; ++i) {
            if (match(window.data() + i)) {
                found = start + i;
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

void readFormatBlock(const unsigned char* block, std::uint64_t offset, WavFormat& format)
{
    format.offset = offset;
    format.formatTag = bytesToInteger(block + 8);
    format.channels = static_cast<std::uint16_t>(block[10] | (block[11] << 8));
    format.sampleRate = bytesToUnsigned(block + 12);
    format.bitsPerSample = bytesToInteger(block + 22);
}

void setRegion(std::uint64_t tagOffset, std::uint32_t storedSize, std::uint64_t fileLength, DataChunk& data)
{
    data.tagOffset = tagOffset;
    data.dataStart = tagOffset + kChunkHeaderBytes;
    data.storedSize = storedSize;
    data.fileLength = fileLength;
    const std::uint64_t present = data.dataStart < fileLength ? fileLength - data.dataStart : 0;
    data.length = (storedSize == kSizeToEnd || storedSize > present) ? present : storedSize;
    // A writer that counted the size in 32 bits kept only its low part: the data runs to the end.
    data.sizeWrapped = storedSize != kSizeToEnd && present > kSizeToEnd && (present - storedSize) % kWrapBytes == 0;
    if (data.sizeWrapped)
        data.length = present;
}

struct Found {
    std::optional<std::uint64_t> formatAt;
    std::optional<std::uint64_t> dataAt;
};

// The chunk walk of a RIFF/WAVE file, from offset 12 to the end of the file.
FileStatus walkChunks(ByteSource& source, std::uint64_t fileLength, Found& found)
{
    std::uint64_t offset = 12;
    unsigned char header[kChunkHeaderBytes];
    while (offset <= fileLength && fileLength - offset >= kChunkHeaderBytes) {
        if (FileStatus status = readPadded(source, offset, header, sizeof header))
            return status;
        const std::uint32_t size = bytesToUnsigned(header + 4);
        if (!found.formatAt && isFormatTag(header) && size >= 16)
            found.formatAt = offset;
        else if (!found.dataAt && isDataTag(header))
            found.dataAt = offset;
        if (found.formatAt && found.dataAt)
            break;
        if (size == kSizeToEnd)
            break; // a chunk that runs to the end of the file: nothing after it
        offset += kChunkHeaderBytes + static_cast<std::uint64_t>(size) + (size & 1u);
    }
    return std::nullopt;
}

WavLayout readLayout(ByteSource& source, std::uint64_t dataSearchLast)
{
    WavLayout layout;
    auto failRead = [&](const FileError& error) {
        layout.problem = WavProblem::CannotRead;
        layout.error = error;
        return layout;
    };
    std::uint64_t fileLength = 0;
    if (FileStatus status = source.length(fileLength))
        return failRead(*status);

    Found found;
    unsigned char riff[12];
    if (fileLength >= sizeof riff) {
        if (FileStatus status = readPadded(source, 0, riff, sizeof riff))
            return failRead(*status);
        layout.riff = std::memcmp(riff, "RIFF", 4) == 0 && std::memcmp(riff + 8, "WAVE", 4) == 0;
    }
    if (layout.riff) {
        if (FileStatus status = walkChunks(source, fileLength, found))
            return failRead(*status);
    } else if (FileStatus status = searchTag(source, fileLength, kFormatSearchLast, isFormatTag, found.formatAt)) {
        return failRead(*status);
    }

    if (!found.formatAt) {
        layout.problem = WavProblem::NotValid;
        return layout;
    }
    unsigned char block[kFormatBlockBytes];
    if (FileStatus status = readPadded(source, *found.formatAt, block, sizeof block))
        return failRead(*status);
    readFormatBlock(block, *found.formatAt, layout.format);
    if (layout.format.formatTag != 1) {
        layout.problem = WavProblem::NotPcm;
        return layout;
    }

    if (!layout.riff) {
        if (FileStatus status = searchTag(source, fileLength, dataSearchLast, isDataTag, found.dataAt))
            return failRead(*status);
    }
    if (!found.dataAt) {
        layout.problem = WavProblem::NotValid;
        return layout;
    }
    unsigned char header[kChunkHeaderBytes];
    if (FileStatus status = readPadded(source, *found.dataAt, header, sizeof header))
        return failRead(*status);
    setRegion(*found.dataAt, bytesToUnsigned(header + 4), fileLength, layout.data);

    if (layout.format.bitsPerSample != 16)
        layout.problem = WavProblem::Not16Bit;
    else if (layout.format.channels == 0 || layout.format.sampleRate == 0)
        layout.problem = WavProblem::NoChannelsOrRate;
    return layout;
}

std::string quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

} // namespace

WavLayout inspectBytes(ByteSource& source)
{
    return readLayout(source, kDataSearchLast);
}

WavLayout locateForPass(ByteSource& source)
{
    return readLayout(source, UINT64_MAX);
}

std::string wavProblemMessage(const WavLayout& layout)
{
    switch (layout.problem) {
    case WavProblem::None: return {};
    case WavProblem::AlreadyOpen: return "File already open.";
    case WavProblem::CannotOpen: return "Cannot open the file " + quoted(layout.error.path) + ": " + layout.error.reason + ".";
    case WavProblem::CannotRead: return "Cannot read the file " + quoted(layout.error.path) + ": " + layout.error.reason + ".";
    case WavProblem::NotValid: return "This file does not appear to be a valid WAV.";
    case WavProblem::NotPcm: return "This program only accepts uncompressed PCM WAV files.";
    case WavProblem::Not16Bit:
        return "This program only accepts 16bit PCM WAV files. This file has " +
               std::to_string(layout.format.bitsPerSample) + " bits per sample.";
    case WavProblem::NoChannelsOrRate:
        return "This WAV file gives " + std::to_string(layout.format.channels) + " channels at " +
               std::to_string(layout.format.sampleRate) + "Hz, so it holds no playable sound.";
    }
    return {};
}

WavInfoTexts describeWav(const WavLayout& layout, const std::string& path, const std::string& fileTitle,
                         const NumberFormat& format)
{
    WavInfoTexts info;
    const WavFormat& f = layout.format;
    info.WavInfo1 = fileTitle.empty() ? path : fileTitle;
    info.WavInfo2 = std::to_string(f.sampleRate) + "Hz";
    info.WavInfo3 = std::to_string(f.bitsPerSample) + "bit";
    if (f.channels == 1)
        info.WavInfo4 = "Mono";
    else if (f.channels == 2)
        info.WavInfo4 = "Stereo";
    else if (f.channels > 2)
        info.WavInfo4 = std::to_string(f.channels) + "Ch";
    const double bytesPerSecond = static_cast<double>(f.channels) * f.bitsPerSample * f.sampleRate / 8;
    if (bytesPerSecond > 0)
        info.WavInfo5 = formatDuration(static_cast<double>(layout.data.length) / bytesPerSecond, format);
    if (layout.data.sizeWrapped)
        info.sizeNote = "The data size in the header (" + std::to_string(layout.data.storedSize) +
                        " bytes) is wrong: it has wrapped round past 4 GiB. The sound data runs to the end of "
                        "the file: " + std::to_string(layout.data.length) + " bytes.";
    return info;
}

InspectOutcome inspectWav(const std::string& path, const std::string& fileTitle, const NumberFormat& format)
{
    InspectOutcome outcome;
    BinaryFile file;
    if (FileStatus status = file.open(path, OpenMode::Read)) {
        outcome.layout.problem = status->alreadyOpen ? WavProblem::AlreadyOpen : WavProblem::CannotOpen;
        outcome.layout.error = *status;
    } else {
        outcome.layout = inspectBytes(file);
        file.close();
    }
    outcome.message = wavProblemMessage(outcome.layout);
    if (outcome.ok())
        outcome.info = describeWav(outcome.layout, path, fileTitle, format);
    return outcome;
}

std::string openForPass(BinaryFile& file, const std::string& path, OpenMode mode, WavLayout& layout)
{
    layout = WavLayout{};
    if (FileStatus status = file.open(path, mode)) {
        layout.problem = status->alreadyOpen ? WavProblem::AlreadyOpen : WavProblem::CannotOpen;
        layout.error = *status;
        return wavProblemMessage(layout);
    }
    layout = locateForPass(file);
    if (layout.ok())
        return {};
    file.close();
    if (layout.problem == WavProblem::CannotRead || layout.problem == WavProblem::AlreadyOpen)
        return wavProblemMessage(layout);
    return "The file " + quoted(path) + " has changed since it was opened. " + wavProblemMessage(layout);
}
