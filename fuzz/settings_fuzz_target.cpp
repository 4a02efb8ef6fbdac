// Fuzz target: the 42-line settings file's reader on arbitrary bytes, and what every answer must
// satisfy (a refused file changes nothing; what was read is saved as a file that reads back the same).
#include "core/settings.h"
#include "fuzz_rule.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const int lines = settingsLineCount(bytes);
    require(lines >= 0 && static_cast<std::size_t>(lines) <= size, "every line holds at least one byte");

    Settings defaults;
    resetSettings(defaults);
    Settings read = defaults;
    constexpr int kUntouched = 7; // no state the box can have
    int saveOnExit = kUntouched;
    const auto reason = parseSettingsText(bytes, read, saveOnExit);
    if (lines != kSettingsLineCount)
        require(reason.has_value(), "only a file of exactly 42 lines is read");
    if (reason) {
        require(!reason->empty(), "a refusal says why");
        require(read == defaults && saveOnExit == kUntouched, "a refused file changes nothing");
        return 0;
    }

    // What was read is written as a file of 42 lines that reads back to the same record, and writing
    // that again gives the same bytes.
    const std::string written = settingsText(read, saveOnExit);
    require(settingsLineCount(written) == kSettingsLineCount, "the written file has exactly 42 lines");
    Settings again = defaults;
    int saveOnExitAgain = kUntouched;
    require(!parseSettingsText(written, again, saveOnExitAgain), "the written file can be read");
    require(saveOnExitAgain == saveOnExit, "the box state survives a save");
    require(settingsText(again, saveOnExitAgain) == written, "a save of a loaded save gives the same bytes");
    return 0;
}
