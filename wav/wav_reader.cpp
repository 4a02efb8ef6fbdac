#include "wav/wav_reader.h"

#include "wav/sample_codec.h"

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

std::uint64_t bytesToUnsigned64(const unsigned char* bytes)
{
    return static_cast<std::uint64_t>(bytesToUnsigned(bytes)) |
           (static_cast<std::uint64_t>(bytesToUnsigned(bytes + 4)) << 32);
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
// The format block with the extensible format's fields after it: valid bits, channel mask and the
// sub-format GUID.
constexpr std::size_t kExtensibleBlockBytes = 48;
constexpr std::uint32_t kExtensibleChunkSize = 40; // the least chunk size that holds those fields
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kDs64Bytes = 28;         // RIFF size, data size, sample count, table length
constexpr std::size_t kDs64EntryBytes = 12;    // chunk tag and its 64-bit size
constexpr std::uint32_t kDs64EntriesRead = 64; // table entries looked at, at most
// A sub-format GUID: the format code in its first two bytes, then these fourteen.
constexpr unsigned char kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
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
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(window.size(), fileLength - start));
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
    format.chunkSize = bytesToUnsigned(block + 4);
    format.formatTag = static_cast<std::uint16_t>(bytesToInteger(block + 8));
    format.channels = static_cast<std::uint16_t>(bytesToInteger(block + 10));
    format.sampleRate = bytesToUnsigned(block + 12);
    format.blockAlign = static_cast<std::uint16_t>(bytesToInteger(block + 20));
    format.bitsPerSample = bytesToInteger(block + 22);
    if (format.formatTag == kFormatExtensible && format.chunkSize >= kExtensibleChunkSize) {
        format.validBits = static_cast<std::uint16_t>(bytesToInteger(block + 26));
        format.channelMask = bytesToUnsigned(block + 28);
        format.subFormat = static_cast<std::uint16_t>(bytesToInteger(block + 32));
        format.knownSubFormat = std::memcmp(block + 34, kSubFormatTail, sizeof kSubFormatTail) == 0;
    }
}

// The format code that says how samples are stored: the tag, or an extensible file's sub-format.
// 0 when there is none that could be PCM or float.
std::uint16_t sampleCode(const WavFormat& format)
{
    if (format.formatTag == kFormatExtensible)
        return format.knownSubFormat ? format.subFormat : 0;
    return format.formatTag;
}

bool isPcmOrFloat(const WavFormat& format)
{
    const std::uint16_t code = sampleCode(format);
    return code == kFormatPcm || code == kFormatFloat;
}

// The sample format from the row of the table of encodings that the code and depth name; false
// when no row takes them.
bool decideSampleFormat(WavFormat& format)
{
    const int bits = format.bitsPerSample;
    const SampleCodec* codec = sampleCodecFor(sampleCode(format), bits);
    if (!codec)
        return false;
    int valid = bits;
    if (codec->encoding != SampleEncoding::Float && format.formatTag == kFormatExtensible && format.validBits != 0)
        valid = format.validBits;
    // One valid bit would make full scale 0; more than the container cannot be stored.
    if (valid < 2 || valid > bits)
        return false;
    format.sample = {codec->encoding, bits / 8, valid};
    return true;
}

// The samples are told apart by their container size: a frame of every channel must be exactly
// that wide. Not checked for plain 16-bit PCM, which is read as it always was.
bool blockAlignFits(const WavFormat& format)
{
    if (format.formatTag == kFormatPcm && format.bitsPerSample == 16)
        return true;
    return format.blockAlign == format.channels * format.sample.containerBytes;
}

void setRegion(std::uint64_t tagOffset, std::uint32_t storedSize, std::optional<std::uint64_t> size,
               std::uint64_t fileLength, DataChunk& data)
{
    data.tagOffset = tagOffset;
    data.dataStart = tagOffset + kChunkHeaderBytes;
    data.storedSize = storedSize;
    data.fileLength = fileLength;
    const std::uint64_t present = data.dataStart < fileLength ? fileLength - data.dataStart : 0;
    // Without a size of its own (0xFFFFFFFF and no ds64 size for it) the region runs to the end.
    data.size = size.value_or(present);
    data.length = std::min(data.size, present);
    // A writer that counted the size in 32 bits kept only its low part: the data runs to the end.
    data.sizeWrapped = storedSize != kSizeToEnd && present > kSizeToEnd && (present - storedSize) % kWrapBytes == 0;
    if (data.sizeWrapped)
        data.length = present;
}

