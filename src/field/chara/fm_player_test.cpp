// The field player: footsteps by motion, ground and weather, the motion-change notice, the
// blink and the aura silhouette, the weapon, the tool position and the action window.
#include "field/chara/fm_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "event/chara/chara_test_support.h"
#include "event/chara/chara_weapon_holder.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player_test_support.h"
#include "field/data/fm_data_gimmick.h"
#include "field/data/footstep_table.h"
#include "field/element/fm_effect_core.h"
#include "field/env/environment_manager.h"
#include "field/gimmick/gimmick_core.h"
#include "gfx/model/gfx_math.h"
#include "save/state/event_bridge_services.h"
#include "save/state/event_state.h"
#include "save/state/user_data_party.h"
#include "testing/expect_vector4.h"

namespace fm_player_test {

using fm_player_test_support::FieldPlayerTest;

constexpr std::int32_t kWalk = 48;
constexpr std::int32_t kRun = 49;
constexpr std::int32_t kEvAct20 = 104;
constexpr float kFrame = 1.0f / 60.0f;

// The ids of the positioned sounds in the lines.
std::vector<int> placedIds(const std::vector<std::string>& lines) {
    std::vector<int> ids;
    // Nine characters skip the word playSeAt and its space, and atoi stops at the blank after the
    // id.
    for (const std::string& line : lines) ids.push_back(std::atoi(line.c_str() + 9));
    return ids;
}

// ---- Footsteps ---------------------------------------------------------------------------------

class PlayerFootstepTest : public FieldPlayerTest {
protected:
    void SetUp() override {
        FieldPlayerTest::SetUp();
        kinds.load();
    }
    void TearDown() override {
        // The areas go before the base fixture takes down the map and the player they were used
        // with.
        FMGimmickCore::destroy();
        FieldPlayerTest::TearDown();
    }
    // The areas placed on the map as the gimmick core places them on entry.
    static void placeAreas(const std::vector<FieldFootstepArea>& rows) {
        // Starting from a new core keeps areas of an earlier placement out of the lookup.
        FMGimmickCore::destroy();
        FMGimmickCore::create();
        FMGimmickCore::instance()->createFootstepAreas(kMap, rows);
        // A fatal assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(FMGimmickCore::instance()->activateMap(kMap, -1));
    }

