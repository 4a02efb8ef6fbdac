#include "platform/system_error_text.h"

#include <cstring>

#ifndef _WIN32
#include <locale.h>
#endif

std::string SystemErrorText(int errnoValue)
{
#ifdef _WIN32
    // The C runtime's texts on Windows do not follow the locale.
    return std::strerror(errnoValue);
#else
    // One "C" locale object for the process, made on first use (thread-safe), never freed.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (cLocale == static_cast<locale_t>(nullptr))
        return std::strerror(errnoValue);
    return strerror_l(errnoValue, cLocale);
#endif
}
