#include "wav/normalize.h"

#include "wav/peak_scan.h"
#include "wav/wav_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

GainDecision chooseGain(double minPeak, double maxPeak, double percent, float tolerance, const FullScale& scale)
{
    GainDecision decision;
    if (minPeak == 0 && maxPeak == 0) {
        decision.kind = GainDecision::Silent;
        return decision;
    }
    // A peak of 0 sets no bound on its side; the other peak alone decides.
    const double infinite = std::numeric_limits<double>::infinity();
    const double gainUp = maxPeak != 0 ? std::fabs(scale.maximum / maxPeak) : infinite;
    const double gainDown = minPeak != 0 ? std::fabs(scale.minimum / minPeak) : infinite;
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

// Where the pass writes, under the name the user knows (a target is written under a temporary
// name), and how far the bytes written reach: every write goes through here, in file order.
class Output {
public:
    Output(BinaryFile& file, std::string shownPath) : m_file(file), m_shownPath(std::move(shownPath)) { }
    std::string write(std::uint64_t offset, const unsigned char* buffer, std::size_t count)
    {
        m_started = true;
        if (FileStatus status = m_file.writeAt(offset, buffer, count)) {
            status->path = m_shownPath;
            return failure("write", *status);
        }
        m_writtenEnd = offset + count;
        return {};
    }
    bool started() const { return m_started; }
    std::uint64_t writtenEnd() const { return m_writtenEnd; } // the end of the last complete write

private:
    BinaryFile& m_file;
    std::string m_shownPath;
    bool m_started = false;
    std::uint64_t m_writtenEnd = 0;
};

// The bytes of the region and how they are mapped, in blocks of whole samples.
struct Region {
    std::uint64_t start;
    std::uint64_t end;
    const SampleMapping& mapping;
    std::size_t sampleBytes;
    std::size_t blockBytes;
    std::size_t groupBytes;
    void mapBlock(unsigned char* block) const { mapping.map(block, blockBytes / sampleBytes); }
};

// The tail one sample at a time; with a threshold, a check after each sample.
std::string mapTail(BinaryFile& in, Output& out, const Region& region, std::uint64_t& offset, ProgressChecker* checker,
                    bool& aborted)
{
    const std::size_t size = region.sampleBytes;
    for (; region.end - offset >= size; offset += size) {
        unsigned char sample[8];
        if (std::string error = readExactly(in, offset, sample, size); !error.empty())
            return error;
        region.mapping.map(sample, 1);
        if (std::string error = out.write(offset, sample, size); !error.empty())
            return error;
        if (checker && checker->check(offset, kBlockCheckSeconds)) {
            aborted = true;
            return {};
        }
    }
    return {};
}

std::string singleBuffer(BinaryFile& in, Output& out, const Region& region, ProgressChecker& checker, bool& aborted)
{
    const std::size_t blockBytes = region.blockBytes;
    TransferBuffer block(blockBytes, region.start);
    std::uint64_t offset = region.start;
    checker.start();
    for (; region.end - offset >= blockBytes; offset += blockBytes) {
        if (std::string error = readExactly(in, offset, block.data(), blockBytes); !error.empty())
            return error;
        region.mapBlock(block.data());
        if (std::string error = out.write(offset, block.data(), blockBytes); !error.empty())
            return error;
        if (checker.check(offset, kBlockCheckSeconds)) {
            aborted = true;
            return {};
        }
    }
    return mapTail(in, out, region, offset, nullptr, aborted);
}

std::string multiBuffer(BinaryFile& in, Output& out, const Region& region, ProgressChecker& checker, bool& aborted)
{
    const std::size_t blockBytes = region.blockBytes;
    const std::size_t groupBytes = region.groupBytes;
    TransferBuffer group(groupBytes, region.start);
    std::uint64_t offset = region.start;
    checker.start();
    for (; region.end - offset >= groupBytes; offset += groupBytes) {
        // 64 reads in a row, then 64 writes in a row, so that one disk does not seek between
        // source and target for every block.
        for (std::size_t k = 0; k < kGroupBlocks; ++k) {
            if (std::string error = readExactly(in, offset + k * blockBytes, group.data() + k * blockBytes, blockBytes);
                !error.empty())
                return error;
        }
        for (std::size_t k = 0; k < kGroupBlocks; ++k)
            region.mapBlock(group.data() + k * blockBytes);
        for (std::size_t k = 0; k < kGroupBlocks; ++k) {
            if (std::string error = out.write(offset + k * blockBytes, group.data() + k * blockBytes, blockBytes);
                !error.empty())
                return error;
        }
        if (checker.check(offset, kGroupCheckSeconds)) {
            aborted = true;
            return {};
        }
    }
    // The remaining whole blocks through the first buffer, without checks.
    for (; region.end - offset >= blockBytes; offset += blockBytes) {
        if (std::string error = readExactly(in, offset, group.data(), blockBytes); !error.empty())
            return error;
        region.mapBlock(group.data());
        if (std::string error = out.write(offset, group.data(), blockBytes); !error.empty())
            return error;
    }
    return mapTail(in, out, region, offset, &checker, aborted);
}

// The source's bytes from `from` up to `to`, unchanged, to the same offsets of the target.
std::string copyUnchanged(BinaryFile& source, Output& target, std::uint64_t from, std::uint64_t to)
{
    TransferBuffer piece(kBlockBytes, from);
    for (std::uint64_t offset = from; offset < to;) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, to - offset));
        if (std::string error = readExactly(source, offset, piece.data(), count); !error.empty())
            return error;
        if (std::string error = target.write(offset, piece.data(), count); !error.empty())
            return error;
        offset += count;
    }
    return {};
}

