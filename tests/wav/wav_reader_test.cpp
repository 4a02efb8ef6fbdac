// The WAV reader: decoding, the duration text, what a chosen file shows or why it is refused, and
// where the data chunk is found (chunk walk for RIFF files, byte search with its limits otherwise).
#include "wav/wav_reader.h"

#include "wav_test_files.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

const NumberFormat kPoint{".", ","};
const NumberFormat kComma{",", "."};

TEST(WavDecoding, LittleEndianFieldsDecodeAsSignedAndUnsigned)
{
    struct Row {
        const char* name;
        Bytes bytes;
        int integer16;
        long long long32;
        std::uint32_t unsigned32;
    } rows[] = {
        {"FE FF is -2", {0xFE, 0xFF, 0xFF, 0xFF}, -2, -2, 0xFFFFFFFEu},
        {"first byte least significant", {0x34, 0x12, 0x78, 0x56}, 0x1234, 0x56781234, 0x56781234u},
        {"most negative 16-bit", {0x00, 0x80, 0x00, 0x80}, -32768, -2147450880LL, 0x80008000u},
        {"most positive 16-bit", {0xFF, 0x7F, 0xFF, 0x7F}, 32767, 2147450879LL, 0x7FFF7FFFu},
        {"most negative 32-bit", {0x00, 0x00, 0x00, 0x80}, 0, INT_MIN, 0x80000000u},
        {"most positive 32-bit", {0xFF, 0xFF, 0xFF, 0x7F}, -1, INT_MAX, 0x7FFFFFFFu},
        {"a size of 3 GiB stays positive unsigned", {0x00, 0x00, 0x00, 0xC0}, 0, -1073741824, 0xC0000000u},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(bytesToInteger(row.bytes.data()), row.integer16);
        EXPECT_EQ(bytesToLong(row.bytes.data()), row.long32);
        EXPECT_EQ(bytesToUnsigned(row.bytes.data()), row.unsigned32);
    }
}

