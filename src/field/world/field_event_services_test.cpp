// The field's event services: answers from the current field map record, from the character
// manager while one exists, the map change, the environment's sky and held weather and the
// neutral answers once uninstalled.
#include "field/world/field_event_services.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "field/chara/fm_character_core.h"
#include "field/chara/fm_character_core_test_support.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_infomation.h"
#include "field/env/effect_placement.h"
#include "field/env/environment_manager.h"
#include "field/world/current_field_map.h"

namespace field_event_services_test {

// Runs the field's event services against state the tests build themselves: the global record, a
// character manager, the information table and an environment. No test makes a field world object,
// so answers come from the record or from the objects made on the spot. The record is global, so
// the fixture clears it before and after each test; a map, a player or a pointer to a destroyed
// environment would otherwise carry over into the next one. Some tests ask through the installed
// services, others call a local instance directly.
class FieldEventServicesTest : public ::testing::Test {
protected:
    void SetUp() override { clearCurrentFieldMap(); }
    void TearDown() override { clearCurrentFieldMap(); }
};

TEST_F(FieldEventServicesTest, AnswersFromTheRecordAndNeutralOnceUninstalled) {
    const float position[4] = {1.5f, -2.0f, 30.25f, 1.0f};
    setCurrentFieldMap(2, 19);
    setCurrentFieldArea(7);
    setCurrentFieldReady(false);
    setCurrentFieldPlayer(position, 0.75f);
    setCurrentFieldCharacters({4, 120, 9});
    {
        // Installed for this block only. The checks after the block rely on the services being
        // gone when this object is destroyed.
        const ScopedEventFieldServices installed(&fieldEventServices());
        EventFieldServices& services = eventFieldServices();
        EXPECT_TRUE(services.hasFieldWorld());
        EXPECT_EQ(services.currentFieldMapId(), 2);
        EXPECT_EQ(services.fieldAreaId(), 7);
        EXPECT_FALSE(services.isFieldWorldReady());
        float read[4] = {};
        ASSERT_TRUE(services.playerPosition(read));
        // Exact comparison of floats works here because the values are only copied, never
        // computed.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(read[i], position[i]) << i;
        float rotation = 0.0f;
        ASSERT_TRUE(services.playerRotation(rotation));
        EXPECT_EQ(rotation, 0.75f);
        for (const std::int32_t id : {4, 120, 9}) EXPECT_TRUE(services.hasCharacter(id)) << id;
        // The record's list is searched by plain value, so 0 and -1 are ordinary ids that are not
        // in it.
        for (const std::int32_t id : {-1, 0, 5}) EXPECT_FALSE(services.hasCharacter(id)) << id;

        // Writing the pose keeps the other half.
        const float moved[4] = {-8.0f, 0.5f, 2.0f, 0.0f};
        // The position is written before the rotation on purpose: x still being -8 after both
        // calls shows that the rotation write carried the new position along.
        services.setPlayerPosition(moved);
        services.setPlayerRotation(-1.25f);
        EXPECT_EQ(currentFieldMap().playerPosition[0], -8.0f);
        EXPECT_EQ(currentFieldMap().playerPosition[2], 2.0f);
        EXPECT_EQ(currentFieldMap().playerRotation, -1.25f);

        setCurrentFieldReady(true);
        EXPECT_TRUE(services.isFieldWorldReady());

        // Without a field world: nothing to answer, nothing to wait for, nothing written.
        clearCurrentFieldMap();
        EXPECT_FALSE(services.hasFieldWorld());
        EXPECT_EQ(services.currentFieldMapId(), -1);
        EXPECT_EQ(services.fieldAreaId(), -1);
        EXPECT_TRUE(services.isFieldWorldReady());
        EXPECT_FALSE(services.playerPosition(read));
        EXPECT_FALSE(services.playerRotation(rotation));
        services.setPlayerRotation(3.0f);
        // Writing a rotation must not bring a player into being in an empty record.
        EXPECT_FALSE(currentFieldMap().hasPlayer);
        EXPECT_FALSE(services.hasCharacter(4));
    }
    // A field world with a player but our services gone: the neutral answers.
    setCurrentFieldMap(2, 19);
    setCurrentFieldPlayer(position, 0.75f);
    setCurrentFieldCharacters({4});
    EventFieldServices& neutral = eventFieldServices();
    // The record now holds a map, a player and character 4, so the false and -1 answers below can
    // only come from a different object that does not look at the record.
    EXPECT_NE(&neutral, &fieldEventServices());
    float read[4] = {};
    EXPECT_FALSE(neutral.hasFieldWorld());
    EXPECT_EQ(neutral.currentFieldMapId(), -1);
    EXPECT_FALSE(neutral.playerPosition(read));
    EXPECT_FALSE(neutral.hasCharacter(4));
}

// The queries the event conditions and the return point make (the player in a box, a character
// on the map, the place to come back to), answered from the player and the manager's lists while
// a manager exists, not from the record.
TEST_F(FieldEventServicesTest, ThePlayerAndTheCharactersComeFromTheManager) {
    using fm_character_core_test::made;
    using fm_character_core_test::ProbeEnemy;
    using fm_character_core_test::ProbeObject;
    // These values differ from the pose the manager's player gets later, so each answer shows
    // which source it came from.
    const float stale[4] = {1.0f, 2.0f, 3.0f, 0.0f};
    setCurrentFieldMap(20, 18);
    setCurrentFieldPlayer(stale, 0.1f);
    setCurrentFieldCharacters({4, 120});
    const ScopedEventFieldServices installed(&fieldEventServices());
    EventFieldServices& services = eventFieldServices();
    // Constructing the manager is enough for the services to find it. It has no player yet, which
    // lets the next three checks show that an empty manager still shuts out the record.
    auto characters = std::make_unique<FMCharacterCore>();
    float read[4] = {};
    float rotation = 0.0f;
    EXPECT_FALSE(services.playerPosition(read)) << "a manager without a player";
    EXPECT_FALSE(services.playerRotation(rotation));
    EXPECT_FALSE(services.hasCharacter(4)) << "the record is not asked";

    FMPlayer* player = characters->createPlayer(0);
    ASSERT_NE(player, nullptr);
    player->setPosition({120.0f, 5.0f, -300.0f, 0.0f});
    player->setYaw(0.75f);
    characters->createPerson(40, 0, nullptr, {});
    // Asking for 41 is expected to fail below, while the person 40 and the object 9 are found.
    characters->addEnemy(made<ProbeEnemy>(41, 30));
    characters->objects.push_back(made<ProbeObject>(9));

    struct Query {
        const char* what;
        // A callable, not a ready value, so each question runs inside the loop in table order. The
        // row that moves the player must stay after the rows that read its first pose and before
        // the one that checks the record.
        std::function<bool()> ask;
        bool expected;
    };
    const std::vector<Query> queries = {
        {"the player's position",
         [&] {
             // The call comes first in the chain because it fills the array that the comparisons
             // after it read.
             return services.playerPosition(read) && read[0] == 120.0f && read[1] == 5.0f &&
                    read[2] == -300.0f;
         },
         true},
        {"its rotation", [&] { return services.playerRotation(rotation) && rotation == 0.75f; },
         true},
        {"the player on the map", [&] { return services.hasCharacter(0); }, true},
        {"a person", [&] { return services.hasCharacter(40); }, true},
        {"an object", [&] { return services.hasCharacter(9); }, true},
        {"a symbol by its character id", [&] { return services.hasCharacter(41); }, false},
        {"an id only the record lists", [&] { return services.hasCharacter(120); }, false},
        {"nobody", [&] { return services.hasCharacter(-1); }, false},
        {"the player moved back",
         [&] {
             const float back[4] = {-50.0f, 0.0f, 75.0f, 0.0f};
             services.setPlayerPosition(back);
             services.setPlayerRotation(-1.5f);
             return player->getPosition().x == -50.0f && player->getPosition().z == 75.0f &&
                    player->yaw() == -1.5f;
         },
         true},
        {"the record untouched",
         [&] {
             // The writes of -50 and -1.5 in the row before went to the manager's player, so the
             // record keeps its first values.
             return currentFieldMap().playerPosition[0] == 1.0f &&
                    currentFieldMap().playerRotation == 0.1f;
         },
         true},
    };
    for (const Query& q : queries) EXPECT_EQ(q.ask(), q.expected) << q.what;

    // The manager gone: the record answers again.
    characters.reset();
    // Destroying the manager also withdraws it from the services' lookup. The x read is the
    // record's 1, not the -50 last given to the manager's player.
    ASSERT_TRUE(services.playerPosition(read));
    EXPECT_EQ(read[0], 1.0f);
    EXPECT_TRUE(services.hasCharacter(120));
}

TEST_F(FieldEventServicesTest, AreaKindsOfTheInformationTable) {
    const ScopedEventFieldServices installed(&fieldEventServices());
    // Without the table no map has a kind.
    EXPECT_EQ(eventFieldServices().areaKindOfMap(0), -1);
    // This and the check before it must run before the table below is made, since its construction
    // is what lets the lookups find one.
    EXPECT_FALSE(isFieldMapKind19to21(0));

    FMDataInfomation table;
    table.load();
    struct Case {
        std::int32_t map, kind;
        bool kind19to21;
    };
    // The rows cover both sides of the tested kinds and the ends of the index range: 335 still has
    // a kind, while 336 and -1 have none and give -1.
    const Case cases[] = {
        {0, kFieldAreaKindTown, true},
        {3, kFieldAreaKindTown, true},
        {20, 18, false},
        {25, 8, false},
        {100, 21, true},
        {335, 21, true},
        {-1, -1, false},
        {336, -1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eventFieldServices().areaKindOfMap(c.map), c.kind) << c.map;
        // The free function and the table's static one must agree for each map, including those
        // without a record.
        EXPECT_EQ(isFieldMapKind19to21(c.map), c.kind19to21) << c.map;
        EXPECT_EQ(FMDataInfomation::isFieldMapKind19to21(c.map), c.kind19to21) << c.map;
    }
}

TEST_F(FieldEventServicesTest, ChangeMapMovesTheRecordToTheMapsDefaultEntry) {
    FMDataInfomation table;
    table.load();
    const float* entry = table.getMapEntry(20)->entryPosition;
    // Guards the test itself: if the entry's x were also 1, a player who was moved could not be
    // told from one who stayed.
    ASSERT_NE(entry[0], 1.0f);
    FieldEventServices services;

    // No field world: nothing moves.
    services.changeMap(20);
    EXPECT_FALSE(currentFieldMap().exists);
    EXPECT_EQ(currentFieldMap().mapIndex, -1);

    const float position[4] = {1.0f, 2.0f, 3.0f, 1.0f};
    setCurrentFieldMap(2, 19);
    setCurrentFieldArea(4);
    setCurrentFieldPlayer(position, 0.5f);
    services.changeMap(20);
    EXPECT_EQ(services.currentFieldMapId(), 20);
    EXPECT_EQ(currentFieldMap().areaKind, 18);
    // A map change replaces the map, its kind and the player's position; the area index set
    // earlier stays 4.
    EXPECT_EQ(currentFieldMap().areaIndex, 4);
    float read[4] = {};
    ASSERT_TRUE(services.playerPosition(read));
    for (int n = 0; n < 3; ++n) EXPECT_EQ(read[n], entry[n]) << n;
    EXPECT_EQ(read[3], 1.0f);

    // No such map: the map changes, its kind is unknown, the player stays.
    services.changeMap(kFieldMapCount);
    // The index is stored even though the table has no record for it. The kind falls back to -1,
    // and the player remains at map 20's entry, where the change before had put it.
    EXPECT_EQ(services.currentFieldMapId(), kFieldMapCount);
    EXPECT_EQ(currentFieldMap().areaKind, -1);
    ASSERT_TRUE(services.playerPosition(read));
    for (int n = 0; n < 3; ++n) EXPECT_EQ(read[n], entry[n]) << n;
}

TEST_F(FieldEventServicesTest, EnvironmentCallsReachTheFieldWorldsEnvironmentOnly) {
    EnvironmentManager environment;
    FieldEventServices services;

    // Neither a field world nor an environment, then a world without one: nothing is called.
    setCurrentFieldEnvironment(&environment);
    // The pointer is set but there is no field world, so it is not handed out.
    EXPECT_FALSE(services.hasEnvironment());
    setCurrentFieldMap(1, 19);
    setCurrentFieldEnvironment(nullptr);
    // The first pass has a world with a null environment. The end of the body then clears the
    // record and sets the environment again, so the second pass has an environment but no world.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_FALSE(services.hasEnvironment());
        EXPECT_EQ(services.skyPreset(), -1);
        services.setSky(7, true);
        services.holdWeather(7);
        services.refreshEffects();
        clearCurrentFieldMap();
        setCurrentFieldEnvironment(&environment);
    }
    // Had either pass reached the environment, preset 7 would have left a sky number or a weather
    // time behind.
    EXPECT_EQ(environment.skyPreset(), -1);
    EXPECT_EQ(environment.remainingMinutes(), 0);

