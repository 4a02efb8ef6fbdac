#pragma once
// The WAV reader: checks and describes a chosen file, and locates the data chunk for a pass.
//
// A file that starts with a RIFF/WAVE header (or its 64-bit forms RF64/WAVE and BW64/WAVE) is read
// by walking its chunk list from offset 12 (tag, little-endian unsigned 32-bit size, odd sizes
// padded to even, no offset limit, stopping at the end of the file), so that the bytes "data"
// inside a LIST chunk are never taken for the data chunk. A file without that header is searched
// byte by byte for the tags: "fmt " or "FMT " at offsets 0 to 32767, "data" or "DATA" at 0 to
// 65536 when the file is opened, and up to the end of the file when a pass locates the data again.
//
// Accepted sample formats (nothing else is ever rewritten): integer PCM (format tag 1) of 8 bits
// (unsigned, silence at 128), 16, 24 or 32 bits (signed); IEEE float (tag 3) of 32 or 64 bits; and
// the extensible format (tag 65534) whose sub-format is PCM or IEEE float, whose samples are read
// by their container size while the valid bits (the high ones) set the full scale. At least one
// channel and a sample rate above 0 are required. Sizes are unsigned 32-bit; a data size of
// 0xFFFFFFFF, or one that runs past the end of the file, means "up to the end of the file", except
// in an RF64/BW64 file, where the 64-bit sizes of its "ds64" chunk stand in for every size of
// 0xFFFFFFFF. A data size that has wrapped round (a file of more than 4 GiB written without a 64-bit
// header: the data chunk is the last one and the bytes from its start exceed the stored size by a
// whole multiple of 4 GiB) is wrong, and the data then runs to the end of the file too. Channel
// counts and sample rates are unsigned, as are all header fields but the samples. Offsets are 64-bit.

#include "core/convert.h"
#include "platform/binary_file.h"

#include <cstdint>
#include <string>

// Little-endian decoding, first byte least significant.
short bytesToInteger(const unsigned char* bytes);            // 2 bytes, signed 16-bit (FE FF gives -2)
int bytesToLong(const unsigned char* bytes);                 // 4 bytes, signed 32-bit
std::uint32_t bytesToUnsigned(const unsigned char* bytes);   // 4 bytes, unsigned 32-bit (chunk sizes)
std::uint64_t bytesToUnsigned64(const unsigned char* bytes); // 8 bytes, unsigned 64-bit (ds64 sizes)

// Seconds (not negative) as h:mm:ss with up to three decimals; the decimal separator always shows:
// 1 gives "0:00:01.", 3725.5 gives "1:02:05.5".
std::string formatDuration(double seconds, const NumberFormat& format);
// A place in the track as h:mm:ss in whole seconds, the fraction dropped: 3725.9 gives "1:02:05".
std::string formatTrackTime(double seconds);

constexpr std::uint64_t kFormatSearchLast = 32767; // the last offset tried for "fmt " without a RIFF header
constexpr std::uint64_t kDataSearchLast = 65536;   // the last offset tried for "data" at open
constexpr std::uint32_t kSizeToEnd = 0xFFFFFFFFu;  // a data size that means "up to the end of the file"

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 65534;

enum class WavProblem {
    None,
    AlreadyOpen,      // the system refused: another handle holds the file
    CannotOpen,       // any other failure to open (error says why)
    CannotRead,       // a read failed (error says why)
    NotValid,         // no format block or no data chunk where they are looked for
    Truncated,        // the file ends inside its format block
    NotPcm,           // a compressed format, or an extensible one whose sub-format is neither PCM nor float
    UnsupportedDepth, // a PCM or float depth that is not handled (named in the message)
    NoChannelsOrRate, // 0 channels, or a sample rate of 0
    BadBlockAlign,    // the block alignment is not channels times the sample size
};

// How one sample is stored in the data region.
enum class SampleEncoding {
    Unsigned, // integer around the middle value (8-bit: 128 is silence)
    Signed,   // two's complement integer
    Float,    // IEEE float, full scale -1.0 to 1.0
};

struct SampleFormat {
    SampleEncoding encoding = SampleEncoding::Signed;
    int containerBytes = 2; // bytes of one sample in the data region, little-endian
    // Bits of precision (integers), the high bits of the container; the low ones are padding.
    int validBits = 16;
    bool operator==(const SampleFormat&) const = default;
    int containerBits() const { return 8 * containerBytes; }
    int paddingBits() const { return containerBits() - validBits; }
};
inline constexpr SampleFormat kSixteenBit{SampleEncoding::Signed, 2, 16};

