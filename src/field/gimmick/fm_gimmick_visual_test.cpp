// The gimmick's visuals over registered effects: the markers of map effects and gathering points
// with their scale and colour, the player near a marker, barricades in the collision scene and
// the weather objects' command lists and their effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/effect/effect_manager.h"
#include "field/env/environment_manager.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/fm_gimmick_test_support.h"
#include "field/script/script_constants.h"
#include "field/world/fm_portal_core.h"
#include "gfx/collision/space/collision_space.h"
#include "gfx/effect/effect_system.h"
#include "save/state/event_bridge_services.h"
#include "scene/collision/collision_scene.h"
#include "scene/effect/effect_system.h"
#include "scene/effect/effect_test_support.h"
#include "scene/effect/numbered_resource_table.h"
#include "testing/collision_world_fixture.h"
#include "testing/recording_effect.h"

namespace fm_gimmick_visual_test {
namespace {

using namespace fm_gimmick_test;

// The effects the markers and the night flower play.
const std::vector<std::int32_t> kEffects = {661, 662, 667, 759, 483, 50};

// A script constant by name (the test's own reading of the command codes).
std::int32_t code(const char* name) {
    // Looking the codes up by name keeps the expected lists independent of the numbers written in
    // the gimmick code. An unknown name fails the test but lets it run on with 0.
    for (const nspSQ::ScriptConstant& c : nspSQ::scriptConstants()) {
        if (std::string(c.name) == name) return c.value;
    }
    ADD_FAILURE() << "no constant " << name;
    return 0;
}

// The game mode's manager as the weather objects reach it: every command list run is kept, and
// its effect additions go to the field's effect manager the way a character's executor sends
// them.
class CommandRecorder : public EventBridgeServices {
public:
    // Stands in for the running game mode, so that commands and queries arrive at this recorder.
    bool hasGameModeManager() override { return true; }
    void runEventCommand(const GameModeCommand& words, float, bool direct) override {
        // Copied, so a test can compare the lists after the gimmick has dropped its own.
        lists.emplace_back(words.begin(), words.end());
        directs.push_back(direct);
        const std::int32_t add = code("ECT_CHARA_EFF_ADD");
        // Split at the command words (0x7xxxxxxx): each command with its arguments.
        std::size_t at = 0;
        while (at < words.size()) {
            // Starting one past the command word guarantees progress, even for a command without
            // arguments. Negative arguments do not end a command: -100 >> 28 is -1 and not 7.
            std::size_t next = at + 1;
            while (next < words.size() && (words[next] >> 28) != 7) ++next;
            if (words[at] == add) {
                const GameModeCommand one(words.begin() + static_cast<std::ptrdiff_t>(at),
                                          words.begin() + static_cast<std::ptrdiff_t>(next));
                // Only effect additions are carried out, each as a command of its own without the
                // end word. Colour, scale and motion commands are just recorded.
                runEventEffectCommand(one);
            }
            at = next;
        }
    }
    GameModeQueryAnswer queryValue(const GameModeCommand& words) override {
        GameModeQueryAnswer answer;
        // The empty check has to come before words[0]. Any other query, or one made before SetUp()
        // has set the manager, is answered as not found.
        if (!words.empty() && words[0] == EffectManager::kQueryEffectManager && manager) {
            answer.found = true;
            answer.object = manager;
        }
        return answer;
    }
    // Borrowed from the fixture's effects and not owned here.
    EffectManager* manager = nullptr;
    std::vector<std::vector<std::int32_t>> lists;
    std::vector<bool> directs;
};

class VisualTest : public GimmickFixture<vantor::effect_test::EffectPackTest> {
protected:
    void SetUp() override {
        GimmickFixture::SetUp();
        // A failed ASSERT in the base SetUp() only leaves that function, so it has to be asked for
        // here before going on.
        if (HasFatalFailure()) return;
        z64test::EffectPackPlan plan;
        for (const std::int32_t number : kEffects) {
            char name[32];
            // Three digits with leading zeros: effect 50 becomes "050_gimmick".
            std::snprintf(name, sizeof name, "%03d_gimmick", number);
            plan.effects.push_back(name);
        }
        plan.stem = "gimmick_effect_pack";
        writePack("Effect/900_gimmick.vantor", plan);
        // Same order as the names in the plan, so that each number in the index meets its own
        // effect in the pack.
        std::vector<std::optional<std::int32_t>> numbers(kEffects.begin(), kEffects.end());
        writeIndex({{"Effect/900_gimmick.vantor", numbers}});
        // The number table is created before the effect system starts, and the manager is fetched
        // only once the system is running.
        ASSERT_TRUE(vantor::VNNumberedResourceTable::create(vantor::effect_test::kEffectIndexPath));
        vantor::initializeEffectSystem();
        ASSERT_TRUE(vantor::isEffectSystemRunning());
        manager = effects.effectManager();
        ASSERT_NE(manager, nullptr);
        // The manager is handed over before the recorder is registered, so it can answer the
        // manager query from the first call on.
        recorder.manager = manager;
        setEventBridgeServices(&recorder);
    }
    void TearDown() override {
        // The recorder is a member of this test, so it is unregistered before the base class takes
        // the rest down.
        setEventBridgeServices(nullptr);
        GimmickFixture::TearDown();
    }
    // Sets the preset at once, without a transition, so the next gimmick update already sees it.
    void sky(std::int32_t preset) { world->environment()->setSkyImmediate(preset); }
    // The first container of the handle's effect; null without one.
    mgfx::CEffectContainer* container(std::int32_t handle) {
        // A handle may have no effect, and an effect no instance; both cases come back as null.
        EffectObject* object = manager->getEffect(handle);
        if (object == nullptr || object->getInstance() == nullptr) return nullptr;
        return object->getInstance()->getContainer(0);
    }