// What the user must know when an in-place pass fails after it began to write: how far the file
// now holds normalized samples, as a place in the track.
std::string partlyNormalizedNote(const WavFormat& format, std::uint64_t normalizedBytes)
{
    const double bytesPerSecond =
        static_cast<double>(format.channels) * format.sample.containerBytes * format.sampleRate;
    const double seconds = bytesPerSecond > 0 ? static_cast<double>(normalizedBytes) / bytesPerSecond : 0;
    return "\r\nThe file is now partly normalized, up to " + formatTrackTime(seconds) +
           " in the track, and should be restored from a copy.";
}

std::string replacedWhileNormalized(const std::string& path)
{
    return "The file \"" + path +
           "\" was deleted or replaced while it was being normalized: the file now under "
           "this name does not hold the result.";
}

} // namespace

NormalizeResult normalizeFile(const NormalizeJob& job, const PassControl& control)
{
    NormalizeResult result;
    if (!job.table && !job.mapping) {
        result.error = "No gain table was given.";
        return result;
    }
    const std::optional<SampleMapping> tableMapping =
        job.mapping ? std::nullopt : std::optional<SampleMapping>(std::in_place, *job.table);
    const SampleMapping& mapping = job.mapping ? *job.mapping : *tableMapping;
    const bool toTarget = !job.targetPath.empty();
    BinaryFile source;
    WavLayout layout;
    result.error = openForPass(source, job.sourcePath, toTarget ? OpenMode::Read : OpenMode::ReadWrite, layout);
    if (!result.error.empty())
        return result;
    // Samples of another format are never rewritten by this one's rule.
    if (!(layout.format.sample == mapping.format())) {
        result.error = "The file \"" + job.sourcePath + "\" has changed since it was scanned: it now holds " +
                       depthText(layout.format.sample) + " samples.";
        return result;
    }
    const DataChunk& data = layout.data;
    const auto sampleBytes = static_cast<std::size_t>(mapping.format().containerBytes);
    const std::size_t blockBytes = blockBytesFor(mapping.format());
    result.fileLength = data.fileLength;
    source.adviseSequential();
    // Written in place, the file must still be the one under this name when the pass ends.
    FileIdentity sourceIdentity;
    if (FileStatus status = source.identity(sourceIdentity)) {
        result.error = failure("read", *status);
        return result;
    }

    // A target is written under a temporary name beside it and takes the target's name only when it
    // is complete: until then any old target stays as it was.
    BinaryFile target;
    std::string tempPath;
    auto finishWithError = [&](std::string error) {
        result.error = std::move(error);
        source.close();
        target.close();
        if (!tempPath.empty())
            removeFile(tempPath);
        return result;
    };
    if (toTarget) {
        if (isSameFile(job.sourcePath, job.targetPath))
            return finishWithError("The target \"" + job.targetPath + "\" is the source file itself.");
        if (pathExists(job.targetPath) && !isRegularFile(job.targetPath))
            return finishWithError(failure("replace", FileError{job.targetPath, "it is not a regular file"}));
        if (FileStatus status = createFileBeside(job.targetPath, target, tempPath))
            return finishWithError(failure("create", *status));
        // The target's final length is known: room for all of it is set aside at once.
        target.reserve(data.fileLength);
    }
    Output output(toTarget ? target : source, toTarget ? job.targetPath : job.sourcePath);
    const Region region{data.dataStart, data.dataStart + data.length, mapping, sampleBytes,
                        blockBytes,     kGroupBlocks * blockBytes};
    if (toTarget) {
        if (std::string error = copyUnchanged(source, output, 0, std::min(data.dataStart, data.fileLength));
            !error.empty())
            return finishWithError(error);
    }

    ProgressChecker checker(control, data.fileLength);
    bool aborted = false;
    std::string error = job.multiBuffer ? multiBuffer(source, output, region, checker, aborted)
                                        : singleBuffer(source, output, region, checker, aborted);
    const double seconds = checker.elapsed();
    if (!error.empty()) {
        if (!toTarget && output.started())
            error += partlyNormalizedNote(layout.format, std::max(output.writtenEnd(), region.start) - region.start);
        return finishWithError(error);
    }
    if (aborted) {
        // In place the file is normalized up to the last block written, as the abort question warns;
        // an unfinished target is never put in the place of the old one.
        result.aborted = true;
        source.close();
        target.close();
        if (!tempPath.empty())
            removeFile(tempPath);
        return result;
    }

    if (toTarget) {
        // The target differs from the source only in its samples: a last partial sample of the
        // region (the odd byte of a 16-bit one), which is no sample, and the chunks after the region
        // (the file's tags) follow as they are.
        const std::uint64_t samplesEnd = region.start + data.length / sampleBytes * sampleBytes;
        if (std::string copyError = copyUnchanged(source, output, samplesEnd, data.fileLength); !copyError.empty())
            return finishWithError(copyError);
        if (FileStatus status = target.flush()) {
            status->path = job.targetPath;
            return finishWithError(failure("write", *status));
        }
        if (FileStatus status = target.close()) {
            status->path = job.targetPath;
            return finishWithError(failure("write", *status));
        }
        if (FileStatus status = renameOver(tempPath, job.targetPath))
            return finishWithError(failure("replace", *status));
        tempPath.clear();
        source.close();
    } else {
        if (FileStatus status = source.close())
            return finishWithError(failure("write", *status));
        if (identityOf(job.sourcePath) != std::optional<FileIdentity>(sourceIdentity))
            return finishWithError(replacedWhileNormalized(job.sourcePath));
    }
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
