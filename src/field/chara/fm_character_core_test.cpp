// The character manager's lists: the lookup's precedence and activation, the creation of the
// player, people and objects with their refusals, removal and the player's accessors.
#include "field/chara/fm_character_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "event/chara/chara.h"
#include "event/services/running_mode_test_support.h"
#include "field/chara/fm_character_core_test_support.h"
#include "field/data/fm_data_npc_xml.h"
#include "save/state/event_state.h"
#include "testing/expect_vector4.h"

namespace fm_character_core_test {
namespace {

// Checks the character manager against real characters, each test building its own FMCharacterCore
// on the stack. Characters from made are handed over through the add calls or pushed straight into
// the lists, and from then on belong to the manager. The outcomes also depend on state outside the
// manager: the running game mode, event flag 5 and the FMPlayer instance, so tests set these for a
// scope or put them back. LentCharacters covers the opposite case, where the test keeps ownership.
constexpr std::int32_t kLeader = 0;  // the player character id of a new game

TEST(FieldCharacterCoreLookup, FindsInPrecedenceAndActivatesWhatItFinds) {
    FMCharacterCore core;
    ProbeNpc* first = made<ProbeNpc>(5);
    ProbeNpc* twin = made<ProbeNpc>(5);
    core.addPerson(first);
    core.addPerson(twin);
    ProbeEnemy* wolf = made<ProbeEnemy>(7, 30);
    ProbeEnemy* touched = made<ProbeEnemy>(8, 31);
    core.addEnemy(wolf);
    core.addEnemy(touched);
    // The contact check gives the touched symbol's engine character the event id 391.
    touched->setupChara(8, 0, -1, true);
    // Fatal, because the next line writes through the pointer.
    ASSERT_NE(touched->chara, nullptr);
    // Only the engine character's id changes; touched itself keeps 8. A lookup of 391 can
    // therefore succeed only by looking at the engine character.
    touched->chara->charaId = 391;
    FMObject* chest = made<ProbeObject>(9);
    // Pushed directly because createObject refuses without a running game mode, and this test
    // starts none.
    core.objects.push_back(chest);
    FMPlayer* player = made<FMPlayer>();
    player->charaId = 12;
    core.player = player;
    // Everyone but first is marked as already active, so first is the one character whose
    // activation a find can trigger.
    for (FMICharacter* c : std::vector<FMICharacter*>{twin, wolf, touched, chest, player})
        c->activated = 1;
    first->clearActivated();

    struct Case {
        std::int32_t charaId, key;
        const FMICharacter* found;
        bool has;  // the character-exists condition: no event ids
    };
    // Where both numbers match something, the row shows who wins: 12 with key 30 fits the player
    // and wolf, and wolf is expected. The row for 391 is the one where find succeeds but has does
    // not.
    const Case cases[] = {
        {5, -1, first, true},       // two people of one id: the first
        {5, 30, first, true},       // a person before any symbol
        {-1, 30, wolf, true},       // the symbol by its symbol id
        {391, -1, touched, false},  // the symbol by its engine character's event id
        {9, -1, chest, true},      {9, 31, touched, true},  // a symbol before an object
        {12, -1, player, true},    {12, 30, wolf, true},    // a symbol before the player
        {13, -1, nullptr, false},  {-1, -1, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.charaId) + " " + std::to_string(c.key));
        EXPECT_EQ(core.findCharacter(c.charaId, c.key), c.found);
        EXPECT_EQ(core.hasCharacter(c.charaId, c.key), c.has);
    }
    // The first two rows both find first, yet the count stays at 1: once activated is set, a
    // further find does not activate again.
    EXPECT_EQ(first->activations, 1) << "activated once, by the first find";
    EXPECT_TRUE(first->lastImmediate);
    EXPECT_EQ(first->activated, 1);
    // twin shares id 5 but is never the one found, so no lookup reaches it.
    EXPECT_EQ(twin->activations, 0);
    EXPECT_EQ(core.findPerson(5), first);
    EXPECT_EQ(core.findEnemyBySymbolId(31), touched);

    // Positions and anchors go through the same lookup; nothing found answers zero.
    first->setPosition({100.0f, 5.0f, -40.0f, 0.0f});
    Z64_EXPECT_VEC4_EQ(core.getCharacterPosition(5), 100.0f, 5.0f, -40.0f, 0.0f);
    Z64_EXPECT_VEC4_EQ(core.getCharacterPositionForCamera(5), 100.0f, 5.0f, -40.0f, 0.0f);
    Z64_EXPECT_VEC4_EQ(core.getCharacterPosition(13), 0.0f, 0.0f, 0.0f, 0.0f);
    // No brain: no rotation.
    Z64_EXPECT_VEC4_EQ(core.getCharacterRotation(12), 0.0f, 0.0f, 0.0f, 0.0f);

