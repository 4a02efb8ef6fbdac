#include "wav/normalize.h"

#include "wav/peak_scan.h"
#include "wav/wav_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace {

// The tolerance test: 100 - T < A < 100 + T (both bounds excluded, in single precision) means
// "not required"; a tolerance of 0 never skips.
GainDecision decided(double gain, float tolerance)
{
    GainDecision decision;
    decision.gain = gain;
    decision.amplification = gain * 100;
    if (!std::isfinite(decision.amplification)) {
        decision.kind = GainDecision::OutOfRange;
        return decision;
    }
    const float amplification = static_cast<float>(decision.amplification);
    if (amplification > 100.0f - tolerance && amplification < 100.0f + tolerance)
        decision.kind = GainDecision::NotRequired;
    return decision;
}

} // namespace

GainDecision chooseGain(double minPeak, double maxPeak, double percent, float tolerance, const FullScale& scale)
{
    if (minPeak == 0 && maxPeak == 0) {
        GainDecision decision;
        decision.kind = GainDecision::Silent;
        return decision;
    }
    // A peak of 0 sets no bound on its side; the other peak alone decides.
    const double infinite = std::numeric_limits<double>::infinity();
    const double gainUp = maxPeak != 0 ? std::fabs(scale.maximum / maxPeak) : infinite;
    const double gainDown = minPeak != 0 ? std::fabs(scale.minimum / minPeak) : infinite;
    const double gain = gainDown < gainUp ? gainDown : gainUp;
    return decided(gain * percent / 100, tolerance);
}