// The 64-bit sizes of an RF64/BW64 file, from its "ds64" chunk: they stand for the 32-bit sizes
// that hold 0xFFFFFFFF.
struct Ds64 {
    bool found = false;
    std::uint64_t dataSize = 0;
    std::vector<std::pair<std::array<unsigned char, 4>, std::uint64_t>> table; // other chunks' sizes
    std::optional<std::uint64_t> sizeOf(const unsigned char* tag) const
    {
        if (!found)
            return std::nullopt;
        if (isDataTag(tag))
            return dataSize;
        for (const auto& [entryTag, size] : table) {
            if (std::memcmp(entryTag.data(), tag, 4) == 0)
                return size;
        }
        return std::nullopt;
    }
};

FileStatus readDs64(ByteSource& source, std::uint64_t offset, std::uint32_t chunkSize, Ds64& ds64)
{
    unsigned char body[kDs64Bytes];
    if (FileStatus status = readPadded(source, offset + kChunkHeaderBytes, body, sizeof body))
        return status;
    ds64.found = true;
    ds64.dataSize = bytesToUnsigned64(body + 8);
    // The table holds as many entries as the chunk has room for, whatever its count says.
    const std::uint32_t room = static_cast<std::uint32_t>((chunkSize - kDs64Bytes) / kDs64EntryBytes);
    const std::uint32_t entries = std::min({bytesToUnsigned(body + 24), room, kDs64EntriesRead});
    for (std::uint32_t i = 0; i < entries; ++i) {
        unsigned char entry[kDs64EntryBytes];
        if (FileStatus status =
                readPadded(source, offset + kChunkHeaderBytes + kDs64Bytes + i * kDs64EntryBytes, entry, sizeof entry))
            return status;
        std::array<unsigned char, 4> tag{};
        std::memcpy(tag.data(), entry, 4);
        ds64.table.emplace_back(tag, bytesToUnsigned64(entry + 4));
    }
    return std::nullopt;
}

struct Found {
    std::optional<std::uint64_t> formatAt;
    std::optional<std::uint64_t> dataAt;
    std::uint32_t dataStoredSize = 0;
    std::optional<std::uint64_t> dataSize; // nothing: up to the end of the file
    bool ds64 = false;
    std::uint64_t ds64At = 0;
};

