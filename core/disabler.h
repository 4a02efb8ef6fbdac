#pragma once
// The advertising component disabler: the DivX 5 Pro installer registers an advertising component
// ("GAIN") to start at every log-on through the value "Trickler" of the machine-wide Run key. The
// disabler deletes that one value and reports whether the deletion succeeded. The registry sits
// behind RunRegistry so that the Windows registry, a platform without one, and tests all share the
// same open / delete / close sequence.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

// The registry's predefined root keys a key path can start from. The disabler's own names, so that
// its users need not see the platform layer; the same order as platform/registry.h.
enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users };

// The location of the advertising component's start-up entry.
inline constexpr RegistryRoot kGainHive = RegistryRoot::LocalMachine;
inline constexpr const char* kGainRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* kGainValueName = "Trickler";

// The question asked before anything is touched, three lines joined by CR LF.
inline constexpr const char* kGainQuestion = "The program will attempt to disable DivX pro's GAIN spyware by\r\n"
                                             "removing it from the registry. It has been tested under Win ME\r\n"
                                             "and XP for DivX 5.0 to 5.02. Are you sure you wish to continue?";
inline constexpr const char* kGainDisabledText = "GAIN spyware was successfully disabled.";
inline constexpr const char* kGainErrorText = "Error disabling GAIN spyware.";

class RunRegistry {
public:
    // An open key; kNoKey when the key could not be opened.
    using KeyHandle = std::uintptr_t;
    static constexpr KeyHandle kNoKey = 0;

    virtual ~RunRegistry();

    // Opens the key, deletes the named value, closes the key. The open is not checked on its own:
    // a key that cannot be opened makes the deletion fail. True when the deletion succeeded.
    virtual bool deleteRunValue(RegistryRoot hive, const std::string& keyPath, const std::string& valueName);

protected:
    virtual KeyHandle openKey(RegistryRoot hive, const std::string& keyPath) = 0;
    virtual bool deleteValue(KeyHandle key, const std::string& valueName) = 0;
    virtual void closeKey(KeyHandle key) = 0;
};

// The text shown after a deletion.
std::string disableResultText(bool deleted);

// A registry held in memory, for tests: keys with their value names, and counts of the calls made.
class MemoryRunRegistry : public RunRegistry {
public:
    void addValue(RegistryRoot hive, const std::string& keyPath, const std::string& valueName);
    bool hasValue(RegistryRoot hive, const std::string& keyPath, const std::string& valueName) const;
    // A key the user may open but not change, as the machine-wide key is for a restricted user.
    void denyChanges(bool denied) { m_denied = denied; }

    int openCount() const { return m_opens; }
    int deleteCount() const { return m_deletes; }
    int closeCount() const { return m_closes; }
    int openKeyCount() const { return static_cast<int>(m_open.size()); } // keys opened and not closed

protected:
    KeyHandle openKey(RegistryRoot hive, const std::string& keyPath) override;
    bool deleteValue(KeyHandle key, const std::string& valueName) override;
    void closeKey(KeyHandle key) override;

private:
    using KeyName = std::pair<RegistryRoot, std::string>;
    std::map<KeyName, std::set<std::string>> m_keys;
    std::map<KeyHandle, KeyName> m_open;
    KeyHandle m_nextHandle = 1;
    bool m_denied = false;
    int m_opens = 0;
    int m_deletes = 0;
    int m_closes = 0;
};

// A platform without a Windows registry: no key opens and no value exists, so every deletion fails.
class AbsentRunRegistry : public RunRegistry {
protected:
    KeyHandle openKey(RegistryRoot, const std::string&) override { return kNoKey; }
    bool deleteValue(KeyHandle, const std::string&) override { return false; }
    void closeKey(KeyHandle) override { }
};

// The system's registry: the Windows registry on Windows; elsewhere no key
// opens, as with AbsentRunRegistry.
std::unique_ptr<RunRegistry> systemRunRegistry();
