// Doll making's event services: the costume of a slot through the system data, the unlock pass
// over the costume tables, the recorded refreshes and triggers, and the neutral services.
#include "dollmake/costume/costume_event_services.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "dollmake/costume/costume_tables.h"
#include "save/image/system_data.h"

namespace costume_event_services_test {

// Runs the event services against the real system data record and costume tables. SetUp copies the
// whole record and TearDown puts it back, so tests may change slots and flags freely. Both also
// assign a fresh object to the shared services, because its counters would otherwise carry over
// from one test to the next. Some tests install the services and call them through the event
// interface; the others call them directly.
class CostumeEventServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = systemDataRecord();
        costumeEventServices() = CostumeEventServices{};
    }
    void TearDown() override {
        systemDataRecord() = m_saved;
        costumeEventServices() = CostumeEventServices{};
    }

private:
    SystemDataRecord m_saved{};
};

TEST_F(CostumeEventServicesTest, SlotsHoldTheSystemDatasWornCostumes) {
    {
        // Installed only until the inner block ends; after that, eventDollMakeServices() returns a
        // different object.
        const ScopedEventDollMakeServices installed(&costumeEventServices());
        EventDollMakeServices& services = eventDollMakeServices();
        services.setCostumeOfSlot(0, 1);
        services.setCostumeOfSlot(7, 2);
        services.setCostumeOfSlot(kSystemCostumeSlotCount, 9);  // no such slot
        services.setCostumeOfSlot(-1, 9);
        struct Case {
            std::int32_t slot, costume;
        };
        // Slots -1 and kSystemCostumeSlotCount lie just outside the range on either side, so they
        // read as -1 and not as the 9 passed for them above.
        const Case cases[] = {{0, 1}, {7, 2}, {-1, -1}, {kSystemCostumeSlotCount, -1}};
        for (const Case& c : cases) EXPECT_EQ(services.costumeOfSlot(c.slot), c.costume) << c.slot;
        EXPECT_EQ(getSlotCostume(0), 1);
        EXPECT_EQ(getSlotCostume(7), 2);
    }
    EventDollMakeServices& neutral = eventDollMakeServices();
    EXPECT_NE(&neutral, &costumeEventServices());
    EXPECT_EQ(neutral.costumeOfSlot(0), -1);
    // Slot 0 was given 1 above, so writing 2 here would show if the neutral service reached the
    // system data.
    neutral.setCostumeOfSlot(0, 2);
    neutral.refreshCostumeCharacters();
    neutral.recheckCostumeUnlocks(0, 0);
    EXPECT_EQ(getSlotCostume(0), 1);
    EXPECT_EQ(costumeEventServices().characterRefreshes, 0);
    EXPECT_EQ(costumeEventServices().unlockChecks, 0);
}

TEST_F(CostumeEventServicesTest, AConditionMatchesItsKindAndForKindsTwoToFiveItsValue) {
    struct Case {
        std::int32_t kind, value, conditionKind, conditionValue;
        bool matches;
    };
    // The rows sit on both edges of the compared range: kinds 2 and 5 look at the value, kinds 1
    // and 6 do not. {1, 5} matches {1, 0} although the values differ, while {3, 12} fails against
    // {4, 12} although they agree.
    const Case cases[] = {
        {0, 0, 0, 0, true},    {1, 5, 1, 0, true},  {7, 9, 7, 0, true},   {6, 3, 6, 4, true},
        {2, 4, 2, 4, true},    {2, 5, 2, 4, false}, {3, 12, 3, 12, true}, {5, 0, 5, 1, false},
        {3, 12, 4, 12, false}, {1, 0, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(costumeUnlockMatches(c.kind, c.value, c.conditionKind, c.conditionValue),
                  c.matches)
            << c.kind << " " << c.value << " against " << c.conditionKind << " "
            << c.conditionValue;
}

TEST_F(CostumeEventServicesTest, TheUnlockPassSetsMatchingClearFlagsOnly) {
    // Clears every costume flag the system data holds, beyond the table's rows too, so the later
    // check just past the table starts from 0.
    for (std::int32_t row = 0; row < kSystemCostumeCount; ++row) setCostumeFlag(row, 0);
    setAccHeadFlag(0, 0);
    setAccFaceFlag(0, 0);
    CostumeEventServices& services = costumeEventServices();

    // No row has a kind-3 condition.
    services.recheckCostumeUnlocks(3, 40);
    for (std::int32_t row = 0; row < kCostumeRecordCount; ++row) EXPECT_EQ(getCostumeFlag(row), 0);
    EXPECT_EQ(services.unlockChecks, 1);
    EXPECT_EQ(services.lastUnlockTrigger[0], 3);
    EXPECT_EQ(services.lastUnlockTrigger[1], 40);

    // The rows earned with kind 1, then those owned from the start.
    services.recheckCostumeUnlocks(1, 0);
    // Kind 1 has to run before kind 0: only at this point do set and clear rows differ, which
    // shows that the pass picks rows by their condition.
    for (std::int32_t row = 0; row < kCostumeRecordCount; ++row)
        EXPECT_EQ(getCostumeFlag(row), getCostumeRecord(row)->lockKind == 1 ? 1 : 0) << row;
    EXPECT_EQ(getAccHeadFlag(0), 0);
    services.recheckCostumeUnlocks(0, 0);
    for (std::int32_t row = 0; row < kCostumeRecordCount; ++row)
        EXPECT_EQ(getCostumeFlag(row), 1) << row;
    EXPECT_EQ(getAccHeadFlag(0), 1);
    EXPECT_EQ(getAccFaceFlag(0), 1);
    // Flags past the tables are left alone, and a flag already set is never cleared.
    EXPECT_EQ(getCostumeFlag(kCostumeRecordCount), 0);
    // The passes for kinds 1 and 0 have set every costume row, so none has kind 9 and this pass
    // matches no costume.
    services.recheckCostumeUnlocks(9, 0);
    for (std::int32_t row = 0; row < kCostumeRecordCount; ++row)
        EXPECT_EQ(getCostumeFlag(row), 1) << row;
    // Triggers 3, 1, 0 and 9 make four passes; those that set nothing count too.
    EXPECT_EQ(services.unlockChecks, 4);
}

TEST_F(CostumeEventServicesTest, RefreshesAreCounted) {
    const ScopedEventDollMakeServices installed(&costumeEventServices());
    // Called through the interface but counted on the shared object, which SetUp left at 0.
    eventDollMakeServices().refreshCostumeCharacters();
    eventDollMakeServices().refreshCostumeCharacters();
    EXPECT_EQ(costumeEventServices().characterRefreshes, 2);
}

}  // namespace costume_event_services_test