GainDecision decideGain(double gain, float tolerance)
{
    return decided(gain, tolerance);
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

// The new target under its temporary name beside the old one: removed on every way out of the
// pass, unless it took the target's name.
class TemporaryTarget {
public:
    ~TemporaryTarget() { discard(); }
    BinaryFile& file() { return m_file; }
    const std::string& path() const { return m_path; }
    FileStatus open(const std::string& path, bool& existed)
    {
        FileStatus status = m_file.openHeld(path, existed);
        if (!status)
            m_path = path;
        return status;
    }
    // Renamed over the target: it is the target now.
    FileStatus commit(const std::string& target)
    {
        if (FileStatus status = m_file.close())
            return status;
        if (FileStatus status = renameOver(m_path, target))
            return status;
        m_path.clear();
        return std::nullopt;
    }
    void discard()
    {
        m_file.close();
        if (!m_path.empty())
            removeFile(m_path);
        m_path.clear();
    }

private:
    BinaryFile m_file;
    std::string m_path;
};

void putLittle(unsigned char* bytes, std::uint64_t value, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The size fields of a target describe the file it is: the data size the bytes of its region, the
// RIFF size its length less 8, and in an RF64 file the 64-bit sizes of "ds64" the same. A size that
// a 32-bit field cannot hold stays as the source had it.
std::string writeTargetSizes(Output& target, const WavLayout& layout)
{
    const DataChunk& data = layout.data;
    unsigned char field[8];
    auto put = [&](std::uint64_t offset, std::uint64_t value, std::size_t width) {
        putLittle(field, value, width);
        return target.write(offset, field, width);
    };
    const bool dataInDs64 = layout.rf64 && data.storedSize == kSizeToEnd;
    if (!dataInDs64 && data.length < kSizeToEnd) {
        if (std::string error = put(data.tagOffset + 4, data.length, 4); !error.empty())
            return error;
    }
    if (!layout.riff)
        return {};
    const std::uint64_t riffSize = data.fileLength - 8;
    if (layout.rf64) {
        if (std::string error = put(layout.ds64Offset + 8, riffSize, 8); !error.empty())
            return error;
        return put(layout.ds64Offset + 16, data.length, 8);
    }
    if (riffSize < kSizeToEnd)
        return put(4, riffSize, 4);
    return {};
}

} // namespace

std::string temporaryTargetPath(const std::string& targetPath)
{
    return targetPath + kTemporarySuffix;
}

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
    // The file under the source's name must still be the one the pass read when it ends.
    FileIdentity sourceIdentity;
    if (FileStatus status = source.identity(sourceIdentity)) {
        result.error = failure("read", *status);
        return result;
    }
    auto fail = [&](std::string error) {
        result.error = std::move(error);
        return result;
    };

    // A target is written under its temporary name and takes the target's name only when it is
    // complete: until then any old target stays as it was.
    TemporaryTarget temporary;
    if (toTarget) {
        if (isSameFile(job.sourcePath, job.targetPath))
            return fail("The target \"" + job.targetPath + "\" is the source file itself.");
        if (pathExists(job.targetPath) && !isRegularFile(job.targetPath))
            return fail(failure("replace", FileError{job.targetPath, "it is not a regular file"}));
        bool leftover = false;
        if (FileStatus status = temporary.open(temporaryTargetPath(job.targetPath), leftover)) {
            status->path = job.targetPath;
            return fail(failure("create", *status));
        }
        if (leftover)
            result.notes += "The unfinished file \"" + temporary.path() + "\" of an earlier pass was removed.";
        // The target's final length is known: room for all of it is set aside at once.
        temporary.file().reserve(data.fileLength);
    }
    Output output(toTarget ? temporary.file() : source, toTarget ? job.targetPath : job.sourcePath);
    const Region region{data.dataStart, data.dataStart + data.length, mapping, sampleBytes,
                        blockBytes,     kGroupBlocks * blockBytes};
    if (toTarget) {
        if (std::string error = copyUnchanged(source, output, 0, std::min(data.dataStart, data.fileLength));
            !error.empty())
            return fail(error);
    }

    ProgressChecker checker(control, data.fileLength);
    bool aborted = false;
    std::string error = job.multiBuffer ? multiBuffer(source, output, region, checker, aborted)
                                        : singleBuffer(source, output, region, checker, aborted);
    const double seconds = checker.elapsed();
    result.sourceChanged = !toTarget && output.started();
    if (!error.empty()) {
        if (result.sourceChanged)
            error += partlyNormalizedNote(layout.format, std::max(output.writtenEnd(), region.start) - region.start);
        return fail(error);
    }
    if (aborted) {
        // In place the file is normalized up to the last block written, as the abort question warns;
        // an unfinished target is never put in the place of the old one.
        result.aborted = true;
        return result;
    }

    if (toTarget) {
        // The target differs from the source in its samples and in the sizes that describe it: a
        // last partial sample of the region (the odd byte of a 16-bit one), which is no sample, and
        // the chunks after the region (the file's tags) follow as they are.
        const std::uint64_t samplesEnd = region.start + data.length / sampleBytes * sampleBytes;
        if (std::string copyError = copyUnchanged(source, output, samplesEnd, data.fileLength); !copyError.empty())
            return fail(copyError);
        if (std::string sizeError = writeTargetSizes(output, layout); !sizeError.empty())
            return fail(sizeError);
        // A replaced target keeps its access; a new one takes the source's.
        const bool replacing = pathExists(job.targetPath);
        if (FileStatus status =
                temporary.file().copyAccessFrom(replacing ? job.targetPath : job.sourcePath, replacing)) {
            status->path = job.targetPath;
            return fail(failure("write", *status));
        }
        if (FileStatus status = temporary.file().flush()) {
            status->path = job.targetPath;
            return fail(failure("write", *status));
        }
        if (FileStatus status = temporary.commit(job.targetPath)) {
            status->path = job.targetPath;
            return fail(failure("replace", *status));
        }
        source.close();
        // The target holds the file that was open, whatever now has its name.
        if (identityOf(job.sourcePath) != std::optional<FileIdentity>(sourceIdentity)) {
            if (!result.notes.empty())
                result.notes += "\r\n";
            result.notes += "The source \"" + job.sourcePath +
                            "\" was deleted or replaced during the pass: the target holds the normalized sound of "
                            "the file that was open when the pass began.";
        }
    } else {
        if (FileStatus status = source.close())
            return fail(failure("write", *status));
        if (identityOf(job.sourcePath) != std::optional<FileIdentity>(sourceIdentity))
            return fail(replacedWhileNormalized(job.sourcePath));
    }
    result.throughput = megabytesPerSecond(data.fileLength, seconds);
    return result;
}