    // The lists in order: people, symbols, the player (objects are not listed).
    std::vector<FMICharacter*> all;
    core.collectCharacters(all);
    // chest is in core.objects at this point and still missing from the expected list.
    EXPECT_EQ(all, (std::vector<FMICharacter*>{first, twin, wolf, touched, player}));
    EXPECT_EQ(core.getPersonAt(1), twin);
    // Two people are listed, so 2 is one past the end. An index outside the list, on either side,
    // gives null.
    EXPECT_EQ(core.getPersonAt(2), nullptr);
    EXPECT_EQ(core.getPersonAt(-1), nullptr);
    EXPECT_EQ(core.getEnemyAt(-1), nullptr);
}

// One manager is worn down step by step, so each expectation depends on the removals before it. It
// starts with two people of id 5, symbols 30, 30 and 31, and player 12.
TEST(FieldCharacterCoreLists, RemovalTakesTheFirstMatchAndRefusesWhatIsNotThere) {
    FMCharacterCore core;
    ProbeNpc* first = made<ProbeNpc>(5);
    ProbeNpc* twin = made<ProbeNpc>(5);
    core.addPerson(first);
    core.addPerson(twin);
    core.addTalkingCharacter(first);
    core.addEnemy(made<ProbeEnemy>(7, 30));
    core.addEnemy(made<ProbeEnemy>(8, 30));
    core.addEnemy(made<ProbeEnemy>(9, 31));
    core.player = made<FMPlayer>();
    core.player->charaId = 12;

    EXPECT_TRUE(core.removePerson(5));
    EXPECT_EQ(core.findPerson(5), twin) << "the first of the two went";
    // After the removal the test uses first only as a pointer value and never reads through it.
    EXPECT_FALSE(core.isTalking(first)) << "and with it its talk";
    // Takes twin, the last person with id 5. Symbol 31 matches the key as well but stays, which is
    // why three symbols are still counted below.
    EXPECT_TRUE(core.removeCharacter(5, 31)) << "a person before a symbol";
    EXPECT_EQ(core.getPersonCount(), 0);
    EXPECT_EQ(core.getEnemyCount(), 3);
    // The order differs from findCharacter here: a find with a matching symbol key prefers the
    // symbol to the player, a removal takes the player first.
    EXPECT_TRUE(core.removeCharacter(12, 31)) << "the player before a symbol";
    EXPECT_EQ(core.getPlayer(), nullptr);
    // Nobody has id 99, so the key decides. Symbol 30 of character 7 goes, leaving characters 8
    // and 9.
    EXPECT_TRUE(core.removeCharacter(99, 30));
    ASSERT_EQ(core.getEnemyCount(), 2);
    EXPECT_EQ(core.getEnemyAt(0)->charaId, 8) << "the first symbol of that id went";
    EXPECT_FALSE(core.removeCharacter(99, 77));
    EXPECT_FALSE(core.removePerson(5));
    // Takes character 8, the last with symbol 30, so the same call fails the second time and only
    // character 9 with symbol 31 remains.
    EXPECT_TRUE(core.removeEnemySymbol(30, 0));
    EXPECT_FALSE(core.removeEnemySymbol(30, 0));
    EXPECT_EQ(core.getEnemyCount(), 1);

    FMObject* stray = nullptr;
    // removeObject works on the caller's pointer variable, so even the null case needs a named
    // one.
    EXPECT_FALSE(core.removeObject(stray));
    FMObject* chest = made<ProbeObject>(9);
    FMObject* other = made<ProbeObject>(10);
    core.objects.push_back(chest);
    EXPECT_FALSE(core.removeObject(other)) << "not in the list";
    EXPECT_NE(other, nullptr);
    // A refused object stays with the caller, pointer intact, so the test has to delete it itself.
    vantor::deleteObject(other);
    EXPECT_TRUE(core.removeObject(chest));
    EXPECT_EQ(chest, nullptr) << "the caller's slot is cleared";
    EXPECT_EQ(core.getObjectCount(), 0);
}

TEST(FieldCharacterCoreCreation, PeopleWithAndWithoutARecord) {
    FMCharacterCore core;
    struct Case {
        std::uint8_t noCollision, noGravity;
        bool collision, gravity;
    };
    // The record's flags are negative and the character's are positive: a 1 in noCollision expects
    // collision off. The four rows show that neither flag affects the other.
    const Case cases[] = {
        {0, 0, true, true}, {1, 0, false, true}, {0, 1, true, false}, {1, 1, false, false}};
    std::int32_t id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(id);
        FieldNpcData record;
        record.charaTag = id;
        record.posX = 2.5f;
        record.posY = -1.0f;
        record.posZ = 12.0f;
        record.noCollisionFlag = c.noCollision;
        record.noGravityFlag = c.noGravity;
        // The position passed here differs from the record's in every axis, so using the wrong
        // source would show. The record's 2.5, -1 and 12 become 250, -100 and 1200, a factor of
        // 100.
        FMNpc* person = core.createPerson(id, 0, &record, {7.0f, 8.0f, 9.0f, 0.0f});
        ASSERT_NE(person, nullptr);
        // The person keeps the record's address, not a copy, so the record has to outlive the
        // person.
        EXPECT_EQ(person->placement, &record);
        EXPECT_EQ(person->isCollisionEnabled(), c.collision);
        EXPECT_EQ(person->isGravityEnabled(), c.gravity);
        // The record's metres, not the given position.
        Z64_EXPECT_VEC4_EQ(person->getPosition(), 250.0f, -100.0f, 1200.0f, 0.0f);
        ++id;
        // The record lives in this loop only.
        core.clearPeople();
    }

