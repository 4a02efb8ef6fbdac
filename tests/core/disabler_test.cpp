// The disabler's open / delete / close sequence and the texts it reports, on a registry in memory.
#include "core/disabler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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
         [](MemoryRunRegistry& r) { r.addValue(RegistryHive::CurrentUser, kGainRunKey, kGainValueName); }, false, 0},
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
    registry.addValue(RegistryHive::CurrentUser, kGainRunKey, kGainValueName);

    ASSERT_TRUE(registry.deleteRunValue(kGainHive, kGainRunKey, kGainValueName));
    EXPECT_FALSE(registry.hasValue(kGainHive, kGainRunKey, kGainValueName));
    EXPECT_TRUE(registry.hasValue(kGainHive, kGainRunKey, "SoundMixer"));
    EXPECT_TRUE(registry.hasValue(RegistryHive::CurrentUser, kGainRunKey, kGainValueName));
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

} // namespace
