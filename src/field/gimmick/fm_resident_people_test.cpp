// The residents' placing: people of the map made once, and the reserved ids 302..306 standing
// for another member of the squad, drawn once and kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <vector>

#include "field/chara/fm_character_core.h"
#include "field/chara/fm_npc.h"
#include "field/element/fm_element_core.h"
#include "field/element/fm_people_data_test_support.h"
#include "platform/win32/win32.h"
#include "save/state/event_state.h"
#include "save/state/user_data_party.h"

namespace fm_resident_people_test {
namespace {

using Data = fm_people_data_test::ScopedPeopleData;

// Runs placePeople on a real element core with made-up people data, and checks who stands on the
// map, which id they were placed as and which member was kept. The party and the player flag are
// global, so the fixture saves them before each test and restores them afterwards. A test sets its
// squad and entries first, seeds the generator where the draw matters, then places.
class FieldResidents : public ::testing::Test {
protected:
    void SetUp() override {
        savedPlayer = getEventFlag(kEventFlagCharaMaster);
        saved = userDataParty();
        savedValues = userDataPartyValues();
        resetPartyState();  // members that know their indices
        // Makes character 0 the player, so a 0 in a squad is left out of the candidates.
        setEventFlagSilently(kEventFlagCharaMaster, 0);
    }
    void TearDown() override {
        userDataParty() = saved;
        userDataPartyValues() = savedValues;
        setEventFlagSilently(kEventFlagCharaMaster, savedPlayer);
    }

    // The squad places in order; the rest empty.
    static void squad(std::initializer_list<std::int32_t> places) {
        std::int32_t* roster = userDataParty().words.roster;
        // Clearing every slot to -1 first keeps members of an earlier squad from becoming
        // candidates. The list must not be longer than kRosterSlots.
        std::fill(roster, roster + vantor::kRosterSlots, -1);
        std::copy(places.begin(), places.end(), roster);
    }
    void residents(std::initializer_list<std::int32_t> ids) {
        for (const std::int32_t id : ids) data.addPerson(Data::person(id));
        // Applied once, after the last entry. An entry that a test adds by hand goes in before
        // this call, as the evening one does.
        data.apply();
    }
    FMCharacterCore& characters() { return *elements.characterCore(); }
    std::vector<std::int32_t> peopleIds() {
        std::vector<std::int32_t> ids;
        for (const FMNpc* person : characters().people) ids.push_back(person->charaId);
        return ids;
    }
    // Whether placing drew exactly `draws` numbers from the generator seeded with `seed`.
    static bool drewExactly(unsigned seed, std::int32_t draws) {
        // Takes the running generator's next number, then reseeds, skips `draws` numbers and
        // compares the one after. With draws = 4, the fifth number of the seed must match. The
        // check itself uses up a number and reseeds, so it has to follow the placing directly,
        // with no other draw between.
        const int next = win32::rand();
        win32::srand(seed);
        for (std::int32_t i = 0; i < draws; ++i) win32::rand();
        return win32::rand() == next;
    }

    Data data;
    FMElementCore elements;
    std::int32_t savedPlayer = 0;
    PartyStateBlock saved;
    PartyValuesBlock savedValues{};
};

TEST_F(FieldResidents, EveryResidentNotOnTheMapIsMadeOnceFromItsEntry) {
    FieldNpcData evening = Data::person(22);
    // One time zone further on, wrapping from 3 to 0, so the entry is not selected now.
    evening.timeZone = (evening.timeZone + 1) % 4;
    data.addPerson(evening);
    residents({20, 21, 20});
    // Made before the placing, so 21 comes first in the expected order although its entry follows
    // that of 20.
    characters().createPerson(21, 0, nullptr, {});

    elements.placePeople(7);
    EXPECT_EQ(peopleIds(), (std::vector<std::int32_t>{21, 20}))
        << "21 is there already, 20 once, 22 lives here at another time";
    const FMNpc* made = characters().findPerson(20);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->placedAsId, 20);
    EXPECT_EQ(made->partyMember, 0);
    ASSERT_NE(made->placement, nullptr);
    EXPECT_EQ(made->placement->charaTag, 20);
    EXPECT_EQ(elements.peopleIdOverride, -1);
    EXPECT_TRUE(elements.calls.has("placePeople 7"));

