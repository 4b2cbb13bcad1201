// The field state stack: only the top state runs, a pushed state starts on the next update, a
// state leaves by its finished or abandoned flag, the trace of pushes and pops, and the
// recorded requests.
#include "field/state/fm_state_core.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "app/framework/last_location.h"
#include "field/state/fm_state_change_field_map.h"
#include "field/state/fm_state_event.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"

namespace {

std::vector<std::string> g_trace;
void recordTrace(const std::string& line) { g_trace.push_back(line); }

// A state that writes its steps into a shared log and runs a scripted action in its update.
class ProbeState : public FMIState {
public:
    ProbeState(std::int32_t type, std::string name, std::vector<std::string>& log)
        : FMIState(type), m_name(std::move(name)), m_log(log) {}
    ~ProbeState() override { m_log.push_back(m_name + " deleted"); }
    void begin() override { m_log.push_back(m_name + " begin"); }
    void input(float) override { m_log.push_back(m_name + " input"); }
    void update(float) override {
        m_log.push_back(m_name + " update");
        if (onUpdate) onUpdate();
    }
    void draw() override { m_log.push_back(m_name + " draw"); }

    std::function<void()> onUpdate;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class FieldStateStack : public ::testing::Test {
protected:
    void SetUp() override {
        g_trace.clear();
        setFieldTraceHook(&recordTrace);
        core = FMStateCore::create();
        ASSERT_NE(core, nullptr);
    }
    void TearDown() override {
        FMStateCore::destroy();
        setFieldTraceHook(nullptr);
        clearLastLocation();
    }
    ProbeState* probe(std::int32_t type, const std::string& name) {
        auto* state = new ProbeState(type, name, log);
        core->push(state);
        return state;
    }
    void frame() {
        core->input(1.0f / 60.0f);
        core->update(1.0f / 60.0f);
        core->draw();
    }

    FMStateCore* core = nullptr;
    std::vector<std::string> log;
};

TEST_F(FieldStateStack, AnEmptyStackDoesNothing) {
    EXPECT_EQ(FMStateCore::create(), core) << "one core";
    EXPECT_EQ(core->getCurrentStateType(), -1);
    frame();
    core->finishTop();
    EXPECT_EQ(core->depth(), 0u);
    core->setCurrentStateType(43);
    EXPECT_EQ(core->getCurrentStateType(), 43) << "the value tests set";
    core->setCurrentStateType(-1);
    EXPECT_TRUE(g_trace.empty());
}

TEST_F(FieldStateStack, InitializePushesTheDefaultState) {
    core->initialize();
    EXPECT_EQ(core->depth(), 1u);
    EXPECT_EQ(core->getCurrentStateType(), FMStateCore::kTypeNormal);
    EXPECT_TRUE(core->hasStateOfType(FMStateCore::kTypeNormal));
    EXPECT_EQ(g_trace, (std::vector<std::string>{"field state push 0"}));
    frame();  // no world: the default state's steps find nothing
    FMStateCore::destroy();
    EXPECT_EQ(FMStateCore::instance(), nullptr);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"field state push 0", "field state pop 0"}));
}

TEST_F(FieldStateStack, OnlyTheTopStateRunsAndAPushedStateStartsOnTheNextUpdate) {
    ProbeState* below = probe(0, "below");
    frame();
    below->onUpdate = [&] { probe(7, "pushed"); };
    frame();
    EXPECT_EQ(core->getCurrentStateType(), 7) << "reported at once";
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "below begin", "below input", "below update", "below draw",    // frame 1
                       "below input", "below update", "pushed begin", "pushed draw",  // frame 2
                       "pushed input", "pushed update", "pushed draw"}));
    EXPECT_EQ(g_trace, (std::vector<std::string>{"field state push 0", "field state push 7"}));
}

TEST_F(FieldStateStack, AFinishedStateLeavesAfterItsUpdateAndTheDefaultSkipsItsPadOnce) {
    probe(0, "below");
    ProbeState* top = probe(32, "menu");
    top->onUpdate = [&] { top->finished = true; };
    core->arrival = false;
    frame();
    EXPECT_EQ(core->depth(), 1u);
    EXPECT_TRUE(core->arrival);
    EXPECT_EQ(log, (std::vector<std::string>{"menu begin", "menu input", "menu update",
                                             "menu deleted", "below begin", "below draw"}));
    EXPECT_EQ(g_trace.back(), "field state pop 32");
}

TEST_F(FieldStateStack, AnAbandonedStateLeavesWithoutRunningAndTheOneBelowRunsThisFrame) {
    probe(0, "below");
    ProbeState* talk = probe(41, "talk");
    talk->abandoned = true;
    core->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"talk deleted", "below begin", "below update"}));
    EXPECT_TRUE(core->arrival);
    EXPECT_EQ(core->getCurrentStateType(), 0);
}

TEST_F(FieldStateStack, AtMostOneAbandonedStateLeavesPerFrame) {
    probe(0, "bottom");
    probe(41, "first")->abandoned = true;
    probe(42, "second")->abandoned = true;
    core->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"second deleted", "first begin", "first update"}))
        << "the abandoned state below is examined on the next frame only";
    log.clear();
    core->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first deleted", "bottom begin", "bottom update"}));
}