    z64test::ScopedRecordingEffects recording;
    CommandRecorder recorder;
    EffectManager* manager = nullptr;
};

// Bit positions in the mask of sent parameters: 1 << 8 for red and 1 << 11 for alpha.
constexpr std::uint32_t kRed = 8;
constexpr std::uint32_t kAlpha = 11;

TEST_F(VisualTest, GatheringPointsGlowByTheirItemsRankAndTheirPoint) {
    constexpr std::int32_t kPoint = 5;
    struct Case {
        const char* what;
        std::int32_t kind;
        float quality;  // of the one item held; 0: none
        bool special;   // the point has a special-gather entry
        bool unusual;   // the point is of an unusual kind
        std::int32_t effect;
    };
    // Quality 150 makes rank 4, 110 rank 3 (no traits).
    const Case cases[] = {
        {"a rank 3 item", 67, 110.0f, false, false, 662},
        {"a rank 4 item", 67, 150.0f, false, false, 661},
        {"an unusual point", 67, 110.0f, false, true, 661},
        {"a special-gather point", 67, 110.0f, true, false, 667},
        {"special goes before rare", 67, 150.0f, true, true, 667},
        {"no item", 68, 0.0f, false, false, 662},
    };
    // The order of the checks shows in the case that is special, unusual and of rank 4 at once: it
    // must still give 667.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GatherPoint* point = collect.pointForTest(kPoint);
        // The point is shared by all cases, so both fields are written each time, also to switch
        // them back off.
        point->linkedId = c.special ? 12 : -1;
        point->spare[0] = c.unusual ? 1 : 0;
        FMGimmickRecord r = placed(c.kind, 1.0f, 2.0f, 3.0f);
        setParamsA(r, {kPoint, 1, 0, 0, 0});
        // The last argument leaves the set-up to the explicit call below, because the item has to
        // be there when the marker's effect is chosen.
        FMGimmick& g = make(r, 7, 0, false);
        if (c.quality > 0.0f) {
            g.items.emplace_back(10);
            g.items.back().quality = c.quality;
        }
        g.setup();
        ASSERT_GE(g.marker, 0);
        EffectObject* object = manager->getEffect(g.marker);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getEffectNumber(), c.effect);
        // 1 x 2 x 1 m weighted 0.2 each: 0.8; at the point itself.
        EXPECT_FLOAT_EQ(object->scale.x, 0.8f);
        EXPECT_FLOAT_EQ(object->scale.y, 0.8f);
        EXPECT_FLOAT_EQ(object->scale.w, 0.0f);
        // Placed at 1 and 3 metres, which is 100 and 300 in field units.
        EXPECT_FLOAT_EQ(object->position.x, 100.0f);
        EXPECT_FLOAT_EQ(object->position.z, 300.0f);
        // Colour (0, 0, 0, 1): the effect's own colour with full alpha.
        mgfx::CEffectContainer* first = container(g.marker);
        ASSERT_NE(first, nullptr);
        // Red must be absent and alpha present in the mask: a zero colour part is not sent, so the
        // effect keeps its own.
        EXPECT_EQ(sentParameterMask(*first) & ((1u << kRed) | (1u << kAlpha)), 1u << kAlpha);
        EXPECT_FLOAT_EQ(sentParameter(*first, kAlpha), 1.0f);
        EXPECT_EQ(object->getLayer(), 0) << "group flag 1: draw group 0";
        // Ends the references g and object, and lets the next case begin without this gimmick.
        gimmicks.clear();
    }
}

