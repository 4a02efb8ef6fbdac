#pragma once
// Files for the WAV tests: a private temporary folder, byte-level WAV builders and readers, and
// reference arithmetic on samples of every handled format.

#include "wav/wav_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "temp_folder.h"

#ifdef _WIN32
#include "platform/win32_text.h"
#endif

using Bytes = std::vector<unsigned char>;

// The system's reasons, as messages show them, for a file that does not exist and for a folder on
// the way to a file that does not exist.
#ifdef _WIN32
inline std::string missingFileReason()
{
    return win32ErrorText(2);
} // ERROR_FILE_NOT_FOUND
inline std::string missingFolderReason()
{
    return win32ErrorText(3);
} // ERROR_PATH_NOT_FOUND
#else
inline std::string missingFileReason()
{
    return "No such file or directory";
}
inline std::string missingFolderReason()
{
    return "No such file or directory";
}
#endif

inline std::filesystem::path fixturePath(const std::string& name)
{
    return std::filesystem::path(WAV_FIXTURES) / name;
}

inline Bytes readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Paths as UTF-8 text, as TempFolder::file gives them.
inline Bytes readBytes(const std::string& path)
{
    return readBytes(pathFromUtf8(path));
}

inline void writeBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(pathFromUtf8(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void put16(Bytes& b, std::uint16_t v)
{
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

inline void put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

inline void putText(Bytes& b, const char* text)
{
    for (const char* p = text; *p; ++p)
        b.push_back(static_cast<unsigned char>(*p));
}

inline void set16(Bytes& b, std::size_t at, std::int16_t v)
{
    b[at] = static_cast<unsigned char>(static_cast<std::uint16_t>(v) & 0xFF);
    b[at + 1] = static_cast<unsigned char>(static_cast<std::uint16_t>(v) >> 8);
}

inline std::int16_t get16(const Bytes& b, std::size_t at)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)));
}

// The 16-byte body of a PCM format chunk.
inline Bytes formatBody(std::int16_t channels, std::int32_t rate, std::int16_t bits, std::uint16_t tag = 1)
{
    Bytes body;
    put16(body, tag);
    put16(body, static_cast<std::uint16_t>(channels));
    put32(body, static_cast<std::uint32_t>(rate));
    put32(body, static_cast<std::uint32_t>(rate * channels * bits / 8));
    put16(body, static_cast<std::uint16_t>(channels * bits / 8));
    put16(body, static_cast<std::uint16_t>(bits));
    return body;
}

// The 40-byte body of an extensible format chunk (format tag 65534): the container bits as bits per
// sample, then the valid bits, a channel mask and the sub-format GUID, whose first two bytes are the
// format code (1 PCM, 3 float) and whose other fourteen are the standard ones unless `guidTail`
// gives others.
inline Bytes extensibleBody(std::int16_t channels, std::int32_t rate, std::int16_t containerBits,
                            std::int16_t validBits, std::uint16_t code, const Bytes& guidTail = {})
{
    Bytes body = formatBody(channels, rate, containerBits, 65534);
    put16(body, 22); // the size of what follows
    put16(body, static_cast<std::uint16_t>(validBits));
    put32(body, 0x3F); // front left, front right, centre, low frequency, back left, back right
    put16(body, code);
    const Bytes standard{0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    const Bytes& tail = guidTail.empty() ? standard : guidTail;
    body.insert(body.end(), tail.begin(), tail.end());
    return body;
}

// The body of an RF64 "ds64" chunk: RIFF size, data size, sample count (64-bit each), then a table
// of other chunks' 64-bit sizes.
inline Bytes ds64Body(std::uint64_t riffSize, std::uint64_t dataSize,
                      const std::vector<std::pair<std::string, std::uint64_t>>& table = {})
{
    Bytes body;
    auto put64 = [&](std::uint64_t v) {
        put32(body, static_cast<std::uint32_t>(v));
        put32(body, static_cast<std::uint32_t>(v >> 32));
    };
    put64(riffSize);
    put64(dataSize);
    put64(0);
    put32(body, static_cast<std::uint32_t>(table.size()));
    for (const auto& [tag, size] : table) {
        putText(body, tag.c_str());
        put64(size);
    }
    return body;
}

inline void putChunk(Bytes& b, const char* tag, const Bytes& body)
{
    putText(b, tag);
    put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2)
        b.push_back(0);
}