TEST(WavDecoding, DurationTextKeepsTheSeparatorAndAtMostThreeDecimals)
{
    struct Row {
        const char* name;
        double seconds;
        const char* point;
        const char* comma;
    } rows[] = {
        {"one second keeps its separator", 1, "0:00:01.", "0:00:01,"},
        {"hours, minutes and a half second", 3725.5, "1:02:05.5", "1:02:05,5"},
        {"below a minute", 59.7, "0:00:59.7", "0:00:59,7"},
        {"zero", 0, "0:00:00.", "0:00:00,"},
        {"three decimals at most", 12.34567, "0:00:12.346", "0:00:12,346"},
        {"ten hours, no leading zero", 36000, "10:00:00.", "10:00:00,"},
        {"a 4 GiB stereo track at 48 kHz", 4294967295.0 / 192000, "6:12:49.621", "6:12:49,621"},
        {"just under a minute rounds up to the minute", 59.9996, "0:01:00.", "0:01:00,"},
        {"just under an hour rounds up to the hour", 3600 - 4.0 / 176400, "1:00:00.", "1:00:00,"},
        {"just under the rounding stays in its minute", 119.9994, "0:01:59.999", "0:01:59,999"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(formatDuration(row.seconds, kPoint), row.point);
        EXPECT_EQ(formatDuration(row.seconds, kComma), row.comma);
    }
}

TEST(WavInspect, FilesMadeByRealToolsShowTheirFormat)
{
    struct Row {
        const char* file;
        const char* rate;
        const char* bits;
        const char* mode;
        const char* duration;
        SampleFormat sample;
    } rows[] = {
        {"mono16.wav", "8000Hz", "16bit", "Mono", "0:00:00.05", kSixteenBit},
        {"stereo16.wav", "44100Hz", "16bit", "Stereo", "0:00:00.1", kSixteenBit},
        {"ch6.wav", "48000Hz", "16bit", "6Ch", "0:00:00.02", kSixteenBit},
        {"list_before.wav", "22050Hz", "16bit", "Stereo", "0:00:00.05", kSixteenBit},
        {"list_after.wav", "22050Hz", "16bit", "Stereo", "0:00:00.05", kSixteenBit},
        {"ext6.wav", "48000Hz", "16bit", "6Ch", "0:00:00.02", kSixteenBit},
        {"u8.wav", "8000Hz", "8bit", "Mono", "0:00:00.05", {SampleEncoding::Unsigned, 1, 8}},
        {"s24.wav", "8000Hz", "24bit", "Mono", "0:00:00.05", {SampleEncoding::Signed, 3, 24}},
        {"s32.wav", "8000Hz", "32bit", "Mono", "0:00:00.05", {SampleEncoding::Signed, 4, 32}},
        {"s32ext.wav", "8000Hz", "32bit", "Mono", "0:00:00.05", {SampleEncoding::Signed, 4, 32}},
        {"f32.wav", "8000Hz", "32bit float", "Stereo", "0:00:00.05", {SampleEncoding::Float, 4, 32}},
        {"f64.wav", "8000Hz", "64bit float", "Mono", "0:00:00.05", {SampleEncoding::Float, 8, 64}},
        {"ext51_s24.wav", "48000Hz", "24bit", "6Ch", "0:00:00.01", {SampleEncoding::Signed, 3, 24}},
        {"ext51_f32.wav", "48000Hz", "32bit float", "6Ch", "0:00:00.01", {SampleEncoding::Float, 4, 32}},
        {"rf64.wav", "44100Hz", "16bit", "Stereo", "0:00:00.05", kSixteenBit},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string path = fixturePath(row.file).string();
        const InspectOutcome outcome = inspectWav(path, row.file, kPoint);
        ASSERT_TRUE(outcome.ok()) << outcome.message;
        EXPECT_EQ(outcome.info.WavInfo1, row.file);
        EXPECT_EQ(outcome.info.WavInfo2, row.rate);
        EXPECT_EQ(outcome.info.WavInfo3, row.bits);
        EXPECT_EQ(outcome.info.WavInfo4, row.mode);
        EXPECT_EQ(outcome.info.WavInfo5, row.duration);
        EXPECT_EQ(outcome.layout.format.sample, row.sample);
        EXPECT_EQ(outcome.layout.rf64, std::string(row.file) == "rf64.wav");
    }
}

TEST(WavInspect, ListChunkWithDataInItsTextIsNotTakenForTheDataChunk)
{
    // list_before.wav: fmt at 12, a LIST at 36 whose title is "data" (at offset 56), data at 104.
    const std::string path = fixturePath("list_before.wav").string();
    const InspectOutcome outcome = inspectWav(path, "", kPoint);
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(outcome.layout.riff);
    EXPECT_EQ(outcome.layout.data.tagOffset, 104u);
    EXPECT_EQ(outcome.layout.data.dataStart, 112u);
    EXPECT_EQ(outcome.layout.data.storedSize, 4412u);
    EXPECT_EQ(outcome.info.WavInfo1, path) << "an empty file title shows the full path";
}

TEST(WavInspect, StereoSecondShowsOneSecondWithTheSeparator)
{
    TempFolder folder;
    WavSpec spec;
    spec.region = Bytes(176400, 0);
    writeBytes(folder.file("one.wav"), buildWav(spec));
    for (const NumberFormat& format : {kPoint, kComma}) {
        const InspectOutcome outcome = inspectWav(folder.file("one.wav"), "one.wav", format);
        ASSERT_TRUE(outcome.ok());
        EXPECT_EQ(outcome.info.WavInfo2, "44100Hz");
        EXPECT_EQ(outcome.info.WavInfo3, "16bit");
        EXPECT_EQ(outcome.info.WavInfo4, "Stereo");
        EXPECT_EQ(outcome.info.WavInfo5, "0:00:01" + format.decimal);
    }
}

// A file without a RIFF header: zeros, with a format block at `formatAt` and a data header at `dataAt`.
Bytes headerless(std::size_t length, std::size_t formatAt, const char* formatTag, std::size_t dataAt,
                 const char* dataTag, std::uint32_t dataSize)
{
    Bytes b(length, 0);
    Bytes block;
    putText(block, formatTag);
    put32(block, 16);
    const Bytes body = formatBody(2, 44100, 16);
    block.insert(block.end(), body.begin(), body.end());
    std::copy(block.begin(), block.end(), b.begin() + static_cast<std::ptrdiff_t>(formatAt));
    Bytes header;
    putText(header, dataTag);
    put32(header, dataSize);
    std::copy(header.begin(), header.end(), b.begin() + static_cast<std::ptrdiff_t>(dataAt));
    return b;
}

TEST(WavInspect, HeaderlessFilesAreSearchedWithinTheTagLimits)
{
    constexpr std::size_t kLength = 70000;
    struct Row {
        const char* name;
        std::size_t formatAt;
        const char* formatTag;
        std::size_t dataAt;
        const char* dataTag;
        bool accepted;
        std::uint64_t dataStart;
    } rows[] = {
        {"format tag at 32767 is found", 32767, "fmt ", 40000, "data", true, 40008},
        {"format tag at 32768 is not", 32768, "fmt ", 40000, "data", false, 0},
        {"data tag at 65536 is found", 0, "fmt ", 65536, "data", true, 65544},
        {"data tag at 65537 is not", 0, "fmt ", 65537, "data", false, 0},
        {"upper-case tags are recognised", 100, "FMT ", 200, "DATA", true, 208},
        {"a capital F with lower case is not", 100, "Fmt ", 200, "data", false, 0},
        {"mixed case data is not", 100, "fmt ", 200, "Data", false, 0},
    };
    TempFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = folder.file("headerless.raw");
        writeBytes(path, headerless(kLength, row.formatAt, row.formatTag, row.dataAt, row.dataTag, 1000));
        const InspectOutcome outcome = inspectWav(path, "headerless.raw", kPoint);
        EXPECT_EQ(outcome.ok(), row.accepted);
        if (row.accepted) {
            EXPECT_FALSE(outcome.layout.riff);
            EXPECT_EQ(outcome.layout.data.dataStart, row.dataStart);
            EXPECT_EQ(outcome.layout.data.length, 1000u);
        } else {
            EXPECT_EQ(outcome.message, "This file does not appear to be a valid WAV.");
        }
    }
}