// The chunk walk of a RIFF/WAVE (or RF64/BW64) file, from offset 12 to the end of the file.
FileStatus walkChunks(ByteSource& source, std::uint64_t fileLength, bool wide, Found& found)
{
    std::uint64_t offset = 12;
    Ds64 ds64;
    unsigned char header[kChunkHeaderBytes];
    while (offset <= fileLength && fileLength - offset >= kChunkHeaderBytes) {
        if (FileStatus status = readPadded(source, offset, header, sizeof header))
            return status;
        const std::uint32_t stored = bytesToUnsigned(header + 4);
        std::optional<std::uint64_t> size;
        if (stored != kSizeToEnd)
            size = stored;
        else if (wide)
            size = ds64.sizeOf(header);
        if (wide && !ds64.found && std::memcmp(header, "ds64", 4) == 0 && stored >= kDs64Bytes) {
            if (FileStatus status = readDs64(source, offset, stored, ds64))
                return status;
            found.ds64 = true;
            found.ds64At = offset;
        } else if (!found.formatAt && isFormatTag(header) && stored >= 16) {
            found.formatAt = offset;
        } else if (!found.dataAt && isDataTag(header)) {
            found.dataAt = offset;
            found.dataStoredSize = stored;
            found.dataSize = size;
        }
        if (found.formatAt && found.dataAt)
            break;
        if (!size)
            break; // a chunk that runs to the end of the file: nothing after it
        // A 64-bit size can point past any offset: the next chunk is then beyond the file.
        if (*size > fileLength)
            break;
        offset += kChunkHeaderBytes + *size + (*size & 1u);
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
    bool wide = false; // RF64 or BW64: 64-bit sizes in a ds64 chunk
    if (fileLength >= sizeof riff) {
        if (FileStatus status = readPadded(source, 0, riff, sizeof riff))
            return failRead(*status);
        wide = std::memcmp(riff, "RF64", 4) == 0 || std::memcmp(riff, "BW64", 4) == 0;
        layout.riff = (std::memcmp(riff, "RIFF", 4) == 0 || wide) && std::memcmp(riff + 8, "WAVE", 4) == 0;
    }
    if (layout.riff) {
        if (FileStatus status = walkChunks(source, fileLength, wide, found))
            return failRead(*status);
        layout.rf64 = wide && found.ds64;
        layout.ds64Offset = found.ds64At;
    } else if (FileStatus status = searchTag(source, fileLength, kFormatSearchLast, isFormatTag, found.formatAt)) {
        return failRead(*status);
    }

    if (!found.formatAt) {
        layout.problem = WavProblem::NotValid;
        return layout;
    }
    // The fields read from the block must lie in the file; zeros read past its end say nothing.
    if (fileLength - *found.formatAt < kFormatBlockBytes) {
        layout.problem = WavProblem::Truncated;
        layout.format.offset = *found.formatAt;
        layout.data.fileLength = fileLength;
        return layout;
    }
    unsigned char block[kExtensibleBlockBytes];
    if (FileStatus status = readPadded(source, *found.formatAt, block, sizeof block))
        return failRead(*status);
    readFormatBlock(block, *found.formatAt, layout.format);
    if (!isPcmOrFloat(layout.format)) {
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
    if (!layout.riff) {
        unsigned char header[kChunkHeaderBytes];
        if (FileStatus status = readPadded(source, *found.dataAt, header, sizeof header))
            return failRead(*status);
        found.dataStoredSize = bytesToUnsigned(header + 4);
        if (found.dataStoredSize != kSizeToEnd)
            found.dataSize = found.dataStoredSize;
    }
    setRegion(*found.dataAt, found.dataStoredSize, found.dataSize, fileLength, layout.data);

    if (!decideSampleFormat(layout.format))
        layout.problem = WavProblem::UnsupportedDepth;
    else if (layout.format.channels == 0 || layout.format.sampleRate == 0)
        layout.problem = WavProblem::NoChannelsOrRate;
    else if (!blockAlignFits(layout.format))
        layout.problem = WavProblem::BadBlockAlign;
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
    case WavProblem::CannotOpen:
        return "Cannot open the file " + quoted(layout.error.path) + ": " + layout.error.reason + ".";
    case WavProblem::CannotRead:
        return "Cannot read the file " + quoted(layout.error.path) + ": " + layout.error.reason + ".";
    case WavProblem::NotValid: return "This file does not appear to be a valid WAV.";
    case WavProblem::Truncated:
        return "This WAV file is cut short: it ends after " + std::to_string(layout.data.fileLength) +
               " bytes, inside its format description, so it holds no sound.";
    case WavProblem::NotPcm: return "This program only accepts uncompressed PCM WAV files.";
    case WavProblem::UnsupportedDepth: {
        const WavFormat& f = layout.format;
        std::string has = std::to_string(f.bitsPerSample) + " bits per sample";
        if (f.formatTag == kFormatExtensible && f.validBits != 0 && f.validBits != f.bitsPerSample)
            has += ", " + std::to_string(f.validBits) + " of them valid";
        return "This program accepts PCM WAV files of 8, 16, 24 or 32 bits and float WAV files of 32 or 64 "
               "bits. This file has " +
               has + ".";
    }
    case WavProblem::NoChannelsOrRate:
        return "This WAV file gives " + std::to_string(layout.format.channels) + " channels at " +
               std::to_string(layout.format.sampleRate) + "Hz, so it holds no playable sound.";
    case WavProblem::BadBlockAlign:
        return "This WAV file gives a block alignment of " + std::to_string(layout.format.blockAlign) + " bytes for " +
               std::to_string(layout.format.channels) + " channels of " +
               std::to_string(layout.format.sample.containerBytes) +
               " bytes each, so its samples cannot be told apart.";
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
    info.WavInfo3 = depthText(f.sample);
    if (f.channels == 1)
        info.WavInfo4 = "Mono";
    else if (f.channels == 2)
        info.WavInfo4 = "Stereo";
    else if (f.channels > 2)
        info.WavInfo4 = std::to_string(f.channels) + "Ch";
    const double bytesPerSecond = static_cast<double>(f.channels) * f.sample.containerBits() * f.sampleRate / 8;
    if (bytesPerSecond > 0)
        info.WavInfo5 = formatDuration(static_cast<double>(layout.data.length) / bytesPerSecond, format);
    if (layout.data.sizeWrapped)
        info.sizeNote = "The data size in the header (" + std::to_string(layout.data.storedSize) +
                        " bytes) is wrong: it has wrapped round past 4 GiB. The sound data runs to the end of "
                        "the file: " +
                        std::to_string(layout.data.length) + " bytes.";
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
