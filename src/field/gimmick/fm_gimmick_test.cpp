// The gimmick object: construction by action type, the state changes and the items by action
// type, a kind change, and what the teardown leaves.
#include "field/gimmick/fm_gimmick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "camera/effect/effect_manager.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_object.h"
#include "field/gimmick/fm_gimmick_test_support.h"
#include "field/hud/fm_icon.h"
#include "field/hud/fm_minimap.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_portal_core.h"
#include "platform/win32/win32.h"
#include "scene/collision/collision_scene.h"
#include "testing/collision_world_fixture.h"

namespace fm_gimmick_test {
namespace {

using GimmickTest = GimmickFixture<>;

// The factor the gimmick uses for map angles, so 90 degrees come to about 1.5708.
constexpr float kDegree = 0.017453292f;

// The state is checked once after construction and again after setup() and refreshState(), so
// these two must leave the constructor's adjustment alone.
TEST_F(GimmickTest, ConstructionConvertsThePlacementAndAdjustsTheStateByActionType) {
    struct Case {
        const char* what;
        std::int32_t kind;
        std::int32_t state;
        std::int32_t expected;  // after construction
        bool activeAfterSetUp;  // set up, then the state applied
    };
    // For boxes a remembered 1 becomes 2: the opening is not played again, and the box comes back
    // open and inactive. A warp resets only state 4, and a weather object resets whatever it is
    // given.
    const Case cases[] = {
        {"a box remembered as opening is open", 0, 1, 2, false},
        {"an open box stays open", 0, 2, 2, false},
        {"a closed box", 0, 0, 0, true},
        {"a box with its object", 44, 1, 2, false},
        {"a drop box", 47, 1, 2, false},
        {"a warp in state 4 starts at 0", 18, 4, 0, true},
        {"a warp in another state keeps it", 18, 3, 3, true},
        {"a weather object always starts at 0", 62, 5, 0, false},  // never triggers
        {"a sign keeps any state", 5, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FMGimmick& g = make(placed(c.kind), 7, c.state, false);
        EXPECT_EQ(g.state, c.expected);
        // setup() runs before refreshState(), which applies the adjusted state; active is read
        // only after both.
        g.setup();
        g.refreshState();
        EXPECT_EQ(g.isActive(), c.activeAfterSetUp);
        EXPECT_EQ(g.state, c.expected);
    }

    // Metres to centimetres, degrees to radians; a negative size component takes the kind's
    // default size whole.
    FMGimmickRecord r = placed(5, 1.5f, -2.0f, 3.0f);
    r.rotation = 90.0f;
    // All three components are non-negative here, so each is converted on its own: 4 m gives 400.
    r.size[0] = 4.0f;
    r.size[1] = 5.0f;
    r.size[2] = 6.0f;
    FMGimmick& sized = make(r);
    EXPECT_FLOAT_EQ(sized.position.x, 150.0f);
    EXPECT_FLOAT_EQ(sized.position.y, -200.0f);
    EXPECT_FLOAT_EQ(sized.position.z, 300.0f);
    EXPECT_FLOAT_EQ(sized.rotation, 90.0f * kDegree);
    EXPECT_FLOAT_EQ(sized.size.x, 400.0f);
    EXPECT_FLOAT_EQ(sized.size.z, 600.0f);
    // One negative component is enough to discard the record's other two: x falls from 400 to the
    // default 100, although 4 m is still in the record.
    r.size[1] = -1.0f;
    FMGimmick& fallback = make(r);  // kind 5: 1 x 2 x 1 m
    EXPECT_FLOAT_EQ(fallback.size.x, 100.0f);
    EXPECT_FLOAT_EQ(fallback.size.y, 200.0f);
    EXPECT_FLOAT_EQ(fallback.size.z, 100.0f);

    // No row: action -1, never active, no icon.
    FMGimmick& none = make(placed(69));
    // Without a row in the kind table the getters answer -1 instead of failing.
    EXPECT_EQ(none.getActionType(), -1);
    EXPECT_FALSE(none.isActive());
    EXPECT_EQ(none.getIcon(false), -1);
}

// Even selectors read block A, odd ones block B. The first values, 1 and 9, tell which block was
// returned.
TEST_F(GimmickTest, TheParametersFollowTheSelectorsParity) {
    FMGimmickRecord r = placed(0);
    setParamsA(r, {1, 2, 3, 4, 5});
    r.hasParamsB = true;
    r.paramsB[0] = 9;
    FMGimmick& g = make(r);
    ASSERT_NE(g.getParameters(), nullptr);
    EXPECT_EQ(g.getParameters()[0], 1);
    g.selector = 1;
    EXPECT_EQ(g.getParameters()[0], 9);
    // Selector 2 leads back to block A, so it is the parity that counts and not whether the
    // selector is 0.
    g.selector = 2;
    EXPECT_EQ(g.getParameters()[0], 1);
    r.hasParamsB = false;
    FMGimmick& onlyA = make(r);
    // Block A is filled, yet an odd selector does not fall back on it.
    onlyA.selector = 1;
    EXPECT_EQ(onlyA.getParameters(), nullptr) << "an odd selector reads block B, absent here";
}

TEST_F(GimmickTest, SetStateByActionType) {
    struct Case {
        const char* what;
        std::int32_t kind;
        std::int32_t initial;
        std::int32_t value;
        bool force;
        std::int32_t day;
        std::int32_t expected;
        bool active;
        bool enabled;
    };
    // The two rows that set box state 1 to 1 differ only in force: without it active stays true,
    // with it the work for state 1 runs and active drops. The two well rows differ in the day, and
    // only the one with day 3 is hidden.
    const Case cases[] = {
        {"a box closed again", 0, 2, 0, false, -1, 0, true, true},
        {"a box opening", 0, 0, 1, false, -1, 1, false, true},
        {"a box open", 0, 0, 2, false, -1, 2, false, true},
        {"a box given another value is closed", 0, 0, 7, false, -1, 0, true, true},
        {"the same value without force stores only", 0, 1, 1, false, -1, 1, true, true},
        {"the same value with force applies it", 0, 1, 1, true, -1, 1, false, true},
        {"a box with its object closed shows it again", 44, 2, 0, false, -1, 0, true, true},
        {"a box with its object opening", 44, 0, 1, false, -1, 1, false, true},
        {"a box with its object open", 44, 0, 2, false, -1, 2, false, true},
        {"a drop box given another value is closed", 47, 2, 9, false, -1, 0, true, true},
        {"a message item still there", 32, 1, 0, false, -1, 0, true, true},
        {"a message item taken", 32, 0, 1, false, -1, 1, false, false},
        {"a used well with a day is hidden", 26, 0, 1, false, 3, 1, true, false},
        {"a well without a day stays", 26, 0, 1, false, -1, 1, true, true},
        {"any other action stores the value", 5, 0, 4, false, -1, 4, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FMGimmickRecord r = placed(c.kind);
        // All zero, but present: getParameters() is then not null, and the cases that read the
        // first parameter run in full.
        setParamsA(r, {0, 0, 0, 0, 0});
        FMGimmick& g = make(r, 7, c.initial);
        // Written again because construction turns a box's 1 into 2. Otherwise the rows with an
        // equal value would start from 2 and never reach the early return.
        g.state = c.initial;
        // Must be set before setState(), which reads it for a well.
        g.day = c.day;
        // A closed box with its object is hidden before, so that closing shows it.
        if (c.kind == 44 && c.value == 0) g.setEnabled(false, true);
        g.setState(c.value, c.force);
        EXPECT_EQ(g.state, c.expected);
        EXPECT_EQ(g.active, c.active);
        EXPECT_EQ(g.isEnabled(), c.enabled);
    }
}

TEST_F(GimmickTest, SetStateMovesTheObjectsOfLandmarksAndBreakableObjects) {
    // A landmark with its object is put to the end frame of the motion record at its next update.
    FMGimmick& landmark = make(placed(54));
    ASSERT_NE(landmark.object, nullptr);
    // Forced, so that the call is not dropped as a repeat if the landmark is already in state 0.
    landmark.setState(0, true);
    ASSERT_EQ(landmark.object->pendingRawMotions.size(), 1u);
    // The values of motion record 0, whose end frame is -1 and speed 1; a landmark uses that
    // record and no parameter.
    EXPECT_FLOAT_EQ(landmark.object->pendingRawMotions.back()->frame, -1.0f);
    EXPECT_FLOAT_EQ(landmark.object->pendingRawMotions.back()->speed, 1.0f);
    landmark.setState(3, true);
    EXPECT_EQ(landmark.object->pendingRawMotions.size(), 1u) << "only state 0 asks for it";

    // A breakable object loses its object once it is no longer active.
    FMGimmick& breakable = make(placed(53));
    ASSERT_NE(breakable.object, nullptr);
    // Counted before the break, so the final check shows that the object left the character core
    // and that the gimmick did not merely forget it.
    const std::int32_t objects = characters().getObjectCount();
    // active is still true, so even a forced call only stores the state.
    breakable.setState(1, true);
    EXPECT_NE(breakable.object, nullptr) << "still active: nothing breaks";
    // Stands for what the caller must do first: setState() never clears active for a breakable
    // object.
    breakable.active = false;
    breakable.setState(2, true);
    EXPECT_EQ(breakable.object, nullptr);
    EXPECT_EQ(characters().getObjectCount(), objects - 1);
}

// The first gathering point whose roll for this period yields an item.
std::int32_t yieldingPoint(const FMDataCollect& table) {
    // Points are tried in order with a count of 1. The result depends on the table and the current
    // period, so callers must check for -1, which means no point yielded anything.
    for (std::int32_t point = 0; point < kGatherPointCount; ++point) {
        // A fresh list for each point, so items from an earlier roll cannot make a later one look
        // successful.
        std::vector<vantor::ItemInstance> out;
        if (table.rollAtPoint(point, out, 1, false) && !out.empty()) return point;
    }
    return -1;
}

// Point and group are looked up at run time, because what a point yields depends on the time zone
// and a fixed number might give nothing.
TEST_F(GimmickTest, FillItemsByActionType) {
    const std::int32_t point = yieldingPoint(collect);
    ASSERT_GE(point, 0);
    // A well takes a group where the others take a point, so it gets the group this same point
    // uses in the current time zone.
    const std::int32_t group = collect.getPoint(point)->groups[getTimeZone()];
    struct Case {
        const char* what;
        std::int32_t kind;
        bool withParams;
        std::int32_t first;  // P0: the point, or the item group for a well
        bool held;           // an item there before
        bool clear;
        std::size_t expected;
    };
    // With a count of 2, the expected size tells what happened: 2 is a fresh roll, 1 the held item
    // left alone, 0 no roll. A held pickup gives 1 without clear and 2 with it, while the box
    // keeps 1 even when cleared.
    const Case cases[] = {
        {"a pickup rolls its count", 1, true, point, false, false, 2},
        {"a pickup keeps what it holds", 1, true, point, true, false, 1},
        {"a pickup cleared rolls again", 1, true, point, true, true, 2},
        {"a gathering point rolls its count", 2, true, point, false, false, 2},
        {"a well rolls from its group", 26, true, group, false, false, 2},
        {"uni rolls from its point", 34, true, point, false, false, 2},
        {"without parameters nothing is rolled", 2, false, point, false, false, 0},
        {"a box never rolls", 0, true, point, false, true, 0},
        {"a box keeps its items even cleared", 0, true, point, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FMGimmickRecord r = placed(c.kind);
        // The count is 2. The 100 is a chance that only breakable objects read, and none is in
        // this table.
        if (c.withParams) setParamsA(r, {c.first, 2, 100, 0, 0});
        FMGimmick& g = make(r, 7, 0, false);
        // One item put in by hand, so a kept list has size 1 and differs from a roll of 2.
        if (c.held) g.items.emplace_back(12);
        g.fillItems(c.clear);
        EXPECT_EQ(g.items.size(), c.expected);
    }
}

// Chances of 0 and 100 must hold exactly. For 30, 300 objects give 90 on average with a standard
// deviation of about 8, so the band from 65 to 115 allows roughly three deviations either way.
TEST_F(GimmickTest, BreakableObjectsHoldItemsWithTheirParametersChance) {
    const std::int32_t point = yieldingPoint(collect);
    ASSERT_GE(point, 0);
    struct Case {
        std::int32_t chance;
        int low, high;  // of 300 objects
    };
    for (const Case c : {Case{0, 0, 0}, Case{100, 300, 300}, Case{30, 65, 115}}) {
        SCOPED_TRACE(c.chance);
        // Seeded anew for each chance, so a case does not depend on how many random numbers the
        // one before it used.
        win32::srand(11);
        int filled = 0;
        for (int i = 0; i < 300; ++i) {
            FMGimmickRecord r = placed(39);
            setParamsA(r, {point, 1, c.chance, 0, 0});
            // Built directly and not through make(): it lives for one pass only, and fillItems()
            // needs no setup.
            FMGimmick g(i, 0, r);
            g.fillItems(false);
            filled += g.items.empty() ? 0 : 1;
        }
        EXPECT_GE(filled, c.low);
        EXPECT_LE(filled, c.high);
    }
}

TEST_F(GimmickTest, AKindChangeKeepsTheGimmickUsable) {
    FMGimmickRecord r = placed(44);
    setParamsA(r, {0, 0, 0, 0, 0});
    // An open box: refreshState() makes it inactive but leaves it enabled, and the kind change has
    // to preserve exactly this pair.
    FMGimmick& box = make(r, 7, 2);
    box.refreshState();
    ASSERT_NE(box.object, nullptr);
    ASSERT_TRUE(box.isEnabled());
    EXPECT_FALSE(box.isActive()) << "open";

    // The open box becomes a rare one: a new object, still shown, still open, the other block.
    box.changeKindAndState(45, true);
    // The second argument picks the parameter block: true gives selector 1, false in the sign's
    // case below gives 0. The state 2 is carried over, not reset.
    EXPECT_EQ(box.kind, 45);
    EXPECT_EQ(box.selector, 1);
    EXPECT_EQ(box.state, 2);
    ASSERT_NE(box.object, nullptr);
    EXPECT_EQ(box.object->charaId, 616);
    EXPECT_TRUE(box.isEnabled()) << "an open box keeps showing its object";
    // A collision box must exist after the change as well, not only the new object.
    EXPECT_NE(box.collisionBox, nullptr);

    // A closed message sign turned into a save point stays usable.
    FMGimmick& sign = make(placed(5), 8);
    sign.refreshState();
    ASSERT_TRUE(sign.isActive());
    // Here the gimmick was usable before the change, so active and enabled must both survive it.
    sign.changeKindAndState(11, false);
    EXPECT_EQ(sign.selector, 0);
    EXPECT_TRUE(sign.isActive());
    EXPECT_TRUE(sign.isEnabled());
}

// The game mode's runner, with an event of an id while the test says so.
class EventLink : public FieldModeLink {
public:
    // Null while running is false, which the field takes as no event; the test can thus queue the
    // event first and let it count afterwards.
    EventRunner* eventRunner() override { return running ? &runner : nullptr; }
    EventRunner runner{nullptr};
    bool running = false;
};

// The two signs cover both branches of update(): the first has an icon kind and goes by distance,
// the second goes by inRange. Both also need the enabled flag until an event with an id takes
// over.
TEST_F(GimmickTest, TheUpdateShowsTheHudIconByDistanceOrRangeAndFollowsThePeople) {
    // A sign with its icon within 25 m, horizontally; height does not count.
    FMGimmick& sign = make(placed(35), 4);
    // Kind 35 brings its own icon, whereas the plain sign has none until setGimmickIcon() gives it
    // one; update() skips gimmicks without an icon.
    ASSERT_TRUE(hud().hasGimmickIcon(4));
    // A plain sign given an icon: it shows while in range.
    FMGimmick& plain = make(placed(5), 5);
    hud().setGimmickIcon(5, 1);
    struct Case {
        const char* what;
        Vector4 at;
        bool enabled;
        bool inRange;
        bool signShown;
        bool plainShown;
    };
    // In the first row the horizontal distance is 2499 but the full one about 2656, so the icon
    // would be hidden if height counted. The second row stands at exactly 2500 and is hidden by
    // the strict comparison. In the third only the plain sign reacts to inRange.
    const Case cases[] = {
        {"near and in range", {2499.0f, 900.0f, 0, 0}, true, true, true, true},
        {"at the icon distance", {0, 0, 2500.0f, 0}, true, true, false, true},
        {"out of range", {100.0f, 0, 0, 0}, true, false, true, false},
        {"disabled", {100.0f, 0, 0, 0}, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stand(c.at);
        for (FMGimmick* g : {&sign, &plain}) {
            // The bare flag is written, so no markers or effects are switched along with it.
            g->enabled = c.enabled ? 1 : 0;
            g->inRange = c.inRange;
            EXPECT_TRUE(g->update(0.1f));
        }
        EXPECT_EQ(hud().gimmickIcon(4)->isEnabled(), c.signShown);
        EXPECT_EQ(hud().gimmickIcon(5)->isEnabled(), c.plainShown);
    }

    // While an event with an id runs the icons follow the core's flag.
    EventLink link;
    setFieldModeLink(&link);
    EventStartParam param;
    param.eventIndex = 12;
    // The event is queued before running is set; its index 12 is the id that update() asks about.
    ASSERT_TRUE(link.runner.pushEvent(vantor::newObject<Event>(param, &link.runner), 0));
    link.running = true;
    for (const bool flag : {true, false}) {
        // The last case above left the sign disabled, so an icon shown for true proves that the
        // core's flag overrules the gimmick's own.
        core().iconsDuringEvents = flag;
        sign.update(0.1f);
        EXPECT_EQ(hud().gimmickIcon(4)->isEnabled(), flag);
    }
    // The link is a local, so it is taken out before it goes out of scope and leaves the field a
    // dangling pointer.
    setFieldModeLink(nullptr);

    // The timer runs down to 0.
    sign.timer = 0.25f;
    sign.update(0.1f);
    EXPECT_FLOAT_EQ(sign.timer, 0.15f);
    // 0.15 less 0.5 would be negative; the timer stops at 0.
    sign.update(0.5f);
    EXPECT_FLOAT_EQ(sign.timer, 0.0f);
}

TEST_F(GimmickTest, ShopsCallsAndForcedEncountersAreActiveWhileTheirCharacterIsThere) {
    constexpr std::int32_t kPerson = 70;
    constexpr std::int32_t kSymbol = 5;
    // Static, since the records keep only a pointer to it.
    static const FMMapChangeTarget target{21, 0.0f, {0.0f, 0.0f, 0.0f}, 0, 0};
    FMGimmickRecord shopRecord = placed(10);
    setParamsA(shopRecord, {kPerson, 0, 0, 0, 0});
    FMGimmickRecord callRecord = placed(33);
    setParamsA(callRecord, {kPerson, 0, 0, 0, 0});
    FMGimmickRecord attackRecord = placed(31);
    setParamsA(attackRecord, {kSymbol, 0, 0, 0, 0});
    attackRecord.target = &target;
    FMGimmickRecord blindRecord = attackRecord;  // no target: never active
    blindRecord.target = nullptr;
    FMGimmick& shop = make(shopRecord, 1);
    FMGimmick& call = make(callRecord, 2);
    FMGimmick& attack = make(attackRecord, 3);
    FMGimmick& blind = make(blindRecord, 4);
    // One frame for all four; nothing else in the test switches active or enabled.
    const auto frame = [&] {
        for (FMGimmick* g : {&shop, &call, &attack, &blind}) g->update(0.1f);
    };
    // Nobody has been added yet, so this first update turns every one of them off.
    frame();
    for (FMGimmick* g : {&shop, &call, &attack, &blind}) {
        EXPECT_FALSE(g->active) << g->id;
        EXPECT_FALSE(g->isEnabled()) << g->id;
    }
    // The ids match the first parameters: person 70 serves both the shop and the call, symbol 5
    // the encounters.
    characters().addPerson(
        vantor::newObject<FMNpc>(kPerson, kMotionFWait, kBrainKindNpc, 0, -1, nullptr));
    characters().addEnemy(vantor::newObject<FMEnemy>(kSymbol, 400, 400));
    // One further update is enough to bring them back, because presence is checked anew each time.
    frame();
    for (FMGimmick* g : {&shop, &call, &attack}) {
        EXPECT_TRUE(g->active) << g->id;
        EXPECT_TRUE(g->isEnabled()) << g->id;
    }
    // Its enemy is now present, so the absent target alone keeps it inactive.
    EXPECT_FALSE(blind.active);
}

// Adds a loaded stage and its collision scene to the plain fixture, for tests that must see
// whether a body is really registered in the scene.
class GimmickSceneTest : public GimmickTest {
protected:
    void SetUp() override {
        GimmickTest::SetUp();
        // A failed ASSERT in the base SetUp() only leaves that function, so the failure has to be
        // checked here before the stage is used.
        if (HasFatalFailure()) return;
        // The stage is loaded before the scene is fetched.
        ASSERT_TRUE(world->stageCore()->loadStage(""));
        scene = FMICharacter::collisionScene();
        ASSERT_NE(scene, nullptr);
    }
    // Compares addresses and never reads through the pointer, so it may be asked about a body
    // already destroyed.
    bool listed(const vantor::VNCollisionObject* body) const {
        const auto& objects = scene->objects();
        return std::find(objects.begin(), objects.end(), body) != objects.end();
    }

    // As a member it is made before SetUp() runs and lasts until after TearDown().
    z64test::ScopedCollisionWorld collisionWorld;
    vantor::VNCollisionScene* scene = nullptr;
};

TEST_F(GimmickSceneTest, TeardownRemovesWhatTheGimmickMadeAndLetsItsMarkerRunOut) {
    EffectManager* manager = effects.effectManager();
    ASSERT_NE(manager, nullptr);
    // Both passes expect the same cleanup; the argument decides only whether placement is set to
    // null.
    for (const bool freePlacement : {false, true}) {
        SCOPED_TRACE(freePlacement);
        // A solid sign, a box with its object, a map effect with its marker, a sign with its
        // HUD icon.
        FMGimmick& solid = make(placed(6), 1);
        FMGimmick& box = make(placed(44), 2);
        FMGimmick& effect = make(placed(56), 3);
        FMGimmick& icon = make(placed(35), 4);
        ASSERT_NE(solid.collisionObject, nullptr);
        // Body and marker are copied before the teardown, which resets the gimmick's own fields,
        // so that their fate can still be looked up.
        const vantor::VNCollisionObject* body = solid.collisionObject;
        EXPECT_TRUE(listed(body));
        ASSERT_NE(box.object, nullptr);
        const std::int32_t marker = effect.marker;
        ASSERT_GE(marker, 0);
        // Added by hand to have a second kind of effect beside the marker, since the teardown
        // treats the two differently.
        effect.effectHandles.push_back(manager->createEffect(1, EffectCreateParams()));
        const std::int32_t weatherEffect = effect.effectHandles.back();
        ASSERT_TRUE(hud().hasGimmickIcon(4));
        const std::int32_t objects = characters().getObjectCount();

        for (FMGimmick* g : {&solid, &box, &effect, &icon}) g->teardown(freePlacement);

        EXPECT_FALSE(listed(body)) << "the body is destroyed";
        EXPECT_EQ(solid.collisionObject, nullptr);
        EXPECT_EQ(box.object, nullptr);
        // Of the four gimmicks only the box takes an object out of the character core.
        EXPECT_EQ(characters().getObjectCount(), objects - 1);
        EXPECT_FALSE(hud().hasGimmickIcon(4));
        // Disabled first, so the marker runs out; the weather effects are killed.
        EXPECT_EQ(effect.marker, -1);
        // The marker still exists but has no emission time left, so it fades by itself; the effect
        // from effectHandles must be gone at once.
        ASSERT_NE(manager->getEffect(marker), nullptr);
        EXPECT_FLOAT_EQ(manager->getEmitLife(marker), 0.0f);
        EXPECT_EQ(manager->getEffect(weatherEffect), nullptr);
        EXPECT_TRUE(effect.effectHandles.empty());
        for (FMGimmick* g : {&solid, &box, &effect, &icon}) {
            EXPECT_FALSE(g->active);
            EXPECT_FALSE(g->isEnabled());
            EXPECT_EQ(g->collisionBox, nullptr);
            // Null exactly when the teardown was asked to free the placement, and kept otherwise.
            EXPECT_EQ(g->placement == nullptr, freePlacement);
        }
        // The next pass uses ids 1 to 4 again, so the old gimmicks go first; killAll() then
        // removes the marker that is still running out.
        gimmicks.clear();
        manager->killAll();
    }
}

}  // namespace
}  // namespace fm_gimmick_test
