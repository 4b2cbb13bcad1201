// The person: activation at once during events and the fade in from grey otherwise, crowds out of
// step, the talk icon of its talk event, its placing on the ground, the battle reset and
// re-attachment, and the remark timer.
#include "field/chara/fm_npc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_registry.h"
#include "event/chara/chara_services.h"
#include "event/chara/chara_test_support.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "event/trigger/event_check_table.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_event.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/element/fm_element_core.h"
#include "field/element/fm_people_data_test_support.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_icon.h"
#include "field/hud/fm_tweet.h"
#include "field/script/fm_brain_npc.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_portal_core.h"
#include "field/world/fm_world_test_support.h"
#include "platform/win32/win32.h"
#include "save/state/event_state.h"
#include "scene/collision/collision_scene.h"
#include "testing/collision_mesh_writer.h"
#include "testing/collision_world_fixture.h"
#include "testing/event_check_writer.h"

namespace fm_npc_test {

using chara_event_test::kTestModel;

// The expected remark lines further down spell this id out as 30, so changing it means changing
// those strings. The ids just above it serve as further people.
constexpr std::int32_t kPerson = 30;
// Must differ from kMotionFWait: tests tell by it whether a person took its motion from the record
// or fell back to the wait.
constexpr std::int32_t kWalk = 48;
constexpr float kDegrees = 0.017453292f;
constexpr std::int32_t kTalkBefore = 0x700000A8;
constexpr std::int32_t kTalkAfter = 0x700000A9;

// A mode link whose runner holds one event, numbered or not.
class EventLink : public FieldModeLink {
public:
    // The event is queued before the link is installed, so whoever looks through the link finds
    // the runner already filled.
    explicit EventLink(std::int32_t eventIndex) {
        EventStartParam param;
        param.eventIndex = eventIndex;
        EXPECT_TRUE(runner.pushEvent(vantor::newObject<Event>(param, &runner), 0));
        setFieldModeLink(this);
    }
    // The link is taken out in the destructor's body, before the runner member is destroyed, so
    // the field never reaches a dead runner through it.
    ~EventLink() override { setFieldModeLink(nullptr); }
    EventRunner* eventRunner() override { return &runner; }
    EventRunner runner{nullptr};
};

// A registered engine character of the id in the party list for the scope.
class RegisteredChara {
public:
    // True only when no registry existed. The destructor then destroys the registry this object
    // made and leaves one that was already there.
    explicit RegisteredChara(std::int32_t id) : m_made(charaRegistryList(1) == nullptr) {
        if (m_made) {
            EXPECT_TRUE(createCharaRegistry());
        }
        // A person made later with the same id shares this engine character, which the battle test
        // checks by comparing the pointers.
        chara = acquireChara(id, nullptr);
        EXPECT_NE(chara, nullptr);
        charaRegistryList(1)->charas.push_back(chara);
    }
    ~RegisteredChara() {
        std::vector<Chara*>& list = charaRegistryList(1)->charas;
        // Taken off the list before the release, so the registry holds no pointer to a character
        // already given back.
        list.erase(std::remove(list.begin(), list.end(), chara), list.end());
        releaseChara(chara);
        if (m_made) destroyCharaRegistry();
    }
    Chara* chara = nullptr;

private:
    bool m_made;
};

// Characters, tables and packages come from the base fixture. This one adds a default record,
// known event progress and helpers for models and check tables.
class FieldPersonTest : public chara_event_test::CharaEventTest {
protected:
    void SetUp() override {
        CharaEventTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be asked for here before going on.
        if (HasFatalFailure()) return;
        resetEventProgress();
        setEventCheckSuppressed(false);
        // A facing of 90 degrees and a motion other than the wait, so values taken from the record
        // stand out from the defaults.
        record.charaTag = kPerson;
        record.waitMotionTag = kWalk;
        record.rotationY = 90.0f;
    }
    void TearDown() override {
        releaseEventCheckTables();
        resetEventProgress();
        CharaEventTest::TearDown();
    }

