#pragma once
// The Windows registry, as far as the program uses it: open a key, delete one of its values, close
// it. On a system without a registry no key opens.
//
// Key paths and value names are UTF-8 text, given to the system's W functions as UTF-16. Keys are
// opened in the 32-bit view of the registry, where the 32-bit installers whose values the program
// removes wrote them; on 32-bit Windows that is the only view.

#include <cstdint>
#include <string>

// The predefined root keys a key path can start from.
enum class RegistryHive { ClassesRoot, CurrentUser, LocalMachine, Users };

// An open key; kNoRegistryKey when none is open.
using RegistryKey = std::uintptr_t;
inline constexpr RegistryKey kNoRegistryKey = 0;

// Opens the key for deleting its values; kNoRegistryKey when it does not exist, may not be changed by
// this user, or the system has no registry.
RegistryKey openRegistryKey(RegistryHive hive, const std::string& keyPath);
// True when the value was there and is now deleted.
bool deleteRegistryValue(RegistryKey key, const std::string& valueName);
void closeRegistryKey(RegistryKey key);
