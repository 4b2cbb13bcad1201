// The player brain on a scripted pad: the stick and its threshold, walk and run speeds and
// motions, the turn rate, the five jump phases and the fall with their sounds and voices, the
// swing through the script function, the idle motions and the button help it hides.
#include "field/script/fm_brain_user.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/framework/framework.h"
#include "app/input/scripted_pad_test_support.h"
#include "event/services/event_area_services.h"
#include "field/chara/fm_player_test_support.h"
#include "field/script/script_core.h"
#include "field/script/script_test_support.h"
#include "platform/win32/win32.h"
#include "save/achievement/achievement_manager.h"
#include "script/api.h"
#include "testing/expect_vector4.h"
#include "widgets/screen/button_help.h"

namespace fm_brain_user_test {

using fm_player_test_support::FieldPlayerTest;

// Drives the user brain frame by frame and checks what it leaves behind: the move, the motion on
// the player, the jump and swing states and the recorded sound calls. BrainUserTest sets the left
// stick, then frame() feeds the pad and runs the brain's input followed by its update. Between
// frames the tests write fields such as grounded, jumpVoiceChance and jumpTween to reach a state
// directly. Random draws are pinned with win32::srand, and takeSounds empties the record before a
// comparison. BrainSwingTest builds its own player on a running script core, because a swing calls
// a script function and lasts while commands stay queued.
constexpr float kPi = 3.14159265f;
// The motion tags and buttons are written out again instead of taken from fm_brain_user_detail.h,
// so a changed constant there fails these tests rather than moving along with them.
constexpr std::int32_t kWalk = 48;
constexpr std::int32_t kRun = 49;
constexpr std::int32_t kJump = 58;
constexpr std::int32_t kWaitLong = 64;
constexpr std::uint32_t kSwing = 0;
constexpr std::uint32_t kJumpButton = 1;

// Leaves w out, so the result is the spatial length alone.
float length3(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The voices in the recorded lines ("playVoice <number> <slot>").
std::vector<int> voices(const std::vector<std::string>& lines) {
    std::vector<int> numbers;
    // "playVoice " is 10 characters, so the number starts at offset 10 and atoi stops at the space
    // before the slot. Lines of other calls would be misread; callers filter with
    // takeSounds("playVoice") first.
    for (const std::string& line : lines) numbers.push_back(std::atoi(line.c_str() + 10));
    return numbers;
}

// Adds the scripted pad and a quiet achievement manager to the player fixture. The manager is a
// shared instance, so what SetUp changes on it has to be undone in TearDown.
class BrainUserTest : public FieldPlayerTest {
protected:
    void SetUp() override {
        FieldPlayerTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only; without this check
        // the rest would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
        AchievementManager::instance().suppressed = true;
        // Events of an earlier test would add to dispatchedCount, which the jump test expects to
        // be exactly 1.
        AchievementManager::instance().clearEvents();
    }
    void TearDown() override {
        AchievementManager::instance().suppressed = false;
        pad.reset();
        FieldPlayerTest::TearDown();
    }

    // The left stick at (x, y) in 1/128 steps, up and right positive.
    void stick(int x128, int y128) {
        dinput::DIJOYSTATE2& state = dinput::Hardware::padState(pad->pad);
        state.lX = x128;
        // Up is negative on this axis, and the 1 makes full deflection come out whole: y128 = 128
        // writes -127, for which the speed table still expects the full 750.
        state.lY = 1 - y128;
    }
    // One frame: the pad (a press of the button when given, after a poll that sees it up), the
    // input and the update.
    void frame(float dt, float cameraYaw = 0.0f, int button = -1) {
        if (button >= 0) {
            pad->poll();
            pad->press(static_cast<std::uint32_t>(button));
        } else {
            pad->poll();
        }
        EXPECT_TRUE(brain->input(dt, cameraYaw));
        EXPECT_TRUE(brain->update(dt));
    }
    // moveDelta is the distance of one frame, so dividing by that frame's dt gives units per
    // second. Pass the same non-zero dt that frame() was given.
    float speed(float dt) const { return length3(brain->moveDelta) / dt; }

    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
};

// ---- Stick and speed ---------------------------------------------------------------------------

TEST_F(BrainUserTest, AStickShorterThanAFifthGivesNoDirection) {
    struct Case {
        float x, y;
        bool moves;
    };
    // The threshold applies to the length of the stick, not to one axis, and includes 0.2 itself:
    // (0.12, 0.16) has length 0.2 and moves although both parts are below it.
    for (const Case c :
         {Case{0.19f, 0.0f, false}, Case{0.2f, 0.0f, true}, Case{0.0f, -0.19f, false},
          Case{0.12f, 0.16f, true}, Case{0.0f, 0.0f, false}}) {
        const Vector4 r = FMBrainUser::stickDirection(c.x, c.y);
        EXPECT_EQ(length3(r) > 0.0f, c.moves) << c.x << "," << c.y;
        // The direction keeps the stick's length instead of being normalized, and the stick's up
        // becomes negative z.
        if (c.moves) Z64_EXPECT_VEC4_EQ(r, c.x, 0.0f, -c.y, 0.0f);
    }
    // On the pad the dead zone of 0.25 comes first: a fifth of the stick reads nothing.
    for (const int raw : {24, 26}) {
        // 24/128 = 0.1875 and 26/128 = 0.203 lie on either side of the 0.2 threshold, yet neither
        // moves, because the dead zone ends at 32/128. 33/128 = 0.258 is the first value tried
        // beyond it.
        stick(raw, 0);
        frame(0.25f);
        EXPECT_EQ(speed(0.25f), 0.0f) << raw;
    }
    stick(33, 0);
    frame(0.25f);
    EXPECT_GT(speed(0.25f), 0.0f);
}

TEST_F(BrainUserTest, SpeedsMotionsAndMotionSpeedsFollowTheDeflection) {
    struct Case {
        const char* what;
        float percent;
        int x128, y128;
        float speed;
        std::int32_t motion;
        float motionSpeed;
    };
    // Speed is deflection times top speed: 77/128 of 750 is 451.17. Running begins at 0.6, which
    // falls between 76/128 = 0.594 and 77/128 = 0.602. The motion speed is the speed times 0.14
    // (run) or 0.4 (walk) over 100, never below 1: 750 gives 1.05, 445.3125 walking gives 1.78125,
    // and 451.17 running would give 0.63 and is raised to 1. At 50 percent the top speed would be
    // 375, so the floor of 500 applies.
    const Case cases[] = {
        {"full up", 100, 0, 128, 750.0f, kRun, 1.05f},
        {"just above 0.6", 100, 77, 0, 451.171875f, kRun, 1.0f},
        {"just below 0.6", 100, 76, 0, 445.3125f, kWalk, 1.78125f},
        {"a quarter", 100, 33, 0, 193.359375f, kWalk, 1.0f},
        {"released", 100, 0, 0, 0.0f, kMotionFWait, 1.0f},
        {"full at 120 percent", 120, -128, 0, 900.0f, kRun, 1.26f},
        {"full at 50 percent: never below 500", 50, 0, 128, 500.0f, kRun, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The percentage is set before the frame because the frame computes the speed from it; the
        // cases share one player, so each sets both its percentage and its stick.
        setFieldMoveSpeedPercent(c.percent);
        stick(c.x128, c.y128);
        frame(0.25f);
        EXPECT_NEAR(speed(0.25f), c.speed, 1e-3f);
        EXPECT_EQ(player.motionTag, c.motion);
        EXPECT_NEAR(player.getMotionSpeed(), c.motionSpeed, 1e-5f);
    }
}

TEST_F(BrainUserTest, TheMoveTurnsWithTheCameraAndFeedsThePositionMover) {
    player.setPosition({100.0f, 0.0f, 0.0f, 0.0f});
    stick(0, 128);  // up: away from the camera
    frame(0.25f, kPi / 2.0f);
    // Stick up is -z; a camera yaw of a quarter turn makes it -x. At 750 units per second, 0.25 s
    // covers 187.5, which takes the position from 100 to -87.5.
    Z64_EXPECT_VEC4_NEAR(brain->moveDelta, -187.5f, 0.0f, 0.0f, 0.0f, 1e-3f);
    Z64_EXPECT_VEC4_NEAR(brain->getMoverPosition(), -87.5f, 0.0f, 0.0f, 0.0f, 1e-3f);
    EXPECT_EQ(brain->buttonHelpHideTime, 0.75f) << "raised by the move, lowered by the update";
}

TEST_F(BrainUserTest, AReversalTakesAboutAQuarterSecond) {
    constexpr float dt = 1.0f / 60.0f;
    // The starting yaw has to agree with last = 0 below, or the first turn would be measured from
    // the wrong angle.
    player.setYaw(0.0f);
    stick(0, 128);  // the heading pi
    float last = 0.0f;
    int frames = 0;
    // The 60-frame limit ends the loop if the heading is never reached; the count then stands for
    // a whole second and the last check fails.
    for (; frames < 60; ++frames) {
        const float y = player.getBrainRotation().y;
        // Yaw wraps at pi, so pi and -pi are the same heading and the absolute value accepts
        // either.
        if (std::fabs(std::fabs(y) - kPi) < 1e-4f) break;
        frame(dt);
        float turned = std::fabs(player.getBrainRotation().y - last);
        if (turned > kPi) turned = 2.0f * kPi - turned;  // across the wrap
        EXPECT_LE(turned, 12.0f * dt + 1e-5f) << frames;
        last = player.getBrainRotation().y;
    }
    // At 12 radians per second a half turn takes pi / 12 = 0.262 s. In steps of 0.2 radians that
    // is 16 frames, or 0.267 s, hence the tolerance of one frame.
    EXPECT_NEAR(static_cast<float>(frames) * dt, kPi / 12.0f, dt);
}

// ---- Jump and fall -----------------------------------------------------------------------------

TEST_F(BrainUserTest, AJumpRunsItsFivePhasesWithItsSounds) {
    constexpr float dt = 1.0f / 60.0f;
    // A chance of 0 keeps voice lines out of the sound lists compared below.
    brain->jumpVoiceChance = 0;
    // grounded and press go into the frame; the other values are what must hold after it.
    struct Step {
        const char* what;
        bool grounded;
        bool press;
        std::int32_t phase;
        std::int32_t motion;
        std::int32_t variant;
        std::vector<std::string> sounds;
    };
    // One row is one frame, as the motion counts as ended whenever the next phase asks. The rise
    // still happens on the ground, because landing needs a phase other than 0; the top and the
    // fall loop need the player in the air. The press while falling changes nothing since jumping
    // is still set. Landing clears jumping and moves to phase 4, so the separate landing for
    // falls, which looks for phase 3, does not play a second sound.
    const std::vector<Step> steps = {
        {"crouch", true, true, 0, kJump, 0, {"setNextSeVolume 0.55", "playSe 287"}},
        {"rise", true, false, 1, kJump, 1, {}},
        {"top", false, false, 2, kJump, 2, {}},
        {"fall loop", false, false, 3, kJump, 3, {}},
        {"still falling", false, true, 3, kJump, 3, {}},
        {"landing", true, false, 4, kJump, 4, {"setNextSeVolume 0.32", "playSe 273"}},
        {"the landing ended: the wait", true, false, 4, kMotionFWait, 0, {}},
    };
    takeSounds();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        player.grounded = s.grounded ? 1 : 0;
        frame(dt, 0.0f, s.press ? static_cast<int>(kJumpButton) : -1);
        EXPECT_EQ(brain->jumpPhase, s.phase);
        EXPECT_EQ(player.motionTag, s.motion);
        EXPECT_EQ(player.motionVariant, s.variant);
        EXPECT_EQ(takeSounds(), s.sounds);
    }
    EXPECT_EQ(brain->jumping, 0);
    // The second press, made in the air, must not have sent another event.
    EXPECT_EQ(AchievementManager::instance().dispatchedCount(), 1);
    EXPECT_EQ(AchievementManager::instance().lastEvent().kind, AchievementEvent::kJump);
}

TEST_F(BrainUserTest, TheJumpSetsItsBodyAndItsVolumes) {
    player.grounded = 1;
    brain->jumpVoiceChance = 0;
    takeSounds();
    frame(1.0f / 60.0f, 0.0f, static_cast<int>(kJumpButton));
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"setNextSeVolume 0.55", "playSe 287"}));
    EXPECT_EQ(player.brainBusy, 1);
    EXPECT_EQ(player.getMotionSpeed(), 1.5f);
    EXPECT_TRUE(brain->isJumpStarting());
    // The start tween lasts 0.1 s, so it is still running after a frame of 1/60 s.
    EXPECT_TRUE(brain->jumpTween.isRunning());
    // Set after the press, because the start of a jump clears the hint. It is read when the crouch
    // ends, where it selects a rise of 25 instead of 5.
    player.brainHint = 1;  // a script asked for the high jump
    frame(1.0f / 60.0f);
    Z64_EXPECT_VEC4_EQ(player.velocity, 0.0f, 25.0f, 0.0f, 0.0f);
    EXPECT_EQ(brain->landing, 1);
    player.grounded = 0;
    // Time enough for phases 2 and 3, which advance only off the ground.
    for (int i = 0; i < 5; ++i) frame(1.0f / 60.0f);
    player.grounded = 1;
    takeSounds();
    frame(1.0f / 60.0f);
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"setNextSeVolume 0.32", "playSe 273"}));
    Z64_EXPECT_VEC4_EQ(player.velocity, 0.0f, 0.0f, 0.0f, 0.0f);
}