// The data start of a file of buildWav without chunks before the data: the RIFF header (12 bytes),
// the "fmt " chunk (8 + 16) and the "data" chunk header (8).
constexpr std::size_t kPlainDataStart = 44;
// The offset of sample `index` of the region of such a file.
constexpr std::size_t plainSampleAt(std::size_t index)
{
    return kPlainDataStart + 2 * index;
}

// A RIFF/WAVE file: "fmt ", the chunks before the data, "data" with the given region bytes (its size
// field `dataSize`, or the region's length), then the chunks after.
struct WavSpec {
    std::int16_t channels = 2;
    std::int32_t rate = 44100;
    std::int16_t bits = 16;
    Bytes region;
    std::optional<std::uint32_t> dataSize;
    Bytes before;              // whole chunks, placed between "fmt " and "data"
    Bytes after;               // bytes after the region
    Bytes format;              // the format chunk's body when not plain PCM of the bits above
    const char* riff = "RIFF"; // or "RF64", "BW64"
    std::optional<Bytes> ds64; // the body of a ds64 chunk, placed first
};

inline Bytes buildWav(const WavSpec& spec)
{
    Bytes b;
    putText(b, spec.riff);
    put32(b, 0); // patched below
    putText(b, "WAVE");
    if (spec.ds64)
        putChunk(b, "ds64", *spec.ds64);
    putChunk(b, "fmt ", spec.format.empty() ? formatBody(spec.channels, spec.rate, spec.bits) : spec.format);
    b.insert(b.end(), spec.before.begin(), spec.before.end());
    putText(b, "data");
    put32(b, spec.dataSize.value_or(static_cast<std::uint32_t>(spec.region.size())));
    b.insert(b.end(), spec.region.begin(), spec.region.end());
    b.insert(b.end(), spec.after.begin(), spec.after.end());
    const auto riffSize = spec.ds64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i)
        b[4 + i] = static_cast<unsigned char>((riffSize >> (8 * i)) & 0xFF);
    return b;
}

// The region bytes of the given 16-bit samples.
inline Bytes samplesBytes(const std::vector<std::int16_t>& samples)
{
    Bytes b;
    for (std::int16_t s : samples)
        put16(b, static_cast<std::uint16_t>(s));
    return b;
}

inline Bytes randomBytes(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes b(count);
    for (auto& byte : b)
        byte = static_cast<unsigned char>(random() & 0xFF);
    return b;
}

constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;

// A stereo 16-bit file at 44100 Hz whose data region holds `regionBytes` bytes that the file does
// not store (a sparse file: it costs no disk), with the data size `storedSize` in its header (a
// writer that keeps the sizes in 32 bits stores the low 32 bits of the true size).
inline void sparseWav(const std::string& path, std::uint64_t regionBytes, std::uint32_t storedSize)
{
    WavSpec spec;
    spec.dataSize = storedSize;
    const Bytes header = buildWav(spec);
    writeBytes(path, header);
    std::filesystem::resize_file(path, header.size() + regionBytes);
}

// Reference arithmetic on samples, written out here apart from the engine's: the value a sample
// holds as the file stores it (8-bit counted from 128), its bytes, and its normalized value.
struct RefFormat {
    bool isFloat = false;
    int bytes = 2;      // container
    int validBits = 16; // integers
};