TEST_F(FieldStateStack, AStateThatFinishesAndPushesLeavesWhenItIsOnTopAgain) {
    probe(0, "bottom");
    ProbeState* shop = probe(38, "shop");
    bool pushed = false;
    shop->onUpdate = [&] {
        shop->finished = true;
        if (!pushed) probe(8, "event");
        pushed = true;
    };
    core->update(0.1f);
    EXPECT_EQ(core->depth(), 3u) << "the event is on top, the shop waits below";
    core->finishTop();  // the field mode removes the event state
    EXPECT_EQ(core->getCurrentStateType(), 38);
    core->update(0.1f);
    EXPECT_EQ(core->getCurrentStateType(), 0);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"field state push 0", "field state push 38",
                                                 "field state push 8", "field state pop 8",
                                                 "field state pop 38"}));
}

TEST_F(FieldStateStack, RequestsAreCountedWithTheArgumentsOfTheLastOne) {
    EXPECT_EQ(core->lastRequest("requestReadBook"), nullptr);
    EXPECT_EQ(core->requestCount("requestReadBook"), 0);
    for (std::int32_t i = 0; i < 1000; ++i) core->requestReadBook(i);
    ASSERT_NE(core->lastRequest("requestReadBook"), nullptr);
    EXPECT_EQ(core->requestCount("requestReadBook"), 1000);
    EXPECT_EQ(core->lastRequest("requestReadBook")->args, (std::vector<std::int32_t>{999}));

    FMUseItemRecord item;
    item.itemWords[1] = 358;
    item.parameter = 4;
    core->requestUseItemTent(item);
    EXPECT_EQ(core->lastRequest("requestUseItemTent")->args,
              (std::vector<std::int32_t>{0, 358, 1, 4, 1, 1}));
    core->requestEncount(391, 1, 2, 3, 0, 1);
    EXPECT_EQ(core->lastRequest("requestEncount")->args,
              (std::vector<std::int32_t>{391, 1, 2, 3, 0, 1}));
    core->requestCalendarWithTime(0, 6, 30);
    EXPECT_EQ(core->lastRequest("requestCalendarWithTime")->args,
              (std::vector<std::int32_t>{0, 6, 30}));
    core->requestMenuMain(0);
    core->requestTownMap();
    core->requestClipList();
    EXPECT_EQ(core->requestCount("requestMenuMain") + core->requestCount("requestTownMap") +
                  core->requestCount("requestClipList"),
              3);
    core->requestTalk(12);
    core->requestPresent(7);
    core->requestTalk(13);
    EXPECT_EQ(core->requestCount("requestTalk"), 2);
    EXPECT_EQ(core->lastRequest("requestTalk")->args, (std::vector<std::int32_t>{13}));
    EXPECT_EQ(core->lastRequest("requestPresent")->args, (std::vector<std::int32_t>{7}));
    core->requestGimmickForceEncount(4, 5, 6, 7, 0);
    EXPECT_EQ(core->forceEncountRequestCount(), 1);
    EXPECT_EQ(core->lastForceEncountRequest().encounter, 7);
    EXPECT_EQ(core->depth(), 1u) << "of these only the encounter has a state yet";
    EXPECT_EQ(core->getCurrentStateType(), FMStateCore::kTypeEncount);
}

TEST_F(FieldStateStack, TheEventRequestPushesTheEventState) {
    core->initialize();
    core->requestEvent(242, 0, 5);
    EXPECT_EQ(core->getCurrentStateType(), FMStateCore::kTypeEvent);
    EXPECT_EQ(core->lastRequest("requestEvent")->args, (std::vector<std::int32_t>{242, 0, 5}));
    core->update(0.1f);  // no world, no runner: it only waits
    EXPECT_EQ(core->getCurrentStateType(), FMStateCore::kTypeEvent) << "never ends by itself";
    core->requestPendingModeEvent();  // no runner: nothing
    EXPECT_EQ(core->depth(), 2u);
    core->finishTop();
    EXPECT_EQ(core->getCurrentStateType(), FMStateCore::kTypeNormal);
}

TEST_F(FieldStateStack, TheMapRequestsPushTheMapChangeWhichFinishesAtItsFirstUpdate) {
    core->initialize();
    FMEntryRecord entry;
    entry.mapIndex = 20;
    entry.facing = 90.0f;
    entry.x = 20.0f;
    entry.z = 10.0f;
    core->requestEnterField(entry, true, false, 1);
    ASSERT_EQ(core->getCurrentStateType(), FMStateCore::kTypeChangeFieldMap);
    EXPECT_EQ(core->lastRequest("requestEnterField")->args,
              (std::vector<std::int32_t>{20, std::bit_cast<std::int32_t>(90.0f),
                                         std::bit_cast<std::int32_t>(20.0f), 0,
                                         std::bit_cast<std::int32_t>(10.0f), 0, 0, 1, 0, 1}));
    core->update(0.1f);  // no world to enter: finished all the same
    EXPECT_EQ(core->getCurrentStateType(), FMStateCore::kTypeNormal);

    setLastLocation(2, 7, 1);
    entry.mapIndex = 21;
    core->requestChangeFieldMap(-1, 20, entry, -1, 0, 30, 1, 0, 0);
    std::int32_t kind = -1, id = -1, flag = -1;
    getLastLocation(kind, id, flag);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(id, 20);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(core->getCurrentStateType(), FMStateCore::kTypeChangeFieldMap);
    EXPECT_EQ(core->requestCount("requestChangeFieldMap"), 1);
    core->update(0.1f);
    EXPECT_EQ(core->depth(), 1u);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"field state push 0", "field state push 1",
                                                 "field state pop 1", "field state push 1",
                                                 "field state pop 1"}));
}

}  // namespace