// A start in the air needs jumpTime to be exactly 0. The grounded frame zeroes it and each
// airborne frame adds dt, so a press in the first airborne frame still finds 0, while one in the
// second finds 1/60 and is refused.
TEST_F(BrainUserTest, AJumpStartsInTheFirstFrameOffALedgeButNotTheNext) {
    for (const int airFrames : {1, 2}) {
        SCOPED_TRACE(airFrames);
        brain->resetState();
        // Written by hand so the second pass does not inherit the jump begun in the first.
        brain->jumping = 0;
        brain->jumpPhase = 0;
        player.grounded = 1;
        frame(1.0f / 60.0f);
        player.grounded = 0;
        for (int i = 1; i < airFrames; ++i) frame(1.0f / 60.0f);
        frame(1.0f / 60.0f, 0.0f, static_cast<int>(kJumpButton));
        EXPECT_EQ(brain->jumping, airFrames == 1 ? 1 : 0);
    }
}

TEST_F(BrainUserTest, TheStickStopsSteeringAfterOneSevenSecondsOfAJump) {
    brain->jumpVoiceChance = 0;
    player.grounded = 1;
    // This frame is on the ground, so air time starts at 0 afterwards. A quarter second also
    // outlasts the 0.1 s start tween, which would otherwise halve the speeds expected below.
    frame(0.25f, 0.0f, static_cast<int>(kJumpButton));
    player.grounded = 0;
    stick(0, 128);
    // Air time 0.25, 0.5, ... 1.5 steers; 1.75 does not.
    for (int i = 1; i <= 6; ++i) {
        frame(0.25f);
        EXPECT_NEAR(speed(0.25f), 750.0f, 1e-3f) << i;
    }
    frame(0.25f);
    EXPECT_EQ(speed(0.25f), 0.0f);
    // Losing the steering does not end the jump; only a landing does.
    EXPECT_EQ(brain->jumping, 1);
}

