// The field state stack: only the top state runs, the timing of pushes and of the finished and
// abandoned flags, the event requests, the trace of every push and leaving, the states' heap
// and the recorded requests.
#include "field/state/fm_state_core.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "field/state/fm_state_event.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"
#include "system/mgfx/allocator.h"

namespace field_state_core_test {
namespace {

// Drives the stack with scripted probe states and compares two logs with the expected order: the
// fixture's log of the slots that ran, and this trace of pushes and leavings. The fixture creates
// the core and installs the trace hook for each test, and tears both down again. Most tests push
// probes, set a flag or a hook on them, run a frame or a single pass and then read the logs, the
// depth and the type on top. The rest check the states' heap and the recorded requests.
std::vector<std::string> g_trace;
// The hook carries no context of its own, so the lines go to the file-level vector, which SetUp
// empties to keep one test's lines out of the next.
void recordTrace(const std::string& line) { g_trace.push_back(line); }

// A state that writes its slots into a shared log and runs scripted actions.
class ProbeState : public FMIState {
public:
    ProbeState(std::int32_t type, std::string name, std::vector<std::string>& log)
        : FMIState("ProbeState"), m_declared(type), m_name(std::move(name)), m_log(log) {}
    // Logged as well, so that a test can see when the stack deletes a state and in which order.
    ~ProbeState() override { m_log.push_back(m_name + " deleted"); }
    void begin() override {
        // The type is set here and not in the constructor. The push trace lines name the type, so
        // the stack has to call begin before it writes them.
        stateType = m_declared;
        m_log.push_back(m_name + " begin");
    }
    bool input(float) override {
        // Logged before the hook runs: the begin of a state pushed by the hook then follows this
        // line in the log.
        m_log.push_back(m_name + " input");
        if (onInput) onInput();
        return true;
    }
    bool update(float) override {
        m_log.push_back(m_name + " update");
        if (onUpdate) onUpdate();
        return true;
    }
    bool draw() override {
        m_log.push_back(m_name + " draw");
        return true;
    }

    // Left empty, a hook makes its slot only log. Tests set them after the push, so begin has
    // already run by then.
    std::function<void()> onInput;
    std::function<void()> onUpdate;

private:
    std::int32_t m_declared;
    std::string m_name;
    // Refers to the fixture's vector, which has to outlive the state because the destructor still
    // writes to it.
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
    // The core goes first, while the log and the trace hook still exist, since deleting its states
    // writes to both. A test may have destroyed the core already, so destroy has to accept being
    // called twice.
    void TearDown() override {
        FMStateCore::destroy();
        setFieldTraceHook(nullptr);
    }
    // The core owns the state from the push on. The returned pointer is good only while the state
    // is on the stack.
    ProbeState* probe(std::int32_t type, const std::string& name) {
        auto* state = new ProbeState(type, name, log);
        core->push(state);
        return state;
    }
    // The order of the passes decides what a new state sees: pushed during input it is updated and
    // drawn in the same frame, pushed during update it is only drawn.
    void frame() {
        core->input(1.0f / 60.0f);
        core->update(1.0f / 60.0f);
        core->draw();
    }

    FMStateCore* core = nullptr;
    std::vector<std::string> log;
};

TEST_F(FieldStateStack, AnEmptyStackReportsFalseAndTypeMinusOne) {
    EXPECT_EQ(FMStateCore::create(), core) << "one core";
    EXPECT_EQ(FMStateCore::instance(), core);
    EXPECT_EQ(core->getCurrentStateType(), -1);
    EXPECT_FALSE(core->input(0.1f));
    EXPECT_FALSE(core->update(0.1f));
    EXPECT_FALSE(core->draw());
    core->popTop();
    EXPECT_EQ(core->depth(), 0u);
    // With nothing on the stack the reported type can be set by hand; -1 puts the empty answer
    // back for the checks that follow.
    core->setCurrentStateType(43);
    EXPECT_EQ(core->getCurrentStateType(), 43) << "the value tests set";
    core->setCurrentStateType(-1);
    EXPECT_FALSE(core->eventHandledByState || core->skipNormalInput || core->talkCameraReturning);
    EXPECT_TRUE(g_trace.empty());
}

TEST_F(FieldStateStack, OnlyTheTopStateRunsAndAPushFromTheUpdateRunsNextFrame) {
    ProbeState* below = probe(0, "below");
    EXPECT_TRUE(core->input(0.1f) && core->update(0.1f) && core->draw());
    // The push happens in the middle of the second frame's update, so that frame's draw already
    // goes to the new state while its first input and update come in the third.
    below->onUpdate = [&] { probe(7, "pushed"); };
    frame();
    EXPECT_EQ(core->getCurrentStateType(), 7) << "reported at once";
    below->onUpdate = nullptr;
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "below begin", "below input", "below update", "below draw",    // frame 1
                       "below input", "below update", "pushed begin", "pushed draw",  // 2
                       "pushed input", "pushed update", "pushed draw"}))
        << "begin runs at the request, the state below sees nothing once covered";
    EXPECT_EQ(g_trace, (std::vector<std::string>{"field state push ProbeState 0",
                                                 "field state push ProbeState 7"}));
}

