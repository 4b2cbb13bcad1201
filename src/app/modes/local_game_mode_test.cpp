// Local modes on a stack: successors, pushed modes, clearing and the common balloon and choice
// lists.
#include "app/modes/local_game_mode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/input/pad_controller.h"
#include "app/input/scripted_pad_test_support.h"
#include "app/modes/core/object_heap.h"
#include "data/tables/system_messages.h"
#include "data/tables/tag_converters.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"
#include "widgets/balloon/balloon.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"
#include "widgets/choice/balloon_select_test_support.h"

namespace {

using Log = std::vector<std::string>;

// A local mode that records its calls; finishes on its finishAfter-th update (0: never) and
// pushes `next` once.
class Probe : public LocalGameModeBase {
public:
    Probe(Log& log, std::string name, LocalGameModeBase* parent, int finishAfter = 0)
        : LocalGameModeBase(parent),
          m_log(log),
          m_name(std::move(name)),
          m_finishAfter(finishAfter) {}
    // Runs before the base destructor, so name:dtor comes ahead of the parent's childClosed and of
    // the dtor entry of an unclaimed successor.
    ~Probe() override { m_log.push_back(m_name + ":dtor"); }

    bool update(float) override {
        m_log.push_back(m_name + ":update");
        // The counter is raised before the comparison, so 1 finishes on the first update and 0 is
        // never matched.
        if (++m_updates == m_finishAfter) finish();
        return true;
    }
    bool draw() override {
        m_log.push_back(m_name + ":draw");
        return true;
    }
    LocalGameModeBase* takeNext() override {
        // Hands the pointer over once. The manager asks again after the pushed mode is gone, and
        // would otherwise get a deleted one.
        LocalGameModeBase* n = next;
        next = nullptr;
        return n;
    }
    void onChildClosed() override { m_log.push_back(m_name + ":childClosed"); }

    // Not deleted by the probe: whoever sets it relies on the manager taking it.
    LocalGameModeBase* next = nullptr;

private:
    Log& m_log;
    std::string m_name;
    int m_finishAfter;
    int m_updates = 0;
};

class YesNo : public LocalGameModeCommonYesNoSelectMessage {
public:
    YesNo(Log& log, LocalGameModeBase* parent)
        : LocalGameModeCommonYesNoSelectMessage(parent), m_log(log) {}
    void onDecided(std::int32_t value) override {
        m_log.push_back("decided " + std::to_string(value));
    }
    void onCancelled() override { m_log.push_back("cancelled"); }

private:
    Log& m_log;
};

class Choice : public LocalGameModeCommonBalloonSelect {
public:
    Choice(Log& log, LocalGameModeBase* parent)
        : LocalGameModeCommonBalloonSelect(parent), m_log(log) {}
    void onDecided(std::int32_t value) override {
        m_log.push_back("decided " + std::to_string(value));
    }
    void onCancelled() override { m_log.push_back("cancelled"); }
    // The yes/no question has no such hook; here a moved cursor is reported with the value of the
    // option it lands on.
    void onOtherResult(std::int32_t value) override {
        m_log.push_back("other " + std::to_string(value));
    }

private:
    Log& m_log;
};

// Installs three system messages: two without a speaker, then one with speaker 3 and voice 12.
void localModeInstallMessages() {
    // Tables left by an earlier test are dropped, so the indices below start at 0.
    vantor::SystemMessageTables::destroy();
    std::vector<vantor::SystemMessage>& messages =
        vantor::SystemMessageTables::instance()->messages;
    const char* const texts[] = {"Save your progress?", "Return to the title screen?",
                                 "Shall we set out now?"};
    // Only the text is set; chara and voiceNo keep their defaults, which the speaker test expects
    // to be -1 and 0.
    for (const char* text : texts) messages.emplace_back().text = text;
    messages[2].chara = 3;
    messages[2].voiceNo = 12;
}

// One frame with the pad's hat pressed down, run by the frame function.
template <class Frame>
void localModeMoveDown(balloon_select_test::ScopedChoiceListInput& input, Frame frame) {
    input.pressDown();
    frame();
}

// The choice lists run over the sample data's menu files and take a scripted pad.
class LocalGameModeTest : public ::testing::Test {
protected:
    void SetUp() override { localModeInstallMessages(); }
    void TearDown() override { vantor::SystemMessageTables::destroy(); }