TEST_F(BrainUserTest, AFallWithoutAJumpLandsThroughPhasesThreeAndFour) {
    constexpr float dt = 0.125f;
    player.grounded = 1;
    frame(dt);
    player.grounded = 0;
    takeSounds();
    // One frame is enough here because 0.125 s is past the 0.1 s after which leaving the ground
    // counts as a fall.
    frame(dt);  // 0.125 s in the air: the fall loop
    EXPECT_EQ(brain->jumpPhase, 3);
    EXPECT_EQ(player.motionTag, kJump);
    EXPECT_EQ(player.motionVariant, 3);
    // Each airborne frame sets the hide time back to 1 before the update takes dt off.
    EXPECT_EQ(brain->buttonHelpHideTime, 1.0f - dt);
    EXPECT_EQ(brain->jumping, 0);
    player.grounded = 1;
    frame(dt);
    // With jumping at 0 the landing comes from the ground-time step, which recognizes the fall by
    // phase 3.
    EXPECT_EQ(brain->jumpPhase, 4);
    EXPECT_EQ(player.motionVariant, 4);
    EXPECT_EQ(takeSounds("playSe"), std::vector<std::string>{"playSe 273"});
    EXPECT_EQ(brain->jumpTime, 0.0f);
}

// Answers the costume question with plain and keeps the character it was last asked about.
class CostumeServices : public EventDollMakeServices {
public:
    bool isWearingDefaultCostume(std::int32_t character) override {
        asked = character;
        return plain;
    }
    bool plain = true;
    std::int32_t asked = -1;
};

