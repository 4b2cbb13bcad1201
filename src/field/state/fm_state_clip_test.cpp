// The shop's replenishment, a person's delivery and the clip list over the field: the screen each
// asks for, the field sounds around it, the frames each leaves in, the calendar HUD, the brains
// and the markers, and the clip window's input, drawing and chosen page.
#include "field/state/fm_state_clip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "event/chara/chara.h"
#include "event/services/event_area_services.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/element/fm_element_core.h"
#include "field/state/fm_state_core.h"
#include "field/state/fm_state_normal.h"
#include "field/state/fm_state_npc_delivery.h"
#include "field/state/fm_state_shop_auto_rep.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world_test_support.h"

namespace fm_state_clip_test {
namespace {

using Lines = std::vector<std::string>;

constexpr float kFrame = 1.0f / 60.0f;

// What the states did, in order: their clip trace lines, the calendar HUD and what the scripted
// clip window was asked.
Lines& callLog() {
    // One log shared by all the tests of this file. SetUp empties it, so each test compares only
    // its own lines.
    static Lines lines;
    return lines;
}
void logLine(const std::string& line) {
    // Lines beyond 4096 are dropped, which bounds the log if a state keeps repeating a call.
    if (callLog().size() < 4096) callLog().push_back(line);
}
void keepTrace(const std::string& line) {
    // rfind with position 0 can match only at the start, so this is a prefix test. Other field
    // traces are ignored and do not disturb the exact comparisons of the log.
    if (line.rfind("field clip", 0) == 0) logLine(line);
}

// The field mode: the screens asked for at once (open until the test closes them, unless the
// mode cannot be made) and those queued.
class ScreenLink : public fm_world_test::RecordingLink {
public:
    void requestModeNow(const FieldModeRequest& request) override {
        now.push_back(request);
        const FMSoundCore* sound = FMSoundCore::instance();
        // Keeps whether the field sounds were on at the very moment of the request, since a state
        // may switch them before or after it.
        soundsOnAtRequest.push_back(sound != nullptr && sound->isEnabled());
        // With opens false the request is still recorded, but hasMode stays false, as for a screen
        // that could not be made.
        if (opens) open.insert(request.type);
    }
    // A queued request does not enter `open`, so hasMode never reports it.
    void requestModeQueued(const FieldModeRequest& request) override {
        queued.push_back(request);
        logLine("queued " + std::to_string(request.type));
    }
    bool hasMode(std::int32_t type) override { return open.count(type) != 0; }

    bool opens = true;
    std::set<std::int32_t> open;
    std::vector<FieldModeRequest> now;
    std::vector<FieldModeRequest> queued;
    std::vector<bool> soundsOnAtRequest;
};

class RecordingMenu : public EventMenuServices {
public:
    bool setCalendarHudShown(bool shown) override {
        logLine(shown ? "calendar shown" : "calendar hidden");
        return true;
    }
};

// The encyclopedia's clip window as the state drives it: open until cancelled or closed after
// a choice; the chosen page set by the test.
class ScriptedLibrary : public EventLibraryServices {
public:
    bool openClipWindow() override {
        logLine("window open");
        closed = false;
        return true;
    }
    bool clipWindowInput(float) override {
        logLine("window input");
        // Setting closed from a test acts as a cancel: the next input call returns false and the
        // state finishes.
        return !closed;
    }
    void updateClipWindow(float) override { logLine("window update"); }
    void drawClipWindow() override { logLine("window draw"); }
    // Leaves the caller's words untouched when there is no choice. A choice set by a test needs at
    // least four values, as all four are read.
    bool clipWindowChoice(std::int32_t (&words)[4]) override {
        if (!choice) return false;
        for (int i = 0; i < 4; ++i) words[i] = (*choice)[static_cast<std::size_t>(i)];
        return true;
    }
    void closeClipWindow() override {
        logLine("window close");
        // The choice is used up by the close, and closed makes the next clipWindowInput report the
        // end.
        choice.reset();
        closed = true;
    }
    void releaseClipWindow() override { logLine("window release"); }

