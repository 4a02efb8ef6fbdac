#include "core/disabler.h"

#include "platform/registry.h"

#include <type_traits>

RunRegistry::~RunRegistry() = default;

bool RunRegistry::deleteRunValue(RegistryRoot hive, const std::string& keyPath, const std::string& valueName)
{
    const KeyHandle key = openKey(hive, keyPath);
    // A failed open leaves no key, and deleting from no key fails like any other deletion.
    const bool deleted = key != kNoKey && deleteValue(key, valueName);
    if (key != kNoKey)
        closeKey(key);
    return deleted;
}

std::string disableResultText(bool deleted)
{
    return deleted ? kGainDisabledText : kGainErrorText;
}

void MemoryRunRegistry::addValue(RegistryRoot hive, const std::string& keyPath, const std::string& valueName)
{
    m_keys[{hive, keyPath}].insert(valueName);
}

bool MemoryRunRegistry::hasValue(RegistryRoot hive, const std::string& keyPath, const std::string& valueName) const
{
    const auto key = m_keys.find({hive, keyPath});
    return key != m_keys.end() && key->second.count(valueName) != 0;
}

RunRegistry::KeyHandle MemoryRunRegistry::openKey(RegistryRoot hive, const std::string& keyPath)
{
    ++m_opens;
    if (m_keys.find({hive, keyPath}) == m_keys.end())
        return kNoKey;
    const KeyHandle handle = m_nextHandle++;
    m_open.emplace(handle, KeyName{hive, keyPath});
    return handle;
}

bool MemoryRunRegistry::deleteValue(KeyHandle key, const std::string& valueName)
{
    ++m_deletes;
    const auto open = m_open.find(key);
    // Denial fails the deletion, not the open, so the key still has to be closed.
    if (open == m_open.end() || m_denied)
        return false;
    // erase gives 0 for an absent value, which counts as failure.
    return m_keys[open->second].erase(valueName) != 0;
}

void MemoryRunRegistry::closeKey(KeyHandle key)
{
    ++m_closes;
    m_open.erase(key);
}

namespace {

static_assert(static_cast<int>(RegistryHive::ClassesRoot) == static_cast<int>(RegistryRoot::ClassesRoot) &&
                  static_cast<int>(RegistryHive::CurrentUser) == static_cast<int>(RegistryRoot::CurrentUser) &&
                  static_cast<int>(RegistryHive::LocalMachine) == static_cast<int>(RegistryRoot::LocalMachine) &&
                  static_cast<int>(RegistryHive::Users) == static_cast<int>(RegistryRoot::Users),
              "the disabler's root keys are the platform's, in the same order");
static_assert(std::is_same_v<RunRegistry::KeyHandle, RegistryKey>, "a key handle holds the platform's key");

class SystemRegistry : public RunRegistry {
protected:
    KeyHandle openKey(RegistryRoot hive, const std::string& keyPath) override
    {
        const KeyHandle key = openRegistryKey(static_cast<RegistryHive>(hive), keyPath);
        return key == kNoRegistryKey ? kNoKey : key;
    }
    bool deleteValue(KeyHandle key, const std::string& valueName) override
    {
        return deleteRegistryValue(key, valueName);
    }
    void closeKey(KeyHandle key) override { closeRegistryKey(key); }
};

} // namespace

std::unique_ptr<RunRegistry> systemRunRegistry()
{
    return std::make_unique<SystemRegistry>();
}
