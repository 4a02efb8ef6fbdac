#pragma once
// The comma-locale runs of the tests: the same test executables started with LC_ALL=de_DE.UTF-8 and
// QUORVEL_TEST_COMMA_LOCALE=1, so that the C library and Qt take the German locale as they do for a
// German user. A machine without that locale fails these runs with a clear message instead of
// passing them in the C locale.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace test_locale {

// True when this run asks for the comma locale.
inline bool commaLocaleWanted()
{
    const char* wanted = std::getenv("QUORVEL_TEST_COMMA_LOCALE");
    return wanted && std::strcmp(wanted, "1") == 0;
}

// False, with the reason on stderr, when a comma-locale run's process has no decimal comma.
inline bool commaLocaleReady()
{
    if (!commaLocaleWanted())
        return true;
    const std::lconv* numbers = std::localeconv();
    if (numbers && numbers->decimal_point && std::strcmp(numbers->decimal_point, ",") == 0)
        return true;
    const char* all = std::getenv("LC_ALL");
    std::fprintf(stderr,
                 "This run tests the program in a comma locale (LC_ALL=%s), but the process's decimal point "
                 "is \"%s\": the locale is not installed on this machine. scripts/setup.sh generates "
                 "de_DE.UTF-8; or run: localedef -i de_DE -c -f UTF-8 de_DE.UTF-8\n",
                 all ? all : "", numbers && numbers->decimal_point ? numbers->decimal_point : "");
    return false;
}

} // namespace test_locale