TEST_F(BrainUserTest, TheJumpVoiceComesFromTheCostumesSeries) {
    CostumeServices costume;
    // Declared after costume, so it is destroyed first and the services never outlive their
    // installation.
    ScopedEventDollMakeServices installed(&costume);
    win32::srand(7);
    for (const bool plain : {true, false}) {
        SCOPED_TRACE(plain);
        costume.plain = plain;
        std::set<int> heard;
        // Forty draws from a fixed seed, so that the set can be compared for equality: all three
        // voices of the series must turn up, and none of the other series.
        for (int jump = 0; jump < 40; ++jump) {
            brain->resetState();
            brain->jumping = 0;
            // Must follow resetState, which puts the chance back to 5. It is needed in each pass,
            // as a spoken voice also resets it.
            brain->jumpVoiceChance = 100;
            player.grounded = 1;
            takeSounds();
            frame(1.0f / 60.0f, 0.0f, static_cast<int>(kJumpButton));
            const std::vector<int> spoken = voices(takeSounds("playVoice"));
            ASSERT_EQ(spoken.size(), 1u);
            heard.insert(spoken[0]);
        }
        const std::set<int> series =
            plain ? std::set<int>{11852, 11853, 11854} : std::set<int>{11855, 11856, 11857};
        EXPECT_EQ(heard, series);
        EXPECT_EQ(costume.asked, 0) << "the player's character";
    }
}

