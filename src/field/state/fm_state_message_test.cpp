// The message state: its request, the paused brains only with its flag, the player's commands at
// begin and at the end in order, the pages turned by decide with the press seen before the
// update, the end in the frame the balloon starts closing, and an empty page list.
#include "field/state/fm_state_message.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/input/scripted_pad_test_support.h"
#include "app/modes/core/object_heap.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/script/fm_brain.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_mode_link.h"
#include "save/state/event_state.h"
#include "system/files/data/coded_file_test_support.h"
#include "widgets/balloon/balloon.h"

namespace fm_state_message_test {
namespace {

using Words = std::vector<std::int32_t>;
using Lines = std::vector<std::string>;
constexpr float kFrame = 1.0f / 60.0f;
constexpr std::int32_t kEnd = 0x7f000000;

// The field mode's command entry: the lists it is handed, also noted in the characters' log so
// that their order with the brains' pause shows.
class CommandLink : public FieldModeLink {
public:
    // Keeps the whole list for exact comparison and logs only its first word as eight hex digits,
    // so 0x71000007 becomes "command 71000007". The list must not be empty, since front() is read.
    // Without a character core only the list is kept.
    void executeCommand(const std::vector<std::int32_t>& commands) override {
        lists.push_back(commands);
        char code[16];
        std::snprintf(code, sizeof code, "%08x", static_cast<std::uint32_t>(commands.front()));
        if (FMCharacterCore* characters = FMCharacterCore::instance())
            characters->calls.add(std::string("command ") + code);
    }
    std::vector<Words> lists;
};

BalloonMessage plainPage(const std::string& text) {
    BalloonMessage page;
    page.kind = 3;
    page.windowKind = 3;
    page.speakerNameId = 0;
    page.text = text;
    return page;
}

class FieldMessageState : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        RootFolderTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
        // The link must be in place before a message is requested, because both begin and the
        // destructor of the state send commands through it.
        setFieldModeLink(&mode);
        core = FMStateCore::create();
        ASSERT_NE(core, nullptr);
        characters = std::make_unique<FMCharacterCore>();
        characters->player = &player;  // lent
        brain = vantor::newObject<FMIBrain>(&player);
        ASSERT_NE(brain, nullptr);
        // The player adopts the brain; the fixture keeps the plain pointer only to read and set
        // its halted count.
        player.adoptBrain(brain);
    }
    void TearDown() override {
        // The state core goes first: a message state destroyed with it would still send its last
        // command through the link and may resume the brains, so the link and the characters have
        // to outlive it.
        FMStateCore::destroy();
        // The player is a member of the fixture and only lent, so it is taken back before the core
        // is deleted.
        if (characters != nullptr) characters->player = nullptr;
        characters.reset();
        setFieldModeLink(nullptr);
        pad.reset();
        RootFolderTest::TearDown();
    }
    // The log lines of the pause and the commands.
    Lines pauseAndCommands() const {
        Lines kept;
        // Calling rfind with position 0 can match only at the start of the line, which makes it a
        // prefix test. Other logged calls are dropped, and the order of the rest is kept.
        for (const std::string& line : characters->calls.lines())
            if (line.rfind("setBrainsPaused", 0) == 0 || line.rfind("command", 0) == 0)
                kept.push_back(line);
        return kept;
    }
    FMStateMessage* messageOnTop() const { return dynamic_cast<FMStateMessage*>(core->top()); }
    // Plays one frame in the order the state relies on: the pad is sampled, then input, update and
    // draw follow. Input before update is what lets a press act in its own frame.
    void frame(bool press) {
        if (press) {
            pad->press();
        } else {
            pad->poll();
        }
        core->input(kFrame);
        core->update(kFrame);
        core->draw();
    }

    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
    CommandLink mode;
    FMStateCore* core = nullptr;
    std::unique_ptr<FMCharacterCore> characters;
    FMPlayer player;
    FMIBrain* brain = nullptr;
};