    FMDataGimmick kinds;
};

TEST_F(PlayerFootstepTest, StepsFollowTheMotionTheGroundAndTheWeather) {
    // It must differ from -1, which is a real value of lastFoot: no foot yet.
    constexpr int kKeep = -2;  // lastFoot as the motion change left it
    constexpr int kNone = -1;
    constexpr int kAreaSound = 300;
    struct Case {
        const char* what;
        std::int32_t motion;
        float percent;
        int lastFoot;  // before the step (kKeep: as setMotion leaves it)
        float frame;
        int sky;      // sky preset of the environment, -1 none
        int envMap;   // the environment's map (20 outdoor, 273 indoor)
        bool inArea;  // the player stands in a footstep area
        int sound;    // the footstep played, kNone none
        int footAfter;
        bool splash;
    };
    // The run window is 1/60 + 0.01, about 0.027 wide. At 100 percent frame 0.02 reaches back
    // below 0 and finds foot 0, while 0.035 reaches back only to 0.008. At 150 percent 0.035
    // becomes 0.023 and finds it again. Likewise 0.45 misses foot 1 at 100 percent, as 0.423 is
    // already past 0.42, but hits at 150, where 0.273 to 0.30 holds 0.28.
    const Case cases[] = {
        {"walk before 0.35", kWalk, 100, -1, 0.34f, -1, 0, false, kNone, -1, false},
        {"walk foot 0 at 0.35", kWalk, 100, -1, 0.35f, -1, 0, false, kMapSound, 0, false},
        {"walk foot 0 once", kWalk, 100, 0, 0.99f, -1, 0, false, kNone, 0, false},
        {"walk foot 1 at 1.0", kWalk, 100, 0, 1.0f, -1, 0, false, kMapSound, 1, false},
        {"walk past 1.0 after foot 1", kWalk, 100, 1, 1.2f, -1, 0, false, kNone, 1, false},
        {"walk foot 0 after the loop", kWalk, 100, 1, 0.36f, -1, 0, false, kMapSound, 0, false},
        {"run foot 0 at 0", kRun, 100, -1, 0.0f, -1, 0, false, kMapSound, 0, false},
        {"run foot 0 within the window", kRun, 100, 1, 0.02f, -1, 0, false, kMapSound, 0, false},
        {"run foot 0 past the window", kRun, 100, 1, 0.035f, -1, 0, false, kNone, 1, false},
        {"run foot 1 at 0.42", kRun, 100, 0, 0.43f, -1, 0, false, kMapSound, 1, false},
        {"run foot 1 past the window", kRun, 100, 0, 0.45f, -1, 0, false, kNone, 0, false},
        {"run at 150: foot 0 window widened", kRun, 150, 1, 0.035f, -1, 0, false, kMapSound, 0,
         false},
        {"run at 150: foot 1 window widened", kRun, 150, 0, 0.45f, -1, 0, false, kMapSound, 1,
         false},
        {"run at 150: before foot 1", kRun, 150, 0, 0.41f, -1, 0, false, kNone, 0, false},
        {"a motion change resets lastFoot", kRun, 100, kKeep, 0.02f, -1, 0, false, kMapSound, 0,
         false},
        {"percent 0 counts as 100", kRun, 0, 0, 0.43f, -1, 0, false, kMapSound, 1, false},
        {"percent -20 counts as 100", kRun, -20, 0, 0.43f, -1, 0, false, kMapSound, 1, false},
        {"percent -20, past the window", kRun, -20, 0, 0.45f, -1, 0, false, kNone, 0, false},
        {"rain outdoors splashes", kWalk, 100, -1, 0.35f, 2, 20, false, kMapSound, 0, true},
        {"storm outdoors splashes", kWalk, 100, -1, 0.35f, 10, 20, false, kMapSound, 0, true},
        {"clear sky: no splash", kWalk, 100, -1, 0.35f, 6, 20, false, kMapSound, 0, false},
        {"rain indoors: no splash", kWalk, 100, -1, 0.35f, 2, 273, false, kMapSound, 0, false},
        {"footstep area: walk", kWalk, 100, 0, 1.0f, -1, 0, true, kAreaSound, 1, false},
        {"footstep area: run", kRun, 100, 0, 0.43f, -1, 0, true, kAreaSound, 1, false},
    };
    // A cylinder 2 m across at (10, 0, 5) m.
    FieldFootstepArea area;
    area.form = 1;
    area.posX = 10.0f;
    area.posZ = 5.0f;
    area.sizeX = 2.0f;
    area.sizeY = 1.0f;
    area.sizeZ = 2.0f;
    area.se = kAreaSound;
    placeAreas({area});
    // The area's centre in the player's units, a hundred to the metre.
    const Vector4 inArea{1000.0f, 0.0f, 500.0f, 0.0f};
    EnvironmentManager environment;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The origin is some 1100 units from the area's centre, far outside its radius of 100, so
        // these cases fall back to the map's set.
        player.setPosition(c.inArea ? inArea : Vector4{0.0f, 0.0f, 0.0f, 0.0f});
        // With no environment the splash code stops at its first check, so the sky of such a case
        // plays no part.
        setCurrentFieldEnvironment(c.sky >= 0 ? &environment : nullptr);
        environment.setMap(c.envMap, 0);
        environment.setSkyImmediate(c.sky);
        setExploreSpeedPercent(c.percent);
        // A fresh motion each case: from walk to run (or back) through the other one.
        static_cast<void>(player.setMotion(c.motion == kWalk ? kRun : kWalk, 0, 0.0f, true, true));
        // A value the motion change has to overwrite; otherwise the check for -1 below could pass
        // on a leftover.
        player.lastFoot = 0;
        // No force is needed, since the other motion was played just before.
        static_cast<void>(player.setMotion(c.motion, 0, 0.0f, true, false));
        if (c.lastFoot == kKeep) {
            EXPECT_EQ(player.lastFoot, -1);
        } else {
            // Set after the motion change, which would have put it back to -1.
            player.lastFoot = c.lastFoot;
        }
        // The frame is written directly and the motion is not advanced, so each case tests exactly
        // the frame in its row.
        body().motionController.current().frame = c.frame;
        // With an end of 0.8 the look-ahead window stays well away from the points 0 and 0.42 in
        // these cases, so only the first window decides.
        body().motionController.current().end = 0.8f;
        // Clears what the setup may have logged, so that only this step's sounds are compared.
        takeSounds();
        EXPECT_TRUE(player.updateFootsteps(kFrame));
        // Only the placed sounds count here; the volume lines are checked in the next test.
        const std::vector<int> placed = placedIds(takeSounds("playSeAt"));
        std::vector<int> expected;
        if (c.sound != kNone) expected.push_back(c.sound);
        if (c.splash) expected.push_back(378);
        // The comparison includes the order: the footstep first, then the splash.
        EXPECT_EQ(placed, expected);
        EXPECT_EQ(player.lastFoot, c.footAfter);
    }
    // The environment is a local object, so the current map must let go of it before it is
    // destroyed.
    setCurrentFieldEnvironment(nullptr);
}

