// Game-mode interface: names, defaults, layer, kinds, the event-receiver routing and forwarding.
#include "app/modes/game_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode_manager.h"
#include "app/modes/placeholder_modes.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "sound/modes/movie_mode.h"

namespace {

// Exercises game modes through small local subclasses that supply the frame methods a concrete
// mode needs. One test uses a real manager to see a mode get its layer; the others pass none and
// check what the mode classes answer by themselves. In the receiver tests a command goes in
// through dispatchCommand or continueCommand, is queued if the mode accepts it, and is executed
// and polled by runCommandQueue; a wait on it reports done once that queue is empty.
class PlainMode : public GameModeBase {
public:
    using GameModeBase::GameModeBase;
    bool preUpdate(float) override { return true; }
    bool postUpdate(float) override { return true; }
    bool draw() override { return true; }
};

EventCommand command(std::int32_t code) { return EventCommand{code}; }

TEST(GameModeTest, NameComesFromTheTypeTable) {
    const std::string invalid = "INVALID GAMEMODE(check IGameModeTagName)";
    const struct {
        std::int32_t type;
        std::string name;
    } cases[] = {
        {0, "GAME_MODE_TYPE_INFO_FIELDMAP"},
        {11, "GAME_MODE_TYPE_INFO_MOVIE"},
        {40, "GAME_MODE_TYPE_INFO_EVENT_INFOMATION"},
        {53, "GAME_MODE_TYPE_INFO_DEBUG_MIX_DEBUG"},
        {54, invalid},
        {-1, invalid},
        {1000, invalid},
    };
    for (const auto& c : cases) {
        PlainMode mode(nullptr, c.type);
        EXPECT_EQ(mode.getName(), c.name) << c.type;
        EXPECT_EQ(mode.getType(), c.type);
    }
    // Without a type argument the type is -1, which has no entry in the name table and so gives
    // the same fallback text as 54 and 1000.
    PlainMode untyped(nullptr);
    EXPECT_EQ(untyped.getType(), -1);
    EXPECT_EQ(untyped.getName(), invalid);
}

TEST(GameModeTest, DefaultsOfTheInterface) {
    PlainMode mode(nullptr, 6);
    const EventCommand cmd = command(0x7501);
    EventQueryResult result;
    bool done = false;

    EXPECT_TRUE(mode.update(0.016f));
    EXPECT_TRUE(mode.wantsDraw());
    EXPECT_EQ(mode.drawPriority(), 0);
    EXPECT_TRUE(mode.isActive());
    EXPECT_FALSE(mode.dispatchCommand(cmd));
    EXPECT_FALSE(mode.continueCommand(0.016f, cmd));
    EXPECT_FALSE(mode.acceptsCommand(cmd));
    // The return value says whether the mode takes the wait; when it does not, done is left as the
    // caller set it.
    EXPECT_FALSE(mode.queryWait(cmd, done));
    EXPECT_FALSE(done);
    EXPECT_FALSE(mode.queryValue(cmd, &result));
    EXPECT_EQ(mode.getKind(), 6);
    EXPECT_TRUE(mode.isType(6));
    EXPECT_FALSE(mode.isType(7));
    EXPECT_EQ(mode.getCamera(), nullptr);
    EXPECT_FLOAT_EQ(mode.getSecondValue(FloatPair{1.5f, 2.5f}), 2.5f);
    EXPECT_EQ(mode.queryIndex(), -1);
    EXPECT_EQ(mode.queryCount(), 0);
    const GameModeRecord record = mode.queryRecord();
    for (std::int32_t word : record.words) EXPECT_EQ(word, 0);

    EXPECT_FALSE(mode.wantsRepeat());
    mode.setRepeat(true);
    EXPECT_TRUE(mode.wantsRepeat());
    mode.clearRepeat();
    EXPECT_FALSE(mode.wantsRepeat());
}

TEST(GameModeTest, LayerIsUnsetUntilTheManagerAddsTheMode) {
    GameModeManager manager;
    manager.setCreateHook(
        [](GameModeManager& owner, const GAMEMODE_CREATE_DATA& data) -> IGameMode* {
            return vantor::newObject<PlainMode>(&owner, data.type);
        });
    // A local that is never added to the manager, so its layer stays -1, yet it can queue requests
    // through its manager pointer. The modes built by the hook come from newObject instead,
    // because the manager deletes them.
    PlainMode requester(&manager, 3);
    EXPECT_EQ(requester.getLayer(), -1);

    requester.requestAdd(1, GAMEMODE_CREATE_DATA(8));
    EXPECT_EQ(manager.pendingRequests(1), 1u);
    requester.processRequestsNow();
    IGameMode* added = manager.topMode(1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getType(), 8);
    EXPECT_EQ(added->getLayer(), 1);
    EXPECT_EQ(requester.getEventRunner(), manager.getEventRunner());
    EXPECT_EQ(requester.getPostEffectManager(), manager.getPostEffectManager());

    requester.requestPopGroup(1);
    requester.processRequestsNow();
    // The add left an empty group beneath the new one, and the pop uncovers it, so there is no top
    // mode. By now added points to a deleted mode.
    EXPECT_EQ(manager.topMode(1), nullptr);
}

TEST(GameModeTest, MovieKindAndTypeAgree) {
    GAMEMODE_CREATE_DATA data;
    Movie movie(nullptr, 3, false, &data.movieView);
    EXPECT_EQ(movie.getKind(), 11);
    EXPECT_TRUE(movie.isType(11));
    EXPECT_EQ(movie.drawPriority(), 100);
}

// Records what the embedded receiver asks of the mode.
class ReceiverMode : public EventExecGameModeBase {
public:
    ReceiverMode() : EventExecGameModeBase(nullptr, 4) {}
    bool preUpdate(float) override { return true; }
    bool postUpdate(float) override { return true; }
    bool draw() override { return true; }

