#pragma once
// The operating system's reason for a failed call, as a message text in the program's own language
// (English), whatever the user's locale: the C library's strerror follows LC_MESSAGES, which Qt sets
// from the environment, and a German reason inside an English message reads as a fault.

#include <string>

// The reason for an errno value ("No such file or directory").
std::string SystemErrorText(int errnoValue);
