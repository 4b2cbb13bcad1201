// The element core's adapter driven through the element core as the field world hands commands
// on: additions and their groups and creation option, fades and tints of a group, removal,
// collision and spawn placement, the gimmicks' enabled flags saved and restored, the player's
// landing on a real collision scene, the waits and the four value queries.
#include "field/element/fm_element_event.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/script/event_targets.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_character_core_test_support.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/element/fm_element_core.h"
#include "field/gimmick/gimmick_core_test_support.h"
#include "field/script/fm_brain.h"
#include "field/world/current_field_map.h"
#include "field/world/fm_portal_core.h"
#include "scene/collision/collision_scene.h"
#include "scene/curve/curve_file.h"
#include "system/files/resource_requests.h"
#include "testing/collision_mesh_writer.h"
#include "testing/collision_world_fixture.h"

namespace fm_element_event_test {
namespace {

using fm_character_core_test::made;
using fm_character_core_test::ProbeNpc;

// Word 0 is the command code and the arguments follow from word 1. A word left out here is absent
// rather than zero, which is how the tests reach the commands' defaults.
EventCommand commandOf(std::initializer_list<std::int32_t> words) {
    EventCommand cmd;
    for (const std::int32_t word : words) cmd.push_back(word);
    return cmd;
}

// The additions' words: id, then words 2..11 zero, word 12 the group, word 13 the option.
EventCommand additionOf(std::int32_t code, std::int32_t id, std::int32_t group,
                        std::int32_t option) {
    // The ten zeros fill words 2 to 11. Dropping one would move the group to word 11 and the
    // option to word 12, and the tests would then check the wrong words.
    EventCommand cmd = commandOf({code, id, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, group, option});
    return cmd;
}

// An element core with a player; the curve table is empty, so curve ids name easings.
class ElementCommands : public ::testing::Test {
protected:
    static constexpr std::int32_t kPlayer = 7;