    // The model row of the test model for the id.
    static void useTestModel(std::int32_t id) {
        // The id is used directly as the row index, so it must not be negative and must lie within
        // the table.
        CharaDataTable::instance()->rows[static_cast<std::size_t>(id)].modelId = kTestModel;
    }
    // Gives the character a model package that is still loading; answers the package.
    vantor::VNResourceHandle* loadingModel(Chara& chara) {
        vantor::CharacterResourceSet set;
        // The serial number gives each call a package name of its own. While the package is marked
        // as loading the person is not ready; the caller ends that by setting the returned package
        // to loaded.
        set.package = package("npc/pending" + std::to_string(serial++), {});
        setState(set.package, vantor::RESOURCE_LOADING);
        chara.createModelObject(set);
        return set.package;
    }
    // Check records 0..n-1 (event i is record i).
    void loadChecks(const std::vector<z64test::EventCheckRecordSpec>& records) {
        // The file has to be in place before the load reads it, and tables from an earlier call
        // are dropped before new ones are created.
        writeHost("Event/eventCheck/EventCheckDataAll.ecd", z64test::eventCheckFile(records));
        releaseEventCheckTables();
        ASSERT_TRUE(createEventCheckTables());
        ASSERT_TRUE(loadEventCheckTable());
    }

    // A person keeps a pointer to its record, not a copy. As a fixture member it outlives the
    // people made inside a test body.
    FieldNpcData record;
};

TEST_F(FieldPersonTest, DuringAnEventItIsActivatedAtOnceWithoutTheFade) {
    struct Case {
        const char* what;
        std::int32_t eventIndex;  // -2: no event
        bool registered;
        std::int32_t id;
        bool immediate;
    };
    // Activation waits when no numbered event runs and the character is unregistered. Event 5
    // breaks the first condition, a registered actor the second; index -1 counts as no numbered
    // event, and id 0 is exempt from waiting altogether.
    const Case cases[] = {
        {"a numbered event runs", 5, false, kPerson, true},
        {"an event without a number", -1, false, kPerson, false},
        {"no event", -2, false, kPerson, false},
        {"its engine character is an event actor", -2, true, kPerson, true},
        {"the id always shown at once", -2, false, 0, true},
    };
    // Id 0 must not stand for the player here: the registry would make its entry.
    setCharaRegistrySources([] { return 1; }, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The link and the actor come before the person because its constructor decides about the
        // deferral. Being declared earlier, they are also destroyed after it.
        std::optional<EventLink> link;
        if (c.eventIndex != -2) link.emplace(c.eventIndex);
        std::optional<RegisteredChara> actor;
        if (c.registered) actor.emplace(c.id);
        record.charaTag = c.id;
        FMNpc person(c.id, kMotionFWait, kBrainKindNpc, 0, -1, &record);
        ASSERT_NE(person.chara, nullptr);
        EXPECT_EQ(person.activated, c.immediate ? 1 : 0);
        EXPECT_EQ(person.brain != nullptr, c.immediate) << "the brain comes with the activation";
        // A deferred person has not run setup, so it has no brain, facing or recorded motion to
        // check yet.
        if (!c.immediate) continue;
        EXPECT_NE(dynamic_cast<FMBrainNpc*>(person.brain), nullptr);
        // The constructor was given kMotionFWait; setup replaced it with the record's motion.
        EXPECT_EQ(person.motionTag, kWalk);
        EXPECT_NEAR(person.getBrainRotation().y, 90.0f * kDegrees, 1e-5f);
        // Half the fade's length: a person fading in would show 0.65 here instead of 1.
        person.chara->advance(0.1f);
        EXPECT_FLOAT_EQ(person.chara->color.x, 1.0f) << "no fade";
    }
    // Takes the replaced source out again so that later tests do not inherit it.
    setCharaRegistrySources(nullptr, nullptr);
}

TEST_F(FieldPersonTest, OutsideEventsItFadesInFromGreyOnTheFrameItIsLoaded) {
    FMNpc person(kPerson, kMotionFWait, kBrainKindNpc, 0, -1, &record);
    ASSERT_NE(person.chara, nullptr);
    // Given before the first update; with nothing left to load, that update would already activate
    // the person.
    vantor::VNResourceHandle* model = loadingModel(*person.chara);
    for (int i = 0; i < 3; ++i) person.update(0.1f);
    EXPECT_EQ(person.activated, 0);
    EXPECT_EQ(person.brain, nullptr);

    setState(model, vantor::RESOURCE_LOADED);
    // This one update both activates the person and advances the fade: 0.3 + 0.7 * (0.1 / 0.2) =
    // 0.65.
    person.update(0.1f);
    EXPECT_EQ(person.activated, 1);
    EXPECT_NEAR(person.chara->color.x, 0.65f, 1e-4f) << "from 0.3, half way after 0.1 s";
    EXPECT_FLOAT_EQ(person.chara->color.w, 1.0f);
    person.update(0.1f);
    EXPECT_NEAR(person.chara->color.x, 1.0f, 1e-4f) << "white after 0.2 s";
    // One step past the end shows that the colour stays at white and does not run on.
    person.update(0.1f);
    EXPECT_NEAR(person.chara->color.x, 1.0f, 1e-4f);
}

TEST_F(FieldPersonTest, TwoPeopleOfOneModelStandAtDifferentFramesOfTheirWait) {
    setMotionColumn(kMotionFWait, "wait");
    motionPackage(kMotionFWait, 5.0f);
    useTestModel(kPerson);
    useTestModel(kPerson + 1);
    // Setup plays the record's motion, not the constructor's, so the record must name the motion
    // that has a package. The copy for the second person is taken after this.
    record.waitMotionTag = kMotionFWait;
    FieldNpcData second = record;
    second.charaTag = kPerson + 1;
    // A fixed seed repeats the same draws on each run; the comparison of the two frames at the end
    // relies on that.
    win32::srand(1);
    FMNpc first(kPerson, kMotionFWait, kBrainKindNpc, 0, -1, &record);
    FMNpc other(kPerson + 1, kMotionFWait, kBrainKindNpc, 0, -1, &second);
    // No event runs, so the constructor left setup undone; this call runs it and with it the draw
    // of the random frame.
    first.activate(true);
    other.activate(true);
    for (FMNpc* p : {&first, &other}) {
        EXPECT_EQ(p->chara->getCurrentMotion(), kMotionFWait);
        EXPECT_GE(p->getMotionFrame(), 0.0f);
        EXPECT_LE(p->getMotionFrame(), 5.0f);
    }
    EXPECT_NE(first.getMotionFrame(), other.getMotionFrame());
}

TEST_F(FieldPersonTest, TheTalkIconFollowsTheTalkEventsFieldEntry) {
    // Event 0 has the field's talk entry, event 1 has none. A record's first list gates its
    // others: event 0's is empty.
    loadChecks(
        {z64test::eventCheckRecord(5, {{}, {kTalkBefore, kPerson}, {kTalkAfter, kPerson + 1}}),
         z64test::eventCheckRecord(5, {{kTalkBefore, kPerson + 2}})});
    // The icon update finds the event table and the icon manager through their instances. Without
    // the table no talk event has an entry; without the manager the update returns at once.
    FMDataEvent events;
    events.load();
    FMAdvertiseCore advertise;
    struct Case {
        const char* what;
        std::int32_t id;
        bool shown;
    };
    const Case cases[] = {
        {"a talk-before event with an entry", kPerson, true},
        {"a talk-after event with an entry", kPerson + 1, true},
        {"a talk event without an entry", kPerson + 2, false},
        {"no talk event", kPerson + 3, false},
    };
    // Held by pointer so that each person keeps its address while the vector grows: the icons
    // remember their owner, and the refresh below uses the same people again.
    std::vector<std::unique_ptr<FMNpc>> people;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An icon shown before goes unless the event earns it.
        advertise.setCharacterEmotion(c.id, 5, nullptr);
        people.push_back(
            std::make_unique<FMNpc>(c.id, kMotionFWait, kBrainKindNpc, 0, -1, nullptr));
        FMNpc& person = *people.back();
        EXPECT_EQ(person.activated, 0);
        EXPECT_EQ(advertise.characterIcons().count(c.id), 1u) << "untouched before activation";
        // Returns early because the person is not activated, so the icon of type 5 survives.
        person.updateTalkIcon(false);
        EXPECT_EQ(advertise.characterIcons().at(c.id).type, 5) << "unforced before activation";
        // Setup runs while activated is still 0, so it has to force the icon update that is
        // checked next.
        person.activate(true);
        ASSERT_EQ(advertise.characterIcons().count(c.id), c.shown ? 1u : 0u);
        if (!c.shown) continue;
        const FMAdvertiseCore::EmotionIcon& icon = advertise.characterIcons().at(c.id);
        EXPECT_EQ(icon.type, 0);
        ASSERT_NE(icon.icon, nullptr);
        EXPECT_EQ(icon.icon->owner(), &person);
    }