    bool acceptsEventCommand(const EventCommand& cmd) override {
        log.push_back("accepts");
        return cmd[0] == kMine;
    }
    bool waitsOnCommand(const EventCommand& cmd) override { return cmd[0] == kMine; }
    bool answersQuery(const EventCommand& cmd) override { return cmd[0] == kMine; }
    bool execute(const EventCommand&) override {
        log.push_back("execute");
        return true;
    }
    bool isFinished(float, const EventCommand&) override {
        log.push_back("isFinished");
        // Compares before counting down: with framesLeft 1 the first poll tests 1 <= 0 and says
        // no, the second tests 0 <= 0 and says yes. The count is not reset, so a later command
        // finishes at its first poll.
        return framesLeft-- <= 0;
    }
    bool answerQuery(const EventCommand&, EventQueryResult* result) override {
        result->setAnswered(true);
        result->setValue(42);
        return true;
    }

    static constexpr std::int32_t kMine = 0x7510;
    std::vector<std::string> log;
    int framesLeft = 1;
};

TEST(GameModeTest, EventExecModeRoutesThroughItsReceiver) {
    ReceiverMode mode;
    EXPECT_EQ(mode.getEventExec().mode, &mode);

    EXPECT_FALSE(mode.dispatchCommand(command(0x7511)));
    EXPECT_TRUE(mode.acceptsCommand(command(ReceiverMode::kMine)));
    EXPECT_TRUE(mode.dispatchCommand(command(ReceiverMode::kMine)));
    EXPECT_TRUE(mode.continueCommand(0.1f, command(ReceiverMode::kMine)));
    // One entry comes from dispatchCommand and one from continueCommand. The refused 0x7511 and
    // the acceptsCommand question added none.
    EXPECT_EQ(mode.getEventExec().queue.size(), 2u);

    bool done = false;
    EXPECT_FALSE(mode.queryWait(command(0x7511), done));
    EXPECT_TRUE(mode.queryWait(command(ReceiverMode::kMine), done));
    EXPECT_FALSE(done);  // commands still queued

    mode.log.clear();
    mode.runCommandQueue(0.1f);  // first command needs one more frame
    EXPECT_EQ(mode.log, (std::vector<std::string>{"execute", "isFinished"}));
    // The second poll of the first command says yes. The next command is then executed and polled
    // in the same call, and with framesLeft at -1 it finishes too, leaving the queue empty.
    mode.runCommandQueue(0.1f);  // finishes it, then runs the second at once
    EXPECT_TRUE(mode.getEventExec().queue.isEmpty());
    EXPECT_TRUE(mode.queryWait(command(ReceiverMode::kMine), done));
    EXPECT_TRUE(done);

    EventQueryResult result;
    EXPECT_FALSE(mode.queryValue(command(0x7511), &result));
    EXPECT_FALSE(result.answered());
    EXPECT_TRUE(mode.queryValue(command(ReceiverMode::kMine), &result));
    EXPECT_EQ(result.value(), 42);
}

// Counts the polls of its running command outside the mode, so they can be seen after it goes.
class CountedReceiverMode : public ReceiverMode {
public:
    // The high count keeps the command running through the test. The counter must outlive the
    // mode, which holds a reference to it.
    explicit CountedReceiverMode(int& polls) : m_polls(polls) { framesLeft = 100; }
    bool isFinished(float dt, const EventCommand& cmd) override {
        ++m_polls;
        return ReceiverMode::isFinished(dt, cmd);
    }

private:
    int& m_polls;
};

TEST(GameModeTest, DestroyingAModeWithACommandRunningDoesNotPollItAgain) {
    int polls = 0;
    auto* mode = new CountedReceiverMode(polls);
    ASSERT_TRUE(mode->dispatchCommand(command(ReceiverMode::kMine)));
    ASSERT_TRUE(mode->dispatchCommand(command(ReceiverMode::kMine)));
    mode->runCommandQueue(0.1f);
    ASSERT_EQ(polls, 1);
    // Precondition for the check after the delete: the first command has been executed and polled
    // once, and the second still waits behind it.
    ASSERT_FALSE(mode->getEventExec().queue.isEmpty());
    delete mode;  // the running command and the queued one are dropped unfinished
    EXPECT_EQ(polls, 1);
}

TEST(GameModeTest, WrapperDefaultsMirrorTheReceiver) {
    GameModeBaseWrapper* wrapper = nullptr;
    EventPlaceholder mode(nullptr, GAME_MODE_TYPE_INFO_BALLOON_SELECT, 200);
    wrapper = &mode;
    const EventCommand cmd = command(0x7501);
    EventQueryResult result;
    EXPECT_FALSE(wrapper->acceptsEventCommand(cmd));
    EXPECT_FALSE(wrapper->waitsOnCommand(cmd));
    EXPECT_FALSE(wrapper->answersQuery(cmd));
    EXPECT_FALSE(wrapper->executeNow(cmd));
    EXPECT_FALSE(wrapper->execute(cmd));
    // Finished is the default answer, so a command run by a mode that does not override this ends
    // at its first poll instead of holding the queue.
    EXPECT_TRUE(wrapper->isFinished(0.1f, cmd));
    EXPECT_FALSE(wrapper->answerQuery(cmd, &result));
    EXPECT_FALSE(mode.dispatchCommand(cmd));
}

}  // namespace
