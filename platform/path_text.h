#pragma once
// Paths are UTF-8 text inside the program. std::filesystem::path keeps a path in the system's own
// form (UTF-16 on Windows), and its plain string constructor and string() go through the system's
// 8-bit code page, which cannot hold every name ("Müller – Концерт.wav" on a Western code page).
// These two convert through UTF-8 on every system.

#include <filesystem>
#include <string>
#include <string_view>

std::filesystem::path pathFromUtf8(std::string_view text);
std::string utf8FromPath(const std::filesystem::path& path);