    // The manager's refresh asks every person again.
    FMCharacterCore core;
    // The unique pointers own these people and core only borrows them, which is why its list is
    // emptied again at the end of the test.
    for (const auto& person : people) core.people.push_back(person.get());
    // Both icons are put into the wrong state, one missing and one left over, so the refresh has
    // to correct each way.
    advertise.removeCharacterEmotion(kPerson);
    advertise.setCharacterEmotion(kPerson + 2, 5, nullptr);
    core.refreshTalkIcons();
    EXPECT_EQ(advertise.characterIcons().count(kPerson), 1u);
    EXPECT_EQ(advertise.characterIcons().count(kPerson + 2), 0u);
    core.people.clear();
}

TEST_F(FieldPersonTest, ABattleResetsRegisteredPeopleAndGivesThemBackTheirWait) {
    // Registered before the people are made, so the first person shares this engine character
    // while the second gets one that is not in the registry.
    RegisteredChara actor(kPerson);
    FMCharacterCore core;
    FieldNpcData other = record;
    other.charaTag = kPerson + 1;
    // Made on the object heap, unlike the locals of other tests, because they are handed to core
    // and not deleted here.
    FMNpc* shared = vantor::newObject<FMNpc>(kPerson, kMotionFWait, kBrainKindNpc, 0, -1, &record);
    FMNpc* own = vantor::newObject<FMNpc>(kPerson + 1, kMotionFWait, kBrainKindNpc, 0, -1, &other);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(shared->chara, actor.chara);
    core.addPerson(shared);
    core.addPerson(own);
    for (FMNpc* p : {shared, own}) {
        // Changes nothing for the shared person, which its registered character already activated
        // in the constructor; the other one needs it to get a brain.
        p->activate(true);
        p->brain->setState(3);
        p->fadeState = 2;
        // A move under way, so the reset has to stop it as well as restore the value: current and
        // target 1, no time remaining.
        p->alphaMove.moveTo(0.0f, 1.0f);
        p->chara->lookBone = 1;
        ASSERT_TRUE(p->chara->setLookFollowTarget(1, 2, 3, {}, 1.0f, 0.8f, 1.0f));
        ASSERT_EQ(p->chara->getAttachmentsReady(), 1);
    }

    core.suspendCharacters();
    EXPECT_EQ(shared->brain->getState(), 0);
    EXPECT_EQ(shared->fadeState, 0);
    EXPECT_FLOAT_EQ(shared->alphaMove.current, 1.0f);
    EXPECT_FLOAT_EQ(shared->alphaMove.target, 1.0f);
    EXPECT_FLOAT_EQ(shared->alphaMove.remaining, 0.0f);
    EXPECT_FALSE(shared->chara->isLookFollowing());
    EXPECT_EQ(shared->chara->getAttachmentsReady(), 0) << "reset for the battle";
    // A person with an engine character of its own keeps everything.
    EXPECT_EQ(own->brain->getState(), 3);
    EXPECT_EQ(own->fadeState, 2);
    EXPECT_TRUE(own->chara->isLookFollowing());

    // Re-attaching sets up the attachments again and plays kMotionFWait, not the record's kWalk,
    // so the two motion tags tell who was re-attached.
    core.resumeCharacters();
    EXPECT_EQ(shared->chara->getAttachmentsReady(), 1);
    EXPECT_EQ(shared->motionTag, kMotionFWait);
    EXPECT_EQ(own->motionTag, kWalk) << "not re-attached";
    core.clearPeople();
}

