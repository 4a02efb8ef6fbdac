#pragma once
// The table of sample encodings the normalizer handles: one row per encoding, each with its own
// unit (wav/samples_pcm8.cpp, samples_pcm16.cpp, samples_pcm24.cpp, samples_pcm32.cpp,
// samples_float.cpp) holding its loops. A row says which header announces the encoding (format code
// and bits per sample), how File Info names its depth, what full scale is, how a stored value
// becomes a fraction of full scale for the track picture, the extremes of a run of samples, and how
// a run is mapped by a gain. A new encoding is a new unit and one row in sample_formats.cpp.

#include "wav/samples.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct SampleCodec {
    std::uint16_t code; // the header's format code for it: kFormatPcm or kFormatFloat
    int bits;           // bits per sample in the header, the container's size
    SampleEncoding encoding;
    std::string (*depthText)(const SampleFormat& format);
    FullScale (*fullScale)(const SampleFormat& format);
    double (*unitScale)(const SampleFormat& format); // a stored value times this: a fraction of full scale
    // The extremes of `count` whole samples as stored (8-bit counted from 128); count > 0.
    SpanPeaks (*extremes)(const unsigned char* bytes, std::size_t count);
    // How many of `count` whole samples lie at or past full scale.
    std::uint64_t (*countAtFullScale)(const SampleFormat& format, const unsigned char* bytes, std::size_t count);
    // Once per pass: what mapping needs beside the gain (a table); may be null.
    void (*prepare)(SampleMapping::State& state);
    // Replaces `count` whole samples in place.
    void (*map)(const SampleMapping::State& state, unsigned char* bytes, std::size_t count);
};

// The row for a header's format code and bits per sample; null when that is not handled.
const SampleCodec* sampleCodecFor(std::uint16_t code, int bits);
// The row for a decided sample format (never null for one that a row accepted).
const SampleCodec& sampleCodecOf(const SampleFormat& format);

// The columns integer and float rows share.
std::string integerDepthText(const SampleFormat& format); // the valid bits: "16bit", "20bit"
std::string floatDepthText(const SampleFormat& format);   // the container: "32bit float"
FullScale integerFullScale(const SampleFormat& format);
FullScale floatFullScale(const SampleFormat& format);
double integerUnitScale(const SampleFormat& format);
double floatUnitScale(const SampleFormat& format);

// The rows, each defined in its encoding's unit.
extern const SampleCodec kPcm8Codec;
extern const SampleCodec kPcm16Codec;
extern const SampleCodec kPcm24Codec;
extern const SampleCodec kPcm32Codec;
extern const SampleCodec kFloat32Codec;
extern const SampleCodec kFloat64Codec;