    // One frame of a local mode: its input step, then its update. The button (if any) is
    // pressed in that frame.
    template <class Mode>
    void modeFrame(Mode& mode, std::int32_t button = -1) {
        // Any negative value means no button. The pad is set up before handleInput in both
        // branches.
        if (button >= 0) {
            input.press(static_cast<std::uint32_t>(button));
        } else {
            input.poll();
        }
        mode.handleInput(0.016f);
        mode.update(0.016f);
    }

    Probe* probe(const std::string& name, LocalGameModeBase* parent, int finishAfter = 0) {
        // Made with newObject because the manager deletes its modes with deleteObject. A probe
        // that is neither pushed nor handed to another mode would leak.
        return vantor::newObject<Probe>(log, name, parent, finishAfter);
    }
    // Mode calls only (the balloon log is off unless a test turns it on).
    Log take() { return std::exchange(log, {}); }

    // First: it outlives the modes.
    balloon_select_test::ScopedChoiceListInput input;
    // Members are destroyed in reverse order: the manager first, whose modes may still call owner
    // and write to the log, then owner, then the log. Moving log or owner below manager would
    // leave those calls with dead objects.
    Log log;
    Probe owner{log, "owner", nullptr};
    LocalGameModeManager manager{nullptr};
};

TEST_F(LocalGameModeTest, EmptyStackFinishesTheManager) {
    // forwardTop and update both report the empty stack, but update alone marks the manager
    // finished.
    EXPECT_FALSE(manager.forwardTop(0.016f));
    EXPECT_FALSE(manager.update(0.016f));
    EXPECT_TRUE(manager.isFinished());
}

TEST_F(LocalGameModeTest, BalloonKeptWhileBusyThenReplacedBySuccessorInTheSameFrame) {
    auto* balloon = vantor::newObject<LocalGameModeCommonBalloon>(&owner);
    balloon->open();
    balloon->showText("Hello");
    // Showing text takes the balloon out of idle, which is what makes takeSuccessor hold next back
    // in the first update.
    ASSERT_EQ(balloon->getBalloon()->getState(), Balloon::STATE_OPENING);
    const BalloonMessage& page = balloon->getBalloon()->pages().at(0);
    EXPECT_EQ((std::vector<int>{page.kind, page.windowKind, page.characterId, page.voice,
                                page.speakerNameId}),
              (std::vector<int>{3, 3, -1, -1, 0}));
    // Built with no parent, so the check below shows that setSuccessor passes on the balloon's
    // parent.
    Probe* next = probe("next", nullptr);
    balloon->setSuccessor(next);
    EXPECT_EQ(next->getParent(), &owner);
    manager.push(balloon);

    EXPECT_TRUE(manager.update(0.016f));
    EXPECT_EQ(manager.top(), balloon);

    // Set by hand instead of playing the balloon out. The next update finds it idle, deletes the
    // balloon with its parent cleared, pushes next and updates that in the same call.
    balloon->getBalloon()->setState(Balloon::STATE_IDLE);
    EXPECT_TRUE(manager.update(0.016f));
    // The replaced balloon tells nobody; its successor runs at once.
    EXPECT_EQ(take(), (Log{"next:update"}));
    EXPECT_EQ(manager.top(), next);
    EXPECT_EQ(manager.size(), 1u);
}

TEST_F(LocalGameModeTest, IdleBalloonWithoutSuccessorGoesInTheFollowingFrame) {
    auto* balloon = vantor::newObject<LocalGameModeCommonBalloon>(&owner);
    balloon->open();
    manager.push(balloon);
    // No message is shown, so the balloon is idle from the start. The first update marks the mode
    // finished but returns true with it still on the stack; the second sees the mark, deletes it,
    // tells owner and returns false for the empty stack.
    EXPECT_TRUE(manager.update(0.016f));
    EXPECT_EQ(manager.size(), 1u);
    EXPECT_TRUE(balloon->isFinished());
    EXPECT_FALSE(manager.update(0.016f));
    EXPECT_EQ(take(), (Log{"owner:childClosed"}));
    EXPECT_TRUE(manager.isFinished());
}

TEST_F(LocalGameModeTest, PushedModeRunsOverTheOldOneWhichContinuesWhenItFinishes) {
    Probe* below = probe("below", &owner);
    below->next = probe("over", below, 2);
    manager.push(below);

    EXPECT_TRUE(manager.update(0.016f));
    EXPECT_EQ(take(), (Log{"below:update", "over:update"}));
    EXPECT_EQ(manager.size(), 2u);
    manager.drawAll();
    EXPECT_EQ(take(), (Log{"below:draw", "over:draw"}));

    // The second update of over finishes it. Its deletion reaches below through onChildClosed, and
    // below is then updated in the same call, as it is the top again.
    EXPECT_TRUE(manager.update(0.016f));
    EXPECT_EQ(take(), (Log{"over:update", "over:dtor", "below:childClosed", "below:update"}));
    EXPECT_EQ(manager.top(), below);
}

TEST_F(LocalGameModeTest, ChainThatFinishesAtOnceIsWalkedInOneFrame) {
    Probe* base = probe("base", &owner);
    Probe* handing = probe("handing", base);
    Probe* successor = probe("successor", nullptr, 2);
    successor->next = probe("pushed", successor, 1);
    // successor takes over base as its parent here, which is why base:childClosed follows its
    // dtor.
    handing->setSuccessor(successor);
    manager.push(base);
    manager.push(handing);

    // handing gives way to successor, which pushes pushed and outlives it; pushed finishes on its
    // 1st update, successor on its 2nd. Then base, the bottom mode, gets its turn. base hears from
    // successor but not from handing, whose parent was cleared at the hand-over.
    EXPECT_TRUE(manager.update(0.016f));
    EXPECT_EQ(take(), (Log{"handing:update", "handing:dtor", "successor:update", "pushed:update",
                           "pushed:dtor", "successor:childClosed", "successor:update",
                           "successor:dtor", "base:childClosed", "base:update"}));
    EXPECT_EQ(manager.size(), 1u);
}

TEST_F(LocalGameModeTest, ClearDeletesNewestFirstAndUnclaimedSuccessorsQuietly) {
    manager.push(probe("a", &owner));
    manager.push(probe("b", &owner));
    Probe* c = probe("c", &owner);
    c->setSuccessor(probe("d", nullptr));
    manager.push(c);

    // Four modes go but owner is told three times: d was never claimed, so its parent is cleared
    // before c's destructor deletes it.
    manager.close();
    EXPECT_EQ(take(), (Log{"c:dtor", "owner:childClosed", "d:dtor", "b:dtor", "owner:childClosed",
                           "a:dtor", "owner:childClosed"}));
    EXPECT_EQ(manager.size(), 0u);
}

TEST_F(LocalGameModeTest, YesNoQuestionSetsUpItsChoiceList) {
    YesNo question(log, nullptr);
    // The question is a local variable of the test, so it must not be pushed on the manager, which
    // would delete it.
    question.open();
    const BalloonSelect* list = question.getSelect();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->placement(), 2);
    EXPECT_EQ(list->options(), (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(list->helpLabel(), "Select");
    EXPECT_TRUE(list->cancelEnabled());
    ASSERT_NE(list->getPad(), nullptr);
    EXPECT_STREQ(list->getPad()->m_labels[1], "Return");
    EXPECT_FALSE(question.getBalloon()->inputEnabled());
    question.close();
    EXPECT_EQ(question.getSelect(), nullptr);
    EXPECT_NE(question.getBalloon(), nullptr);
}

TEST_F(LocalGameModeTest, YesNoDecidedWithNoHidesBalloonAtOnceAndFadesTheList) {
    Log calls;
    setBalloonCallLog(&calls);
    auto* question = vantor::newObject<YesNo>(log, &owner);
    question->open();
    question->showText("Continue?");
    // Cursor on No, so the confirm press below reports 1.
    question->selectSecondOption();
    manager.push(question);
    // The list's first frame makes it active.
    input.poll();
    manager.forwardTop(0.016f);
    EXPECT_TRUE(manager.update(0.016f));
    EXPECT_TRUE(take().empty());
    calls.clear();

    input.press(scripted_pad::kConfirm);
    manager.forwardTop(0.016f);
    // Returns true although the question is over: the hook runs, the balloon goes idle and
    // takeSuccessor marks the mode finished, but the stack is emptied in the next update.
    EXPECT_TRUE(manager.update(0.016f));
    EXPECT_EQ(take(), (Log{"decided 1"}));
    EXPECT_EQ(calls, (Log{"BalloonSelect::updateInput", "BalloonSelect::update",
                          "BalloonSelect::fadeOut"}));
    EXPECT_EQ(question->getBalloon()->getState(), Balloon::STATE_IDLE);
    EXPECT_TRUE(question->getSelect()->isFading());

    // The result is reported once; the finished question goes in the next frame.
    input.poll();
    manager.forwardTop(0.016f);
    EXPECT_FALSE(manager.update(0.016f));
    EXPECT_EQ(take(), (Log{"owner:childClosed"}));
    // calls is a local variable, so the log must be taken off it before the test returns.
    setBalloonCallLog(nullptr);
}

TEST_F(LocalGameModeTest, ChoiceListResultsReachTheirHooks) {
    // Buttons: confirm decides, cancel cancels, a press of the hat's down moves the cursor
    // (from the second option of two it wraps to the first).
    struct Case {
        // -1 runs a frame with no button and -2 one with the hat pressed down; the other values
        // are button numbers.
        std::int32_t button;
        // Null where no hook may be called. The moving case has null here and a text for the list,
        // since the question ignores cursor moves.
        const char* yesNo;
        const char* list;
        bool hidden;
    };
    const Case cases[] = {
        {static_cast<std::int32_t>(scripted_pad::kConfirm), "decided 1", "decided 1", true},
        {static_cast<std::int32_t>(scripted_pad::kCancel), "cancelled", "cancelled", true},
        {-2, nullptr, "other 0", false},
        {-1, nullptr, nullptr, false},
    };
    const char* const options[] = {"Left", "Right", nullptr};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        YesNo question(log, nullptr);
        question.openSystemMessageQuestion(1);
        question.selectSecondOption();
        // Past the list's fade-in.
        for (int i = 0; i < 120 && (i == 0 || question.getSelect()->isFading()); ++i)
            modeFrame(question);
        // The loop runs at least one frame and at most 120, so a list that stays in its fade fails
        // here instead of hanging the test.
        ASSERT_EQ(question.getSelect()->getState(), BalloonSelect::STATE_ACTIVE);
        ASSERT_FALSE(question.getSelect()->isFading());
        if (c.button == -2) {
            localModeMoveDown(input, [&] {
                question.handleInput(0.016f);
                question.update(0.016f);
            });
        } else {
            modeFrame(question, c.button);
        }
        EXPECT_EQ(take(), c.yesNo ? Log{c.yesNo} : Log{});
        EXPECT_EQ(question.getBalloon()->getState() == Balloon::STATE_IDLE, c.hidden);
        EXPECT_EQ(question.getSelect()->isFading(), c.hidden);

        Choice choice(log, nullptr);
        choice.open();
        choice.setOptions(options, "Pick");
        EXPECT_EQ(choice.getSelect()->placement(), 0);
        choice.getSelect()->setCursor(1);
        modeFrame(choice);
        if (c.button == -2) {
            localModeMoveDown(input, [&] {
                choice.handleInput(0.016f);
                choice.update(0.016f);
            });
        } else {
            modeFrame(choice, c.button);
        }
        EXPECT_EQ(take(), c.list ? Log{c.list} : Log{});
    }
}

TEST_F(LocalGameModeTest, SystemMessagesShowTheirSpeaker) {
    struct Case {
        std::int32_t index;
        bool shown;
        std::int32_t kind, windowKind, actorId, voice;
    };
    // Three messages are installed, so 3 is just past the end and -1 lies before the start. The
    // zeros in those two rows are not compared.
    const Case cases[] = {
        {0, true, 3, 3, -1, 0},
        {2, true, 8, 4, 3, 12},
        {-1, false, 0, 0, 0, 0},
        {3, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        LocalGameModeCommonBalloon balloon(nullptr);
        balloon.openSystemMessage(c.index);
        // The balloon exists even for an unknown index, because openSystemMessage opens it before
        // the lookup.
        const Balloon& b = *balloon.getBalloon();
        ASSERT_EQ(b.pages().size(), c.shown ? 1u : 0u);
        EXPECT_EQ(b.getState(), c.shown ? Balloon::STATE_OPENING : Balloon::STATE_IDLE);
        if (!c.shown) continue;
        const BalloonMessage& page = b.pages()[0];
        EXPECT_EQ((std::vector<int>{page.kind, page.windowKind, page.characterId, page.voice}),
                  (std::vector<int>{c.kind, c.windowKind, c.actorId, c.voice}));
        EXPECT_EQ(page.text, vantor::getSystemMessage(c.index)->text);
    }
}

// The tables read from their files under "ROOT:".
class LocalModeMessageFilesTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        // The folder is prepared first, and TearDown undoes the two steps in reverse. Dropping the
        // tables keeps rows of another test out of this one.
        z64test::RootFolderTest::SetUp();
        vantor::SystemMessageTables::destroy();
    }
    void TearDown() override {
        vantor::SystemMessageTables::destroy();
        z64test::RootFolderTest::TearDown();
    }
    void writePlain(const char* name, const std::string& text) {
        z64test::writeHostFile(
            folder, name,
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                          text.size()));
    }
};

