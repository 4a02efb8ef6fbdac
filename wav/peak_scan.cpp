#include "wav/peak_scan.h"

#include <algorithm>
#include <memory>

void PresenceTable::peaks(short& minimum, short& maximum) const
{
    minimum = 0;
    maximum = 0;
    for (int v = -32768; v <= 32767; ++v) {
        if (!m_marked[static_cast<std::size_t>(v + 32768)])
            continue;
        if (v > maximum)
            maximum = static_cast<short>(v);
        if (v < minimum)
            minimum = static_cast<short>(v);
    }
}

namespace {

std::string readFailure(const FileError& error)
{
    return "Cannot read the file \"" + error.path + "\": " + error.reason + ".";
}

std::string endedEarly(ByteSource& source)
{
    auto* file = dynamic_cast<BinaryFile*>(&source);
    const std::string name = file ? file->path() : std::string("source");
    return "Cannot read the file \"" + name + "\": it became shorter while it was being read.";
}

} // namespace

ScanResult scanPeaks(ByteSource& source, const DataChunk& data, const PassControl& control)
{
    ScanResult result;
    auto table = std::make_unique<PresenceTable>();
    TransferBuffer chunk(kScanReadBlocks * kBlockBytes, data.dataStart);
    ProgressChecker checker(control, data.fileLength);

    const std::uint64_t end = data.dataStart + data.length;
    std::uint64_t offset = data.dataStart;
    checker.start();
    // Up to kScanReadBlocks whole blocks come in one read; each is then marked and followed by its
    // check in file order, exactly as if it had been read by itself.
    while (end - offset >= kBlockBytes && !result.aborted) {
        const std::size_t blocks =
            static_cast<std::size_t>(std::min<std::uint64_t>(kScanReadBlocks, (end - offset) / kBlockBytes));
        std::size_t got = 0;
        if (FileStatus status = source.readAt(offset, chunk.data(), blocks * kBlockBytes, got)) {
            result.error = readFailure(*status);
            return result;
        }
        for (std::size_t k = 0; k < blocks; ++k) {
            if (got < (k + 1) * kBlockBytes) {
                result.error = endedEarly(source);
                return result;
            }
            table->markBlock(chunk.data() + k * kBlockBytes);
            result.bytesRead += kBlockBytes;
            if (checker.check(offset, kScanCheckSeconds)) {
                result.aborted = true;
                break;
            }
            offset += kBlockBytes;
        }
    }
    if (!result.aborted) {
        for (; end - offset >= 2; offset += 2) {
            unsigned char sample[2];
            std::size_t got = 0;
            if (FileStatus status = source.readAt(offset, sample, 2, got)) {
                result.error = readFailure(*status);
                return result;
            }
            if (got < 2) {
                result.error = endedEarly(source);
                return result;
            }
            table->mark(sample, 1);
            result.bytesRead += 2;
        }
    }
    result.throughput = megabytesPerSecond(result.bytesRead, checker.elapsed());
    table->peaks(result.minPeak, result.maxPeak);
    return result;
}

ScanResult scanPeaks(const std::string& path, const PassControl& control)
{
    BinaryFile file;
    WavLayout layout;
    const std::string problem = openForPass(file, path, OpenMode::Read, layout);
    if (!problem.empty()) {
        ScanResult result;
        result.error = problem;
        return result;
    }
    file.adviseSequential();
    ScanResult result = scanPeaks(file, layout.data, control);
    if (FileStatus status = file.close(); status && result.ok())
        result.error = "Cannot close the file \"" + status->path + "\": " + status->reason + ".";
    return result;
}