TEST_F(BrainUserTest, TheVoiceChanceGrowsByTenUntilAVoiceResetsIt) {
    // A seed whose draws give no voice at 5 and 15 percent, then one at 25.
    unsigned seed = 1;
    // Repeats the brain's own draws: one per jump, taken modulo 100, with a voice when the draw is
    // below the chance. The search relies on a frame making no other draw before it.
    for (; seed < 10000; ++seed) {
        win32::srand(seed);
        const int a = win32::rand() % 100;
        const int b = win32::rand() % 100;
        const int c = win32::rand() % 100;
        if (a >= 5 && b >= 15 && c < 25) break;
    }
    ASSERT_LT(seed, 10000u);
    // Seeding again replays the three draws found by the search.
    win32::srand(seed);
    const int chances[] = {5, 15, 25, 5};
    const bool spoken[] = {false, false, true};
    for (int jump = 0; jump < 3; ++jump) {
        SCOPED_TRACE(jump);
        EXPECT_EQ(brain->jumpVoiceChance, chances[jump]);
        brain->jumping = 0;
        // A finished tween, since a running one blocks the next start and a single frame does not
        // end it. resetState is no use here: it would also undo the grown chance.
        brain->jumpTween = UtilMove<float>(0.0f, 1.0f, 1.0f, 0.0f);
        player.grounded = 1;
        takeSounds();
        frame(1.0f / 60.0f, 0.0f, static_cast<int>(kJumpButton));
        ASSERT_EQ(brain->jumping, 1);
        EXPECT_EQ(takeSounds("playVoice").size(), spoken[jump] ? 1u : 0u);
    }
    EXPECT_EQ(brain->jumpVoiceChance, chances[3]);
    brain->jumpVoiceChance = 35;
    brain->resetState();
    EXPECT_EQ(brain->jumpVoiceChance, 5);
}

