#pragma once
// Runs the settings-file reader on arbitrary bytes and checks what every answer must satisfy. Aborts on
// a broken rule, so that the fuzzer reports it.

#include <cstddef>
#include <cstdint>

void fuzzSettingsBytes(const std::uint8_t* data, std::size_t size);