// ---- the ground ----------------------------------------------------------------------------

class FieldPersonGroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        CharaDataTable::destroy();
        stage = std::make_unique<FMPortalCore>();
        stage->loadStage("");
        vantor::VNCollisionScene* scene = stage->collisionScene();
        ASSERT_NE(scene, nullptr);
        // A floor at height 0 over [-1000, 1000]^2.
        z64test::CollisionMeshSource floor;
        floor.vertices = {{-1000.0f, 0.0f, -1000.0f},
                          {-1000.0f, 0.0f, 1000.0f},
                          {1000.0f, 0.0f, 1000.0f},
                          {1000.0f, 0.0f, -1000.0f}};
        // Two triangles sharing the diagonal from corner 0 to corner 2, wound alike so that both
        // right-handed normals point up.
        floor.triangles = {{0, 1, 2}, {0, 2, 3}};
        const std::vector<std::uint8_t> bytes =
            z64test::collisionBlockFile(1, z64test::collisionMeshBlock(floor));
        data =
            vantor::VNCollisionData::create(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_NE(data, nullptr);
        ASSERT_NE(scene->loadCollision(data, 2), nullptr);
    }
    void TearDown() override {
        // The stage goes first because its collision scene was loaded with the data. The pointer
        // is still null if SetUp stopped early.
        stage.reset();
        if (data != nullptr) data->release();
        CharaDataTable::destroy();
    }

    // Declared first, so it is destroyed after the stage.
    z64test::ScopedCollisionWorld world;
    std::unique_ptr<FMPortalCore> stage;
    vantor::VNCollisionData* data = nullptr;
};