TEST_F(PlayerFootstepTest, AStepPlaysAtHalfVolumeAtThePlayerInPlaceOfTheLastOne) {
    static_cast<void>(player.setMotion(kWalk, 0, 0.0f, true, false));
    // Past 0.35 with no foot down yet, so the next update plays foot 0.
    body().motionController.current().frame = 0.5f;
    player.setPosition({100.0f, 20.0f, -30.0f, 0.0f});
    // Any handle will do as the previous footstep, as long as the new sound gets another one.
    player.seHandle = 7;
    takeSounds();
    player.updateFootsteps(kFrame);
    // The whole log is compared, so it also shows that the volume is set before the sound is
    // started and that there is no splash.
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"setNextSeVolume 0.5",
                                                      "playSeAt 273 100 20 -30 far 50000 near "
                                                      "1000"}));
    EXPECT_NE(player.seHandle, 7) << "the last one stopped";
    // Other motions are silent; so is a footstep id of -1.
    static_cast<void>(player.setMotion(kMotionFWait, 0, 0.0f, true, false));
    // lastFoot does not matter here: the motion is neither walk nor run, so updateFootsteps
    // returns before it looks at the feet.
    player.updateFootsteps(kFrame);
    player.playFootstep(-1);
    EXPECT_TRUE(takeSounds().empty());
}

TEST_F(PlayerFootstepTest, AnAreaOverridesBothGaitsAndFeetOnlyWhereItHoldsThePlayer) {
    FieldFootstepArea box;
    box.form = 0;
    box.sizeX = 4.0f;  // long along x before its turn
    box.sizeY = 1.0f;
    box.sizeZ = 1.0f;
    box.odir = 90.0f;  // a quarter turn: long along z
    box.se = 301;
    placeAreas({box});
    // The radius widens the area: a player outside the box still counts while the circle around it
    // touches.
    player.collisionRadius = 30.0f;
    struct Case {
        Vector4 at;
        int sound;
    };
    // After the turn the box reaches 200 units along z and 50 along x from its centre. At z 225
    // the radius of 30 reaches back to 195 and is inside; at 240 it reaches only 210. At x 180 it
    // reaches 150, far from 50.
    const Case cases[] = {
        {{0.0f, 0.0f, 180.0f, 0.0f}, 301},  // inside the turned box
        {{0.0f, 0.0f, 225.0f, 0.0f}, 301},  // the radius reaches in
        {{0.0f, 0.0f, 240.0f, 0.0f}, 273},  // beyond it
        {{180.0f, 0.0f, 0.0f, 0.0f}, 273},  // the box's short side after the turn
        {{0.0f, 60.0f, 0.0f, 0.0f}, 301},   // height bound included
        {{0.0f, 60.5f, 0.0f, 0.0f}, 273},
    };
    for (const Case& c : cases) {
        player.setPosition(c.at);
        // Kinds 0 and 2 with feet 0 and 1 are the four entries of the map's set, and the area has
        // to replace each of them.
        for (std::int32_t kind : {0, 2}) {
            for (std::int32_t foot : {0, 1}) {
                EXPECT_EQ(player.footstepSe(kind, foot), c.sound)
                    << c.at.x << "," << c.at.y << "," << c.at.z << " kind " << kind;
            }
        }
    }
    FMGimmickCore::destroy();
    clearCurrentFieldMap();
    // With the core destroyed the lookup goes on to the map's table, which has no row once the map
    // is cleared.
    EXPECT_EQ(player.footstepSe(0, 0), -1) << "no map, no area";
}

// ---- Motions -----------------------------------------------------------------------------------

