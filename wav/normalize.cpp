#include "wav/normalize.h"

#include "wav/peak_scan.h"
#include "wav/wav_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

Peaks peaksFromTexts(const std::string& minText, const std::string& maxText, const NumberFormat& format)
{
    return {toInteger16(leadingValue(minText, format)), toInteger16(leadingValue(maxText, format))};
}

GainDecision chooseGain(short minPeak, short maxPeak, double percent, float tolerance)
{
    GainDecision decision;
    if (minPeak == 0 && maxPeak == 0) {
        decision.kind = GainDecision::Silent;
        return decision;
    }
    // A peak of 0 sets no bound on its side; the other peak alone decides.
    const double infinite = std::numeric_limits<double>::infinity();
    const double gainUp = maxPeak != 0 ? std::fabs(32767.0 / maxPeak) : infinite;
    const double gainDown = minPeak != 0 ? std::fabs(-32768.0 / minPeak) : infinite;
    double gain = gainDown < gainUp ? gainDown : gainUp;
    gain = gain * percent / 100;
    decision.gain = gain;
    decision.amplification = gain * 100;
    if (!std::isfinite(decision.amplification)) {
        decision.kind = GainDecision::OutOfRange;
        return decision;
    }
    const float amplification = static_cast<float>(decision.amplification);
    const float below = 100.0f - tolerance;
    const float above = 100.0f + tolerance;
    if (amplification > below && amplification < above)
        decision.kind = GainDecision::NotRequired;
    return decision;
}

void buildGainTable(double gain, GainTable& table)
{
    for (int i = 0; i < 65536; ++i) {
        const double product = (i - 32768) * gain;
        double y;
        if (std::isnan(product))
            y = 0; // 0 times an infinite gain
        else if (product <= -32768)
            y = -32768;
        else if (product >= 32767)
            y = 32767;
        else
            y = nearestWhole(product);
        table[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(y);
    }
}

TargetCheck checkTarget(const std::string& sourcePath, const std::string& targetPath)
{
    TargetCheck check;
    if (!isUsablePath(targetPath)) {
        check.kind = TargetCheck::Unusable;
        return check;
    }
    if (isSameFile(sourcePath, targetPath)) {
        check.kind = TargetCheck::SameAsSource;
        return check;
    }
    if (!pathExists(targetPath)) {
        check.kind = TargetCheck::Fresh;
        return check;
    }
    // The pass deletes the target before creating it: never a folder, a device or a pipe.
    if (!isRegularFile(targetPath)) {
        check.kind = TargetCheck::Failed;
        check.error = FileError{targetPath, "it is not a regular file"};
        return check;
    }
    BinaryFile target;
    std::uint64_t length = 0;
    FileStatus status = target.open(targetPath, OpenMode::Read);
    if (!status)
        status = target.length(length);
    if (status) {
        check.kind = TargetCheck::Failed;
        check.error = *status;
        return check;
    }
    check.kind = length == 0 ? TargetCheck::Fresh : TargetCheck::NonEmpty;
    return check;
}

namespace {

std::string failure(const char* action, const FileError& error)
{
    return std::string("Cannot ") + action + " the file \"" + error.path + "\": " + error.reason + ".";
}

std::string shortRead(const std::string& path)
{
    return "Cannot read the file \"" + path + "\": it became shorter while it was being normalized.";
}

// Reads exactly count bytes; a short read is a failure.
std::string readExactly(BinaryFile& file, std::uint64_t offset, unsigned char* buffer, std::size_t count)
{
    std::size_t got = 0;
    if (FileStatus status = file.readAt(offset, buffer, count, got))
        return failure("read", *status);
    if (got < count)
        return shortRead(file.path());
    return {};
}

std::string writeAll(BinaryFile& file, std::uint64_t offset, const unsigned char* buffer, std::size_t count)
{
    if (FileStatus status = file.writeAt(offset, buffer, count))
        return failure("write", *status);
    return {};
}

struct Region {
    std::uint64_t start;
    std::uint64_t end;
};

// The tail two bytes at a time; with a threshold, a check after each sample.
std::string mapTail(BinaryFile& in, BinaryFile& out, const GainTable& table, std::uint64_t& offset, std::uint64_t end,
                    ProgressChecker* checker, bool& aborted)
{
    for (; end - offset >= 2; offset += 2) {
        unsigned char sample[2];
        if (std::string error = readExactly(in, offset, sample, 2); !error.empty())
            return error;
        mapSamples(table, sample, 1);
        if (std::string error = writeAll(out, offset, sample, 2); !error.empty())
            return error;
        if (checker && checker->check(offset, kBlockCheckSeconds)) {
            aborted = true;
            return {};
        }
    }
    return {};
}

std::string singleBuffer(BinaryFile& in, BinaryFile& out, const GainTable& table, Region region,
                         ProgressChecker& checker, bool& aborted)
{
    TransferBuffer block(kBlockBytes, region.start);
    std::uint64_t offset = region.start;
    checker.start();
    for (; region.end - offset >= kBlockBytes; offset += kBlockBytes) {
        if (std::string error = readExactly(in, offset, block.data(), kBlockBytes); !error.empty())
            return error;
        mapBlock(table, block.data());
        if (std::string error = writeAll(out, offset, block.data(), kBlockBytes); !error.empty())
            return error;
        if (checker.check(offset, kBlockCheckSeconds)) {
            aborted = true;
            return {};
        }
    }
    return mapTail(in, out, table, offset, region.end, nullptr, aborted);
}

std::string multiBuffer(BinaryFile& in, BinaryFile& out, const GainTable& table, Region region,
                        ProgressChecker& checker, bool& aborted)
{
    TransferBuffer group(kGroupBytes, region.start);
    std::uint64_t offset = region.start;
    checker.start();
    for (; region.end - offset >= kGroupBytes; offset += kGroupBytes) {
        // 64 reads in a row, then 64 writes in a row, so that one disk does not seek between
        // source and target for every block.
        for (std::size_t k = 0; k < kGroupBlocks; ++k) {
            if (std::string error = readExactly(in, offset + k * kBlockBytes, group.data() + k * kBlockBytes, kBlockBytes);
                !error.empty())
                return error;
        }
        for (std::size_t k = 0; k < kGroupBlocks; ++k)
            mapBlock(table, group.data() + k * kBlockBytes);
        for (std::size_t k = 0; k < kGroupBlocks; ++k) {
            if (std::string error = writeAll(out, offset + k * kBlockBytes, group.data() + k * kBlockBytes, kBlockBytes);
                !error.empty())
                return error;
        }
        if (checker.check(offset, kGroupCheckSeconds)) {
            aborted = true;
            return {};
        }
    }
    // The remaining whole blocks through the first buffer, without checks.
    for (; region.end - offset >= kBlockBytes; offset += kBlockBytes) {
        if (std::string error = readExactly(in, offset, group.data(), kBlockBytes); !error.empty())
            return error;
        mapBlock(table, group.data());
        if (std::string error = writeAll(out, offset, group.data(), kBlockBytes); !error.empty())
            return error;
    }
    return mapTail(in, out, table, offset, region.end, &checker, aborted);
}

// The source's bytes before the data start, to offset 0 of the target.
std::string copyHeader(BinaryFile& source, BinaryFile& target, std::uint64_t bytes)
{
    TransferBuffer piece(kBlockBytes, 0);
    for (std::uint64_t offset = 0; offset < bytes;) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, bytes - offset));
        if (std::string error = readExactly(source, offset, piece.data(), count); !error.empty())
            return error;
        if (std::string error = writeAll(target, offset, piece.data(), count); !error.empty())
            return error;
        offset += count;
    }
    return {};
}

} // namespace