TEST_F(LocalModeMessageFilesTest, ABalloonOpenedOnMessageNShowsRowNOfTheLoadedTable) {
    LocalGameModeCommonBalloon before(nullptr);
    // With nothing loaded yet, even index 0 finds no message.
    before.openSystemMessage(0);
    EXPECT_TRUE(before.getBalloon()->pages().empty());

    // Row 0 gives a text and nothing else, so it must come out with no speaker and voice 0; row 1
    // names a speaker and voice 7; row 2 names no speaker.
    writePlain(
        vantor::SystemMessageTables::kMessagesFile,
        z64test::xmlTableText({{{"Text", "row zero"}},
                               {{"CharaTag", "CHARA_PC02"},
                                {"BalloonMode", "BALLOON_MODE_CHARA"},
                                {"VoiceNo", "7"},
                                {"Text", "row one"}},
                               {{"BalloonMode", "BALLOON_MODE_SYSTEM"}, {"Text", "row two"}}},
                              "SysMess", "Message"));
    writePlain(vantor::SystemMessageTables::kInfoTextsFile, "<Info><Row Text=\"i\"/></Info>");
    writePlain(vantor::SystemMessageTables::kLineHelpFile, "<Help><Row LineHelp=\"h\"/></Help>");
    ASSERT_TRUE(vantor::SystemMessageTables::loadAll());

    const char* const texts[] = {"row zero", "row one", "row two"};
    for (std::int32_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        LocalGameModeCommonYesNoSelectMessage question(nullptr);
        question.openSystemMessageQuestion(n);
        ASSERT_EQ(question.getBalloon()->pages().size(), 1u);
        const BalloonMessage& page = question.getBalloon()->pages()[0];
        EXPECT_EQ(page.text, texts[n]);
        EXPECT_EQ(page.characterId, n == 1 ? vantor::charaTagToIndex("CHARA_PC02") : -1);
        EXPECT_EQ(page.voice, n == 1 ? 7 : 0);
        EXPECT_EQ(page.kind, n == 1 ? 8 : 3);
        EXPECT_EQ(question.getSelect()->options().size(), 2u);
    }
    LocalGameModeCommonBalloon past(nullptr);
    past.openSystemMessage(3);
    EXPECT_TRUE(past.getBalloon()->pages().empty());
    EXPECT_EQ(past.getBalloon()->getState(), Balloon::STATE_IDLE);
}

TEST_F(LocalGameModeTest, ReopeningReplacesBalloonAndList) {
    YesNo question(log, nullptr);
    question.open();
    question.showText("One");
    // The second opening must replace, not add: page One goes with its balloon, leaving 1 page
    // rather than 2, and the list has 2 options rather than 4.
    question.openSystemMessageQuestion(1);
    EXPECT_EQ(question.getBalloon()->pages().size(), 1u);
    EXPECT_EQ(question.getSelect()->options().size(), 2u);
    Choice choice(log, nullptr);
    choice.open();
    // The second open deletes the first list before making another.
    choice.open();
    EXPECT_NE(choice.getSelect(), nullptr);
}

}  // namespace
