#pragma once
// Small 16-bit PCM WAV files for the command line's tests, written with their samples.
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

inline void putLittle(std::string& bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A stereo 44.1 kHz file of these samples.
inline void writeWav(const std::string& path, const std::vector<std::int16_t>& samples, int channels = 2)
{
    std::string bytes = "RIFF";
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    putLittle(bytes, 36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    putLittle(bytes, 16, 4);
    putLittle(bytes, 1, 2);
    putLittle(bytes, static_cast<std::uint32_t>(channels), 2);
    putLittle(bytes, 44100, 4);
    putLittle(bytes, static_cast<std::uint32_t>(44100 * 2 * channels), 4);
    putLittle(bytes, static_cast<std::uint32_t>(2 * channels), 2);
    putLittle(bytes, 16, 2);
    bytes += "data";
    putLittle(bytes, dataBytes, 4);
    for (const std::int16_t sample : samples)
        putLittle(bytes, static_cast<std::uint16_t>(sample), 2);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Random samples within ±peak, with the peak itself reached once.
inline std::vector<std::int16_t> randomSamples(std::size_t count, int peak, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::int16_t> samples(count);
    for (auto& s : samples)
        s = static_cast<std::int16_t>(static_cast<int>(random() % static_cast<unsigned>(2 * peak + 1)) - peak);
    if (!samples.empty())
        samples[count / 3] = static_cast<std::int16_t>(peak);
    return samples;
}

inline std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
