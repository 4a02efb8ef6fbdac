#include "wav/peak_scan.h"

#include "wav/sample_codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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

// What the scan gathers from the samples: the two peaks (both from 0) and the extremes of each
// stretch of the track picture. Runs of samples are cut where a stretch ends, so each piece has its
// extremes taken once and counts for its stretch and for the peaks.
class PeakCollector {
public:
    PeakCollector(const SampleFormat& format, std::uint64_t samples)
        : m_format(format), m_stretch(std::max<std::uint64_t>(1, (samples + kOverviewColumns - 1) / kOverviewColumns))
    {
        m_columns.resize(static_cast<std::size_t>((samples + m_stretch - 1) / m_stretch));
        m_scale = sampleCodecOf(format).unitScale(format);
        m_fullScale = fullScaleOf(format);
    }

    void add(const unsigned char* bytes, std::size_t count)
    {
        const auto sampleBytes = static_cast<std::size_t>(m_format.containerBytes);
        while (count > 0) {
            const std::uint64_t column = m_done / m_stretch;
            const auto piece =
                static_cast<std::size_t>(std::min<std::uint64_t>(count, (column + 1) * m_stretch - m_done));
            const SpanPeaks peaks = peaksOfSamples(m_format, bytes, piece);
            // Only a piece that reaches full scale is looked at sample by sample.
            if (peaks.minimum <= m_fullScale.minimum || peaks.maximum >= m_fullScale.maximum)
                m_fullScaleSamples += countAtFullScale(m_format, bytes, piece);
            m_peaks.minimum = std::min(m_peaks.minimum, peaks.minimum);
            m_peaks.maximum = std::max(m_peaks.maximum, peaks.maximum);
            OverviewColumn& target = m_columns[static_cast<std::size_t>(column)];
            const auto low = static_cast<float>(peaks.minimum * m_scale);
            const auto high = static_cast<float>(peaks.maximum * m_scale);
            const bool first = m_done % m_stretch == 0;
            target.low = first ? low : std::min(target.low, low);
            target.high = first ? high : std::max(target.high, high);
            m_done += piece;
            bytes += piece * sampleBytes;
            count -= piece;
        }
    }
    const SpanPeaks& peaks() const { return m_peaks; }
    std::uint64_t fullScaleSamples() const { return m_fullScaleSamples; }
    std::vector<OverviewColumn> takeColumns() { return std::move(m_columns); }

private:
    SampleFormat m_format;
    std::uint64_t m_stretch; // samples per column
    double m_scale;          // from a stored value to a fraction of full scale
    std::uint64_t m_done = 0;
    SpanPeaks m_peaks;
    FullScale m_fullScale;
    std::uint64_t m_fullScaleSamples = 0;
    std::vector<OverviewColumn> m_columns;
};

// The digits of a number in scientific notation, six significant decimals at most, the trailing
// zeros of the mantissa dropped: "1.401298e-45", "-1e+300".
std::string scientificText(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 6);
    std::string text = error == std::errc() ? std::string(buffer, end) : std::string("0");
    const std::size_t exponent = text.find('e');
    if (exponent == std::string::npos)
        return text;
    std::size_t mantissaEnd = exponent;
    while (mantissaEnd > 0 && text[mantissaEnd - 1] == '0')
        --mantissaEnd;
    if (mantissaEnd > 0 && text[mantissaEnd - 1] == '.')
        --mantissaEnd;
    return text.erase(mantissaEnd, exponent - mantissaEnd);
}

std::string withSeparator(std::string text, const NumberFormat& numbers)
{
    const std::size_t point = text.find('.');
    if (point != std::string::npos)
        text.replace(point, 1, numbers.decimal);
    return text;
}

} // namespace

std::string readableNumber(double value, int decimals, const NumberFormat& numbers, bool keepZeros)
{
    const double smallest = std::pow(10.0, -decimals) / 2; // rounds to 0 below this
    if (value != 0 && (std::fabs(value) < smallest || std::fabs(value) >= kPlainNumberLimit))
        return withSeparator(scientificText(value), numbers);
    return fixedNumber(value, decimals, numbers, keepZeros);
}

std::string fixedNumber(double value, int decimals, const NumberFormat& numbers, bool keepZeros)
{
    std::string text;
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    {
        char buffer[64];
        const auto [end, error] =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
        text = error == std::errc() ? std::string(buffer, end) : std::string("0");
        if (text.front() == '-' && text.find_first_of("123456789") == std::string::npos)
            text.erase(0, 1); // a value that rounds to zero shows no sign
        if (!keepZeros && text.find('.') != std::string::npos) {
            while (text.back() == '0')
                text.pop_back();
            if (text.back() == '.')
                text.pop_back();
        }
    }
    return withSeparator(text, numbers);
}

