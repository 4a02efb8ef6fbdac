#pragma once
// The program-wide values every window relies on: the Settings record, the user's number format,
// the spin timing, the program's folder and the registry of open
// windows. The main window owns one; each window receives it by reference, and tests make their own.

#include "core/convert.h"
#include "core/settings.h"
#include "toolkit/window_registry.h"

#include <filesystem>

struct AppContext {
    Settings settings;
    NumberFormat format;              // the user's decimal and group separators
    float spinRepeatDelay = 0.5f;     // seconds before a held spin button repeats
    float spinRepeatInterval = 0.05f; // seconds between repeated steps
    std::filesystem::path appPath;    // the folder that holds "Quorvel.ini"
    WindowRegistry windows;
};

// The system locale's separators, as the windows pass them to the conversions.
NumberFormat systemNumberFormat();