    void SetUp() override {
        // Read before the next call replaces the base with 0. The base outlives the fixture, so
        // TearDown hands this value back for the tests that run afterwards.
        savedEasingBase = vantor::getCurveEasingBase();
        vantor::loadCurveDocument(nullptr, 0);
        player = elements.characterCore()->createPlayer(kPlayer);
        // A fatal failure in SetUp keeps the test body from running, so the tests use player
        // without checking it again.
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override { vantor::loadCurveDocument(nullptr, savedEasingBase); }

    // Started and, for these commands, finished at once, as the world continues a command.
    bool run(const EventCommand& cmd) { return elements.dispatchContinue(0.0f, cmd); }
    bool run(std::initializer_list<std::int32_t> words) { return run(commandOf(words)); }
    FMNpc* person(std::int32_t id) const { return elements.characterCore()->findPerson(id); }
    std::int32_t groupOf(const FMICharacter* character) const {
        return elements.eventAdapter()->eventGroupOf(character);
    }

    // Destroyed after TearDown has run. The player pointer below is borrowed from this core and is
    // not freed here.
    FMElementCore elements;
    FMPlayer* player = nullptr;
    std::int32_t savedEasingBase = 0;
};

// Follows one person through three additions: 0x71000003 acts on an unused id, while 0x71000004
// and 0x71000028 also act on a character that already stands and overwrite its group.
TEST_F(ElementCommands, AdditionsSetTheGroupOnlyOfACharacterTheyMakeOrReach) {
    ASSERT_TRUE(run({0x71000003, 40, 2}));
    FMNpc* made40 = person(40);
    ASSERT_NE(made40, nullptr);
    EXPECT_EQ(groupOf(made40), 2);
    EXPECT_NE(made40->brainKind, kBrainKindEvent) << "0x71000003 only makes the person";

    // For an id that exists: nothing, not even the group.
    ASSERT_TRUE(run({0x71000003, 40, 9}));
    // The count leaves the player out: SetUp has made one already, yet a single addition gives 1.
    EXPECT_EQ(elements.characterCore()->getPersonCount(), 1);
    EXPECT_EQ(groupOf(made40), 2);
    ASSERT_TRUE(run({0x71000003, kPlayer, 4}));
    EXPECT_EQ(elements.characterCore()->getPersonCount(), 1) << "the player's id makes nobody";
    EXPECT_EQ(groupOf(player), 0);

    // The extended additions reach the character that exists and set word 12's group.
    ASSERT_TRUE(run(additionOf(0x71000004, kPlayer, 5, 0)));
    EXPECT_EQ(player->brainKind, kBrainKindEvent);
    EXPECT_EQ(groupOf(player), 5);
    // Two words only, so word 12 does not exist. The group goes from 2 to 0 rather than staying,
    // unlike the repeated 0x71000003 above.
    ASSERT_TRUE(run(commandOf({0x71000028, 40})));
    EXPECT_EQ(groupOf(made40), 0) << "a missing word 12 is group 0";
    EXPECT_EQ(made40->brainKind, kBrainKindEvent);

    // A character removed and made again starts without a group.
    ASSERT_TRUE(run({0x71000005, 40}));
    // From here on made40 must not be used; the new person is looked up by id again.
    EXPECT_EQ(person(40), nullptr);
    ASSERT_TRUE(run({0x71000003, 40, 0}));
    ASSERT_NE(person(40), nullptr);
    EXPECT_EQ(groupOf(person(40)), 0);
}

// The request observer is a plain function without a context argument, so the names it collects
// have to live in static storage that the test can reach too.
std::vector<std::string>& motionRequests() {
    static std::vector<std::string> names;
    return names;
}

// Keeps requests whose name contains "_set", so that of the model row below the motion set
// m60_set1 is recorded and m60_model is not. A null name becomes an empty text first, because
// building a std::string from null is undefined, and it then fails the filter.
void recordMotionRequest(const char* name, std::uint32_t /*loadWord*/) {
    const std::string text = name != nullptr ? name : "";
    if (text.find("_set") != std::string::npos) motionRequests().push_back(text);
}

TEST(FieldElementAdditions, TheCreationOptionIsTheNewPersonsMotionSetAndAPositiveOneCountsAsNone) {
    // The table is one shared instance. It is dropped before and after the test so that neither
    // rows from earlier tests nor model 60 from this one carry over.
    CharaDataTable::destroy();
    CharaDataTable* table = CharaDataTable::instance();
    ASSERT_NE(table, nullptr);
    constexpr std::int32_t kModel = 60;
    CharaBaseRow& base = table->baseRows[kModel];
    base.directory = "chara/m60";
    base.fileHead = "m60";
    base.model = "m60_model";
    base.motion1 = "m60_set1";
    struct Case {
        std::int32_t code;
        std::int32_t id;
        std::int32_t option;
        std::vector<std::string> requests;  // set 1 is option 0's motion set
    };
    // The expected path is the directory chara/m60, then m60, then the motion1 name with its
    // ending. Option 5 leads to the same request as option 0, while -3 leads to none with
    // 0x71000028.
    const std::vector<std::string> setOne = {"chara/m60/m60/m60_set1.vantor.gz"};
    const Case cases[] = {
        {0x71000028, 50, 5, setOne},
        {0x71000028, 51, -3, {}},
        {0x71000028, 52, 0, setOne},
        {0x71000004, 53, -3, setOne},  // only 0x71000028 reads the option
    };
    {
        // The inner scope ends the core and its characters before the table they were made from is
        // destroyed.
        FMElementCore elements;
        vantor::setResourceRequestObserver(&recordMotionRequest);
        // Every case has its own id, because an addition for an id that exists reaches the
        // standing character and would make nobody.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            // Set before the command runs: the person is made during the dispatch, and its model
            // has to be known by then for the motion request to appear.
            table->rows[static_cast<std::size_t>(c.id)].modelId = kModel;
            // The list is shared by all cases, so without this a case would also see the requests
            // of those before it.
            motionRequests().clear();
            ASSERT_TRUE(elements.dispatchContinue(0.0f, additionOf(c.code, c.id, 0, c.option)));
            EXPECT_NE(elements.characterCore()->findPerson(c.id), nullptr);
            EXPECT_EQ(motionRequests(), c.requests);
        }
        // Taken off while the core still stands, so nothing requested during its destruction is
        // recorded.
        vantor::setResourceRequestObserver(nullptr);
        // Swapping with an empty vector gives the buffer back as well; clear() would keep it in
        // the static list until the program ends.
        std::vector<std::string>().swap(motionRequests());
    }
    CharaDataTable::destroy();
}

// The words are the excluded id, the time in hundredths, the curve, the direction (0 out, 1 in)
// and the group. Person 42 shares group 3 with 41, so its exclusion is told apart from 43's, which
// is in another group.
TEST_F(ElementCommands, AFadeLoadsTheCurveIntoTheGroupButNotTheExcludedCharacter) {
    ASSERT_TRUE(run({0x71000003, 41, 3}));
    ASSERT_TRUE(run({0x71000003, 42, 3}));
    ASSERT_TRUE(run({0x71000003, 43, 0}));
    // Fade out group 3 but 42 with curve 3 (an easing) and key times x 1.5.
    ASSERT_TRUE(run({0x71000021, 42, 150, 3, 0, 3}));
    const FMNpc& faded = *person(41);
    EXPECT_TRUE(faded.isAlphaCurveRunning());
    EXPECT_EQ(faded.alphaCurve.startValue(), 1.0f);
    EXPECT_EQ(faded.alphaCurve.endValue(), 0.0f);
    EXPECT_EQ(faded.alphaCurve.easing(), 3);
    // 150 hundredths stretch the easing's key times by 1.5, giving a length of 1.5.
    EXPECT_FLOAT_EQ(faded.alphaCurve.getLength(), 1.5f);
    EXPECT_FALSE(person(42)->isAlphaCurveRunning()) << "the excluded id keeps its look";
    EXPECT_FALSE(person(43)->isAlphaCurveRunning()) << "another group";
    EXPECT_FALSE(player->isAlphaCurveRunning());

    // Fading group 0 in: the player and 43, from 0 to 1; 41 keeps its fade.
    ASSERT_TRUE(run({0x71000021, -1, 100, 4, 1, 0}));
    // Nobody here has the id -1, so no one is excluded. The player belongs to group 0 because no
    // command has given it a group. The list needs the common base type, as its two entries are of
    // different classes.
    for (const FMICharacter* c : std::vector<const FMICharacter*>{player, person(43)}) {
        EXPECT_TRUE(c->isAlphaCurveRunning());
        EXPECT_EQ(c->alphaCurve.startValue(), 0.0f);
        EXPECT_EQ(c->alphaCurve.endValue(), 1.0f);
    }
    EXPECT_EQ(faded.alphaCurve.endValue(), 0.0f);
}

// Word 1 is the group and words 4 to 7 are the colour, where 128 is full: 64 / 128 = 0.5.
TEST_F(ElementCommands, ATintColoursTheGroupInHundredTwentyEighths) {
    ASSERT_TRUE(run({0x71000003, 44, 2}));
    FMNpc* tinted = person(44);
    ASSERT_NE(tinted, nullptr);
    // The colour curve checked at the end belongs to the engine character, so both characters need
    // one before it is read.
    ASSERT_NE(tinted->chara, nullptr);
    ASSERT_NE(player->chara, nullptr);
    ASSERT_TRUE(run({0x71000026, 2, -1, 0, 128, 64, 0, 128}));
    const Vector4 colour = tinted->getColor();
    EXPECT_FLOAT_EQ(colour.x, 1.0f);
    EXPECT_FLOAT_EQ(colour.y, 0.5f);
    EXPECT_FLOAT_EQ(colour.z, 0.0f);
    EXPECT_FLOAT_EQ(colour.w, 1.0f);
    // The second component is the telling one: the tint would have made it 0.5, while the first
    // and fourth are 1 in either case.
    EXPECT_EQ(player->getColor().y, 1.0f) << "group 0 is not tinted";

    // Over a time the colour runs its curve from the current one.
    ASSERT_TRUE(run({0x71000026, 0, 0, 50, 0, 0, 0, 128}));
    EXPECT_TRUE(player->chara->colorCurve.isRunning());
    EXPECT_FALSE(tinted->chara->colorCurve.isRunning());
}

TEST_F(ElementCommands, RemovalCollisionAndSpawnPlacementReachOnlyTheCharacterOfTheId) {
    // The person is given this record's address, so the record has to outlive the person.
    FieldNpcData record;
    record.charaTag = 45;
    record.posX = 2.0f;
    record.posY = 0.5f;
    record.posZ = -3.0f;
    FMNpc* placed = made<ProbeNpc>(45, &record);
    elements.characterCore()->addPerson(placed);
    ASSERT_TRUE(run({0x71000003, 46, 0}));
    // Moves the person off its spawn place, so that the following command has a visible effect.
    placed->setPosition({10.0f, 0.0f, 10.0f, 0.0f});

    ASSERT_TRUE(run({0x7100001e, 45}));
    const Vector4 at = placed->getPosition();
    // The record's coordinates are scaled by a hundred in the world: 2.0 becomes 200 and -3.0
    // becomes -300.
    EXPECT_FLOAT_EQ(at.x, 200.0f);
    EXPECT_FLOAT_EQ(at.z, -300.0f);

    // Switched on by hand to give a known state, so that the check below would notice if switching
    // off 45 had also reached 46.
    person(46)->collisionEnabled = 1;
    ASSERT_TRUE(run({0x71000008, 45, 0, 0}));
    EXPECT_FALSE(placed->isCollisionEnabled());
    EXPECT_FALSE(placed->isGravityEnabled());
    ASSERT_TRUE(run({0x71000008, 45}));
    EXPECT_TRUE(placed->isCollisionEnabled()) << "both default to on";
    EXPECT_TRUE(placed->isGravityEnabled());
    EXPECT_TRUE(person(46)->isCollisionEnabled()) << "another id";

    ASSERT_TRUE(run({0x71000005, 46}));
    EXPECT_EQ(person(46), nullptr);
    EXPECT_EQ(person(45), placed);
    ASSERT_TRUE(run({0x71000005, 99}));
    EXPECT_EQ(elements.characterCore()->getPersonCount(), 1) << "an unknown id removes nobody";

    ASSERT_TRUE(run({0x7100000f, 1}));
    EXPECT_TRUE(elements.gimmickCore()->iconsDuringEvents);
    // A missing word counts as 0 here and switches the icons off, the opposite of the collision
    // command, whose missing words count as on.
    ASSERT_TRUE(run({0x7100000f}));
    EXPECT_FALSE(elements.gimmickCore()->iconsDuringEvents);
    // The person goes before its record.
    EXPECT_TRUE(elements.characterCore()->removePerson(45));
}

TEST_F(ElementCommands, TheWaitsAreTheQueuesAndTheMissingCharacters) {
    FMElementEvent& adapter = *elements.eventAdapter();
    // Two answers come back: the return value says whether the receiver claims the wait, and done
    // says whether the wait is over. done carries a meaning only when the wait is claimed.
    bool done = false;
    EXPECT_TRUE(adapter.queryWait(commandOf({0x75000018}), done));
    EXPECT_TRUE(done) << "an idle queue";
    // Pushed straight into the queue without being run, so it stays pending and the queue counts
    // as busy.
    adapter.queue.push(commandOf({0x71000001}));
    done = false;
    EXPECT_TRUE(adapter.queryWait(commandOf({0x75000018}), done));
    EXPECT_FALSE(done);
    adapter.queue.clear();

    // The character wait is the adapter's only while nobody has the id.
    done = false;
    EXPECT_TRUE(adapter.queryWait(commandOf({0x70000003, 47}), done));
    EXPECT_TRUE(done);
    EXPECT_FALSE(adapter.queryWait(commandOf({0x70000003, kPlayer}), done));
    EXPECT_TRUE(elements.queryWait(commandOf({0x70000003, kPlayer}), done))
        << "the player's own receiver claims it";
}

// Expects the ids with the player first and then the persons in the order they were added.
TEST_F(ElementCommands, QueriesAnswerIdsCharactersAndValuesBeforeAnyCharacter) {
    ASSERT_TRUE(run({0x71000003, 48, 0}));
    ASSERT_TRUE(run({0x71000003, 49, 0}));
    EventQueryResult ids;
    ASSERT_TRUE(elements.queryValue(commandOf({0x76000004}), &ids));
    EXPECT_TRUE(ids.answered());
    EXPECT_EQ(ids.list, (std::vector<std::int32_t>{kPlayer, 48, 49}));

    ASSERT_NE(player->chara, nullptr);
    player->chara->transforms[0].rotation.y = 1.25f;
    struct Case {
        std::int32_t word;
        float answer;
    };
    // The limit is tested from both sides: 99899 is 998.99, below 999, and is returned itself;
    // 99900 is exactly 999 and gives the player's rotation of 1.25. Negative values pass through,
    // so -250 is -2.5.
    const Case values[] = {{99900, 1.25f}, {99899, 998.99f}, {-250, -2.5f}, {100000, 1.25f}};
    for (const Case& c : values) {
        SCOPED_TRACE(c.word);
        EventQueryResult value;
        ASSERT_TRUE(elements.queryValue(commandOf({0x76000014, c.word}), &value));
        EXPECT_FLOAT_EQ(value.position(0), c.answer);
    }

    EventQueryResult found;
    ASSERT_TRUE(elements.queryValue(commandOf({0x7600000d, 48}), &found));
    // The cast is unchecked and has to match the query code: 0x7600000d answers with an
    // EventSceneObject, 0x76000018 with an EventPlacedPoint.
    const auto* object = static_cast<const EventSceneObject*>(found.object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->chara, person(48)->chara);
    EventQueryResult missing;
    // The query is still claimed for an unknown id, so a caller has to test the object and not the
    // return value.
    EXPECT_TRUE(elements.queryValue(commandOf({0x7600000d, 31}), &missing));
    EXPECT_EQ(missing.object, nullptr) << "zero when none";
}

// ---- gimmicks ----------------------------------------------------------------------------------

namespace gs = gimmick_core_test_support;

class ElementGimmickCommands : public ::testing::Test, public gs::GimmickMap {
protected:
    // The order matters: the map is filled, committed and entered first, so that a gimmick core
    // already stands when the element core is built. The gimmicks are then addressed as 0, 1 and 2
    // in the order added.
    void SetUp() override {
        setUp();
        add(gs::kBox, 0.0f, 0.0f);
        add(gs::kMix, 2.0f, 1.0f).rotation = 90.0f;
        add(gs::kNotice, 4.0f, 0.0f);
        commit();
        enter();
        // The element core takes the gimmick core that stands.
        elements.emplace();
        ASSERT_EQ(elements->gimmickCore(), core);
        ASSERT_EQ(core->activeList().size(), 3u);
    }
    void TearDown() override {
        // The element core works on the map's gimmick core, so it goes before the map is torn
        // down.
        elements.reset();
        tearDown();
    }
    bool run(std::initializer_list<std::int32_t> words) {
        return elements->dispatchContinue(0.0f, commandOf(words));
    }
    std::vector<bool> flags() const {
        std::vector<bool> out;
        for (const FMGimmick* gimmick : core->activeList()) out.push_back(gimmick->isEnabled());
        return out;
    }