TEST_F(VisualTest, AMapEffectTakesItsSettingsAndShowsOnceWhileActive) {
    FMGimmick& g = make(placed(56, 0.0f, 1.0f, 0.0f));  // settings 2: 759, 1 m up, weights 0.5
    ASSERT_GE(g.marker, 0);
    EffectObject* object = manager->getEffect(g.marker);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getEffectNumber(), 759);
    // 1 m from the placement and 1 m from the settings' offset.
    EXPECT_FLOAT_EQ(object->position.y, 200.0f);
    EXPECT_FLOAT_EQ(object->scale.x, 2.0f);  // (1 + 2 + 1) x 0.5
    mgfx::CEffectContainer* first = container(g.marker);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(sentParameterMask(*first) & ((1u << kRed) | (1u << kAlpha)), 0u)
        << "an all-zero colour keeps the effect's own";
    const std::int32_t marker = g.marker;
    g.createMarkers();
    EXPECT_EQ(g.marker, marker) << "one marker while it lasts";

    // Made without set-up, so that the active flag can be cleared before createMarkers() would
    // run.
    FMGimmick& inactive = make(placed(56), 8, 0, false);
    inactive.active = false;
    inactive.setup();
    EXPECT_EQ(inactive.marker, -1);

    // A plain gathering gimmick spawns its glow again on every call.
    FMGimmick& collectPoint = make(placed(27), 9);
    const std::int32_t earlier = collectPoint.marker;
    ASSERT_GE(earlier, 0);
    collectPoint.createMarkers();
    EXPECT_NE(collectPoint.marker, earlier);
    // Both effects exist now, while the gimmick keeps the handle of the later one only.
    EXPECT_NE(manager->getEffect(earlier), nullptr) << "the earlier one is left as it is";
    EXPECT_EQ(manager->getEffect(collectPoint.marker)->getEffectNumber(), 662);
}

