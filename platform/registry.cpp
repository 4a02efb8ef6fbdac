#include "platform/registry.h"

#ifdef _WIN32

#include "platform/win32_text.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

HKEY rootKey(RegistryHive hive)
{
    switch (hive) {
    case RegistryHive::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegistryHive::CurrentUser: return HKEY_CURRENT_USER;
    case RegistryHive::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegistryHive::Users: return HKEY_USERS;
    }
    return HKEY_LOCAL_MACHINE;
}

} // namespace

RegistryKey openRegistryKey(RegistryHive hive, const std::string& keyPath)
{
    // RegOpenKeyW would open the 64-bit view in a 64-bit program; the Ex form names the view.
    HKEY key = nullptr;
    if (RegOpenKeyExW(rootKey(hive), wideFromUtf8(keyPath).c_str(), 0, KEY_SET_VALUE | KEY_WOW64_32KEY, &key) !=
        ERROR_SUCCESS)
        return kNoRegistryKey;
    return reinterpret_cast<RegistryKey>(key);
}

bool deleteRegistryValue(RegistryKey key, const std::string& valueName)
{
    if (key == kNoRegistryKey)
        return false;
    return RegDeleteValueW(reinterpret_cast<HKEY>(key), wideFromUtf8(valueName).c_str()) == ERROR_SUCCESS;
}

void closeRegistryKey(RegistryKey key)
{
    if (key != kNoRegistryKey)
        RegCloseKey(reinterpret_cast<HKEY>(key));
}

#else

RegistryKey openRegistryKey(RegistryHive, const std::string&)
{
    return kNoRegistryKey;
}

bool deleteRegistryValue(RegistryKey, const std::string&)
{
    return false;
}

void closeRegistryKey(RegistryKey)
{
}

#endif