// The sample values that full scale means, as the file stores them (8-bit: around 128, so -128 and
// 127; 24-bit: -8388608 and 8388607; 20 valid bits in a 24-bit container: -8388608 and 8388592;
// float: -1 and 1).
struct FullScale {
    double minimum = -32768;
    double maximum = 32767;
};
FullScale fullScaleOf(const SampleFormat& format);

// The depth as File Info shows it: "16bit", "24bit", "8bit", "32bit float", "64bit float".
std::string depthText(const SampleFormat& format);

// The format block as found (24 bytes, and for the extensible format the 24 bytes after them).
struct WavFormat {
    std::uint64_t offset = 0; // of its tag
    std::uint32_t chunkSize = 0;
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t blockAlign = 0;
    short bitsPerSample = 0;
    // Extensible format only.
    std::uint16_t validBits = 0;
    std::uint32_t channelMask = 0; // the speaker positions of the channels in order, one bit each
    std::uint16_t subFormat = 0;   // the format code of a sub-format GUID with the standard tail
    bool knownSubFormat = false;   // the GUID ends with the standard tail
    SampleFormat sample;           // valid from UnsupportedDepth on
};

// The data chunk: its region is the `length` bytes from `dataStart`.
struct DataChunk {
    std::uint64_t tagOffset = 0;  // D, the offset of the "data" tag
    std::uint64_t dataStart = 0;  // D + 8
    std::uint32_t storedSize = 0; // as the chunk header holds it
    std::uint64_t size = 0;       // the size it declares: storedSize, or the ds64 size it stands for
    std::uint64_t fileLength = 0; // L
    std::uint64_t length = 0;     // the bytes of the region present in the file
    bool sizeWrapped = false;     // storedSize is the true size less a whole multiple of 4 GiB
};

// The outcome of reading a file's layout.
struct WavLayout {
    WavProblem problem = WavProblem::None;
    FileError error;              // for AlreadyOpen, CannotOpen and CannotRead
    bool riff = false;            // found by the chunk walk (the file starts with RIFF....WAVE, RF64 or BW64)
    bool rf64 = false;            // RF64/BW64 with a ds64 chunk
    std::uint64_t ds64Offset = 0; // of the ds64 chunk's tag, when rf64
    WavFormat format;             // valid from NotPcm on
    DataChunk data;               // valid when problem is None
    bool ok() const { return problem == WavProblem::None; }
};

// The rules of opening a file: format block, data chunk within the opening limits, and the checks.
WavLayout inspectBytes(ByteSource& source);
// The rules of a pass: the same checks, the data search of a headerless file going to the end of the
// file. A file that changed since it was opened gives the problem it now has.
WavLayout locateForPass(ByteSource& source);

// The message for a problem (empty for None). Problems with an error name the file and the reason.
std::string wavProblemMessage(const WavLayout& layout);

// The texts of the File Info labels for an accepted file.
struct WavInfoTexts {
    std::string WavInfo1; // the dialog's file title, else the full path
    std::string WavInfo2; // "44100Hz"
    std::string WavInfo3; // "16bit", "24bit", "32bit float"
    std::string WavInfo4; // "Mono", "Stereo", "6Ch"
    std::string WavInfo5; // formatDuration of the data region
    // For File Info's tool tip: why the header's data size was not used (a wrapped size); empty
    // when the header is right.
    std::string sizeNote;
};
WavInfoTexts describeWav(const WavLayout& layout, const std::string& path, const std::string& fileTitle,
                         const NumberFormat& format);

// Opening a chosen file: opens it, reads its layout, closes it. On success `message` is empty and
// `info` holds the label texts; otherwise `message` is the text to show.
struct InspectOutcome {
    WavLayout layout;
    std::string message;
    WavInfoTexts info;
    bool ok() const { return layout.ok(); }
};
InspectOutcome inspectWav(const std::string& path, const std::string& fileTitle, const NumberFormat& format);

// The file opened read-only (or for reading and writing) and located for a pass. The message names
// the problem; empty on success.
std::string openForPass(BinaryFile& file, const std::string& path, OpenMode mode, WavLayout& layout);
