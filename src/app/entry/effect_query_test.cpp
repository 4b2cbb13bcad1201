// The event effect commands find the current screen's effect manager through the game-mode value
// query on a real game-mode manager, with the event bridges installed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/entry/event_bridge_services_impl.h"
#include "app/modes/core/event_query_result.h"
#include "app/modes/game_mode_manager.h"
#include "app/modes/game_mode_test_support.h"
#include "camera/effect/effect_manager.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "save/state/event_bridges.h"

namespace {

// Runs the event effect commands against a real game-mode manager whose create hook builds a mode
// that answers the effect-manager query. The mode hands out whichever manager a test has put in it
// and records the queries it answers, so a test can check both the result and the number of
// lookups. The fixture installs the event bridges first, because the lookup goes through them.
constexpr std::int32_t kEffQueryAdd = 0x73000026;
constexpr std::int32_t kEffQueryWait = 0x73000027;

// A screen that answers the effect-manager query with the manager it owns (or none).
class EffQueryMode : public modes_test::TestMode {
public:
    using TestMode::TestMode;
    bool queryValue(const EventCommand& cmd, EventQueryResult* result) override {
        // The base class decides from the mode's codes whether the query is answered; a refused
        // query is not recorded and leaves the result alone.
        if (!TestMode::queryValue(cmd, result)) return false;
        queries.emplace_back(cmd.begin(), cmd.end());
        result->object = effects;
        return true;
    }
    EffectManager* effects = nullptr;
    std::vector<std::vector<std::int32_t>> queries;
};

// Builds the command as code, character, then arguments: {4, 1, 300} with the add code gives
// {0x73000026, 1, 4, 1, 300}.
EventCommand effQueryWords(std::int32_t code, std::vector<std::int32_t> args) {
    EventCommand words;
    words.push_back(code);
    words.push_back(1);  // the character
    for (std::int32_t a : args) words.push_back(a);
    return words;
}

class EffectQueryTest : public ::testing::Test {
protected:
    void SetUp() override { installEventBridgeServices(); }
    void TearDown() override {
        // The manager goes while the bridges are still installed.
        manager.reset();
        uninstallEventBridgeServices();
        TimeEffect::destroyChannels();
        delete ButtonHelp::instance();
    }

    EffQueryMode* addMode(std::vector<std::int32_t> codes) {
        // Clearing first destroys the old manager before the new one is built; assignment alone
        // would let both live for a moment.
        manager.reset();
        manager = std::make_unique<GameModeManager>();
        // The hook outlives this call, so it keeps its own copy of the codes.
        manager->setCreateHook(
            [this, codes](GameModeManager& owner, const GAMEMODE_CREATE_DATA& data) {
                auto* mode = vantor::newObject<EffQueryMode>(&owner, data.type,
                                                             modes_test::tagOf(data.spare), &log);
                mode->codes = codes;
                return static_cast<IGameMode*>(mode);
            });
        manager->requestAdd(0, modes_test::request(GAME_MODE_TYPE_INFO_FIELDMAP, 1));
        // The add is only a request until this call runs the hook; without it the lookup below by
        // tag 1 would throw.
        manager->processRequests();
        return static_cast<EffQueryMode*>(log.live.at(modes_test::tagOf(1)));
    }

    // Declared before the manager so that it is destroyed after it, since the modes hold its
    // address.
    modes_test::ModeLog log;
    std::unique_ptr<GameModeManager> manager;
};

TEST_F(EffectQueryTest, AModeAnsweringWithItsManagerIsFound) {
    EffQueryMode* mode = addMode({EffectManager::kQueryEffectManager});
    EffectManager effects;
    mode->effects = &effects;
    EXPECT_EQ(runEventCommandQuery(), &effects);
    ASSERT_EQ(mode->queries.size(), 1u);
    EXPECT_EQ(mode->queries[0], std::vector<std::int32_t>{EffectManager::kQueryEffectManager});

    // The commands reach it: an add (here skipped) is run and answers true.
    EXPECT_TRUE(runEventEffectCommand(effQueryWords(kEffQueryAdd, {4, 1, 300})));
    // Each command asks the mode again, so the count goes from 1 to 2 here and to 3 after the
    // wait.
    EXPECT_EQ(mode->queries.size(), 2u);
    EXPECT_TRUE(isEventEffectCommandDone(effQueryWords(kEffQueryWait, {4})));
    EXPECT_EQ(mode->queries.size(), 3u);
    // The mode outlives the local effect manager, so its pointer is cleared first.
    mode->effects = nullptr;
}

TEST_F(EffectQueryTest, WithoutAManagerTheCommandsAreDoneAtOnce) {
    struct Case {
        const char* name;
        bool manager;
        bool answers;
    };
    const Case cases[] = {
        {"no game-mode manager", false, false},
        {"no mode answers", true, false},
        {"the screen has no effect manager", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.reset();
        if (c.manager) {
            addMode(c.answers ? std::vector<std::int32_t>{EffectManager::kQueryEffectManager}
                              : std::vector<std::int32_t>{});
        }
        EXPECT_EQ(runEventCommandQuery(), nullptr);
        // Without an effect manager the add answers false, yet the waits below report done.
        EXPECT_FALSE(runEventEffectCommand(effQueryWords(kEffQueryAdd, {4, 0, 300})));
        for (std::int32_t code : {kEffQueryWait, 0x73000028, 0x7300002a, 0x7300002b, 0x7300002c})
            EXPECT_TRUE(isEventEffectCommandDone(effQueryWords(code, {4})));
    }
}

}  // namespace