    // Without a record: the given position, the flags as the character's own set-up leaves
    // them.
    FMNpc reference(50, kMotionFWait, kBrainKindNpc, 0, -1, nullptr);
    // The reference gets its collision by hand and never enters the manager. Comparing with it
    // avoids fixing the default flag values in the test, and it does not count towards the single
    // person expected at the end.
    reference.createCollision();
    FMNpc* person = core.createPerson(50, 0, nullptr, {7.0f, 8.0f, 9.0f, 0.0f});
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->placement, nullptr);
    EXPECT_EQ(person->isCollisionEnabled(), reference.isCollisionEnabled());
    EXPECT_EQ(person->isGravityEnabled(), reference.isGravityEnabled());
    Z64_EXPECT_VEC4_EQ(person->getPosition(), 7.0f, 8.0f, 9.0f, 0.0f);
    EXPECT_EQ(core.createPerson(-1, 0, nullptr, {}), nullptr);
    EXPECT_EQ(core.getPersonCount(), 1);
}

TEST(FieldCharacterCoreCreation, SpawnRefusesThePlayersIdAndAnExistingPerson) {
    const std::int32_t savedLeader = getPlayerCharaId();
    // The free getPlayerCharaId follows event flag 5, which outlives this test, hence the saved
    // value and its restoration at the end.
    setEventFlagSilently(5, kLeader);
    ASSERT_EQ(getPlayerCharaId(), kLeader);
    {
        // This manager never gets a player, so the refusal of kLeader comes from the event state
        // and not from core.player.
        FMCharacterCore core;
        ASSERT_NE(core.createPerson(3, 0, nullptr, {50.0f, 0.0f, 0.0f, 0.0f}), nullptr);
        struct Case {
            std::int32_t id;
            bool made;
        };
        // Id 3 is refused because that person was created just above. addPerson, by contrast,
        // accepts two people of one id.
        const Case cases[] = {{kLeader, false}, {3, false}, {-1, false}, {4, true}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            const std::int32_t before = core.getPersonCount();
            FMNpc* spawned = core.spawnPerson(c.id, 2);
            EXPECT_EQ(spawned != nullptr, c.made);
            EXPECT_EQ(core.getPersonCount(), before + (c.made ? 1 : 0));
            // Refused rows end here, as there is no person to inspect.
            if (spawned == nullptr) continue;
            EXPECT_EQ(spawned->placement, nullptr);
            Z64_EXPECT_VEC4_EQ(spawned->getPosition(), 0.0f, 0.0f, 0.0f, 0.0f);
        }
        EXPECT_EQ(core.findPerson(3)->getPosition().x, 50.0f) << "the existing one is untouched";
    }
    setEventFlagSilently(5, savedLeader);
}

TEST(FieldCharacterCoreCreation, ObjectsNeedAGameMode) {
    FMCharacterCore core;
    EXPECT_EQ(core.createObject(9, true), nullptr) << "no game mode";
    EXPECT_EQ(core.getObjectCount(), 0);
    {
        // The mode runs only to the end of this block, so the clearObjects call after it meets no
        // game mode again.
        ScopedRunningMode field(kSlotFieldMode);
        EXPECT_EQ(core.createObject(-1, true), nullptr);
        FMObject* chest = core.createObject(9, true);
        ASSERT_NE(chest, nullptr);
        EXPECT_EQ(chest->collisionActive, 0) << "an obstacle, not a mover";
        EXPECT_EQ(core.findCharacter(9, -1), chest);
    }
    EXPECT_FALSE(core.clearObjects()) << "no game mode: nothing is cleared";
    // The refused clear leaves the chest listed, and the same call succeeds once a mode runs
    // again.
    EXPECT_EQ(core.getObjectCount(), 1);
    ScopedRunningMode field(kSlotFieldMode);
    EXPECT_TRUE(core.clearObjects());
    EXPECT_EQ(core.getObjectCount(), 0);
}