TEST_F(VisualTest, ThePlayerIsNearAMarkerWithin1500) {
    struct Case {
        Vector4 at;
        bool near;
    };
    // The distance includes the limit. 900 and 1200 make exactly 1500 as a right triangle, which
    // shows that the straight-line distance counts and not a single axis.
    const Case cases[] = {{{1500.0f, 0, 0, 0}, true},
                          {{1500.01f, 0, 0, 0}, false},
                          {{900.0f, 1200.0f, 0, 0}, true},
                          {{900.0f, 1200.01f, 0, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x + c.at.y);
        // The player has to stand there before the gimmick is made, because nearness is worked out
        // when the marker is spawned.
        stand(c.at);
        FMGimmick& g = make(placed(56));
        EXPECT_EQ(g.nearPlayer, c.near);
        gimmicks.clear();
    }
}

class BarricadeTest : public VisualTest {
protected:
    void SetUp() override {
        VisualTest::SetUp();
        if (HasFatalFailure()) return;
        // Set up before the stage is loaded, since the scene fetched below needs a collision
        // world.
        collisionWorld = std::make_unique<z64test::ScopedCollisionWorld>();
        ASSERT_TRUE(world->stageCore()->loadStage(""));
        scene = FMICharacter::collisionScene();
        ASSERT_NE(scene, nullptr);
    }
    // The world and its collision scene go before the collision world, and that before the
    // system.
    void TearDown() override {
        // The gimmicks go first, while the scene that holds their bodies still exists. The world
        // check covers a SetUp() that stopped early.
        gimmicks.clear();
        if (world) characters().player = nullptr;
        world.reset();
        collisionWorld.reset();
        VisualTest::TearDown();
    }
    bool inWorld(const vantor::VNCollisionObject* body) const {
        // Asks the space itself, so the test sees the body's real presence and not the gimmick's
        // own flag.
        return scene->space()->contains(body->proxy());
    }
    std::unique_ptr<z64test::ScopedCollisionWorld> collisionWorld;
    // Belongs to the world and is valid only until world.reset().
    vantor::VNCollisionScene* scene = nullptr;
};

TEST_F(BarricadeTest, ABarricadeBlocksOnlyInItsTimeZoneOrWeather) {
    struct Step {
        std::int32_t preset;
        bool blocks;
    };
    struct Case {
        const char* what;
        std::int32_t kind;
        std::int32_t parameter;
        std::vector<Step> steps;
    };
    // Presets: time zone = preset / 6, weather = preset % 6.
    const Case cases[] = {
        {"a night barricade", 59, 3, {{2, false}, {18, true}, {19, true}, {0, false}, {20, true}}},
        {"a rain barricade", 60, 2, {{0, false}, {2, true}, {14, true}, {4, false}, {8, true}}},
    };
    // The steps cover a change, a stay and a return. Presets 18 and 19 are both zone 3, so the
    // night barricade stays up. Preset 14 has weather 2 in zone 2, and 4 is a thunder storm, which
    // does not count as rain here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FMGimmickRecord r = placed(c.kind);
        setParamsA(r, {c.parameter, 0, 0, 0, 0});
        FMGimmick& g = make(r);
        ASSERT_NE(g.collisionObject, nullptr);
        EXPECT_FALSE(inWorld(g.collisionObject)) << "out of the world until it stands";
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.preset);
            sky(s.preset);
            // A single frame has to be enough for flag, body and group to follow the sky.
            g.update(1.0f / 60.0f);  // at once
            EXPECT_EQ(g.barricadeShown, s.blocks);
            EXPECT_EQ(inWorld(g.collisionObject), s.blocks);
            EXPECT_EQ(g.collisionObject->getGroup(), s.blocks ? 2u : 0u) << "word 0 or -1";
        }
        gimmicks.clear();
    }
    // Without parameters nothing is decided.
    FMGimmick& bare = make(placed(59));
    // Night would raise a barricade with parameter 3, so it is the missing parameters that keep
    // this one down.
    sky(18);
    bare.update(1.0f / 60.0f);
    EXPECT_FALSE(bare.barricadeShown);
    EXPECT_FALSE(inWorld(bare.collisionObject));
}