// Each pass looks up the top state afresh. The menu misses the input pass that created it but gets
// the update and the draw, and the state below gets neither.
TEST_F(FieldStateStack, APushFromTheInputPassRunsInTheSameFrame) {
    ProbeState* below = probe(0, "below");
    below->onInput = [&] {
        below->onInput = nullptr;
        probe(32, "menu");
    };
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"below begin", "below input", "menu begin",
                                             "menu update", "menu draw"}));
}

TEST_F(FieldStateStack, AFinishedStateLeavesAfterItsUpdateAndSetsTheSkipFlag) {
    probe(0, "below");
    ProbeState* top = probe(32, "menu");
    // The flag is raised inside the menu's own update and examined after that returns. The state
    // below is then on top for the draw, but has no update line, because this frame's update went
    // to the menu.
    top->onUpdate = [&] { top->finished = true; };
    frame();
    EXPECT_EQ(core->depth(), 1u);
    EXPECT_TRUE(core->skipNormalInput);
    EXPECT_EQ(log, (std::vector<std::string>{"below begin", "menu begin", "menu input",
                                             "menu update", "menu deleted", "below draw"}));
    EXPECT_EQ(g_trace.back(), "field state finished ProbeState 32");
}

TEST_F(FieldStateStack, AnAbandonedStateLeavesWithoutRunningAtMostOneAFrame) {
    probe(0, "bottom");
    probe(41, "first")->abandoned = true;
    probe(42, "second")->abandoned = true;
    // Drops the begin lines, so the log holds only what the next update does.
    log.clear();
    // One update removes at most one abandoned state and then updates whatever is on top, without
    // looking at that state's flag. This is why "first" still runs once although it is abandoned
    // too.
    core->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"second deleted", "first update"}))
        << "the abandoned state below is examined on the next frame only";
    EXPECT_TRUE(core->skipNormalInput);
    // Cleared by hand so that the later check proves the second removal sets it again.
    core->skipNormalInput = false;
    log.clear();
    core->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first deleted", "bottom update"}));
    EXPECT_TRUE(core->skipNormalInput);
    EXPECT_EQ(core->getCurrentStateType(), 0);
    EXPECT_EQ(g_trace.back(), "field state abandoned ProbeState 41");
}

TEST_F(FieldStateStack, AStateThatFinishesAndPushesLeavesWhenItIsOnTopAgain) {
    probe(0, "bottom");
    ProbeState* shop = probe(38, "shop");
    bool pushed = false;
    shop->onUpdate = [&] {
        // Finished is set while the event state is being pushed on top, so the shop is no longer
        // the top when the flag is examined and stays. After the pop it is updated once more and
        // then leaves.
        shop->finished = true;
        // The hook runs a second time after the pop. Without this guard it would push another
        // event and the shop would be covered again.
        if (!pushed) probe(8, "event");
        pushed = true;
    };
    core->update(0.1f);
    EXPECT_EQ(core->depth(), 3u) << "the event is on top, the shop waits below";
    EXPECT_FALSE(core->skipNormalInput);
    core->popTop();  // the field mode removes the event state
    EXPECT_EQ(core->getCurrentStateType(), 38);
    core->update(0.1f);
    EXPECT_EQ(core->getCurrentStateType(), 0);
    EXPECT_EQ(g_trace, (std::vector<std::string>{
                           "field state push ProbeState 0", "field state push ProbeState 38",
                           "field state push ProbeState 8", "field state popped ProbeState 8",
                           "field state finished ProbeState 38"}));
}

TEST_F(FieldStateStack, TwoRequestsInOneFrameTheLaterRunsFirst) {
    probe(0, "bottom");
    probe(32, "menu");
    probe(54, "clip");
    log.clear();
    core->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"clip update"}));
    // Indices count from the top: 0 is the latest push, and an index past the bottom gives null.
    EXPECT_EQ(core->at(0)->type(), 54);
    EXPECT_EQ(core->at(1)->type(), 32);
    EXPECT_EQ(core->at(2)->type(), 0);
    EXPECT_EQ(core->at(3), nullptr);
}

