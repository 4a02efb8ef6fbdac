#pragma once
// Files for the WAV tests: a private temporary folder, byte-level WAV builders and readers.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

using Bytes = std::vector<unsigned char>;

inline std::filesystem::path fixturePath(const std::string& name)
{
    return std::filesystem::path(WAV_FIXTURES) / name;
}

// A folder of its own under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-wav-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline Bytes readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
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

inline void putChunk(Bytes& b, const char* tag, const Bytes& body)
{
    putText(b, tag);
    put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2)
        b.push_back(0);
}

// A RIFF/WAVE file: "fmt ", the chunks before the data, "data" with the given region bytes (its size
// field `dataSize`, or the region's length), then the chunks after.
struct WavSpec {
    std::int16_t channels = 2;
    std::int32_t rate = 44100;
    std::int16_t bits = 16;
    Bytes region;
    std::optional<std::uint32_t> dataSize;
    Bytes before; // whole chunks, placed between "fmt " and "data"
    Bytes after;  // bytes after the region
};

inline Bytes buildWav(const WavSpec& spec)
{
    Bytes b;
    putText(b, "RIFF");
    put32(b, 0); // patched below
    putText(b, "WAVE");
    putChunk(b, "fmt ", formatBody(spec.channels, spec.rate, spec.bits));
    b.insert(b.end(), spec.before.begin(), spec.before.end());
    putText(b, "data");
    put32(b, spec.dataSize.value_or(static_cast<std::uint32_t>(spec.region.size())));
    b.insert(b.end(), spec.region.begin(), spec.region.end());
    b.insert(b.end(), spec.after.begin(), spec.after.end());
    const auto riffSize = static_cast<std::uint32_t>(b.size() - 8);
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