// ---- Idle and the button help ------------------------------------------------------------------

TEST_F(BrainUserTest, TheLongIdleComesAfterThirtySecondsThenEveryFifteenToThirty) {
    player.dropEngineChara();  // the least form: the test ends the long idle
    player.motionEnded = false;
    win32::srand(3);
    std::vector<int> longIdles;  // the frames (1 s each) a long idle started in
    for (int second = 1; second <= 200; ++second) {
        takeSounds();
        frame(1.0f);
        const std::vector<int> spoken = voices(takeSounds("playVoice"));
        // The voice marks the frame in which a long idle starts; the motion tag alone also matches
        // the frame after it.
        if (player.motionTag == kWaitLong && !spoken.empty()) {
            EXPECT_TRUE(spoken[0] == 11916 || spoken[0] == 11917) << spoken[0];
            longIdles.push_back(second);
            player.motionEnded = false;
        } else if (player.motionTag == kWaitLong) {
            player.motionEnded = true;  // it plays for one more second
        }
    }
    ASSERT_GE(longIdles.size(), 4u);
    EXPECT_EQ(longIdles[0], 31) << "30 s of idling first";
    for (std::size_t i = 1; i < longIdles.size(); ++i) {
        // One second of the long idle, then 15 to 30 s of the wait.
        const int gap = longIdles[i] - longIdles[i - 1] - 2;
        EXPECT_GE(gap, 15) << i;
        EXPECT_LE(gap, 30) << i;
    }
    // A step cuts the idle short.
    stick(0, 128);
    frame(1.0f);
    EXPECT_EQ(brain->idleTime, 0.0f);
}

TEST_F(BrainUserTest, TheButtonHelpStaysHiddenForASecondAfterTheLastMove) {
    ButtonHelp help;
    stick(0, 128);
    frame(0.25f);
    stick(0, 0);
    // Raised in the moving frame and the three after it.
    for (int i = 0; i < 6; ++i) {
        // Checked before help.update, which consumes the request. The remaining time after each
        // frame is 0.75, 0.5, 0.25 and 0, and a frame requests hiding while it begins with time
        // left, so i = 3 is the last.
        EXPECT_EQ(help.isHideRequested(), i < 4) << i;
        help.update(0.25f);  // takes the request
        frame(0.25f);
    }
}

// ---- The swing ---------------------------------------------------------------------------------

void appendPrinted(void* user, const char* text, std::size_t length) {
    // user is the string given to setPrintFunction; the length is passed on, so the text need not
    // end in a zero.
    static_cast<std::string*>(user)->append(text, length);
}