TEST(WavInspect, PassFindsHeaderlessDataBeyondTheOpeningLimitUpToTheEnd)
{
    const Bytes bytes = headerless(200000, 0, "fmt ", 150000, "data", 100);
    MemorySource source(bytes.data(), bytes.size());
    EXPECT_EQ(inspectBytes(source).problem, WavProblem::NotValid);
    const WavLayout pass = locateForPass(source);
    ASSERT_TRUE(pass.ok());
    EXPECT_EQ(pass.data.dataStart, 150008u);

    // A data tag whose four bytes end exactly at the end of the file is found, with no region.
    Bytes atEnd = headerless(1004, 0, "fmt ", 996, "data", 0);
    atEnd.resize(1000);
    MemorySource end(atEnd.data(), atEnd.size());
    const WavLayout last = locateForPass(end);
    ASSERT_TRUE(last.ok());
    EXPECT_EQ(last.data.tagOffset, 996u);
    EXPECT_EQ(last.data.length, 0u);
}

TEST(WavInspect, DataSizesAreUnsignedAndHeldToTheBytesPresent)
{
    struct Row {
        const char* name;
        std::uint32_t dataSize;
        std::size_t regionBytes;
        std::uint64_t length;
    } rows[] = {
        {"stored size fits", 400, 1000, 400},
        {"past the end of the file", 5000, 1000, 1000},
        {"0xFFFFFFFF runs to the end", 0xFFFFFFFFu, 1000, 1000},
        {"above 2 GiB is a size, not a negative number", 0x90000000u, 1000, 1000},
        {"an odd size keeps its odd byte in the region", 401, 1000, 401},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WavSpec spec;
        spec.region = Bytes(row.regionBytes, 0);
        spec.dataSize = row.dataSize;
        const Bytes bytes = buildWav(spec);
        MemorySource source(bytes.data(), bytes.size());
        const WavLayout layout = inspectBytes(source);
        ASSERT_TRUE(layout.ok());
        EXPECT_EQ(layout.data.storedSize, row.dataSize);
        EXPECT_EQ(layout.data.dataStart, 44u);
        EXPECT_EQ(layout.data.length, row.length);
    }
}

