#pragma once
// Text at the Win32 boundary, for the platform layer's Windows code only: the program's UTF-8 text
// to the UTF-16 of the W functions and back, and the system's description of an error code.
#ifdef _WIN32

#include <string>

std::wstring wideFromUtf8(const std::string& text);
std::string utf8FromWide(const wchar_t* text, std::size_t length);
// The system's text for a GetLastError() code, in English where the system has it (the messages
// around it are English), without its final period and line break.
std::string win32ErrorText(unsigned long code);

#endif