// Runs the brain against a script core with a small wandAttack that prints the character number,
// so the printed text shows whether and for whom the script was called.
class BrainSwingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            root.open(framework, {2 << 20, 1 << 20, 4 << 20, 8 << 20, 1 << 20}));
        root.writeScript("wand", "function wandAttack(a) { print(\"wand \" + a + \";\"); }");
        core = std::make_unique<nspSQ::ScriptCore>();
        ASSERT_TRUE(core->initialize());
        sq::setPrintFunction(*core->getVM(), &appendPrinted, &printed);
        ASSERT_EQ(core->loadScript("wand", 1), 0);
        ASSERT_EQ(core->runScript("wand"), 0);
        pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
        table.load();
        // Area kind 18 lets the player swing; kind 19 is the refused case below.
        setCurrentFieldMap(20, 18);
        player = std::make_unique<FMPlayer>();
        player->charaId = 0;
        ASSERT_TRUE(player->setBrain(kBrainKindUser, true));
        brain = dynamic_cast<FMBrainUser*>(player->brain);
        ASSERT_NE(brain, nullptr);
        player->grounded = 1;
    }
    void TearDown() override {
        // Taken down in reverse: the player and its brain go before the pad and the script core
        // they use, and the script root closes last.
        player.reset();
        pad.reset();
        core.reset();
        clearCurrentFieldMap();
        root.close();
    }
    void press(std::uint32_t button) {
        pad->poll();  // up first: the press is a new one
        pad->press(button);
        brain->input(1.0f / 60.0f, 0.0f);
        brain->update(1.0f / 60.0f);
    }
    void still() {
        pad->poll();
        brain->input(1.0f / 60.0f, 0.0f);
        brain->update(1.0f / 60.0f);
    }

    // Declared first and so destroyed last, after the root that was opened on it.
    vantor::VNFramework framework;
    script_test_support::ScriptRoot root;
    std::unique_ptr<nspSQ::ScriptCore> core;
    std::string printed;
    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
    FMDataInfomation table;
    std::unique_ptr<FMPlayer> player;
    // Borrowed from player, so it is valid only while that player keeps this brain.
    FMBrainUser* brain = nullptr;
};

TEST_F(BrainSwingTest, TheSwingCallsTheScriptAndLastsWhileItsCommandsAreQueued) {
    // Kind and range start away from 0 and 180, so the checks below prove that the swing writes
    // them.
    player->actionKind = 1;
    player->actionRange = 90.0f;
    press(kSwing);
    EXPECT_EQ(printed, "wand 0;");
    EXPECT_TRUE(brain->isSwinging());
    EXPECT_FALSE(brain->canInteract());
    EXPECT_EQ(player->actionKind, 0);
    EXPECT_EQ(player->actionRange, 180.0f);
    // The swing starts in the input and the update of the same frame already advances it.
    EXPECT_NEAR(brain->getSwingProgress(), 1.0f / 60.0f, 1e-5f) << "from 0 over a second";
    Z64_EXPECT_VEC4_EQ(brain->moveDelta, 0.0f, 0.0f, 0.0f, 0.0f);
    // What the script queued for the player keeps the swing going.
    player->eventExec().rootQueue().push(EventCommand{0x73000003, 0, 100});
    for (int i = 0; i < 3; ++i) still();
    EXPECT_TRUE(brain->isSwinging());
    EXPECT_EQ(brain->buttonHelpHideTime, 1.0f - 1.0f / 60.0f);
    player->eventExec().rootQueue().clear();
    still();
    EXPECT_FALSE(brain->isSwinging());
    EXPECT_EQ(printed, "wand 0;") << "one call";
}

TEST_F(BrainSwingTest, NoSwingOnTownMapsWhilePresentingOrForAnotherCharacter) {
    setCurrentFieldMap(0, 19);
    press(kSwing);
    EXPECT_FALSE(brain->isSwinging()) << "area kind 19";
    setCurrentFieldMap(20, 18);
    player->interactKind = 1;
    press(kSwing);
    EXPECT_FALSE(brain->isSwinging()) << "interact kind 1";
    player->interactKind = 0;
    // Another character enters the swing state but does not reach wandAttack, so nothing is
    // printed.
    player->charaId = 1;
    press(kSwing);
    EXPECT_TRUE(brain->isSwinging()) << "the state, nothing more";
    EXPECT_EQ(printed, "");
    still();
    EXPECT_FALSE(brain->isSwinging()) << "nothing queued: over at once";
}

}  // namespace fm_brain_user_test
