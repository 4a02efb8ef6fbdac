// The disabler's open / delete / close sequence and the texts it reports, on a registry in memory.
#include "core/disabler.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

struct DeleteCase {
    const char* name;
    std::function<void(MemoryRunRegistry&)> prepare;
    bool deleted;
    int closes; // a key that never opened is not closed
};

TEST(Disabler, OnlyAnExistingTricklerValueIsReportedAsDisabled)
{
    const DeleteCase cases[] = {
        {"value present", [](MemoryRunRegistry& r) { r.addValue(kGainHive, kGainRunKey, kGainValueName); }, true, 1},
        {"key without the value", [](MemoryRunRegistry& r) { r.addValue(kGainHive, kGainRunKey, "Other"); }, false, 1},
        {"no Run key at all", [](MemoryRunRegistry&) {}, false, 0},
        {"value under the user's Run key only",
         [](MemoryRunRegistry& r) { r.addValue(RegistryRoot::CurrentUser, kGainRunKey, kGainValueName); }, false, 0},
        {"restricted user may not change the key",
         [](MemoryRunRegistry& r) {
             r.addValue(kGainHive, kGainRunKey, kGainValueName);
             r.denyChanges(true);
         },
         false, 1},
    };
    for (const DeleteCase& row : cases) {
        SCOPED_TRACE(row.name);
        MemoryRunRegistry registry;
        row.prepare(registry);
        const bool deleted = registry.deleteRunValue(kGainHive, kGainRunKey, kGainValueName);
        EXPECT_EQ(deleted, row.deleted);
        EXPECT_EQ(disableResultText(deleted),
                  row.deleted ? "GAIN spyware was successfully disabled." : "Error disabling GAIN spyware.");
        EXPECT_EQ(registry.openCount(), 1);
        EXPECT_EQ(registry.closeCount(), row.closes);
        EXPECT_EQ(registry.openKeyCount(), 0) << "a key was left open";
    }
}

TEST(Disabler, DeletionTouchesNoOtherValue)
{
    MemoryRunRegistry registry;
    registry.addValue(kGainHive, kGainRunKey, kGainValueName);
    registry.addValue(kGainHive, kGainRunKey, "SoundMixer");
    registry.addValue(RegistryRoot::CurrentUser, kGainRunKey, kGainValueName);

    ASSERT_TRUE(registry.deleteRunValue(kGainHive, kGainRunKey, kGainValueName));
    EXPECT_FALSE(registry.hasValue(kGainHive, kGainRunKey, kGainValueName));
    EXPECT_TRUE(registry.hasValue(kGainHive, kGainRunKey, "SoundMixer"));
    EXPECT_TRUE(registry.hasValue(RegistryRoot::CurrentUser, kGainRunKey, kGainValueName));
}

TEST(Disabler, ConfirmingTwiceReportsSuccessThenError)
{
    MemoryRunRegistry registry;
    registry.addValue(kGainHive, kGainRunKey, kGainValueName);
    EXPECT_EQ(disableResultText(registry.deleteRunValue(kGainHive, kGainRunKey, kGainValueName)),
              "GAIN spyware was successfully disabled.");
    EXPECT_EQ(disableResultText(registry.deleteRunValue(kGainHive, kGainRunKey, kGainValueName)),
              "Error disabling GAIN spyware.");
    EXPECT_EQ(registry.closeCount(), 2);
}

TEST(Disabler, WithoutAWindowsRegistryEveryDeletionFails)
{
    AbsentRunRegistry registry;
    EXPECT_FALSE(registry.deleteRunValue(kGainHive, kGainRunKey, kGainValueName));
#ifndef _WIN32
    EXPECT_FALSE(systemRunRegistry()->deleteRunValue(kGainHive, kGainRunKey, kGainValueName));
#endif
}

#ifdef _WIN32