TEST_F(FieldMessageState, TheBrainsPauseOnlyWithTheFlagAndThePlayersCommandsComeInOrder) {
    const std::int32_t actor = getPlayerCharaId();
    const Words eventMode{0x71000007, actor, kEnd};
    const Words motion{0x73000005, actor, 47, 0, 30, kEnd};
    const Words brainMode{0x71000009, actor, 5, kEnd};

    // No frame is run before the checks below, so they show that begin has already acted when the
    // request returns.
    core->requestMessage({plainPage("sign")}, 1);
    ASSERT_NE(messageOnTop(), nullptr);
    EXPECT_EQ(core->getCurrentStateType(), FMStateCore::kTypeMessage);
    EXPECT_EQ(brain->halted, 1);
    EXPECT_EQ(mode.lists, (std::vector<Words>{eventMode, motion}));
    // Removing the state directly, without its balloon closing, shows that the resume and the
    // brain mode command come from the destructor.
    core->popTop();
    EXPECT_EQ(brain->halted, 0);
    EXPECT_EQ(mode.lists, (std::vector<Words>{eventMode, motion, brainMode}));
    // The shared log is needed here because mode.lists alone cannot show where the pauses fall
    // between the commands: the pause precedes both opening commands, and the resume precedes the
    // closing one.
    EXPECT_EQ(pauseAndCommands(),
              (Lines{"setBrainsPaused 1", "command 71000007", "command 73000005",
                     "setBrainsPaused 0", "command 71000009"}));

    // Without the flag a pause made by someone else stays.
    characters->calls.clear();
    mode.lists.clear();
    // The halt is set by hand to stand for another owner's pause; a state with flag 0 must neither
    // add to it nor clear it.
    brain->halted = 1;
    core->requestMessage({plainPage("sign")}, 0);
    core->popTop();
    EXPECT_EQ(brain->halted, 1);
    EXPECT_EQ(pauseAndCommands(),
              (Lines{"command 71000007", "command 73000005", "command 71000009"}));
    EXPECT_EQ(core->requestCount("requestMessage"), 2);
    // The arguments are the page count and the flag, so one page without the flag gives 1, 0.
    EXPECT_EQ(core->lastRequest("requestMessage")->args, (Words{1, 0}));
}

TEST_F(FieldMessageState, DecideTurnsThePagesAndTheLastPressEndsTheStateInItsFrame) {
    core->requestMessage({plainPage("first"), plainPage("second")}, 0);
    FMStateMessage* state = messageOnTop();
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->balloon(), nullptr);
    EXPECT_EQ(state->pages().size(), 2u) << "a copy of the request's pages";
    int presses = 0;
    bool turnedInItsFrame = false;
    bool endedInItsFrame = false;
    // The limit of 600 frames, ten seconds at 60 per second, keeps a balloon that never closes
    // from hanging the test.
    for (int i = 0; i < 600 && core->depth() > 0; ++i) {
        const Balloon* balloon = messageOnTop()->balloon();
        // The state is read before the frame, since the frame may turn the page or delete the
        // balloon with its message state.
        const std::int32_t before = balloon->getState();
        const bool waiting = balloon->isWaitingForButton();
        presses += waiting ? 1 : 0;
        frame(waiting);
        // The balloon is still alive here, as a press in STATE_WAIT_NEXT only turns from page 0 to
        // page 1. The check for the closing press uses the stack depth instead, because the
        // balloon is gone by then.
        if (waiting && before == Balloon::STATE_WAIT_NEXT)
            turnedInItsFrame = balloon->getCurrentPageIndex() == 1;
        if (waiting && before == Balloon::STATE_WAIT_CLOSE) endedInItsFrame = core->depth() == 0;
    }
    // Two pages take two presses: one to turn to the second page and one to close it.
    EXPECT_EQ(presses, 2);
    EXPECT_TRUE(turnedInItsFrame) << "the press reached the balloon before the update";
    EXPECT_TRUE(endedInItsFrame) << "the closing is not waited for";
    EXPECT_EQ(core->depth(), 0u);
}

TEST_F(FieldMessageState, AnEmptyPageListEndsAtTheFirstUpdate) {
    core->requestMessage({}, 1);
    ASSERT_EQ(core->getCurrentStateType(), FMStateCore::kTypeMessage);
    EXPECT_EQ(brain->halted, 1);
    // Input alone leaves the state on the stack; the depth falls from 1 to 0 only in the update,
    // where stepShow finds no pages.
    core->input(kFrame);
    EXPECT_EQ(core->depth(), 1u);
    core->update(kFrame);
    EXPECT_EQ(core->depth(), 0u);
    // Even a message that showed nothing paused the brains in begin, so its destructor has to
    // resume them.
    EXPECT_EQ(brain->halted, 0);
    EXPECT_TRUE(core->skipNormalInput);
}

}  // namespace
}  // namespace fm_state_message_test