std::string gainDecibelsText(double gain, int decimals, const NumberFormat& format)
{
    if (gain == 0)
        return "silenced";
    const double decibels = 20 * std::log10(std::fabs(gain));
    std::string text = fixedNumber(decibels, decimals, format, true);
    if (text.front() != '-' && decibels > 0 && text.find_first_of("123456789") != std::string::npos)
        text.insert(0, "+");
    text += " dB";
    return gain < 0 ? "inverted, " + text : text;
}

std::string statisticsText(const PassStatistics& statistics, const NumberFormat& format)
{
    auto number = [&](double value) { return plainText(nearestWhole(value * 100) / 100, format); };
    auto amplificationNumber = [&](double value) {
        // Beyond what two decimals can show, in scientific notation.
        if ((nearestWhole(value * 100) == 0 && value != 0) || std::fabs(value) >= kPlainNumberLimit)
            return readableNumber(value, 2, format);
        return number(value);
    };
    const std::string newline = "\r\n";
    const double gain = statistics.amplification / 100;
    std::string text = "WAV file was successfully normalized. Stats:" + newline + newline +
                       "Applied amplification: " + amplificationNumber(statistics.amplification) + "% (" +
                       gainDecibelsText(gain, 2, format) + ")" + newline +
                       "Average scanning throughput: " + number(statistics.scanThroughput) + "MB/s" + newline +
                       "Average normalization throughput: " + number(statistics.normalizeThroughput) + "MB/s" +
                       newline +
                       (statistics.multiBuffer ? "Buffer: 4096KB (multi buffer)" : "Buffer: 64KB (single buffer)");
    if (gain != 0 && 20 * std::log10(std::fabs(gain)) > kLoudGainDecibels)
        text += newline + "Warning: a gain of " + gainDecibelsText(gain, 1, format) +
                " raises the noise of the recording as much as its sound.";
    if (statistics.fullScaleSamples > 0)
        text += newline + "Warning: " + std::to_string(statistics.fullScaleSamples) +
                (statistics.fullScaleSamples == 1 ? " sample was" : " samples were") +
                " already at full scale: the source is clipped there, and no gain restores it.";
    if (!statistics.notes.empty())
        text += newline + statistics.notes;
    return text;
}

std::string statisticsText(float scanThroughput, float normalizeThroughput, double amplification, bool multiBuffer,
                           const NumberFormat& format)
{
    PassStatistics statistics;
    statistics.scanThroughput = scanThroughput;
    statistics.normalizeThroughput = normalizeThroughput;
    statistics.amplification = amplification;
    statistics.multiBuffer = multiBuffer;
    return statisticsText(statistics, format);
}

std::string abortQuestionText(bool inPlace, const std::string& fileName)
{
    const std::string lead =
        inPlace ? "Aborting normalization is not recommended. " + fileName +
                      " will be left partly normalized: the part done so far is changed, the rest is not."
                : "Aborting normalization writes nothing: " + fileName + " stays as it was.";
    return lead + "\r\n" + std::string(22, ' ') + "Really abort normalization?";
}

std::string overwriteQuestionText(const std::string& fileName)
{
    return "The file " + fileName + " already exists, overwrite it?";
}

std::string notRequiredText(const std::string& targetName)
{
    if (targetName.empty())
        return kNotRequiredText;
    return std::string(kNotRequiredText) + ": nothing was written to " + targetName + ".";
}

std::string destructiveQuestionText(double gain, const std::string& fileName, const NumberFormat& format)
{
    if (gain >= 1)
        return {};
    std::string change;
    if (gain == 0) {
        change = "silences " + fileName;
    } else {
        const std::string decibels = fixedNumber(std::fabs(20 * std::log10(std::fabs(gain))), 1, format, true);
        if (gain > 0)
            change = "lowers the level of " + fileName + " by " + decibels + " dB";
        else if (gain > -1)
            change = "inverts the waveform of " + fileName + ", lowers its level by " + decibels + " dB,";
        else if (gain < -1)
            change = "inverts the waveform of " + fileName + ", raises its level by " + decibels + " dB,";
        else
            change = "inverts the waveform of " + fileName;
    }
    return "This " + change + " and replaces the original. Go on?";
}