// The machine-wide Run key of the system's registry (Wine's in CI), as the advertising component's
// 32-bit installer leaves it: values written in the registry's 32-bit view. The test's own Win32
// calls prepare and inspect it; the disabler goes through the platform layer.
class SystemRegistryTest : public ::testing::Test {
protected:
    static constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr const wchar_t* kNeighbour = L"QuorvelTestNeighbour";

    void SetUp() override
    {
        if (hasValue(L"Trickler", KEY_WOW64_32KEY) || hasValue(L"Trickler", KEY_WOW64_64KEY))
            GTEST_SKIP() << "this machine has a Trickler value of its own; it is left alone";
        if (!setValue(L"Trickler", KEY_WOW64_32KEY) || !setValue(kNeighbour, KEY_WOW64_32KEY))
            GTEST_SKIP() << "the machine-wide Run key cannot be changed by this user";
        m_prepared = true;
    }
    void TearDown() override
    {
        if (!m_prepared)
            return;
        deleteValue(L"Trickler", KEY_WOW64_32KEY);
        deleteValue(kNeighbour, KEY_WOW64_32KEY);
        deleteValue(L"Trickler", KEY_WOW64_64KEY);
    }

    static bool setValue(const wchar_t* name, REGSAM view)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return false;
        const wchar_t data[] = L"C:\\Program Files\\Advertising\\Trickler.exe";
        const LONG result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data);
        RegCloseKey(key);
        return result == ERROR_SUCCESS;
    }
    static bool hasValue(const wchar_t* name, REGSAM view)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
            return false;
        const LONG result = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr);
        RegCloseKey(key);
        return result == ERROR_SUCCESS;
    }
    static void deleteValue(const wchar_t* name, REGSAM view)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE | view, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, name);
            RegCloseKey(key);
        }
    }

private:
    bool m_prepared = false;
};

TEST_F(SystemRegistryTest, TheRunValueIsRemovedAndASecondRemovalReportsTheError)
{
    std::unique_ptr<RunRegistry> registry = systemRunRegistry();
    EXPECT_EQ(disableResultText(registry->deleteRunValue(kGainHive, kGainRunKey, kGainValueName)),
              "GAIN spyware was successfully disabled.");
    EXPECT_FALSE(hasValue(L"Trickler", KEY_WOW64_32KEY));
    EXPECT_TRUE(hasValue(kNeighbour, KEY_WOW64_32KEY)) << "no other value is touched";

    EXPECT_EQ(disableResultText(registry->deleteRunValue(kGainHive, kGainRunKey, kGainValueName)),
              "Error disabling GAIN spyware.");
    EXPECT_TRUE(hasValue(kNeighbour, KEY_WOW64_32KEY));
}

TEST_F(SystemRegistryTest, AMissingKeyReportsTheError)
{
    std::unique_ptr<RunRegistry> registry = systemRunRegistry();
    EXPECT_FALSE(registry->deleteRunValue(kGainHive, "SOFTWARE\\Quorvel Test\\No Such Key", kGainValueName));
    EXPECT_FALSE(registry->deleteRunValue(kGainHive, std::string(kGainRunKey) + "\\Missing", kGainValueName));
    EXPECT_TRUE(hasValue(L"Trickler", KEY_WOW64_32KEY)) << "the real value stays";
}

TEST_F(SystemRegistryTest, TheValueIsLookedForInTheViewOfThirtyTwoBitInstallers)
{
    // A 64-bit build sees the 64-bit view unless it asks; the installer's value is in the other one.
    ASSERT_TRUE(setValue(L"Trickler", KEY_WOW64_64KEY));
    const bool views = !hasValue(kNeighbour, KEY_WOW64_64KEY);
    EXPECT_TRUE(systemRunRegistry()->deleteRunValue(kGainHive, kGainRunKey, kGainValueName));
    EXPECT_FALSE(hasValue(L"Trickler", KEY_WOW64_32KEY));
    if (views) {
        EXPECT_TRUE(hasValue(L"Trickler", KEY_WOW64_64KEY)) << "the 64-bit view is another key";
    }
}

#endif

} // namespace