    bool closed = false;
    std::optional<std::vector<std::int32_t>> choice;
};

// The default state's pad steps answered by the test, its polls finding nothing, and its world,
// music and sound steps as the game runs them.
class IdleNormalLink : public FMStateNormalLink {
public:
    bool run(FMNormalStep step, float dt) override {
        const std::string name = fmNormalStepName(step);
        // These five steps go to the real link, because the tests look at their effects on the
        // world and the sounds. The rest are only recorded and answered false, except canAct,
        // which lets the default state go on to its later steps.
        if (name == "updateWorld" || name == "flushBgm" || name == "enableSound" ||
            name == "markAway" || name == "drawWorld")
            return FMStateNormalLink::run(step, dt);
        steps.push_back(name);
        return name == "canAct";
    }
    Lines steps;
};

// A player without an engine character that keeps every motion asked of it.
class MotionPlayer : public FMPlayer {
public:
    MotionPlayer() {
        static_cast<void>(setBrain(kBrainKindUser, true));
        // setBrain may already ask for a motion, and the call reaches the override below. Clearing
        // the list leaves only the motions requested by the state under test.
        motions.clear();
    }
    bool setMotion(std::int32_t tag, std::int32_t variant, float blend, bool loop,
                   bool force) override {
        motions.push_back(tag);
        return FMPlayer::setMotion(tag, variant, blend, loop, force);
    }
    std::vector<std::int32_t> motions;
};

class FieldOverlayStateTest : public fm_world_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // test the setup would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        setFieldModeLink(&screens);
        screens.runner = runner.get();
        setEventMenuServices(&menu);
        setFMStateNormalLink(&normal);
        setFieldTraceHook(&keepTrace);
        // The links and hooks above are in place before the world is made, so nothing it does
        // reaches the default ones.
        makeWorld();
        ASSERT_NE(world->elementCore(), nullptr);
        characters = world->elementCore()->characterCore();
        ASSERT_NE(characters, nullptr);
        ASSERT_EQ(FMCharacterCore::instance(), characters);
        states->pushNormal();
        sound->setEnabled(true);
        forget();
        characters->calls.clear();
        // The logs are cleared last, after the default state was pushed and the sounds were turned
        // on, so that none of this setup shows up in a test.
        callLog().clear();
    }
    void TearDown() override {
        // The state core goes first, while the trace hook, the menu and the normal link are still
        // installed, so the end of any state left on the stack still reaches this fixture's
        // objects.
        FMStateCore::destroy();
        states = FMStateCore::create();
        setFieldTraceHook(nullptr);
        setFMStateNormalLink(nullptr);
        setEventMenuServices(nullptr);
        WorldTest::TearDown();
    }

    // One game frame in the order input, update, draw. Several tests depend on it: a state that
    // finishes in input is still updated in that frame but no longer drawn.
    void frame() {
        states->input(kFrame);
        states->update(kFrame);
        states->draw();
    }
    std::int32_t top() const { return states->getCurrentStateType(); }
    bool called(const std::string& line) const { return characters->calls.countOf(line) != 0; }
    // How often the field world has run its frame since the log was cleared.
    std::size_t worldUpdates() const {
        std::size_t n = 0;
        // The world has no frame counter here, so its recorded lines that begin with "characters
        // update" stand for one frame each.
        for (const std::string& line : world->calls.lines())
            n += line.rfind("characters update", 0) == 0 ? 1 : 0;
        return n;
    }
    bool soundPlayed(const std::string& line) const {
        for (const std::string& kept : fm_world_test::soundLines())
            if (kept == line) return true;
        return false;
    }

    ScreenLink screens;
    RecordingMenu menu;
    IdleNormalLink normal;
    FMCharacterCore* characters = nullptr;
};

// ---- The shop's replenishment -----------------------------------------------------------------