TEST_F(FieldPersonGroundTest, ItStandsOnTheGroundBelowItsRecordFacingAndMovingAsRecorded) {
    FieldNpcData record;
    record.charaTag = kPerson;
    // The record is in metres and the field in centimetres: 1.5 becomes 150 and -2 becomes -200.
    record.posX = 1.5f;
    record.posY = 0.05f;  // 5 above the floor
    record.posZ = -2.0f;
    record.rotationY = 90.0f;
    record.waitMotionTag = kWalk;
    FMNpc person(kPerson, kMotionFWait, kBrainKindNpc, 0, -1, &record);
    person.activate(true);
    ASSERT_TRUE(person.isCollisionEnabled());
    // Setup plays the motion with variant 0 and placing with -1; the odd value 3 makes sure the -1
    // below comes from the placing.
    person.motionVariant = 3;
    EXPECT_TRUE(person.placeAtSpawn());
    EXPECT_FLOAT_EQ(person.getPosition().x, 150.0f);
    EXPECT_NEAR(person.getPosition().y, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(person.getPosition().z, -200.0f);
    EXPECT_NEAR(person.getBrainRotation().y, 90.0f * kDegrees, 1e-5f);
    EXPECT_EQ(person.motionTag, kWalk);
    EXPECT_EQ(person.motionVariant, -1);

    // Beyond the probe's reach the record's height stands.
    record.posY = 0.5f;
    // The person reads the record through its pointer, so the new height counts at once: 0.5 m is
    // 50 above the floor, and no ground is found from there.
    EXPECT_TRUE(person.placeAtSpawn());
    EXPECT_FLOAT_EQ(person.getPosition().y, 50.0f);

    // Without a record it stays where it is.
    FMNpc stranger(kPerson + 1, kMotionFWait, kBrainKindNpc, 0, -1, nullptr);
    stranger.activate(true);
    stranger.setPosition({7.0f, 8.0f, 9.0f, 0.0f});
    EXPECT_TRUE(stranger.placeAtSpawn());
    // Without a record the placing returns before it sets a position, so the height is neither
    // replaced nor dropped to the floor.
    EXPECT_FLOAT_EQ(stranger.getPosition().y, 8.0f);
    EXPECT_EQ(stranger.motionTag, kMotionFWait);
}

// ---- in the world --------------------------------------------------------------------------

class FieldPersonWorldTest : public fm_world_test::WorldTest {
protected:
    // The remark requests the world's remark log recorded, taken out of it.
    std::vector<std::string> takeRequests() {
        std::vector<std::string> out;
        // Searching backwards from position 0 matches only lines that begin with the name.
        for (const std::string& line : world->tweet()->calls.lines())
            if (line.rfind("tweetNearPerson", 0) == 0) out.push_back(line);
        // Empties the whole log, other calls included, so the next take sees only what came after
        // this one.
        world->tweet()->calls.clear();
        return out;
    }
};

TEST_F(FieldPersonWorldTest, PeopleTheWorldPlacesAgainWaitForTheirFirstFrameEvenInAnEvent) {
    using Data = fm_people_data_test::ScopedPeopleData;
    Data data;
    data.addPerson(Data::person(kPerson));
    data.apply();
    FMWorld& w = makeWorld();
    FMCharacterCore* core = FMCharacterCore::instance();
    ASSERT_NE(core, nullptr);
    // With a numbered event running, only the world's reloading can still defer a person, so the
    // second half tests that condition alone.
    startEvent(5);
    ASSERT_TRUE(fieldHasCurrentEventId());

    w.elementCore()->placePeople(w.currentMap);
    ASSERT_NE(core->findPerson(kPerson), nullptr);
    EXPECT_EQ(core->findPerson(kPerson)->activated, 1) << "made during the event: at once";

    w.reloadCharacters();
    // Looked up afresh because reloading makes the people anew; a pointer kept from before must
    // not be used.
    ASSERT_NE(core->findPerson(kPerson), nullptr);
    EXPECT_EQ(core->findPerson(kPerson)->activated, 0) << "made while the world re-places";
    core->clearPeople();
}

TEST_F(FieldPersonWorldTest, TheFirstRemarkComesWithinTenSecondsThenEveryTenToTwenty) {
    FMWorld& w = makeWorld();
    ASSERT_NE(w.tweet(), nullptr);
    win32::srand(3);
    // Never activated: the remark timer runs in updateVisibility without asking for activation.
    FMNpc person(kPerson, kMotionFWait, kBrainKindNpc, 0, -1, nullptr);
    const float first = person.tweetTimer;
    EXPECT_GE(first, 0.0f);
    EXPECT_LT(first, 10.0f);
    w.tweet()->calls.clear();

    // Frames of 0.1 s: the asks come when the timer runs out, with the next wait drawn.
    std::vector<float> asks;
    std::vector<float> waits;
    float elapsed = 0.0f;
    // About 70 s. The third remark is due after less than 10 + 20 + 20 = 50 s, so at least three
    // fall inside the loop whatever is drawn.
    for (int frame = 0; frame < 700; ++frame) {
        person.updateVisibility(0.1f);
        elapsed += 0.1f;
        if (!takeRequests().empty()) {
            asks.push_back(elapsed);
            // The log is emptied each frame, so a request belongs to this frame and the timer
            // already holds the wait drawn after it.
            waits.push_back(person.tweetTimer);
        }
    }
    ASSERT_GE(asks.size(), 3u);
    // An ask comes on the first frame at or past the timer's end, up to 0.1 s late: 3.14 s is
    // asked at 3.2 s. The small extra covers rounding in the sums.
    EXPECT_NEAR(asks[0], first, 0.1f + 1e-3f);
    for (std::size_t i = 0; i < waits.size(); ++i) {
        EXPECT_GE(waits[i], 10.0f);
        EXPECT_LT(waits[i], 20.0f);
        if (i + 1 < asks.size()) {
            EXPECT_NEAR(asks[i + 1] - asks[i], waits[i], 0.1f + 1e-3f);
        }
    }
}

TEST_F(FieldPersonWorldTest, TheRemarkIsAskedWithTheDistanceToThePlayerOr1000WithoutOne) {
    FMWorld& w = makeWorld();
    FMCharacterCore* core = FMCharacterCore::instance();
    ASSERT_NE(core, nullptr);
    FMNpc person(kPerson, kMotionFWait, kBrainKindNpc, 0, -1, nullptr);
    person.activate(true);
    // A 3-4-5 triangle: sqrt(300 * 300 + 400 * 400) = 500 from the origin, where the player made
    // below stands.
    person.setPosition({300.0f, 0.0f, 400.0f, 0.0f});
    w.tweet()->calls.clear();

    // Skips the wait by hand, as updateTweet does nothing while the timer is above 0.
    person.tweetTimer = 0.0f;
    person.updateTweet();
    EXPECT_EQ(takeRequests(), std::vector<std::string>{"tweetNearPerson 30 1000.0"});
    EXPECT_GE(person.tweetTimer, 10.0f) << "the wait starts though no remark came";
    person.updateTweet();
    EXPECT_TRUE(takeRequests().empty()) << "not before the wait is over";

    FMPlayer* player = vantor::newObject<FMPlayer>();
    ASSERT_NE(player, nullptr);
    core->player = player;
    person.tweetTimer = 0.0f;
    person.updateTweet();
    EXPECT_EQ(takeRequests(), std::vector<std::string>{"tweetNearPerson 30 500.0"});
    // Detached before the deletion, so core is not left pointing to a player that is gone.
    core->player = nullptr;
    vantor::deleteObject(player);
}

}  // namespace fm_npc_test