    setCurrentFieldMap(1, 19);
    setCurrentFieldEnvironment(&environment);
    ASSERT_TRUE(services.hasEnvironment());
    EXPECT_EQ(services.skyPreset(), -1);
    // The number asked for is reported right away, with no update in between, for the immediate
    // and the blended form alike.
    services.setSky(8, true);
    EXPECT_EQ(services.skyPreset(), 8);
    services.setSky(13, false);
    EXPECT_EQ(services.skyPreset(), 13);
    EXPECT_EQ(environment.blendFraction(), 0.0f) << "no presets loaded: no blend starts";
}

// A lasting weather: the preset's weather with its time, and nothing queued after it.
TEST_F(FieldEventServicesTest, HoldingAWeatherKeepsARunningTimeAndEmptiesTheQueue) {
    EnvironmentManager environment;
    FieldEventServices services;
    setCurrentFieldMap(1, 19);
    // The record only borrows this address. The local is destroyed when the test body ends,
    // shortly before the fixture clears the pointer, so nothing may ask for the environment in
    // between.
    setCurrentFieldEnvironment(&environment);
    environment.rebuildWeatherQueue(false);
    // The queue needs an entry to start with, or finding it empty after the call would prove
    // nothing.
    ASSERT_EQ(environment.weatherQueue().size(), 1u);

    // The presets used here fit a weather that is the remainder of division by 6: 8 gives 2, 15
    // gives 3 and 6 gives 0.
    services.holdWeather(8);  // group 1, weather 2
    EXPECT_EQ(environment.weatherKind(), 2);
    EXPECT_EQ(environment.remainingMinutes(), EnvironmentManager::kWeatherMinutes);
    EXPECT_TRUE(environment.weatherQueue().empty());

    // A time still above zero marks a running weather; 100 staying 100 shows that the next call
    // does not restart it.
    environment.setRemainingMinutes(100);
    services.holdWeather(15);  // a weather runs: the kind changes, its time runs on
    EXPECT_EQ(environment.weatherKind(), 3);
    EXPECT_EQ(environment.remainingMinutes(), 100);

    // With no time left no weather runs, so the next call sets the full duration again.
    environment.setRemainingMinutes(0);
    services.holdWeather(6);
    EXPECT_EQ(environment.weatherKind(), 0);
    EXPECT_EQ(environment.remainingMinutes(), EnvironmentManager::kWeatherMinutes);
    // The placements outside a field start nothing.
    services.refreshEffects();
    // The set exists, so the refresh did reach it; the empty handle list shows that it started
    // nothing.
    ASSERT_NE(environment.placements(), nullptr);
    EXPECT_TRUE(environment.placements()->handles().empty());
}

}  // namespace field_event_services_test