TEST_F(FieldOverlayStateTest, TheReplenishmentOpensTheShopWithoutKeeperAndKeepsTheSoundsOn) {
    MotionPlayer player;
    // Switched off beforehand, because SetUp turns the sounds on and the check below would
    // otherwise pass without begin doing anything.
    sound->setEnabled(false);
    states->requestShopAutoRep();
    EXPECT_EQ(top(), FMStateCore::kTypeContainerOrIdea);
    EXPECT_TRUE(sound->isEnabled()) << "begin turns the field sounds on";
    EXPECT_EQ(player.motions, std::vector<std::int32_t>{kMotionFWait});
    EXPECT_TRUE(screens.now.empty()) << "the shop is asked for in the first frame";

    frame();
    ASSERT_EQ(screens.now.size(), 1u);
    const FieldModeRequest& shop = screens.now[0];
    EXPECT_EQ(shop.type, 18);
    EXPECT_EQ(shop.layer, 0);
    EXPECT_EQ(shop.form, FieldModeRequest::kSetShop);
    EXPECT_EQ(shop.shopId, -1);
    EXPECT_EQ(shop.subject, 0) << "no person's record";
    EXPECT_TRUE(screens.soundsOnAtRequest[0]);
    EXPECT_TRUE(sound->isEnabled()) << "left on while the shop is open";
    // Three more frames with the shop open must neither end the state nor ask for the shop a
    // second time.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(top(), FMStateCore::kTypeContainerOrIdea);
    EXPECT_EQ(screens.now.size(), 1u);
    EXPECT_FALSE(called("setBrainsPaused 1")) << "no other change over the field";
    EXPECT_TRUE(callLog().empty()) << "nor of the calendar HUD";

    // Removed in the first frame without a shop; the default state then skips its pad once.
    screens.open.clear();
    frame();
    // A depth of 1 means that only the default state pushed in SetUp is left.
    EXPECT_EQ(states->depth(), 1u);
    EXPECT_TRUE(states->skipNormalInput);
    normal.steps.clear();
    // skipNormalInput is used up by a single input call: the first one records no step and clears
    // the flag, the second starts again with isFading.
    states->input(kFrame);
    EXPECT_TRUE(normal.steps.empty()) << "no pad step";
    EXPECT_FALSE(states->skipNormalInput);
    states->input(kFrame);
    ASSERT_FALSE(normal.steps.empty());
    EXPECT_EQ(normal.steps.front(), "isFading") << "the pad is read again";
}

TEST_F(FieldOverlayStateTest, AShopThatCannotBeMadeEndsTheReplenishmentInItsFirstFrame) {
    // The request is recorded but no mode opens, so the state finds its screen gone at once and
    // leaves in the same frame.
    screens.opens = false;
    states->requestShopAutoRep();
    frame();
    EXPECT_EQ(screens.now.size(), 1u);
    EXPECT_EQ(states->depth(), 1u);
    EXPECT_TRUE(sound->isEnabled());
}

// ---- A person's delivery ----------------------------------------------------------------------

TEST_F(FieldOverlayStateTest, TheDeliveryAsksForItsScreenAFrameLateAndEndsAFrameAfterIt) {
    // Lives on the test's stack and is handed over by address. The state and the screen request
    // must both carry this very pointer, not a copy.
    FieldNpcMessage entry;
    entry.mesTag = 700;
    states->requestNpcDelivery(&entry);
    ASSERT_EQ(top(), FMStateCore::kTypeNpcDelivery);
    auto* delivery = dynamic_cast<FMStateNpcDelivery*>(states->top());
    ASSERT_NE(delivery, nullptr);
    EXPECT_EQ(delivery->deliveryEntry(), &entry);
    EXPECT_EQ(callLog(), Lines{"calendar hidden"}) << "hidden at construction";
    EXPECT_TRUE(called("setBrainsPaused 1"));

    frame();
    EXPECT_TRUE(screens.now.empty()) << "not in the first frame";
    EXPECT_TRUE(sound->isEnabled());
    // The second frame is the one that asks for the screen, and the sounds go off with it.
    frame();
    ASSERT_EQ(screens.now.size(), 1u);
    const FieldModeRequest& screen = screens.now[0];
    EXPECT_EQ(screen.type, 20);
    EXPECT_EQ(screen.layer, FieldModeRequest::kOwnLayer);
    EXPECT_EQ(screen.form, FieldModeRequest::kSetDelivery);
    EXPECT_EQ(screen.subject, reinterpret_cast<std::intptr_t>(&entry));
    EXPECT_FALSE(sound->isEnabled()) << "the field sounds off for the screen";
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(delivery->step(), 1);
    EXPECT_FALSE(called("setBrainsPaused 0"));

    // Closing the screen takes two frames to show: the first one notices that the mode is gone,
    // the second removes the state, and only then do the HUD, the brains and the markers come
    // back.
    screens.open.clear();
    frame();
    EXPECT_EQ(top(), FMStateCore::kTypeNpcDelivery) << "the end comes a frame later";
    EXPECT_FALSE(called("refreshTalkIcons"));
    frame();
    EXPECT_EQ(states->depth(), 1u);
    EXPECT_EQ(callLog(), (Lines{"calendar hidden", "calendar shown"}));
    EXPECT_TRUE(called("setBrainsPaused 0"));
    EXPECT_TRUE(called("refreshTalkIcons")) << "the people's markers";
    EXPECT_FALSE(sound->isEnabled()) << "the sounds stay off when the state ends";

    // The default state's next frame without requests turns them on.
    frame();
    EXPECT_TRUE(sound->isEnabled());
    EXPECT_EQ(screens.now.size(), 1u);
}

