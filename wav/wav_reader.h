#pragma once
// The WAV reader: checks and describes a chosen file, and locates the data chunk for a pass.
//
// A file that starts with a RIFF/WAVE header is read by walking its chunk list from offset 12
// (tag, little-endian unsigned 32-bit size, odd sizes padded to even, no offset limit, stopping at
// the end of the file), so that the bytes "data" inside a LIST chunk are never taken for the data
// chunk. A file without that header is searched byte by byte for the tags: "fmt " or "FMT " at
// offsets 0 to 32767, "data" or "DATA" at 0 to 65536 when the file is opened, and up to the end of
// the file when a pass locates the data again.
//
// Only 16-bit uncompressed PCM with at least one channel and a sample rate above 0 is accepted:
// nothing else is ever rewritten. Sizes are unsigned 32-bit; a data size of 0xFFFFFFFF, or one that
// runs past the end of the file, means "up to the end of the file". A data size that has wrapped
// round (a file of more than 4 GiB written without a 64-bit header: the data chunk is the last one
// and the bytes from its start exceed the stored size by a whole multiple of 4 GiB) is wrong, and
// the data then runs to the end of the file too. Channel counts and sample rates are unsigned, as
// are all header fields but the samples. Offsets are 64-bit.

#include "core/convert.h"
#include "platform/binary_file.h"

#include <cstdint>
#include <string>

// Little-endian decoding, first byte least significant.
short bytesToInteger(const unsigned char* bytes);      // 2 bytes, signed 16-bit (FE FF gives -2)
int bytesToLong(const unsigned char* bytes);           // 4 bytes, signed 32-bit
std::uint32_t bytesToUnsigned(const unsigned char* bytes); // 4 bytes, unsigned 32-bit (chunk sizes)

// Seconds (not negative) as h:mm:ss with up to three decimals; the decimal separator always shows:
// 1 gives "0:00:01.", 3725.5 gives "1:02:05.5".
std::string formatDuration(double seconds, const NumberFormat& format);
// A place in the track as h:mm:ss in whole seconds, the fraction dropped: 3725.9 gives "1:02:05".
std::string formatTrackTime(double seconds);

constexpr std::uint64_t kFormatSearchLast = 32767; // the last offset tried for "fmt " without a RIFF header
constexpr std::uint64_t kDataSearchLast = 65536;   // the last offset tried for "data" at open
constexpr std::uint32_t kSizeToEnd = 0xFFFFFFFFu;  // a data size that means "up to the end of the file"

enum class WavProblem {
    None,
    AlreadyOpen, // the system refused: another handle holds the file
    CannotOpen,  // any other failure to open (error says why)
    CannotRead,  // a read failed (error says why)
    NotValid,    // no format block or no data chunk where they are looked for
    NotPcm,      // format tag other than 1 (the extensible format 65534 too)
    Not16Bit,    // bits per sample other than 16
    NoChannelsOrRate, // 0 channels, or a sample rate of 0
};

// The 24-byte format block as found.
struct WavFormat {
    std::uint64_t offset = 0; // of its tag
    short formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    short bitsPerSample = 0;
};

// The data chunk: its region is the `length` bytes from `dataStart`.
struct DataChunk {
    std::uint64_t tagOffset = 0;  // D, the offset of the "data" tag
    std::uint64_t dataStart = 0;  // D + 8
    std::uint32_t storedSize = 0; // as the header holds it
    std::uint64_t fileLength = 0; // L
    std::uint64_t length = 0;     // the bytes of the region present in the file
    bool sizeWrapped = false;     // storedSize is the true size less a whole multiple of 4 GiB
};

// The outcome of reading a file's layout.
struct WavLayout {
    WavProblem problem = WavProblem::None;
    FileError error;   // for AlreadyOpen, CannotOpen and CannotRead
    bool riff = false; // found by the chunk walk (the file starts with RIFF....WAVE)
    WavFormat format;  // valid from NotPcm on
    DataChunk data;    // valid when problem is None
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
    std::string WavInfo3; // "16bit"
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
