#pragma once
// Runs the WAV reader's two ways in (inspecting at open, locating for a pass) on arbitrary bytes, and
// the peak scan on every region it accepts, in the region's sample format, and checks what every
// answer must satisfy. Aborts on a broken rule, so that the fuzzer reports it.

#include <cstddef>
#include <cstdint>

void fuzzWavBytes(const std::uint8_t* data, std::size_t size);