TEST_F(FieldOverlayStateTest, ADeliveryWithoutEntryPushesNothing) {
    states->requestNpcDelivery(nullptr);
    EXPECT_EQ(states->depth(), 1u);
    EXPECT_TRUE(callLog().empty());
    // The request is counted even though the missing entry keeps it from pushing a state.
    EXPECT_EQ(states->requestCount("requestNpcDelivery"), 1);
}

// ---- The clip list ----------------------------------------------------------------------------

class FieldClipStateTest : public FieldOverlayStateTest {
protected:
    void SetUp() override {
        FieldOverlayStateTest::SetUp();
        // Installed on top of the common fixture and taken out before its TearDown. Tests on
        // FieldOverlayStateTest itself run without this scripted library.
        setEventLibraryServices(&library);
    }
    void TearDown() override {
        setEventLibraryServices(nullptr);
        FieldOverlayStateTest::TearDown();
    }
    ScriptedLibrary library;
};

TEST_F(FieldClipStateTest, BeginStandsThePlayerPausesTheBrainsPlaysItsSoundAndOpensTheWindow) {
    MotionPlayer player;
    states->requestClip();
    EXPECT_EQ(top(), FMStateCore::kTypeClip);
    // The comparison with a one-element list also proves that begin asks for no second motion.
    EXPECT_EQ(player.motions, std::vector<std::int32_t>{kMotionFWait});
    EXPECT_TRUE(called("setBrainsPaused 1"));
    EXPECT_TRUE(soundPlayed("playSe 260"));
    EXPECT_EQ(callLog(), (Lines{"window open", "field clip open"}));
    callLog().clear();

    frame();
    // One line for each phase of the frame: input, update, draw.
    EXPECT_EQ(callLog(), (Lines{"window input", "window update", "window draw"}));
    EXPECT_EQ(top(), FMStateCore::kTypeClip);
}

TEST_F(FieldClipStateTest, WhileAnEventRunsTheWindowTakesNoInputAndIsNotDrawn) {
    states->requestClip();
    startEvent(600);
    callLog().clear();
    forget();
    // If the state read the window's input during the event, this would end it in the first frame.
    // Staying on the stack for three frames shows that the input is held back.
    library.closed = true;  // a cancel the window would see
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(callLog().empty()) << "neither input, update nor draw of the window";
    EXPECT_EQ(worldUpdates(), 3u) << "the field world runs on";
    EXPECT_EQ(top(), FMStateCore::kTypeClip);

    // A fresh runner has no event, which ends the running one. The assignment destroys the old
    // runner, so the pointer in screens has to be set again.
    runner = std::make_unique<EventRunner>(nullptr);
    screens.runner = runner.get();
    frame();
    EXPECT_EQ(callLog().front(), "window input");
    EXPECT_EQ(states->depth(), 1u) << "the cancel ends it once the event is over";
}