TEST(GimmickWeatherObjects, EachKindIsOnInItsWeatherOrTimeZone) {
    struct Case {
        std::int32_t kind;
        // Read from the right: 0b101011 has bits 0, 1, 3 and 5 set, leaving out weather 2 and
        // weather 4.
        std::uint32_t weathers;  // bit w: on in weather w, in any time zone
        bool withoutWeather;     // on without a sky (weather -1)
        bool byNight;            // on in every weather at night only
    };
    const Case cases[] = {
        {61, 0b101011, true, false},  // neither rain nor thunder storm
        {62, 0, false, true},         {63, 0b010100, false, false},  // rain or thunder storm
        {64, 0b011000, false, false},  // thunder cloud or thunder storm
        {65, 0b011000, false, false}, {60, 0, false, false},        {66, 0, false, false},
    };
    for (const Case& c : cases) {
        // Zone and weather both start at -1, the value without a sky, which makes 35 combinations
        // for each kind.
        for (std::int32_t zone = -1; zone < 4; ++zone) {
            for (std::int32_t weather = -1; weather < 6; ++weather) {
                // The negative weather is handled apart because shifting by a negative count is
                // undefined.
                bool on = weather < 0 ? c.withoutWeather : ((c.weathers >> weather) & 1u) != 0;
                // Overrides the weather answer, since this kind must give the same result in every
                // weather.
                if (c.byNight) on = zone == 3;
                EXPECT_EQ(isWeatherObjectKindOn(c.kind, zone, weather), on)
                    << c.kind << " zone " << zone << " weather " << weather;
            }
        }
    }
}

// The night flower's lists for its object character 655.
std::vector<std::int32_t> flowerOn() {
    // The character number appears twice in each effect addition: as the addressee and as the
    // character the effect follows. The whole list has 8 + 5 + 26 + 26 + 1 = 66 words.
    const std::int32_t c = 655;
    const std::int32_t add = code("ECT_CHARA_EFF_ADD");
    return {code("ECT_CHARA_COLOR_MOVE_SET"),
            c,
            128,
            168,
            255,
            128,
            50,
            0,
            code("ECT_CHARA_SCALE_SET"),
            c,
            50,
            50,
            50,
            add,
            c,
            0,
            0,
            483,
            5,
            c,
            1,
            0,
            0,
            0,
            -100,
            0,
            0,
            0,
            0,
            20,
            20,
            20,
            254,
            226,
            148,
            128,
            -1,
            -1,
            -1,
            add,
            c,
            1,
            0,
            50,
            5,
            c,
            1,
            0,
            75,
            0,
            -100,
            0,
            0,
            0,
            0,
            50,
            100,
            50,
            3,
            180,
            255,
            60,
            -1,
            -1,
            -1,
            code("ECT_END")};
}
// Twelve words: the colour set directly, the same scale as in the on list, and the end word. No
// effect addition is in it.
std::vector<std::int32_t> flowerOff() {
    const std::int32_t c = 655;
    return {code("ECT_CHARA_COLOR_SET"), c, 128, 128, 128, 128,
            code("ECT_CHARA_SCALE_SET"), c, 50,  50,  50,  code("ECT_END")};
}

