#include "wav/peak_scan.h"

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

ScanResult ScanPeaks(ByteSource& source, const DataChunk& data, const PassControl& control)
{
    ScanResult result;
    auto table = std::make_unique<PresenceTable>();
    auto block = std::make_unique<unsigned char[]>(kBlockBytes);
    ProgressChecker checker(control, data.fileLength);

    const std::uint64_t end = data.dataStart + data.length;
    std::uint64_t offset = data.dataStart;
    checker.start();
    while (end - offset >= kBlockBytes) {
        std::size_t got = 0;
        if (FileStatus status = source.readAt(offset, block.get(), kBlockBytes, got)) {
            result.error = readFailure(*status);
            return result;
        }
        if (got < kBlockBytes) {
            result.error = endedEarly(source);
            return result;
        }
        table->mark(block.get(), kBlockSamples);
        result.bytesRead += kBlockBytes;
        if (checker.check(offset, kScanCheckSeconds)) {
            result.aborted = true;
            break;
        }
        offset += kBlockBytes;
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
    result.throughput = Throughput(result.bytesRead, checker.elapsed());
    table->peaks(result.minPeak, result.maxPeak);
    return result;
}

ScanResult ScanPeaks(const std::string& path, const PassControl& control)
{
    BinaryFile file;
    WavLayout layout;
    const std::string problem = OpenForPass(file, path, OpenMode::Read, layout);
    if (!problem.empty()) {
        ScanResult result;
        result.error = problem;
        return result;
    }
    ScanResult result = ScanPeaks(file, layout.data, control);
    if (FileStatus status = file.close(); status && result.ok())
        result.error = "Cannot close the file \"" + status->path + "\": " + status->reason + ".";
    return result;
}