inline double refLoad(const RefFormat& f, const unsigned char* p)
{
    if (f.isFloat) {
        if (f.bytes == 4) {
            float v;
            std::memcpy(&v, p, 4);
            return v;
        }
        double v;
        std::memcpy(&v, p, 8);
        return v;
    }
    if (f.bytes == 1)
        return static_cast<double>(p[0]) - 128;
    std::int64_t raw = 0;
    for (int i = 0; i < f.bytes; ++i)
        raw |= static_cast<std::int64_t>(p[i]) << (8 * i);
    const std::int64_t half = std::int64_t(1) << (8 * f.bytes - 1);
    return static_cast<double>(raw >= half ? raw - 2 * half : raw);
}

inline void refStore(const RefFormat& f, unsigned char* p, double value)
{
    if (f.isFloat) {
        if (f.bytes == 4) {
            const auto v = static_cast<float>(value);
            std::memcpy(p, &v, 4);
        } else {
            std::memcpy(p, &value, 8);
        }
        return;
    }
    if (f.bytes == 1) {
        p[0] = static_cast<unsigned char>(value + 128);
        return;
    }
    const auto raw = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    for (int i = 0; i < f.bytes; ++i)
        p[i] = static_cast<unsigned char>(raw >> (8 * i));
}

// Integers: the value in steps of the valid bits times the gain, rounded to the nearest step (a tie
// to the even one), held inside the valid range, back in stored units. Floats: the product in double
// precision, stored in the float's own.
inline double refMapped(const RefFormat& f, double stored, double gain)
{
    if (f.isFloat)
        return f.bytes == 4 ? static_cast<double>(static_cast<float>(stored * gain)) : stored * gain;
    const double step = std::ldexp(1.0, 8 * f.bytes - f.validBits);
    const double half = std::ldexp(1.0, f.validBits - 1);
    const double y = std::nearbyint(std::clamp(stored / step * gain, -half, half - 1));
    return y * step;
}

// Random samples in a quarter of full scale (on the valid-bit steps), as region bytes.
inline Bytes refRandomRegion(const RefFormat& f, std::size_t samples, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes b(samples * static_cast<std::size_t>(f.bytes));
    const double quarter = f.isFloat ? 0.25 : std::ldexp(1.0, f.validBits - 3);
    const double step = f.isFloat ? 1 : std::ldexp(1.0, 8 * f.bytes - f.validBits);
    std::uniform_real_distribution<double> spread(-quarter, quarter);
    for (std::size_t i = 0; i < samples; ++i) {
        double v = spread(random);
        if (!f.isFloat)
            v = std::round(v) * step;
        refStore(f, b.data() + i * static_cast<std::size_t>(f.bytes), v);
    }
    return b;
}

// The sample formats the passes handle, each with the format chunk that announces it.
struct FormatCase {
    const char* name;
    SampleFormat sample;
    Bytes body;
};

inline std::vector<FormatCase> formatCases()
{
    using E = SampleEncoding;
    return {
        {"u8", {E::Unsigned, 1, 8}, formatBody(2, 8000, 8)},
        {"s16", kSixteenBit, formatBody(2, 44100, 16)},
        {"s16_with_12_valid_bits", {E::Signed, 2, 12}, extensibleBody(2, 44100, 16, 12, 1)},
        {"s24", {E::Signed, 3, 24}, formatBody(2, 48000, 24)},
        {"s24_with_20_valid_bits", {E::Signed, 3, 20}, extensibleBody(6, 48000, 24, 20, 1)},
        {"s32", {E::Signed, 4, 32}, formatBody(2, 48000, 32)},
        {"s32_with_24_valid_bits", {E::Signed, 4, 24}, extensibleBody(2, 48000, 32, 24, 1)},
        {"f32", {E::Float, 4, 32}, formatBody(2, 48000, 32, 3)},
        {"f64_extensible", {E::Float, 8, 64}, extensibleBody(2, 48000, 64, 64, 3)},
    };
}

inline void PrintTo(const FormatCase& format, std::ostream* out)
{
    *out << format.name;
}

inline RefFormat refOf(const SampleFormat& sample)
{
    return {sample.encoding == SampleEncoding::Float, sample.containerBytes, sample.validBits};
}