TEST_F(VisualTest, ANightFlowerRunsOneListInItsFirstFrameAndSwitchesWithTheSky) {
    struct Case {
        const char* what;
        std::int32_t preset;
        bool on;
    };
    for (const Case& c : {Case{"entered at night", 18, true}, Case{"entered by day", 6, false}}) {
        SCOPED_TRACE(c.what);
        // The sky is set before the flower exists, so its first update already meets the final
        // preset.
        sky(c.preset);
        FMGimmick& flower = make(placed(62));
        ASSERT_NE(flower.object, nullptr);
        ASSERT_EQ(flower.object->charaId, 655);
        recorder.lists.clear();  // the set-up applies the stored (off) state
        // Ten frames show that the list is not repeated: by night the state turns to 5 in the
        // first frame, by day the first-update flag is used up there.
        for (int frame = 0; frame < 10; ++frame) flower.update(1.0f / 60.0f);
        ASSERT_EQ(recorder.lists.size(), 1u) << "one list, in the first frame";
        EXPECT_EQ(recorder.lists[0], c.on ? flowerOn() : flowerOff());
        EXPECT_TRUE(recorder.directs[0]);
        EXPECT_EQ(flower.state, c.on ? 5 : 0);
        EXPECT_EQ(flower.object->eventBlocked, 1) << "closed to other events afterwards";
        gimmicks.clear();
    }

    // By day, then night: the on list's two effects are tracked; morning stops them before
    // the off list runs.
    sky(6);
    FMGimmick& flower = make(placed(62));
    // Uses up the off list of the first update, so that after the clear only the change to night
    // is recorded.
    flower.update(1.0f / 60.0f);
    recorder.lists.clear();
    sky(18);
    flower.update(1.0f / 60.0f);
    ASSERT_EQ(recorder.lists.size(), 1u);
    ASSERT_EQ(flower.effectHandles.size(), 2u);
    // Kept as a copy because the flower clears its own handles when morning comes, and their emit
    // life is checked after that.
    const std::vector<std::int32_t> lit = flower.effectHandles;
    EXPECT_EQ(lit[0], manager->eventSlot(0));
    EXPECT_EQ(lit[1], manager->eventSlot(1));
    for (const std::int32_t handle : lit) {
        ASSERT_NE(manager->getEffect(handle), nullptr);
        // A negative emit life marks an effect still emitting; stopWeatherEffects() sets it to 0.
        EXPECT_LT(manager->getEmitLife(handle), 0.0f) << "emitting";
    }
    EXPECT_EQ(manager->getEffect(lit[0])->getEffectNumber(), 483);
    EXPECT_EQ(manager->getEffect(lit[1])->getEffectNumber(), 50);
    // Preset 0 is time zone 0, so the flower has to go off.
    sky(0);
    flower.update(1.0f / 60.0f);
    ASSERT_EQ(recorder.lists.size(), 2u);
    EXPECT_EQ(recorder.lists[1], flowerOff());
    for (const std::int32_t handle : lit) EXPECT_FLOAT_EQ(manager->getEmitLife(handle), 0.0f);
    EXPECT_TRUE(flower.effectHandles.empty()) << "the off list adds no effect";
}

TEST_F(VisualTest, TheThunderStonesDifferInTheirEffectsHeightAndSize) {
    // The two stones' on lists: the second stands its effects higher and larger.
    std::vector<std::vector<std::int32_t>> on;
    for (const std::int32_t kind : {64, 65}) {
        sky(3);  // thunder cloud
        FMGimmick& stone = make(placed(kind));
        // Drops what the set-up ran, leaving only the on list of the first update.
        recorder.lists.clear();
        stone.update(1.0f / 60.0f);
        ASSERT_EQ(recorder.lists.size(), 1u);
        on.push_back(recorder.lists[0]);
        gimmicks.clear();
    }
    // Has to hold before the word-by-word comparison, which uses one index for both lists.
    ASSERT_EQ(on[0].size(), on[1].size());
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < on[0].size(); ++i) {
        if (on[0][i] != on[1][i]) differing.push_back(i);
    }
    // The character numbers (657 and 669) and, in each effect addition, the ninth word and the
    // three sizes.
    std::vector<std::int32_t> first, second;
    for (const std::size_t i : differing) {
        // The stones are different characters, so their numbers differ wherever the list names
        // them. Skipping 657 leaves only the values that make the second stone larger.
        if (on[0][i] == 657) continue;
        first.push_back(on[0][i]);
        second.push_back(on[1][i]);
    }
    // In list order: height and three sizes of the first effect, then height and three sizes of
    // the second. The other stone has the same eight places, each 2.7 times as large.
    EXPECT_EQ(first, (std::vector<std::int32_t>{50, 100, 100, 100, 50, 30, 50, 30}));
    EXPECT_EQ(second, (std::vector<std::int32_t>{135, 270, 270, 270, 135, 81, 135, 81}));
}

}  // namespace
}  // namespace fm_gimmick_visual_test