ScanResult scanPeaks(ByteSource& source, const DataChunk& data, const PassControl& control, const SampleFormat& format)
{
    ScanResult result;
    result.format = format;
    result.data = data;
    const auto sampleBytes = static_cast<std::size_t>(format.containerBytes);
    const std::size_t blockBytes = blockBytesFor(format);
    PeakCollector collector(format, data.length / sampleBytes);
    TransferBuffer chunk(kScanReadBlocks * blockBytes, data.dataStart);
    ProgressChecker checker(control, data.fileLength);

    auto finish = [&] {
        result.throughput = megabytesPerSecond(result.bytesRead, checker.elapsed());
        result.minPeak = collector.peaks().minimum;
        result.maxPeak = collector.peaks().maximum;
        result.fullScaleSamples = collector.fullScaleSamples();
        result.overview = collector.takeColumns();
        return result;
    };
    const std::uint64_t end = data.dataStart + data.length;
    std::uint64_t offset = data.dataStart;
    checker.start();
    // Up to kScanReadBlocks whole blocks come in one read; each is then scanned and followed by its
    // check in file order, exactly as if it had been read by itself.
    while (end - offset >= blockBytes && !result.aborted) {
        const std::size_t blocks =
            static_cast<std::size_t>(std::min<std::uint64_t>(kScanReadBlocks, (end - offset) / blockBytes));
        std::size_t got = 0;
        if (FileStatus status = source.readAt(offset, chunk.data(), blocks * blockBytes, got)) {
            result.error = readFailure(*status);
            return result;
        }
        for (std::size_t k = 0; k < blocks; ++k) {
            if (got < (k + 1) * blockBytes) {
                result.error = endedEarly(source);
                return result;
            }
            collector.add(chunk.data() + k * blockBytes, blockBytes / sampleBytes);
            result.bytesRead += blockBytes;
            if (checker.check(offset, kScanCheckSeconds)) {
                result.aborted = true;
                break;
            }
            offset += blockBytes;
        }
    }
    if (!result.aborted) {
        const std::size_t tail = static_cast<std::size_t>((end - offset) / sampleBytes * sampleBytes);
        std::size_t got = 0;
        if (FileStatus status = tail > 0 ? source.readAt(offset, chunk.data(), tail, got) : std::nullopt) {
            result.error = readFailure(*status);
            return result;
        }
        if (got < tail) {
            result.error = endedEarly(source);
            return result;
        }
        collector.add(chunk.data(), tail / sampleBytes);
        result.bytesRead += tail;
    }
    return finish();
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
    ScanResult result = scanPeaks(file, layout.data, control, layout.format.sample);
    if (FileStatus status = file.close(); status && result.ok())
        result.error = "Cannot close the file \"" + status->path + "\": " + status->reason + ".";
    return result;
}

std::vector<OverviewColumn> overviewForWidth(const std::vector<OverviewColumn>& columns, int width)
{
    std::vector<OverviewColumn> pixels;
    if (columns.empty() || width <= 0)
        return pixels;
    const std::size_t n = columns.size();
    const auto w = static_cast<std::size_t>(width);
    pixels.reserve(w);
    for (std::size_t x = 0; x < w; ++x) {
        const std::size_t first = x * n / w;
        const std::size_t last = std::max(first + 1, (x + 1) * n / w);
        OverviewColumn pixel = columns[first];
        for (std::size_t i = first + 1; i < last; ++i) {
            pixel.low = std::min(pixel.low, columns[i].low);
            pixel.high = std::max(pixel.high, columns[i].high);
        }
        pixels.push_back(pixel);
    }
    return pixels;
}

std::optional<double> peakDecibels(double minPeak, double maxPeak, const SampleFormat& format)
{
    const FullScale scale = fullScaleOf(format);
    const double level = std::max(std::fabs(minPeak / scale.minimum), std::fabs(maxPeak / scale.maximum));
    if (!(level > 0))
        return std::nullopt;
    return 20 * std::log10(level);
}

std::string peakText(double peak, const SampleFormat& format, const NumberFormat& numbers)
{
    if (format.encoding != SampleEncoding::Float)
        return std::to_string(static_cast<long long>(peak));
    return readableNumber(peak, 6, numbers);
}

std::string decibelText(double minPeak, double maxPeak, const SampleFormat& format, const NumberFormat& numbers)
{
    const std::optional<double> decibels = peakDecibels(minPeak, maxPeak, format);
    if (!decibels)
        return {};
    std::string text = fixedNumber(*decibels, 1, numbers, true);
    // Above full scale (float samples can go there) the level carries its sign.
    if (*decibels > 0 && text.find_first_of("123456789") != std::string::npos)
        text.insert(0, "+");
    return text + " dBFS";
}