TEST(WavInspect, ChunkWalkPadsOddSizesAndStopsSafelyAtTheEnd)
{
    // An odd-sized chunk before the format chunk is followed by its pad byte.
    Bytes odd;
    putText(odd, "RIFF");
    put32(odd, 0);
    putText(odd, "WAVE");
    putChunk(odd, "junk", Bytes{'d', 'a', 't'}); // 3 bytes + pad
    putChunk(odd, "fmt ", formatBody(1, 8000, 16));
    putText(odd, "data");
    put32(odd, 4);
    put32(odd, 0x7FFF8000u);
    MemorySource oddSource(odd.data(), odd.size());
    const WavLayout oddLayout = inspectBytes(oddSource);
    ASSERT_TRUE(oddLayout.ok());
    EXPECT_EQ(oddLayout.format.offset, 24u);
    EXPECT_EQ(oddLayout.data.dataStart, 56u);

    struct Row {
        const char* name;
        Bytes bytes;
    };
    std::vector<Row> rows;
    {
        Bytes b;
        putText(b, "RIFF");
        put32(b, 100);
        putText(b, "WAVE");
        putText(b, "LIST");
        put32(b, 0x7FFFFFF0u); // runs far past the end before any format chunk
        putText(b, "fmt data");
        rows.push_back({"a chunk running past the end hides what follows", b});
    }
    {
        Bytes b;
        putText(b, "RIFF");
        put32(b, 100);
        putText(b, "WAVE");
        putChunk(b, "fmt ", formatBody(1, 8000, 16));
        putText(b, "da"); // a chunk header cut short by the end of the file
        rows.push_back({"a truncated chunk header ends the walk", b});
    }
    {
        Bytes b;
        putText(b, "RIFF");
        put32(b, 4);
        putText(b, "WAVE");
        putChunk(b, "fmt ", Bytes(8, 0)); // too short to be a format block
        putChunk(b, "data", Bytes(4, 0));
        rows.push_back({"a format chunk shorter than 16 bytes is not a format block", b});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MemorySource source(row.bytes.data(), row.bytes.size());
        EXPECT_EQ(inspectBytes(source).problem, WavProblem::NotValid);
        EXPECT_EQ(locateForPass(source).problem, WavProblem::NotValid);
    }
}

TEST(WavInspect, ZeroChannelsOrRateAreRefusedWithoutInfinity)
{
    struct Row {
        const char* name;
        std::uint16_t channels;
        std::uint32_t rate;
        const char* message;
    } rows[] = {
        {"no channels", 0, 44100, "This WAV file gives 0 channels at 44100Hz, so it holds no playable sound."},
        {"no sample rate", 2, 0, "This WAV file gives 2 channels at 0Hz, so it holds no playable sound."},
        {"the largest channel count is unsigned", 65535, 0,
         "This WAV file gives 65535 channels at 0Hz, so it holds no playable sound."},
        {"the largest sample rate is unsigned", 0, 0xFFFFFFFFu,
         "This WAV file gives 0 channels at 4294967295Hz, so it holds no playable sound."},
    };
    TempFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WavSpec spec;
        spec.channels = static_cast<std::int16_t>(row.channels);
        spec.rate = static_cast<std::int32_t>(row.rate);
        spec.region = Bytes(100, 1);
        writeBytes(folder.file("zero.wav"), buildWav(spec));
        const InspectOutcome outcome = inspectWav(folder.file("zero.wav"), "zero.wav", kPoint);
        EXPECT_EQ(outcome.layout.problem, WavProblem::NoChannelsOrRate);
        EXPECT_EQ(outcome.message, row.message);
    }
}

TEST(WavInspect, LargestChannelCountAndRateShowAsUnsignedNumbers)
{
    TempFolder folder;
    WavSpec spec;
    spec.channels = static_cast<std::int16_t>(0xFFFF);
    spec.rate = static_cast<std::int32_t>(0xFFFFFFFFu);
    spec.region = Bytes(100, 1);
    writeBytes(folder.file("wide.wav"), buildWav(spec));
    const InspectOutcome outcome = inspectWav(folder.file("wide.wav"), "wide.wav", kPoint);
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(outcome.info.WavInfo2, "4294967295Hz");
    EXPECT_EQ(outcome.info.WavInfo4, "65535Ch");
    EXPECT_EQ(outcome.info.WavInfo5, "0:00:00.") << "100 bytes at 65535 x 2 bytes x 4294967295 Hz";
}