TEST_F(FieldStateStack, TheCoreDeletesItsStatesFromTheTopDown) {
    probe(0, "bottom");
    probe(21, "envelope");
    ProbeState* top = probe(8, "event");
    top->onUpdate = [] {};
    log.clear();
    FMStateCore::destroy();
    // The pointer is dead after destroy; clearing it keeps the fixture from holding a freed core.
    core = nullptr;
    EXPECT_EQ(FMStateCore::instance(), nullptr);
    EXPECT_EQ(log,
              (std::vector<std::string>{"event deleted", "envelope deleted", "bottom deleted"}));
    EXPECT_EQ(g_trace.back(), "field state deleted ProbeState 0");
}

// Counts the object tag's bytes of the default heap.
class TagHeap : public mgfx::IMemoryAllocator {
public:
    std::size_t getLargestFreeSize() override { return 0; }
    // The live count covers every block whatever its tag, so this answer holds only while all
    // blocks carry tag 45. The test checks that through the tags list.
    std::size_t getTagUsedSize(std::int32_t tag) override { return tag == 45 ? live : 0; }
    std::size_t getUsedSize() override { return live; }
    std::size_t getCapacity() override { return 0; }
    void* allocate(std::size_t size, const mgfx::S_ALLOCATION_INFO* info) override {
        // A request without allocation info is noted as -1, so an untagged one would show up in
        // the comparison.
        tags.push_back(info != nullptr ? info->tag : -1);
        live += size;
        // Sixteen extra bytes in front hold the size for free. A request for 100 takes 116, adds
        // 100 to the live count and returns the address 16 bytes in.
        auto* block = static_cast<std::size_t*>(std::malloc(size + 16));
        *block = size;
        return reinterpret_cast<std::byte*>(block) + 16;
    }
    void* allocateAligned(std::size_t size, std::size_t,
                          const mgfx::S_ALLOCATION_INFO* info) override {
        return allocate(size, info);
    }
    void* reallocate(void*, std::size_t, const mgfx::S_ALLOCATION_INFO*) override {
        return nullptr;
    }
    void* reallocateAligned(void*, std::size_t, std::size_t,
                            const mgfx::S_ALLOCATION_INFO*) override {
        return nullptr;
    }
    void free(void* p) override {
        if (p == nullptr) return;
        // Steps back over the 16 bytes to the stored size, so only pointers handed out by this
        // heap may come here.
        auto* block = reinterpret_cast<std::size_t*>(static_cast<std::byte*>(p) - 16);
        live -= *block;
        std::free(block);
    }
    std::int32_t getBlockCount() override { return 0; }
    std::size_t getPeakUsedSize() override { return 0; }
    void resetPeakUsedSize() override {}
    std::size_t getBlockSize(const void*) override { return 0; }
    bool isThreadSafe() override { return false; }
    void* getBlockHeader(const void*) override { return nullptr; }

    std::vector<std::int32_t> tags;
    std::size_t live = 0;
};

TEST_F(FieldStateStack, StatesComeFromTheDefaultHeapWithTheObjectTag) {
    TagHeap heap;
    mgfx::IMemoryAllocator* before = vantor::heapForType(vantor::HEAP_DEFAULT);
    // The core was created in SetUp, before this heap was installed, so only allocations made from
    // here on are counted.
    vantor::setHeapForType(vantor::HEAP_DEFAULT, &heap);
    core->pushNormal();
    core->requestEvent(12, 0, 0);
    // The default state, the event state and the event state's sequencer.
    EXPECT_EQ(heap.tags, (std::vector<std::int32_t>{45, 45, 45}));
    EXPECT_GT(heap.getTagUsedSize(45), 0u);
    FMStateCore::destroy();
    // The new core is created while the test heap is still installed, and the live count must
    // still be 0 after it, so the core itself may not be taken from this heap.
    core = FMStateCore::create();
    EXPECT_EQ(heap.live, 0u) << "every state went back to the heap it came from";
    // The test heap is a local object, so the earlier one has to be back before it goes out of
    // scope.
    vantor::setHeapForType(vantor::HEAP_DEFAULT, before);
}

TEST_F(FieldStateStack, TheEventRequestsPushTheEventState) {
    core->pushNormal();
    core->requestEvent(242, 0, 5);
    EXPECT_EQ(core->getCurrentStateType(), FMStateCore::kTypeEvent);
    EXPECT_EQ(core->top()->eventId, 242);
    EXPECT_EQ(core->lastRequest("requestEvent")->args, (std::vector<std::int32_t>{242, 0, 5}));
    core->update(0.1f);  // no world, no runner: it only waits
    EXPECT_EQ(core->getCurrentStateType(), FMStateCore::kTypeEvent) << "never ends by itself";
    core->requestPendingModeEvent();  // no runner: nothing
    EXPECT_EQ(core->depth(), 2u);
    // The event state is taken off from outside, which brings the default state back to the top.
    core->popTop();
    EXPECT_EQ(core->getCurrentStateType(), FMStateCore::kTypeNormal);
}

