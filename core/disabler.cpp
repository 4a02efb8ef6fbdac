#include "core/disabler.h"

RunRegistry::~RunRegistry() = default;

bool RunRegistry::deleteRunValue(RegistryHive hive, const std::string& keyPath, const std::string& valueName)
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

void MemoryRunRegistry::addValue(RegistryHive hive, const std::string& keyPath, const std::string& valueName)
{
    m_keys[{hive, keyPath}].insert(valueName);
}

bool MemoryRunRegistry::hasValue(RegistryHive hive, const std::string& keyPath, const std::string& valueName) const
{
    const auto key = m_keys.find({hive, keyPath});
    return key != m_keys.end() && key->second.count(valueName) != 0;
}

RunRegistry::KeyHandle MemoryRunRegistry::openKey(RegistryHive hive, const std::string& keyPath)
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
    if (open == m_open.end() || m_denied)
        return false;
    return m_keys[open->second].erase(valueName) != 0;
}

void MemoryRunRegistry::closeKey(KeyHandle key)
{
    ++m_closes;
    m_open.erase(key);
}

namespace {

class SystemRegistry : public RunRegistry {
protected:
    KeyHandle openKey(RegistryHive hive, const std::string& keyPath) override { return openRegistryKey(hive, keyPath); }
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