TEST_F(FieldClipStateTest, ClosingWithoutChoiceRequestsNothingAndReattachesThePlayersModel) {
    Chara model(1);
    MotionPlayer player;
    player.chara = &model;
    states->requestClip();
    frame();
    // No attachments are set up while the list is open; the count may rise only with the
    // destructor, to 1.
    EXPECT_EQ(model.attachmentsReady, 0);
    EXPECT_TRUE(called("setBrainsPaused 1"));
    EXPECT_FALSE(called("setBrainsPaused 0"));

    library.closed = true;
    callLog().clear();
    frame();
    EXPECT_EQ(states->depth(), 1u);
    // The order shows when the state is removed: input sets finished, update still runs, then the
    // destructor releases the window. No "window draw" line follows, since the state is gone
    // before the draw.
    EXPECT_EQ(callLog(),
              (Lines{"window input", "window update", "window release", "field clip close"}))
        << "ended at the input, removed after the update, before the draw";
    EXPECT_TRUE(screens.queued.empty());
    EXPECT_TRUE(screens.now.empty());
    EXPECT_TRUE(called("setBrainsPaused 0"));
    EXPECT_EQ(model.attachmentsReady, 1) << "the player's model set up again";
    // Detached so that the player's own destruction does not meet a model that belongs to the
    // test.
    player.chara = nullptr;
}

TEST_F(FieldClipStateTest, AChosenBookmarkQueuesTheEncyclopediaAtItsPageAndTheNextUpdateCloses) {
    states->requestClip();
    frame();
    // Four different words, two of them negative, so a swapped, dropped or unsigned word would
    // show. The trace prints them in decimal: 0x12ff0b06 becomes 318704390.
    library.choice = std::vector<std::int32_t>{0x12ff0b06, -1, 0x01234567, -2};
    callLog().clear();
    // Only the input is run, to separate the queued request from the close, which belongs to the
    // next update.
    states->input(kFrame);
    EXPECT_EQ(callLog(),
              (Lines{"window input", "queued 7", "field clip page 318704390 -1 19088743 -2"}));
    ASSERT_EQ(screens.queued.size(), 1u);
    const FieldModeRequest& page = screens.queued[0];
    EXPECT_EQ(page.type, 7);
    EXPECT_EQ(page.layer, 0);
    EXPECT_EQ(page.form, FieldModeRequest::kLibraryPage);
    EXPECT_EQ(page.libraryPage[0], 0x12ff0b06);
    EXPECT_EQ(page.libraryPage[1], -1);
    EXPECT_EQ(page.libraryPage[2], 0x01234567);
    EXPECT_EQ(page.libraryPage[3], -2);
    EXPECT_TRUE(screens.now.empty()) << "queued, not carried out at once";
    auto* clip = dynamic_cast<FMStateClip*>(states->top());
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->pageRequested());

    callLog().clear();
    states->update(kFrame);
    states->draw();
    // The close comes before the update and the draw of the same frame, and the state is still
    // there afterwards.
    EXPECT_EQ(callLog(), (Lines{"window close", "window update", "window draw"}));
    EXPECT_FALSE(clip->pageRequested());
    EXPECT_EQ(top(), FMStateCore::kTypeClip);

    callLog().clear();
    // The scripted window now has closed set, so this frame's input returns false and the state
    // ends by the same path as a cancel.
    frame();
    EXPECT_EQ(states->depth(), 1u) << "ended when the window reports it closed";
    EXPECT_EQ(callLog(),
              (Lines{"window input", "window update", "window release", "field clip close"}));
    // Still the one request from before: closing the window does not ask for the page again.
    EXPECT_EQ(screens.queued.size(), 1u);
}

// Uses the common fixture, so no scripted library is installed and opening the window fails. begin
// then finishes the state at once, and the first frame removes it.
TEST_F(FieldOverlayStateTest, WithoutTheEncyclopediaTheClipStateEndsAtOnce) {
    states->requestClip();
    EXPECT_EQ(top(), FMStateCore::kTypeClip);
    frame();
    EXPECT_EQ(states->depth(), 1u);
    EXPECT_TRUE(callLog().empty()) << "no window opened or closed";
    EXPECT_TRUE(called("setBrainsPaused 1"));
    // The brains are resumed even though no window ever opened, because the destructor does this
    // without a condition.
    EXPECT_TRUE(called("setBrainsPaused 0"));
}

}  // namespace
}  // namespace fm_state_clip_test