TEST_F(FieldStateStack, SetEventKeepsTheIdAndAbandonsByTheCheckRecord) {
    ProbeState* state = probe(41, "talk");
    // -1 is stored like any other id and does not end the state.
    state->setEvent(-1, false);
    EXPECT_EQ(state->eventId, -1);
    EXPECT_FALSE(state->abandoned);
    state->setEvent(77, false);  // no check table: no record ends the state
    EXPECT_EQ(state->eventId, 77);
    EXPECT_FALSE(state->abandoned);
}

TEST_F(FieldStateStack, TheForcedEncounterIsRefusedOutsideFreeWalkingAndTheEnvelope) {
    core->requestGimmickForceEncount(4, 5, 6, 7, 0);
    EXPECT_EQ(core->forceEncountRequestCount(), 0) << "an empty stack";
    probe(0, "bottom");
    core->requestGimmickForceEncount(4, 5, 6, 7, 0);
    EXPECT_EQ(core->forceEncountRequestCount(), 1);
    EXPECT_EQ(core->lastForceEncountRequest().encounter, 7);
    ASSERT_EQ(core->getCurrentStateType(), FMStateCore::kTypeGimmickForceEncount) << "pushed";
    // Takes the accepted encounter off again; left there, it would make the next requests fail for
    // another reason than the one tested.
    core->popTop();
    probe(32, "menu");
    core->requestGimmickForceEncount(1, 1, 1, 1, 0);
    EXPECT_EQ(core->forceEncountRequestCount(), 1) << "the menu is on top";
    probe(21, "envelope");
    core->requestGimmickForceEncount(2, 2, 2, 2, 0);
    EXPECT_EQ(core->forceEncountRequestCount(), 2);
    ASSERT_EQ(core->getCurrentStateType(), FMStateCore::kTypeGimmickForceEncount);
    core->popTop();
    probe(22, "forced");
    // The top alone would allow the request here. The refusal comes from the type 22 state beneath
    // it, so the whole stack has to be searched and not just its top.
    probe(21, "another envelope");
    core->requestGimmickForceEncount(3, 3, 3, 3, 0);
    EXPECT_EQ(core->forceEncountRequestCount(), 2) << "one forced encounter is on the stack";
}

TEST_F(FieldStateStack, RecordedRequestsKeepTheCountAndTheLastArguments) {
    EXPECT_EQ(core->lastRequest("requestReadBook"), nullptr);
    EXPECT_EQ(core->requestCount("requestReadBook"), 0);
    // Records 0 to 999 under one name: the count reaches 1000 while only the last argument list,
    // {999}, is kept.
    for (std::int32_t i = 0; i < 1000; ++i) core->record("requestReadBook", {i});
    ASSERT_NE(core->lastRequest("requestReadBook"), nullptr);
    EXPECT_EQ(core->requestCount("requestReadBook"), 1000);
    EXPECT_EQ(core->lastRequest("requestReadBook")->args, (std::vector<std::int32_t>{999}));

    FMUseItemRecord item;
    // Only the item id and the user are set here; the three 1s in the expected list come from
    // values this test does not set.
    item.item.itemId = 359;
    item.userCharaId = 4;
    core->requestUseItemAliveCart(item);
    EXPECT_EQ(core->lastRequest("requestUseItemAliveCart")->args,
              (std::vector<std::int32_t>{359, 1, 4, 1, 1}));
    ASSERT_EQ(core->depth(), 1u) << "the cart's state";
    core->popTop();
    core->requestCalendarWithTime(0, 6, 30);
    EXPECT_EQ(core->lastRequest("requestCalendarWithTime")->args,
              (std::vector<std::int32_t>{0, 6, 30}));
    ASSERT_EQ(core->depth(), 1u) << "the calendar's state";
    EXPECT_EQ(core->getCurrentStateType(), FMStateCore::kTypeCalendar);
    core->popTop();
    core->requestClip();
    // Talk is requested twice with a present in between, which shows that count and last arguments
    // are kept for each name separately.
    core->requestTalk(12);
    core->requestPresent(7);
    core->requestTalk(13);
    EXPECT_EQ(core->requestCount("requestClip"), 1);
    EXPECT_EQ(core->requestCount("requestTalk"), 2);
    EXPECT_EQ(core->lastRequest("requestTalk")->args, (std::vector<std::int32_t>{13}));
    EXPECT_EQ(core->lastRequest("requestPresent")->args, (std::vector<std::int32_t>{7}));
    ASSERT_EQ(core->depth(), 1u) << "of these only the clip list has a state";
    EXPECT_EQ(core->getCurrentStateType(), FMStateCore::kTypeClip);
}

}  // namespace
}  // namespace field_state_core_test
