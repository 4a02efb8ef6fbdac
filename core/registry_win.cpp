// The Windows registry behind RunRegistry, through RegOpenKeyA, RegDeleteValueA and RegCloseKey.
// Key paths and value names go to the system as 8-bit text in the system code page.
#ifdef _WIN32

#include "core/disabler.h"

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

class WindowsRunRegistry : public RunRegistry {
protected:
    KeyHandle openKey(RegistryHive hive, const std::string& keyPath) override
    {
        HKEY key = nullptr;
        if (RegOpenKeyA(rootKey(hive), keyPath.c_str(), &key) != ERROR_SUCCESS)
            return kNoKey;
        return reinterpret_cast<KeyHandle>(key);
    }

    bool deleteValue(KeyHandle key, const std::string& valueName) override
    {
        return RegDeleteValueA(reinterpret_cast<HKEY>(key), valueName.c_str()) == ERROR_SUCCESS;
    }

    void closeKey(KeyHandle key) override { RegCloseKey(reinterpret_cast<HKEY>(key)); }
};

} // namespace

std::unique_ptr<RunRegistry> systemRunRegistry()
{
    return std::make_unique<WindowsRunRegistry>();
}

#endif