TEST(FieldCharacterCorePlayer, CreatedForTheIdAndPlacedThroughTheManager) {
    FMCharacterCore core;
    // Without a player the id reads -1, while position and rotation read zero.
    EXPECT_EQ(core.getPlayerCharaId(), -1);
    Z64_EXPECT_VEC4_EQ(core.getPlayerPosition(), 0.0f, 0.0f, 0.0f, 0.0f);
    Z64_EXPECT_VEC4_EQ(core.getPlayerRotation(), 0.0f, 0.0f, 0.0f, 0.0f);
    core.setPlayerPosition({1.0f, 2.0f, 3.0f, 0.0f});  // no player: nothing
    core.setPlayerYaw(1.0f);
    // Input without a player still answers true.
    EXPECT_TRUE(core.playerInput(0.1f, 0.0f));

    FMPlayer* first = core.createPlayer(kLeader);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FMPlayer::instance(), first);
    EXPECT_EQ(core.getPlayerCharaId(), kLeader);
    EXPECT_NE(first->chara, nullptr) << "its engine character comes with it";
    EXPECT_TRUE(first->hasBrain()) << "the pad brain";
    EXPECT_EQ(first->motionTag, kMotionFWait);

    core.setPlayerPosition({2000.0f, 0.0f, 1000.0f, 0.0f});
    core.setPlayerYaw(1.5707964f);
    Z64_EXPECT_VEC4_EQ(core.getPlayerPosition(), 2000.0f, 0.0f, 1000.0f, 0.0f);
    // Yaw is the y component of the rotation, in radians; the value is a quarter turn.
    EXPECT_FLOAT_EQ(core.getPlayerRotation().y, 1.5707964f);
    core.setPlayerRotation({0.0f, -0.5f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(first->yaw(), -0.5f);

    // A second one replaces the first; -1 makes none.
    FMPlayer* second = core.createPlayer(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(FMPlayer::instance(), second);
    // Asking for -1 still removes the current player, so both the manager and FMPlayer::instance
    // end up null.
    EXPECT_EQ(core.createPlayer(-1), nullptr);
    EXPECT_EQ(core.getPlayer(), nullptr);
    EXPECT_EQ(FMPlayer::instance(), nullptr);
    EXPECT_TRUE(core.calls.has("createPlayer 1"));
}

TEST(FieldCharacterCoreLists, ClearingDeletesEveryCharacterItOwns) {
    {
        FMCharacterCore core;
        core.createPlayer(kLeader);
        core.createPerson(3, 0, nullptr, {});
        core.addEnemy(made<ProbeEnemy>(7, 30));
        core.objects.push_back(made<ProbeObject>(9));
        core.addTalkingCharacter(core.getPersonAt(0));
        core.addTalkingCharacter(nullptr);
        EXPECT_EQ(core.talkingCharacters.size(), 1u) << "null is not listed";
        // The one talking character listed is this person, so clearing people has to empty the
        // talking list too, or it would keep a pointer to someone gone.
        EXPECT_TRUE(core.clearPeople());
        EXPECT_TRUE(core.talkingCharacters.empty());
        core.clearAll();
        EXPECT_EQ(core.getPlayer(), nullptr);
        EXPECT_EQ(core.getEnemyCount(), 0);
        EXPECT_EQ(core.getObjectCount(), 1) << "objects stay without a game mode";
    }
    // The manager's death took the object with it (the sanitiser would tell).
    EXPECT_EQ(FMPlayer::instance(), nullptr);
}

TEST(FieldCharacterCoreLists, LentCharactersGoBackBeforeTheManagerDies) {
    FMPlayer player;
    player.charaId = 4;
    {
        FMCharacterCore core;
        // Declared after core and so destroyed before it. That order empties the lists first;
        // otherwise the manager would die still holding a player that lives on the stack.
        LentCharacters lent(core);
        lent.player(&player);
        EXPECT_EQ(core.findCharacter(4, -1), &player);
    }
    // Read after the manager's death: the lent player is still alive and unchanged.
    EXPECT_EQ(player.charaId, 4);
}

}  // namespace
}  // namespace fm_character_core_test