TEST(WavInspect, WrappedDataSizeOfAFileBeyond4GiBReadsToTheEnd)
{
    struct Row {
        const char* name;
        std::uint64_t regionBytes;
        std::uint32_t storedSize;
        bool wrapped;
        std::uint64_t length;
        const char* duration;
    } rows[] = {
        {"5 GiB stored as 1 GiB", 5 * kGiB, static_cast<std::uint32_t>(kGiB), true, 5 * kGiB, "8:27:14.859"},
        {"exactly 4 GiB stored as 0", 4 * kGiB, 0, true, 4 * kGiB, "6:45:47.887"},
        {"9 GiB + 6 bytes wrapped twice", 9 * kGiB + 6, static_cast<std::uint32_t>(kGiB + 6), true, 9 * kGiB + 6,
         "15:13:02.746"},
        {"a size that does not match the rest is held to itself", 5 * kGiB, static_cast<std::uint32_t>(kGiB - 2), false,
         kGiB - 2, "1:41:26.972"},
        {"a size just under 4 GiB is right", kSizeToEnd - 1, kSizeToEnd - 1, false, kSizeToEnd - 1, "6:45:47.887"},
    };
    TempFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = folder.file("long.wav");
        sparseWav(path, row.regionBytes, row.storedSize);
        const InspectOutcome outcome = inspectWav(path, "long.wav", kPoint);
        ASSERT_TRUE(outcome.ok()) << outcome.message;
        EXPECT_EQ(outcome.layout.data.sizeWrapped, row.wrapped);
        EXPECT_EQ(outcome.layout.data.length, row.length);
        EXPECT_EQ(outcome.info.WavInfo5, row.duration);
        if (row.wrapped)
            EXPECT_EQ(outcome.info.sizeNote, "The data size in the header (" + std::to_string(row.storedSize) +
                                                 " bytes) is wrong: it has wrapped round past 4 GiB. The sound data "
                                                 "runs to the end of the file: " +
                                                 std::to_string(row.length) + " bytes.");
        else
            EXPECT_EQ(outcome.info.sizeNote, "");

        // Both passes take the region that the file was opened with.
        BinaryFile file;
        ASSERT_FALSE(file.open(path, OpenMode::Read));
        const WavLayout forPass = locateForPass(file);
        ASSERT_TRUE(forPass.ok());
        EXPECT_EQ(forPass.data.length, row.length);
        EXPECT_EQ(forPass.data.dataStart, 44u);
    }
}

TEST(WavFile, TransferBufferSitsAtTheFileOffsetsPlaceWithinAPage)
{
    // The system's copies between its cache and a buffer run at full speed when both sit at the same
    // place within their 4 KiB pages.
    for (const std::uint64_t offset : {std::uint64_t(0), std::uint64_t(44), std::uint64_t(4095),
                                       std::uint64_t(4096 + 17), (std::uint64_t(1) << 33) + 45}) {
        SCOPED_TRACE(offset);
        TransferBuffer buffer(65536, offset);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % 4096, offset % 4096);
        buffer.data()[0] = 1;
        buffer.data()[65535] = 2; // the whole length is usable
        EXPECT_EQ(buffer.data()[0] + buffer.data()[65535], 3);
    }
}

TEST(WavInspect, FilesThatCannotBeOpenedNameTheFileAndTheReason)
{
    TempFolder folder;
    const std::string missing = folder.file("missing.wav");
    const InspectOutcome outcome = inspectWav(missing, "missing.wav", kPoint);
    EXPECT_EQ(outcome.layout.problem, WavProblem::CannotOpen);
    EXPECT_EQ(outcome.message, "Cannot open the file \"" + missing + "\": " + missingFileReason() + ".");

    const InspectOutcome folderOutcome = inspectWav(folder.path().string(), "", kPoint);
    EXPECT_EQ(folderOutcome.layout.problem, WavProblem::CannotOpen);

    writeBytes(folder.file("empty.wav"), {});
    EXPECT_EQ(inspectWav(folder.file("empty.wav"), "", kPoint).message, "This file does not appear to be a valid WAV.");
}

// A RIFF file whose format chunk has the given body, with a region of `regionBytes` zeros.
Bytes withFormat(const Bytes& body, std::size_t regionBytes = 48)
{
    WavSpec spec;
    spec.format = body;
    spec.region = Bytes(regionBytes, 0);
    return buildWav(spec);
}