NormalizeResult normalizeFile(const NormalizeJob& job, const PassControl& control)
{
    NormalizeResult result;
    if (!job.table) {
        result.error = "No gain table was given.";
        return result;
    }
    const bool toTarget = !job.targetPath.empty();
    BinaryFile source;
    WavLayout layout;
    result.error = openForPass(source, job.sourcePath, toTarget ? OpenMode::Read : OpenMode::ReadWrite, layout);
    if (!result.error.empty())
        return result;
    const DataChunk& data = layout.data;
    result.fileLength = data.fileLength;
    source.adviseSequential();

    BinaryFile target;
    auto finishWithError = [&](std::string error) {
        result.error = std::move(error);
        source.close();
        target.close();
        if (result.targetCreated)
            removeFile(job.targetPath); // a half-written target holds no usable result
        return result;
    };
    if (toTarget) {
        if (isSameFile(job.sourcePath, job.targetPath))
            return finishWithError("The target \"" + job.targetPath + "\" is the source file itself.");
        if (pathExists(job.targetPath) && !isRegularFile(job.targetPath))
            return finishWithError(failure("replace", FileError{job.targetPath, "it is not a regular file"}));
        if (FileStatus status = removeFile(job.targetPath))
            return finishWithError(failure("delete", *status));
        if (FileStatus status = target.open(job.targetPath, OpenMode::Create))
            return finishWithError(failure("create", *status));
        result.targetCreated = true;
        const std::uint64_t headerBytes = std::min(data.dataStart, data.fileLength);
        // The target's final length is known: room for all of it is set aside at once.
        target.reserve(headerBytes + data.length / 2 * 2);
        if (std::string error = copyHeader(source, target, headerBytes); !error.empty())
            return finishWithError(error);
    }
    BinaryFile& output = toTarget ? target : source;

    ProgressChecker checker(control, data.fileLength);
    const Region region{data.dataStart, data.dataStart + data.length};
    bool aborted = false;
    std::string error = job.multiBuffer ? multiBuffer(source, output, *job.table, region, checker, aborted)
                                        : singleBuffer(source, output, *job.table, region, checker, aborted);
    if (!error.empty())
        return finishWithError(error);
    const double seconds = checker.elapsed();
    // An aborted target ends after the part written; the room set aside beyond it goes back.
    if (FileStatus status = aborted && toTarget ? target.releaseReserve() : std::nullopt)
        return finishWithError(failure("write", *status));

    if (FileStatus status = target.close())
        return finishWithError(failure("write", *status));
    if (FileStatus status = source.close(); status && !toTarget)
        return finishWithError(failure("write", *status));
    result.aborted = aborted;
    if (!aborted)
        result.throughput = megabytesPerSecond(data.fileLength, seconds);
    return result;
}

std::string statisticsText(float scanThroughput, float normalizeThroughput, double amplification, bool multiBuffer,
                      const NumberFormat& format)
{
    auto number = [&](double value) { return plainText(nearestWhole(value * 100) / 100, format); };
    const std::string newline = "\r\n";
    return "WAV file was successfully normalized. Stats:" + newline + newline +
           "Applied amplification: " + number(amplification) + "%" + newline +
           "Average scanning throughput: " + number(scanThroughput) + "MB/s" + newline +
           "Average normalization throughput: " + number(normalizeThroughput) + "MB/s" + newline +
           (multiBuffer ? "Buffer: 4096KB (multi buffer)" : "Buffer: 64KB (single buffer)");
}

std::string abortQuestionText()
{
    return "Aborting normalization is not recommended. Output file will be damaged.\r\n" + std::string(22, ' ') +
           "Really abort normalization?";
}