TEST_F(FieldPlayerTest, OnlyMotionsOtherThanTheWaitsOfTheUserBrainTellTheBrain) {
    struct Case {
        const char* what;
        std::int32_t kind;
        std::int32_t tag;
        bool force;
        bool played;
        bool told;
    };
    // The order matters, as each case starts from the motion the last one left. The second walk is
    // refused because the first is still playing, and the last run needs force because the event
    // brain's run came just before.
    const Case cases[] = {
        {"wait", kBrainKindUser, kMotionFWait, true, true, false},
        {"event act 20", kBrainKindUser, kEvAct20, true, true, false},
        {"walk", kBrainKindUser, kWalk, false, true, true},
        {"walk again, not forced", kBrainKindUser, kWalk, false, false, false},
        {"run by an event brain", kBrainKindEvent, kRun, false, true, false},
        {"run with the default kind asked", kBrainKindDefault, kRun, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the kind changes while the user brain object stays, so the untold run shows that
        // setMotion goes by the kind and not by the brain it finds.
        player.brainKind = c.kind;
        // A mark for the notice: onMotionChanged puts the idle time back to 0, so 5 means the
        // brain was not told.
        brain->idleTime = 5.0f;
        EXPECT_EQ(player.setMotion(c.tag, 0, 0.0f, true, c.force), c.played);
        // Compared exactly, since the time is either reset or not touched at all.
        EXPECT_EQ(brain->idleTime, c.told ? 0.0f : 5.0f);
    }
    // The fixture's player goes back to the kind its brain belongs to.
    player.brainKind = kBrainKindUser;
}

// ---- Blink and aura ----------------------------------------------------------------------------

class ScriptedEventBridge : public EventBridgeServices {
public:
    bool isEventRunning() override { return running; }
    // Switched by the test to start and end an event between two updates.
    bool running = false;
};

TEST_F(FieldPlayerTest, TheBlinkPulsesForThreeSecondsAndAnEventCancelsIt) {
    player.startBlink();
    EXPECT_TRUE(player.isBlinking());
    // The pulse from 1.25 falling to 1.0 and back over half a second each way; it turns in the
    // step that passes a bound, so steps that land on one rest there for a step.
    const float pulse[] = {1.125f, 1.0f, 1.0f, 1.125f, 1.25f, 1.25f,
                           1.125f, 1.0f, 1.0f, 1.125f, 1.25f};
    // Eleven steps of 0.25 s make 2.75 s, so the blink is still on after each of them.
    for (const float v : pulse) {
        player.update(0.25f);
        EXPECT_TRUE(player.isBlinking());
        Z64_EXPECT_VEC4_EQ(player.getColor(), v, v, v, 1.0f);
    }
    // The timer runs out in this step, so the pulse is no longer written. The colour left from the
    // step before is 1.25, above 1, and is reset to white in the same update.
    player.update(0.25f);  // 3 s
    EXPECT_FALSE(player.isBlinking());
    Z64_EXPECT_VEC4_EQ(player.getColor(), 1.0f, 1.0f, 1.0f, 1.0f);

    ScriptedEventBridge bridge;
    setEventBridgeServices(&bridge);
    player.startBlink();
    // One step brings the pulse from 1.25 to 1.125, a colour that can be told from white when the
    // event starts.
    player.update(0.25f);
    bridge.running = true;
    player.update(0.25f);
    EXPECT_FALSE(player.isBlinking()) << "cancelled at once";
    // The timer is replaced as a whole, so its value is back at 0 and not just its remaining time.
    EXPECT_EQ(player.blinkTimer.current, 0.0f);
    // Left as it was.
    Z64_EXPECT_VEC4_EQ(player.getColor(), 1.125f, 1.125f, 1.125f, 1.0f);
    bridge.running = false;
    // The first update without an event finds 1.125 and takes it back to white, though no blink is
    // running.
    player.update(0.25f);
    Z64_EXPECT_VEC4_EQ(player.getColor(), 1.0f, 1.0f, 1.0f, 1.0f);
    // The bridge is a local object and must not stay installed after the test returns.
    setEventBridgeServices(nullptr);
}

TEST_F(FieldPlayerTest, TheAuraDarkensThePlayerWithItsPulseAndComesBackOnce) {
    FMCharacterCore characters;
    FMEffectCore effects;
    // Set before the first update, because the check is made on that frame and not repeated until
    // a blink asks for it.
    effects.auraRespawnPending = true;
    characters.auraActive = 1;
    // The pulse restarts at its high bound and is stepped in the same update: 0.1 - 0.05 * 0.25 =
    // 0.0875.
    player.update(0.25f);
    EXPECT_EQ(effects.calls.lines(), std::vector<std::string>{"respawnPlayerAura"});
    // Alpha low 0.05 to high 0.1 over a second, falling first, resting a step at the bound.
    const float alpha[] = {0.0875f, 0.075f, 0.0625f, 0.05f, 0.05f, 0.0625f};
    for (std::size_t i = 0; i < std::size(alpha); ++i) {
        // The update above already made the first value, so the loop steps only from the second
        // on.
        if (i > 0) player.update(0.25f);
        Z64_EXPECT_VEC4_NEAR(player.getColor(), 0.0f, 0.0f, 0.0f, alpha[i], 1e-6f);
    }
    EXPECT_EQ(effects.calls.lines().size(), 1u) << "the check runs once";
    characters.auraActive = 0;
    // The colour still has the silhouette's alpha, under 1, which is what makes this update reset
    // it.
    player.update(0.25f);
    Z64_EXPECT_VEC4_EQ(player.getColor(), 1.0f, 1.0f, 1.0f, 1.0f);

    // A blink asks again; without a pending respawn nothing is respawned.
    effects.auraRespawnPending = false;
    characters.auraActive = 1;
    player.startBlink();
    // Twelve steps use up the three seconds and the aura colour returns on the twelfth; the last
    // step is beyond the blink.
    for (int i = 0; i < 13; ++i) player.update(0.25f);
    // The check ran again after the blink but found nothing pending, so the count stays at the one
    // call from before.
    EXPECT_EQ(effects.calls.lines().size(), 1u);
    EXPECT_EQ(player.getColor().x, 0.0f) << "dark again after the blink";
}

TEST(FieldPlayer, DyingSwitchesTheAuraOff) {
    FMCharacterCore characters;
    // A strength other than 100, so that the 100 found afterwards must come from the player's
    // destructor.
    characters.setPlayerAura(true, 2, 60);
    {
        // The inner scope ends the player while the character core is still alive to be told.
        FMPlayer player;
        EXPECT_EQ(FMPlayer::instance(), &player);
    }
    EXPECT_EQ(characters.auraActive, 0);
    EXPECT_EQ(characters.auraStrength, 100);
    EXPECT_EQ(FMPlayer::instance(), nullptr);
}

// ---- Action ------------------------------------------------------------------------------------

TEST_F(FieldPlayerTest, TheActionWindowIncludesItsBounds) {
    struct Case {
        std::int32_t kind;
        bool swinging;
        float progress;
        bool inside;
    };
    // Both bounds and a value just outside them for each end that differs. The last case has a
    // progress inside the window, so only the missing swing can close it.
    const Case cases[] = {
        {0, true, 0.19f, false}, {0, true, 0.2f, true},   {0, true, 0.4f, true},
        {0, true, 0.41f, false}, {1, true, 0.2f, true},   {1, true, 0.5f, true},
        {1, true, 0.51f, false}, {0, false, 0.3f, false},
    };
    for (const Case& c : cases) {
        player.actionKind = c.kind;
        // State 2 is one the brain reports as swinging; 0 is rest.
        brain->actionState = c.swinging ? 2 : 0;
        // The progress is written straight into the tween, so the window is tested without running
        // a swing.
        brain->swingTween.current = c.progress;
        EXPECT_EQ(player.isInActionWindow(), c.inside) << c.kind << " " << c.progress;
    }
    FMPlayer bare;
    EXPECT_FALSE(bare.isInActionWindow()) << "no brain";
}

TEST_F(FieldPlayerTest, TheFirstSwingingFrameStartsTheActionTime) {
    brain->actionState = 2;
    // A time that no first frame should keep, so the reset to 0 is visible.
    player.actionTime = 100.0f;
    // The time is exactly 0 after the update: this frame only starts it and adds no step of its
    // own.
    player.update(kFrame);
    EXPECT_EQ(player.actionTime, 0.0f);
    EXPECT_EQ(player.actionActive, 1);
    // A value in the middle of a swing, which a second reset would wipe out.
    player.actionTime = 0.5f;
    player.update(kFrame);
    EXPECT_EQ(player.actionTime, 0.5f) << "only the first frame";
    brain->actionState = 0;
    player.update(kFrame);
    // The end of the swing clears the mark, so the next one counts as new and resets the time
    // again.
    EXPECT_EQ(player.actionActive, 0);
}

TEST_F(FieldPlayerTest, TheToolIsTheReachAheadOfTheBodyWithoutAHandBone) {
    // Without the engine character the hand bone is out of reach, and anchor 2 is the value set on
    // the next line.
    player.dropEngineChara();  // the least form's anchors
    player.anchor2 = {100.0f, 80.0f, 50.0f, 1.0f};
    struct Case {
        std::int32_t kind;
        float yaw;
        float reach;
    };
    // At yaw 0 the tool lies straight ahead on z, 50 + 150 = 200. A quarter turn moves the reach
    // to x, 100 + 150 = 250. Height and w come from the anchor unchanged.
    for (const Case& c : {Case{0, 0.0f, 150.0f}, Case{1, 0.0f, 180.0f}, Case{0, 1.5707964f, 150.0f},
                          Case{1, -0.5f, 180.0f}}) {
        player.actionKind = c.kind;
        player.setYaw(c.yaw);
        Z64_EXPECT_VEC4_NEAR(player.getToolPosition(), 100.0f + std::sin(c.yaw) * c.reach, 80.0f,
                             50.0f + std::cos(c.yaw) * c.reach, 1.0f, 1e-3f);
    }
    // Its kind is 0 by default, so the reach is 150 along z from an anchor at the origin.
    FMPlayer bare;
    bare.anchor2 = {0.0f, 10.0f, 0.0f, 1.0f};
    // No brain: no turn.
    Z64_EXPECT_VEC4_NEAR(bare.getToolPosition(), 0.0f, 10.0f, 150.0f, 1.0f, 1e-4f);
}

TEST_F(FieldPlayerTest, ANewWeaponClassIsWornAndTheWaitReplayed) {
    vantor::PartyMember* leader = getPartyData(0);
    ASSERT_NE(leader, nullptr);
    // Put back at the end, since the party data outlives this test's changes to it.
    const std::int32_t kept = leader->items[0].itemId;
    setEventFlagSilently(kEventFlagCharaMaster, 0);
    leader->items[0].itemId = 580;  // a weapon of class 2
    // Different from the class the new item gives, or refreshWeapon would return without doing
    // anything.
    player.weaponNo = 0;
    // Counting calls shows a replay that the tag cannot: the motion may have been the wait before
    // as well.
    const std::int32_t calls = player.motionCalls;
    player.refreshWeapon();
    EXPECT_EQ(player.weaponNo, 2);
    // The engine character's holder must follow too, not just the player's own number.
    EXPECT_EQ(body().weaponHolder->weaponNo(), 2);
    EXPECT_EQ(player.motionTag, kMotionFWait);
    EXPECT_EQ(player.motionCalls, calls + 1) << "forced";
    player.refreshWeapon();
    // This also guards against a wait motion that starts over with each refresh.
    EXPECT_EQ(player.motionCalls, calls + 1) << "the same class changes nothing";
    leader->items[0].itemId = kept;
}

// ---- The hand bone ----------------------------------------------------------------------------

class PlayerHandBoneTest : public chara_event_test::CharaEventTest {};

TEST_F(PlayerHandBoneTest, TheToolIsTheHandBoneWhenTheModelHasOne) {
    // The hand bone stands at index 2, and not first, because getToolPosition takes index 0 as not
    // found.
    const std::vector<std::string> bones = {"J_0_Trans", "B_0_Head", "H_4_R_HandAttach"};
    vantor::chara_test::CharaModelSpec spec;
    spec.paletteLists = {3};
    Chara* chara = makeChara(0);
    vantor::CharacterResourceSet set;
    set.package =
        package("chr/hand", {modelHandle("chr/hand/body", spec), textureSetHandle("chr/hand/tex"),
                             extraHandle("chr/hand/extra", bones), faceHandle("chr/hand/face", 2)});
    chara->createModelObject(set);
    chara->update(nullptr);
    // The index is the bone's place in the list of names above.
    Matrix4* hand = chara->getWritableBoneMatrix(2);
    ASSERT_NE(hand, nullptr);
    (*hand)(3, 0) = 12.0f;
    (*hand)(3, 1) = 34.0f;
    (*hand)(3, 2) = 56.0f;

    FMPlayer player;
    // With no scene manager the character joins no render list, so the drop below has none to take
    // it out of.
    player.holdEngineChara(chara, nullptr);
    // The translation row is returned as it is, with no reach added. The w is 0, unlike the reach
    // from an anchor, which keeps the anchor's w.
    Z64_EXPECT_VEC4_EQ(player.getToolPosition(), 12.0f, 34.0f, 56.0f, 0.0f);
    player.dropEngineChara();  // the fixture owns the character: only forgotten
    EXPECT_EQ(player.engineChara(), nullptr);
}

}  // namespace fm_player_test