    // Optional, so that it can be built after the map is entered and dropped before the map goes.
    std::optional<FMElementCore> elements;
};

TEST_F(ElementGimmickCommands, EnabledFlagsAreSavedAndOnlyTheSavedOnesRestored) {
    // One gimmick starts disabled, which tells restoring the saved flags apart from simply
    // enabling them all.
    core->setGimmickEnabled(1, false);
    const std::vector<bool> before = flags();
    ASSERT_EQ(before, (std::vector<bool>{true, false, true}));

    // Restoring with nothing saved changes nothing.
    ASSERT_TRUE(run({0x71000013}));
    EXPECT_EQ(flags(), before);
    EXPECT_TRUE(core->savedEnabled.empty());

    ASSERT_TRUE(run({0x71000012}));
    // Saving also disables: the flags true, false, true are kept aside and all three gimmicks are
    // switched off.
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(core->savedEnabled.size(), 3u);
    // A gimmick placed in between keeps its own flag.
    FMGimmick* drop = core->appearTreasure(gs::kMap, {100.0f, 0.0f, 100.0f, 0.0f}, 0.0f, {});
    ASSERT_NE(drop, nullptr);
    ASSERT_TRUE(drop->isEnabled());
    ASSERT_TRUE(run({0x71000013}));
    std::vector<bool> after = before;
    // The dropped treasure comes last in the active list and has no saved flag, so the restore
    // leaves it enabled.
    after.push_back(true);
    EXPECT_EQ(flags(), after);
    // A restore uses the saved flags up, so repeating it would change nothing, as in the first
    // step of this test.
    EXPECT_TRUE(core->savedEnabled.empty());

    ASSERT_TRUE(run({0x71000014, 0, 0}));
    EXPECT_FALSE(core->findGimmick(0)->isEnabled());
    ASSERT_TRUE(run({0x71000014, 0, 1}));
    EXPECT_TRUE(core->findGimmick(0)->isEnabled());
}

TEST_F(ElementGimmickCommands, AGimmickIsAnsweredAsAPlacedPoint) {
    EventQueryResult result;
    ASSERT_TRUE(elements->queryValue(commandOf({0x76000018, 1}), &result));
    const auto* point = static_cast<const EventPlacedPoint*>(result.object);
    ASSERT_NE(point, nullptr);
    // Gimmick 1 was added at 2.0 and 1.0 with a rotation of 90: the position comes back a
    // hundredfold as 200 and 100, the angle in radians as half of pi.
    EXPECT_FLOAT_EQ(point->position.x, 200.0f);
    EXPECT_FLOAT_EQ(point->position.z, 100.0f);
    EXPECT_NEAR(point->angle, 1.5707964f, 1e-5f);
    EventQueryResult none;
    ASSERT_TRUE(elements->queryValue(commandOf({0x76000018, 30}), &none));
    EXPECT_EQ(none.object, nullptr);
}

// ---- the player's landing ----------------------------------------------------------------------

// Keeps still; gravity moves the body.
class StillBrain : public FMIBrain {
public:
    using FMIBrain::FMIBrain;
    // The delta is cleared after the base update, so whatever that leaves in it cannot move the
    // player sideways or hold it up.
    bool update(float dt) override {
        FMIBrain::update(dt);
        moveDelta = {0.0f, 0.0f, 0.0f, 0.0f};
        return true;
    }
};

// A flat square of 1000 by 1000 at height 0, made of two triangles that share the edge from vertex
// 0 to vertex 2. Both are wound so that their normals point up; swapping two indices would turn a
// face downwards.
std::vector<std::uint8_t> floorMap() {
    z64test::CollisionMeshSource mesh;
    mesh.vertices = {{-500.0f, 0.0f, -500.0f},
                     {-500.0f, 0.0f, 500.0f},
                     {500.0f, 0.0f, 500.0f},
                     {500.0f, 0.0f, -500.0f}};
    mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
    return z64test::collisionBlockFile(1, z64test::collisionMeshBlock(mesh));
}

TEST(FieldElementLanding, TheLandingWaitFinishesWhenThePlayerStandsOnTheGround) {
    constexpr std::int32_t kPlayer = 8;
    constexpr std::int32_t kModel = 3;
    constexpr float kDt = 1.0f / 60.0f;
    z64test::ScopedCollisionWorld world;
    CharaDataTable::destroy();
    CharaDataTable* table = CharaDataTable::instance();
    ASSERT_NE(table, nullptr);
    // The rows are filled before the player is created, because its collision body is made during
    // that call.
    table->rows[kPlayer].modelId = kModel;
    table->baseRows[kModel].fmRad = 40.0f;
    table->baseRows[kModel].fmHig = 180.0f;
    table->baseRows[kModel].fmSlp = 60.0f;
    {
        auto stage = std::make_unique<FMPortalCore>();
        stage->loadStage("");
        vantor::VNCollisionScene* scene = stage->collisionScene();
        ASSERT_NE(scene, nullptr);
        const std::vector<std::uint8_t> bytes = floorMap();
        vantor::VNCollisionData* data =
            vantor::VNCollisionData::create(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_NE(data, nullptr);
        ASSERT_NE(scene->loadCollision(data, 2), nullptr);
        {
            // The inner scope removes the characters and their bodies while the collision scene
            // still exists.
            FMElementCore elements;
            FMPlayer* player = elements.characterCore()->createPlayer(kPlayer);
            ASSERT_NE(player, nullptr);
            ASSERT_NE(player->collisionBody, nullptr);
            player->adoptBrain(vantor::newObject<StillBrain>(player));
            player->setPosition({0.0f, 100.0f, 0.0f, 0.0f});
            scene->step();

            // Accepted does not mean finished here: the dispatch returns true and the command
            // stays in the queue until the player has landed.
            ASSERT_TRUE(elements.dispatchContinue(kDt, commandOf({0x71000001})));
            FMElementEvent& adapter = *elements.eventAdapter();
            EXPECT_FALSE(adapter.queue.isEmpty()) << "in the air it waits";
            int frames = 0;
            // The cap of 120 frames, two seconds at this step, ends the loop if the landing never
            // comes.
            while (!adapter.queue.isEmpty() && frames < 120) {
                // Checks that the wait ends in the very frame of the landing. The queue runs after
                // the scene step, so a player grounded by that step must have emptied it; if not,
                // the next pass fails here.
                ASSERT_FALSE(player->isBodyGrounded());
                player->input(kDt, 0.0f);
                player->update(kDt);
                scene->step();
                elements.runQueue(kDt);
                ++frames;
            }
            EXPECT_TRUE(adapter.queue.isEmpty());
            EXPECT_TRUE(player->isBodyGrounded());
            // Rules out a wait that finishes at once, without a fall from height 100.
            EXPECT_GT(frames, 1);
            EXPECT_NEAR(player->getPosition().y, 0.0f, 1.0f);
        }
        // The stage and its scene go first, and this test's own hold on the collision data is
        // released after them.
        stage.reset();
        data->release();
    }
    clearCurrentFieldMap();
    CharaDataTable::destroy();
}

}  // namespace
}  // namespace fm_element_event_test