    elements.placePeople(7);
    EXPECT_EQ(characters().getPersonCount(), 2) << "placing again adds nobody";
}

TEST_F(FieldResidents, TwoReservedEntriesMakeOneMemberWhoIsKeptForLaterPlacings) {
    squad({0, 3, 5});
    residents({302, 304});
    for (unsigned seed = 1; seed <= 8; ++seed) {
        characters().clearPeople();
        // Without this reset the member drawn with seed 1 would be reused, and the later seeds
        // would test nothing.
        elements.peopleIdOverride = -1;
        win32::srand(seed);
        elements.placePeople(7);
        ASSERT_EQ(characters().getPersonCount(), 1) << seed;
        const FMNpc* member = characters().getPersonAt(0);
        EXPECT_TRUE(member->charaId == 3 || member->charaId == 5) << seed;
        EXPECT_EQ(member->partyMember, 1) << seed;
        // Entry 304 then finds the kept member present and makes no second person.
        EXPECT_EQ(member->placedAsId, 302) << seed << ": the first entry made it";
        EXPECT_EQ(elements.peopleIdOverride, member->charaId) << seed;
    }

    // Chosen once: whatever the generator says, the kept member comes back from the first
    // entry after the people went.
    const std::int32_t kept = elements.peopleIdOverride;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        // Only the people go; peopleIdOverride stays set, so placing takes the path without a
        // draw.
        characters().clearPeople();
        win32::srand(seed);
        elements.placePeople(7);
        ASSERT_EQ(peopleIds(), (std::vector<std::int32_t>{kept})) << seed;
        EXPECT_EQ(characters().getPersonAt(0)->placedAsId, 302) << seed;
        EXPECT_EQ(characters().getPersonAt(0)->partyMember, 1) << seed;
    }
}

TEST_F(FieldResidents, APartyOfOneMakesNobodyForTheReservedEntries) {
    squad({0});
    residents({302, 303, 306});
    win32::srand(11);
    elements.placePeople(7);
    // Player 0 is no candidate, so the count is 0 and the entry is skipped before the generator is
    // touched.
    EXPECT_TRUE(drewExactly(11, 0)) << "no candidate: no try";
    EXPECT_EQ(characters().getPersonCount(), 0);
    EXPECT_EQ(elements.peopleIdOverride, -1);
}

TEST_F(FieldResidents, OnlyTheFirstThreeOtherMembersCanBeChosen) {
    // Four others are cut to three candidates, so the drawn index stays in 0..2 and never reaches
    // 8.
    squad({4, 0, 6, 7, 8});  // the player second: the others are 4, 6, 7, 8
    residents({303});
    std::set<std::int32_t> chosen;
    // The sets must match exactly, so the test needs enough seeds for 4, 6 and 7 each to be drawn
    // at least once.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        characters().clearPeople();
        elements.peopleIdOverride = -1;
        win32::srand(seed);
        elements.placePeople(7);
        ASSERT_EQ(characters().getPersonCount(), 1) << seed;
        chosen.insert(characters().getPersonAt(0)->charaId);
    }
    EXPECT_EQ(chosen, (std::set<std::int32_t>{4, 6, 7})) << "8 never";
}

TEST_F(FieldResidents, FourUnluckyTriesLeaveTheEntryEmptyUntilTheNextPlacing) {
    squad({0, 4, 6, 7, 8});
    residents({305});
    // All three candidates are on the map beforehand, so any pick is rejected. Member 8 is free
    // but lies beyond the candidate limit.
    for (const std::int32_t id : {4, 6, 7}) characters().createPerson(id, 0, nullptr, {});
    win32::srand(5);
    elements.placePeople(7);
    EXPECT_TRUE(drewExactly(5, 4)) << "four tries";
    EXPECT_EQ(characters().getPersonCount(), 3) << "every try hit a member on the map";
    EXPECT_EQ(elements.peopleIdOverride, -1);
    // The people made by hand must not be turned into party members by a failed try.
    for (const FMNpc* person : characters().people) EXPECT_EQ(person->partyMember, 0);

    characters().clearPeople();
    // The override is still -1, so this placing draws again. The checks below hold whichever
    // candidate comes out.
    elements.placePeople(7);
    ASSERT_EQ(characters().getPersonCount(), 1) << "the next placing tries again";
    const FMNpc* member = characters().getPersonAt(0);
    EXPECT_EQ(member->placedAsId, 305);
    EXPECT_EQ(member->partyMember, 1);
    EXPECT_EQ(elements.peopleIdOverride, member->charaId);
}

}  // namespace
}  // namespace fm_resident_people_test
