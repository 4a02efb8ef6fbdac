#include "wav_fuzz_target.h"

#include "wav/wav_reader.h"

#include <cstdio>
#include <cstdlib>

namespace {

void require(bool rule, const char* what)
{
    if (!rule) {
        std::fprintf(stderr, "broken rule: %s\n", what);
        std::abort();
    }
}

void checkLayout(const WavLayout& layout, std::size_t size)
{
    if (!layout.ok())
        return;
    const DataChunk& d = layout.data;
    require(d.fileLength == size, "the file length is the number of bytes");
    require(d.dataStart == d.tagOffset + 8, "the data starts 8 bytes after its tag");
    require(d.length == 0 || d.dataStart + d.length <= size, "the region lies inside the file");
    require(layout.format.bitsPerSample == 16, "only 16-bit files are accepted");
    require(layout.format.channels > 0 && layout.format.sampleRate > 0, "channels and rate are positive");
}

} // namespace

void fuzzWavBytes(const std::uint8_t* data, std::size_t size)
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
    (void)wavProblemMessage(opened);
    (void)wavProblemMessage(located);
}
