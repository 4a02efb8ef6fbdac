// Fuzz target: the WAV reader's two ways in (inspecting at open, locating for a pass) on arbitrary
// bytes, and the peak scan on every region it accepts, in the region's sample format, with what every
// answer must satisfy.
#include "fuzz_rule.h"
#include "wav/peak_scan.h"
#include "wav/wav_reader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

void checkLayout(const WavLayout& layout, std::size_t size)
{
    if (!layout.ok())
        return;
    const DataChunk& d = layout.data;
    require(d.fileLength == size, "the file length is the number of bytes");
    require(d.dataStart == d.tagOffset + 8, "the data starts 8 bytes after its tag");
    require(d.length == 0 || d.dataStart + d.length <= size, "the region lies inside the file");
    const SampleFormat& sample = layout.format.sample;
    const bool integer = sample.encoding != SampleEncoding::Float;
    require(integer ? (sample.containerBytes >= 1 && sample.containerBytes <= 4)
                    : (sample.containerBytes == 4 || sample.containerBytes == 8),
            "only the handled containers are accepted");
    require(!integer || (sample.validBits >= 2 && sample.validBits <= sample.containerBits()),
            "the valid bits lie within the container");
    require((sample.encoding == SampleEncoding::Unsigned) == (integer && sample.containerBytes == 1),
            "8-bit samples, and only they, are unsigned");
    require(layout.format.channels > 0 && layout.format.sampleRate > 0, "channels and rate are positive");
    require(d.sizeWrapped || d.length <= d.size, "the region is never longer than its declared size");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MemorySource atOpen(data, size);
    const WavLayout opened = inspectBytes(atOpen);
    checkLayout(opened, size);
    if (opened.ok()) {
        const WavInfoTexts info = describeWav(opened, "fuzz.wav", "", NumberFormat{});
        require(!info.WavInfo5.empty(), "an accepted file has a duration text");
    }
    MemorySource forPass(data, size);
    const WavLayout located = locateForPass(forPass);
    checkLayout(located, size);
    if (located.ok()) {
        // The scan reads every whole sample of the region in its format and nothing else.
        MemorySource scanned(data, size);
        const ScanResult scan = scanPeaks(scanned, located.data, PassControl{}, located.format.sample);
        const auto sampleBytes = static_cast<std::uint64_t>(located.format.sample.containerBytes);
        require(scan.ok(), "a located region can be scanned");
        require(scan.bytesRead == located.data.length / sampleBytes * sampleBytes, "every whole sample is read");
        require(scan.minPeak <= 0 && scan.maxPeak >= 0, "the peaks start at 0");
        const double half = std::ldexp(1.0, located.format.sample.containerBits() - 1);
        require(located.format.sample.encoding == SampleEncoding::Float ||
                    (scan.minPeak >= -half && scan.maxPeak <= half - 1),
                "integer peaks lie within the container");
        require(scan.overview.size() <= kOverviewColumns, "the picture has at most its columns");
    }
    (void)wavProblemMessage(opened);
    (void)wavProblemMessage(located);
    return 0;
}
