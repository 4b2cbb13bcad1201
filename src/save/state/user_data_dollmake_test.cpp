// The doll-making values: the accessors' ranges and keep values, and the one store of the
// character selections that member 1's recalculation reads.
#include "save/state/user_data_dollmake.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "data/items/item_data.h"
#include "data/items/item_services_test_support.h"
#include "data/party/party_member.h"
#include "data/party/party_services.h"
#include "save/state/user_data_party.h"

namespace {

// Exercises the doll-making setters and getters on their shared state, which the fixture resets
// before and after each test. The first test moves the values off their defaults and checks what a
// reset leaves. The second feeds values and indices from both sides of the accepted ranges. The
// last one sets up item data, item services and party state, so that a selection can be followed
// into a party member's recalculated parameters.
class DollmakeStateTest : public ::testing::Test {
protected:
    void SetUp() override { resetDollmake(); }
    void TearDown() override { resetDollmake(); }
};

TEST_F(DollmakeStateTest, ANewGameFlagsFormZeroOnlyInModeFour) {
    setDollFormFlag(7, 1);
    setDollForm(7);
    setDollmakeMode(2);
    setDollParameter(3, 9);
    setDollmakeSelection(6, 4);
    setDollTutorialDone(50, 1);
    resetDollmake();
    EXPECT_TRUE(isDollFormFlagSet(0));
    EXPECT_FALSE(isDollFormFlagSet(7));
    EXPECT_EQ(countDollFormFlags(), 1);
    EXPECT_EQ(dollForm(), 0);
    EXPECT_EQ(dollmakeMode(), 4);
    EXPECT_EQ(dollParameter(3), 0);
    EXPECT_EQ(getDollmakeSelection(6), 0);
    EXPECT_FALSE(isDollTutorialDone(50));
}

TEST_F(DollmakeStateTest, KeepValuesAndIndicesOutsideTheirRanges) {
    setDollForm(12);
    setDollForm(20);
    EXPECT_EQ(dollForm(), 12);
    setDollForm(-1);
    EXPECT_EQ(dollForm(), 12);
    setDollForm(3);
    EXPECT_EQ(dollForm(), 3);

    setDollmakeMode(5);
    setDollmakeMode(7);
    // The rejected 7 and -1 have to leave the stored 5 alone rather than pull it to a bound.
    setDollmakeMode(-1);
    EXPECT_EQ(dollmakeMode(), 5);

    for (const std::int32_t id : {-1, 20}) {
        setDollFormFlag(id, 1);
        EXPECT_FALSE(isDollFormFlagSet(id));
    }
    setDollFormFlag(19, 2);
    EXPECT_TRUE(isDollFormFlagSet(19));
    // The reset already set flag 0, so with flag 19 the count is 2; ids -1 and 20 added nothing,
    // and the stored value 2 counts as one set flag.
    EXPECT_EQ(countDollFormFlags(), 2);

    setDollParameter(4, 8);
    EXPECT_EQ(dollParameter(4), 0);
    setDollParameter(0, 8);
    EXPECT_EQ(dollParameter(0), 8);

    setDollmakeSelection(7, 9);
    setDollmakeSelection(-1, 9);
    EXPECT_EQ(getDollmakeSelection(7), 0);
    // Reading all slots back shows that the rejected writes did not land in a neighbouring one.
    for (std::int32_t i = 0; i < kDollmakeValues; ++i) EXPECT_EQ(getDollmakeSelection(i), 0);

    setDollTutorialDone(51, 1);
    setDollTutorialDone(-1, 1);
    EXPECT_FALSE(isDollTutorialDone(51));
    setDollTutorialDone(0, 1);
    EXPECT_TRUE(isDollTutorialDone(0));
}

TEST_F(DollmakeStateTest, ASelectionSetHereReachesMemberOnesRecalculation) {
    vantor::ItemData::destroy();
    vantor::ItemData::create();
    vantor::itemData().items.resize(947);
    vantor::testing_support::RecordingItemServices items;
    vantor::testing_support::ScopedItemServices itemScope{items};
    installPartySaveServices();
    resetPartyState();

    vantor::PartyMember& member = *getPartyData(1);
    vantor::PartyMember& other = *getPartyData(2);
    // The baselines come from a recalculation with all selections at 0, so the later differences
    // of 5 and 3 come from the selections alone.
    member.recalcParams();
    other.recalcParams();
    const std::int32_t hp = member.params[vantor::partyFinalParam(0)];
    const std::int32_t mp = member.params[vantor::partyFinalParam(1)];
    const std::int32_t otherHp = other.params[vantor::partyFinalParam(0)];
    setDollmakeSelection(0, 5);  // the first value adds to HP, the second to MP
    setDollmakeSelection(1, 3);
    member.recalcParams();
    EXPECT_EQ(member.params[vantor::partyFinalParam(0)], hp + 5);
    EXPECT_EQ(member.params[vantor::partyFinalParam(1)], mp + 3);

    // Other members do not read them.
    other.recalcParams();
    EXPECT_EQ(other.params[vantor::partyFinalParam(0)], otherHp);

    resetDollmake();
    // The fixture's teardown resets only the doll-making values, so party state, save services and
    // item data are put back here.
    resetPartyState();
    uninstallPartySaveServices();
    vantor::ItemData::destroy();
}

}  // namespace