TEST(WavFormats, EveryHandledFormatIsAcceptedWithItsDepthAndFullScale)
{
    struct Row {
        const char* name;
        Bytes body;
        SampleFormat sample;
        const char* depth;
        double lowest;
        double highest;
    } rows[] = {
        {"8-bit PCM, unsigned around 128", formatBody(1, 8000, 8), {SampleEncoding::Unsigned, 1, 8}, "8bit", -128, 127},
        {"16-bit PCM", formatBody(2, 44100, 16), kSixteenBit, "16bit", -32768, 32767},
        {"24-bit PCM", formatBody(2, 48000, 24), {SampleEncoding::Signed, 3, 24}, "24bit", -8388608, 8388607},
        {"32-bit PCM", formatBody(2, 48000, 32), {SampleEncoding::Signed, 4, 32}, "32bit", -2147483648.0, 2147483647.0},
        {"32-bit float", formatBody(2, 48000, 32, 3), {SampleEncoding::Float, 4, 32}, "32bit float", -1, 1},
        {"64-bit float", formatBody(2, 48000, 64, 3), {SampleEncoding::Float, 8, 64}, "64bit float", -1, 1},
        {"extensible 24-bit PCM",
         extensibleBody(6, 48000, 24, 24, 1),
         {SampleEncoding::Signed, 3, 24},
         "24bit",
         -8388608,
         8388607},
        {"extensible 20 valid bits in 24",
         extensibleBody(2, 48000, 24, 20, 1),
         {SampleEncoding::Signed, 3, 20},
         "20bit",
         -8388608,
         8388592},
        {"extensible 24 valid bits in 32",
         extensibleBody(2, 48000, 32, 24, 1),
         {SampleEncoding::Signed, 4, 24},
         "24bit",
         -2147483648.0,
         2147483392.0},
        {"extensible without valid bits: the container's", extensibleBody(2, 48000, 16, 0, 1), kSixteenBit, "16bit",
         -32768, 32767},
        {"extensible 8-bit", extensibleBody(1, 8000, 8, 8, 1), {SampleEncoding::Unsigned, 1, 8}, "8bit", -128, 127},
        {"extensible float", extensibleBody(6, 48000, 32, 32, 3), {SampleEncoding::Float, 4, 32}, "32bit float", -1, 1},
        {"extensible double",
         extensibleBody(2, 48000, 64, 64, 3),
         {SampleEncoding::Float, 8, 64},
         "64bit float",
         -1,
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes bytes = withFormat(row.body);
        MemorySource source(bytes.data(), bytes.size());
        const WavLayout layout = inspectBytes(source);
        ASSERT_TRUE(layout.ok()) << wavProblemMessage(layout);
        EXPECT_EQ(layout.format.sample, row.sample);
        EXPECT_EQ(depthText(layout.format.sample), row.depth);
        EXPECT_EQ(describeWav(layout, "x.wav", "", kPoint).WavInfo3, row.depth);
        EXPECT_EQ(fullScaleOf(row.sample).minimum, row.lowest);
        EXPECT_EQ(fullScaleOf(row.sample).maximum, row.highest);
    }
}

TEST(WavFormats, CompressedUnknownAndUnhandledFormatsAreRefused)
{
    const std::string notPcm = "This program only accepts uncompressed PCM WAV files.";
    const std::string depths = "This program accepts PCM WAV files of 8, 16, 24 or 32 bits and float WAV files of 32 "
                               "or 64 bits. This file has ";
    Bytes shortExtensible = extensibleBody(2, 48000, 24, 24, 1);
    shortExtensible.resize(24); // the chunk ends before the sub-format
    Bytes badBlock = formatBody(2, 48000, 24);
    badBlock[12] = 8; // 8 bytes per frame: 24-bit samples in 32-bit containers, not what the tag says
    Bytes badBlock16 = formatBody(2, 44100, 16);
    badBlock16[12] = 6;
    struct Row {
        const char* name;
        Bytes body;
        WavProblem problem;
        std::string message;
    } rows[] = {
        {"ADPCM", formatBody(2, 44100, 4, 2), WavProblem::NotPcm, notPcm},
        {"MPEG layer 3", formatBody(2, 44100, 0, 0x55), WavProblem::NotPcm, notPcm},
        {"A-law", formatBody(1, 8000, 8, 6), WavProblem::NotPcm, notPcm},
        {"an extensible MP3 sub-format", extensibleBody(2, 44100, 16, 16, 0x55), WavProblem::NotPcm, notPcm},
        {"an extensible sub-format with another GUID", extensibleBody(4, 48000, 16, 16, 1, Bytes(14, 0x11)),
         WavProblem::NotPcm, notPcm},
        {"an extensible chunk too short for its sub-format", shortExtensible, WavProblem::NotPcm, notPcm},
        {"12-bit PCM", formatBody(1, 8000, 12), WavProblem::UnsupportedDepth, depths + "12 bits per sample."},
        {"48-bit PCM", formatBody(1, 8000, 48), WavProblem::UnsupportedDepth, depths + "48 bits per sample."},
        {"16-bit float", formatBody(1, 8000, 16, 3), WavProblem::UnsupportedDepth, depths + "16 bits per sample."},
        {"more valid bits than the container", extensibleBody(2, 48000, 16, 20, 1), WavProblem::UnsupportedDepth,
         depths + "16 bits per sample, 20 of them valid."},
        {"a single valid bit", extensibleBody(2, 48000, 8, 1, 1), WavProblem::UnsupportedDepth,
         depths + "8 bits per sample, 1 of them valid."},
        {"a block alignment that is not the frame", badBlock, WavProblem::BadBlockAlign,
         "This WAV file gives a block alignment of 8 bytes for 2 channels of 3 bytes each, so its samples cannot be "
         "told apart."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes bytes = withFormat(row.body);
        MemorySource source(bytes.data(), bytes.size());
        const WavLayout layout = inspectBytes(source);
        EXPECT_EQ(layout.problem, row.problem);
        EXPECT_EQ(wavProblemMessage(layout), row.message);
        EXPECT_EQ(locateForPass(source).problem, row.problem);
    }
    // Plain 16-bit PCM is read as it always was, whatever its block alignment says.
    const Bytes sixteen = withFormat(badBlock16);
    MemorySource source(sixteen.data(), sixteen.size());
    EXPECT_TRUE(inspectBytes(source).ok());
}

TEST(WavFormats, AFileCutShortInItsFormatBlockIsToldItIsTruncated)
{
    WavSpec spec;
    spec.region = samplesBytes({1, 2, 3, 4});
    const Bytes whole = buildWav(spec);
    struct Row {
        const char* name;
        std::size_t length;
        WavProblem problem;
    } rows[] = {
        {"the header alone, 20 bytes", 20, WavProblem::Truncated},
        {"inside the format fields", 30, WavProblem::Truncated},
        {"one byte short of the format block", 35, WavProblem::Truncated},
        {"the format block whole, no data", 36, WavProblem::NotValid},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(row.length));
        MemorySource source(cut.data(), cut.size());
        const WavLayout layout = inspectBytes(source);
        EXPECT_EQ(layout.problem, row.problem);
        if (row.problem == WavProblem::Truncated) {
            EXPECT_EQ(wavProblemMessage(layout), "This WAV file is cut short: it ends after " +
                                                     std::to_string(row.length) +
                                                     " bytes, inside its format description, so it holds no sound.");
        }
    }
    // Without a RIFF header the same holds for a format tag found near the end.
    Bytes headerless(100, 0);
    putText(headerless, "fmt ");
    put32(headerless, 16);
    put16(headerless, 1);
    MemorySource source(headerless.data(), headerless.size());
    EXPECT_EQ(inspectBytes(source).problem, WavProblem::Truncated);
}

TEST(WavFormats, HeaderlessExtensibleFileIsReadByItsChunkSize)
{
    // Without a RIFF header the format block is found by its tag; its chunk size tells whether the
    // extensible fields are there.
    Bytes bytes(400, 0);
    Bytes block;
    putChunk(block, "fmt ", extensibleBody(2, 48000, 24, 24, 1));
    std::copy(block.begin(), block.end(), bytes.begin() + 10);
    Bytes data;
    putText(data, "data");
    put32(data, 120);
    std::copy(data.begin(), data.end(), bytes.begin() + 200);
    MemorySource source(bytes.data(), bytes.size());
    const WavLayout layout = inspectBytes(source);
    ASSERT_TRUE(layout.ok()) << wavProblemMessage(layout);
    EXPECT_FALSE(layout.riff);
    EXPECT_EQ(layout.format.sample, (SampleFormat{SampleEncoding::Signed, 3, 24}));
    EXPECT_EQ(layout.data.length, 120u);

    Bytes cut = bytes;
    cut[14] = 24; // a chunk size of 24: the sub-format lies outside it
    MemorySource cutSource(cut.data(), cut.size());
    EXPECT_EQ(inspectBytes(cutSource).problem, WavProblem::NotPcm);
}

TEST(WavRf64, Ds64SizesStandForTheSizesOfAllOnes)
{
    constexpr std::uint64_t kBig = (std::uint64_t(5) << 32) + 12; // 20 GiB and 12 bytes
    struct Row {
        const char* name;
        const char* riff;
        std::optional<Bytes> ds64;
        std::uint32_t storedSize;
        std::size_t regionBytes;
        bool rf64;
        std::uint64_t size;
        std::uint64_t length;
    } rows[] = {
        {"RF64 with its 64-bit data size", "RF64", ds64Body(0, 400), 0xFFFFFFFFu, 1000, true, 400, 400},
        {"BW64 like RF64", "BW64", ds64Body(0, 400), 0xFFFFFFFFu, 1000, true, 400, 400},
        {"a 64-bit size beyond the file is held to the bytes present", "RF64", ds64Body(0, kBig), 0xFFFFFFFFu, 1000,
         true, kBig, 1000},
        {"a data chunk with its own 32-bit size keeps it", "RF64", ds64Body(0, kBig), 600, 1000, true, 600, 600},
        {"RF64 without ds64 runs to the end", "RF64", std::nullopt, 0xFFFFFFFFu, 1000, false, 1000, 1000},
        {"RIFF ignores a ds64 chunk", "RIFF", ds64Body(0, 400), 0xFFFFFFFFu, 1000, false, 1000, 1000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WavSpec spec;
        spec.riff = row.riff;
        spec.ds64 = row.ds64;
        spec.dataSize = row.storedSize;
        spec.region = Bytes(row.regionBytes, 0);
        const Bytes bytes = buildWav(spec);
        MemorySource source(bytes.data(), bytes.size());
        for (const WavLayout& layout : {inspectBytes(source), locateForPass(source)}) {
            ASSERT_TRUE(layout.ok()) << wavProblemMessage(layout);
            EXPECT_TRUE(layout.riff);
            EXPECT_EQ(layout.rf64, row.rf64);
            EXPECT_EQ(layout.data.storedSize, row.storedSize);
            EXPECT_EQ(layout.data.size, row.size);
            EXPECT_EQ(layout.data.length, row.length);
        }
    }
}

TEST(WavRf64, ChunksWhoseSizeIsInTheTableAreWalkedPast)
{
    // A chunk of size 0xFFFFFFFF before the format chunk: the ds64 table gives its real size.
    Bytes b;
    putText(b, "RF64");
    put32(b, 0xFFFFFFFFu);
    putText(b, "WAVE");
    putChunk(b, "ds64", ds64Body(0, 8, {{"JUNK", 6}}));
    putText(b, "JUNK");
    put32(b, 0xFFFFFFFFu);
    putText(b, "fmt da");
    putChunk(b, "fmt ", formatBody(1, 8000, 16));
    putText(b, "data");
    put32(b, 0xFFFFFFFFu);
    const std::size_t dataStart = b.size();
    b.resize(b.size() + 8, 0x11);
    MemorySource source(b.data(), b.size());
    const WavLayout layout = inspectBytes(source);
    ASSERT_TRUE(layout.ok()) << wavProblemMessage(layout);
    EXPECT_EQ(layout.data.dataStart, dataStart);
    EXPECT_EQ(layout.data.length, 8u);

    // Without the entry the walk cannot go past that chunk.
    Bytes noEntry = b;
    std::copy_n("XXXX", 4, noEntry.begin() + 12 + 8 + 28);
    MemorySource noEntrySource(noEntry.data(), noEntry.size());
    EXPECT_EQ(inspectBytes(noEntrySource).problem, WavProblem::NotValid);
}

TEST(WavRf64, FfmpegFileGivesTheDs64DataSize)
{
    const Bytes bytes = readBytes(fixturePath("rf64.wav"));
    MemorySource source(bytes.data(), bytes.size());
    const WavLayout layout = inspectBytes(source);
    ASSERT_TRUE(layout.ok());
    EXPECT_TRUE(layout.rf64);
    EXPECT_EQ(layout.data.storedSize, 0xFFFFFFFFu);
    EXPECT_EQ(layout.data.size, 8820u); // 0.05 s of 16-bit stereo at 44.1 kHz, as its ds64 says
    EXPECT_EQ(layout.data.dataStart + layout.data.length, bytes.size());
}

} // namespace
