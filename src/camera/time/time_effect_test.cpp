// Tests of time scale and the time-scale channels: immediate and curve sets, the curve table's
// keyed and easing selections, the delay and its held set, the commands, and the channels' life.
#include "camera/time/time_effect.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "scene/curve/curve_file.h"
#include "scene/curve/curve_test_support.h"
#include "system/mgfx/allocator.h"
#include "testing/curve_file_writer.h"
#include "testing/failing_allocator.h"

namespace time_effect_test {
namespace {

constexpr std::int32_t kLinear = 72;  // easing function 0 of the table loaded below
constexpr std::int32_t kKeyedEntry = 5;
constexpr std::int32_t kEmptyEntry = 6;

EventCommand timeCommand(std::initializer_list<std::int32_t> words) {
    EventCommand cmd;
    for (std::int32_t word : words) cmd.push_back(word);
    return cmd;
}

// The scales of channels 0, 1 and 2.
std::vector<float> scales() {
    return {TimeEffect::getScale(0), TimeEffect::getScale(1), TimeEffect::getScale(2)};
}

// Channels over a small curve table (easing base 72): entry 5 runs 0 -> 1 -> 0.5 over 60 frames,
// entry 6 has no keys.
class TimeEffectChannelTest : public vantor::testing::CurveFolderTest {
protected:
    void SetUp() override {
        CurveFolderTest::SetUp();
        z64test::CurveWriterEntry keyed;
        keyed.number = kKeyedEntry;
        keyed.num = 3;
        keyed.keys = {{0.0f, 0, vantor::ENVELOPE_KEY_LINEAR},
                      {1.0f, 30, vantor::ENVELOPE_KEY_LINEAR},
                      {0.5f, 60, vantor::ENVELOPE_KEY_HOLD}};
        z64test::CurveWriterEntry empty;
        empty.number = kEmptyEntry;
        ASSERT_TRUE(loadText(z64test::curveFileXml({keyed, empty})));
        ASSERT_EQ(vantor::getCurveEasingBase(), kLinear);
        TimeEffect::createChannels();
        ASSERT_TRUE(TimeEffect::channelsExist());
    }
    void TearDown() override {
        TimeEffect::destroyChannels();
        CurveFolderTest::TearDown();
    }
};

// A character's own time scale: built with or without data.
TEST_F(TimeEffectChannelTest, OwnTimeEffectHoldsOrRunsItsCurve) {
    TimeEffect none;
    none.advance(1.0f);
    EXPECT_EQ(none.scale(), 1.0f);
    EXPECT_FALSE(none.active());
    EXPECT_FALSE(none.immediate());

    TimeEffect held(0.25f, 4.0f, 1.0f, kLinear, true);
    for (int i = 0; i < 5; ++i) held.advance(1.0f);
    EXPECT_EQ(held.scale(), 0.25f);
    EXPECT_TRUE(held.active());
    EXPECT_TRUE(held.immediate());

    TimeEffect run(0.5f, 2.5f, 1.0f, kLinear, false);
    EXPECT_EQ(run.scale(), 0.5f);
    EXPECT_TRUE(run.active());
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        run.advance(0.25f);
        seen.push_back(run.scale());
    }
    EXPECT_EQ(seen, (std::vector<float>{1.0f, 1.5f, 2.0f, 2.5f}));
    EXPECT_TRUE(run.active());
    run.advance(0.25f);
    EXPECT_FALSE(run.active());

    // A new set replaces a running curve: an immediate one holds from then on.
    run.setData(0.5f, 2.5f, 1.0f, kLinear, false);
    run.advance(0.25f);
    run.setData(3.0f, 0.0f, 1.0f, kLinear, true);
    run.advance(0.5f);
    EXPECT_EQ(run.scale(), 3.0f);
    EXPECT_TRUE(run.active());
}

TEST_F(TimeEffectChannelTest, EasingSetShowsItsEndOnTheFrameItArrivesThenReadsOne) {
    // No time: the next advance turns the channel off.
    TimeEffect::set(0, 0.3f, 2.0f, 0.0f, kLinear, false);
    EXPECT_FLOAT_EQ(TimeEffect::getScale(0), 0.3f);
    EXPECT_TRUE(TimeEffect::isActive(0));
    TimeEffect::updateChannel(0, 1.0f / 60.0f);
    EXPECT_FALSE(TimeEffect::isActive(0));
    EXPECT_EQ(TimeEffect::getScale(0), 1.0f);

    // One second in frames of 0.25 s.
    TimeEffect::set(1, 0.5f, 2.5f, 1.0f, kLinear, false);
    std::vector<float> seen;
    for (int frame = 0; frame < 6; ++frame) {
        TimeEffect::updateChannel(1, 0.25f);
        seen.push_back(TimeEffect::getScale(1));
    }
    EXPECT_EQ(seen, (std::vector<float>{1.0f, 1.5f, 2.0f, 2.5f, 1.0f, 1.0f}));
    EXPECT_FALSE(TimeEffect::isActive(1));
    // Only the channel advanced moved.
    EXPECT_EQ(scales(), (std::vector<float>{1.0f, 1.0f, 1.0f}));
}

TEST_F(TimeEffectChannelTest, KeyedEntryMapsItsValuesOntoStartToEnd) {
    // Key times are frames / 60 scaled by the time: 0, 1 and 2 s for a time of 2.
    TimeEffect::set(2, 1.0f, 3.0f, 2.0f, kKeyedEntry, false);
    const float steps[] = {0.5f, 0.5f, 1.0f, 0.5f};
    std::vector<float> seen;
    for (float dt : steps) {
        TimeEffect::updateChannel(2, dt);
        seen.push_back(TimeEffect::getScale(2));
    }
    // Past the last key the end value holds for one advance.
    EXPECT_EQ(seen, (std::vector<float>{2.0f, 3.0f, 2.0f, 2.0f}));
    EXPECT_TRUE(TimeEffect::isActive(2));
    TimeEffect::updateChannel(2, 0.5f);
    EXPECT_FALSE(TimeEffect::isActive(2));
    EXPECT_EQ(TimeEffect::getScale(2), 1.0f);
}

TEST_F(TimeEffectChannelTest, EntryWithoutKeysKeepsTheCurveBefore) {
    // On a fresh channel there is no curve to run: start shows until the next advance.
    TimeEffect::set(1, 0.7f, 2.0f, 1.0f, kEmptyEntry, false);
    EXPECT_FLOAT_EQ(TimeEffect::getScale(1), 0.7f);
    TimeEffect::updateChannel(1, 0.1f);
    EXPECT_FALSE(TimeEffect::isActive(1));

    // A running curve goes on from where it was, with its own start and end.
    TimeEffect::set(2, 0.0f, 1.0f, 1.0f, kLinear, false);
    TimeEffect::updateChannel(2, 0.5f);
    TimeEffect::set(2, 0.7f, 5.0f, 1.0f, kEmptyEntry, false);
    EXPECT_FLOAT_EQ(TimeEffect::getScale(2), 0.7f);
    TimeEffect::updateChannel(2, 0.25f);
    EXPECT_FLOAT_EQ(TimeEffect::getScale(2), 0.75f);
}

TEST_F(TimeEffectChannelTest, ImmediateSetHoldsUntilTheNextSetOrStop) {
    TimeEffect::set(0, 0.5f, 2.0f, 1.0f, kLinear, true);
    for (int i = 0; i < 10; ++i) TimeEffect::updateChannel(0, 1.0f);
    EXPECT_EQ(TimeEffect::getScale(0), 0.5f);
    EXPECT_TRUE(TimeEffect::isActive(0));
    EXPECT_TRUE(TimeEffect::isHeldImmediate(0));
    TimeEffect::stop(0);
    EXPECT_EQ(TimeEffect::getScale(0), 1.0f);
    EXPECT_FALSE(TimeEffect::isActive(0));
    EXPECT_FALSE(TimeEffect::isHeldImmediate(0));

    TimeEffect::set(0, 0.5f, 0.5f, 0.0f, 0, true);
    TimeEffect::set(0, 0.0f, 1.0f, 1.0f, kLinear, false);
    EXPECT_FALSE(TimeEffect::isHeldImmediate(0));
    TimeEffect::updateChannel(0, 0.5f);
    EXPECT_FLOAT_EQ(TimeEffect::getScale(0), 0.5f);
}

TEST_F(TimeEffectChannelTest, OnlyTheLastSetDuringADelayIsApplied) {
    EXPECT_TRUE(TimeEffect::executeCommand(timeCommand({TimeEffect::kCmdDelay, 100})));
    EXPECT_TRUE(TimeEffect::executeCommand(timeCommand({TimeEffect::kCmdSet, 0, 50, 50, 0, 0, 1})));
    EXPECT_TRUE(TimeEffect::executeCommand(timeCommand({TimeEffect::kCmdSet, 1, 25, 25, 0, 0, 1})));
    // A delay command without its word changes nothing.
    EXPECT_TRUE(TimeEffect::executeCommand(timeCommand({TimeEffect::kCmdDelay})));
    EXPECT_EQ(scales(), (std::vector<float>{1.0f, 1.0f, 1.0f}));

    // Every channel update runs the delay down.
    TimeEffect::updateChannel(0, 0.5f);
    EXPECT_FALSE(TimeEffect::isActive(1));
    TimeEffect::updateChannel(1, 0.5f);
    EXPECT_EQ(scales(), (std::vector<float>{1.0f, 0.25f, 1.0f}));
    EXPECT_FALSE(TimeEffect::isActive(0));

    // The held set went with it; sets apply at once again.
    TimeEffect::stop(1);
    TimeEffect::updateChannel(1, 1.0f);
    EXPECT_FALSE(TimeEffect::isActive(1));
    EXPECT_TRUE(TimeEffect::executeCommand(timeCommand({TimeEffect::kCmdSet, 2, 75, 75, 0, 0, 1})));
    EXPECT_EQ(TimeEffect::getScale(2), 0.75f);

    // A delay of 0 holds nothing back; advancing a channel alone leaves a delay as it is.
    EXPECT_TRUE(TimeEffect::executeCommand(timeCommand({TimeEffect::kCmdDelay, 0})));
    EXPECT_TRUE(TimeEffect::executeCommand(timeCommand({TimeEffect::kCmdSet, 0, 50, 50, 0, 0, 1})));
    EXPECT_EQ(TimeEffect::getScale(0), 0.5f);
    EXPECT_TRUE(TimeEffect::executeCommand(timeCommand({TimeEffect::kCmdDelay, 10})));
    EXPECT_TRUE(TimeEffect::executeCommand(timeCommand({TimeEffect::kCmdSet, 0, 20, 20, 0, 0, 1})));
    TimeEffect::advanceChannel(2, 1.0f);
    EXPECT_EQ(TimeEffect::getScale(0), 0.5f);
    TimeEffect::updateChannel(2, 0.1f);
    EXPECT_FLOAT_EQ(TimeEffect::getScale(0), 0.2f);
}

TEST_F(TimeEffectChannelTest, SetCommandsReadTheirWordsInHundredths) {
    struct Case {
        std::vector<std::int32_t> words;
        int channel;
        float scale;      // right after the command
        bool offAfter;    // off after half a second
        float afterHalf;  // else the scale then
        bool held;
    };
    const Case cases[] = {
        {{TimeEffect::kCmdSet}, 0, 0.0f, true, 0.0f, false},  // all 0: entry 0, without keys
        {{TimeEffect::kCmdSet, 1, 150}, 1, 1.5f, true, 0.0f, false},
        {{TimeEffect::kCmdSet, 2, 150, 300, 100, kLinear, 1}, 2, 1.5f, false, 1.5f, true},
        {{TimeEffect::kCmdSet, 0, 100, 300, 100, kLinear}, 0, 1.0f, false, 2.0f, false},
        {{TimeEffect::kCmdSet, 1, -50, 50, 200, kLinear, 0}, 1, -0.5f, false, -0.25f, false},
        {{TimeEffect::kCmdSet, 2, 100, 300, 200, kKeyedEntry, 0}, 2, 1.0f, false, 2.0f, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        TimeEffect::destroyChannels();
        TimeEffect::createChannels();
        EventCommand cmd;
        for (std::int32_t word : c.words) cmd.push_back(word);
        EXPECT_TRUE(TimeEffect::executeCommand(cmd)) << index;
        EXPECT_FLOAT_EQ(TimeEffect::getScale(c.channel), c.scale) << index;
        EXPECT_EQ(TimeEffect::isHeldImmediate(c.channel), c.held) << index;
        TimeEffect::updateChannel(c.channel, 0.5f);
        EXPECT_EQ(TimeEffect::isActive(c.channel), !c.offAfter) << index;
        if (!c.offAfter) {
            EXPECT_FLOAT_EQ(TimeEffect::getScale(c.channel), c.afterHalf) << index;
        }
        ++index;
    }
}

TEST_F(TimeEffectChannelTest, OtherChannelNumbersAndCodesChangeNothing) {
    TimeEffect::set(0, 0.5f, 0.5f, 0.0f, 0, true);
    TimeEffect::set(1, 0.0f, 1.0f, 1.0f, kLinear, false);
    TimeEffect::updateChannel(1, 0.5f);
    const std::vector<float> before = scales();
    for (std::int32_t channel : {3, 4, -1, 1000}) {
        EXPECT_TRUE(TimeEffect::executeCommand(
            timeCommand({TimeEffect::kCmdSet, channel, 300, 300, 0, 0, 1})))
            << channel;
        TimeEffect::set(channel, 2.0f, 2.0f, 0.0f, 0, true);
        TimeEffect::stop(channel);
        TimeEffect::updateChannel(channel, 0.0f);
        EXPECT_EQ(TimeEffect::getScale(channel), 1.0f) << channel;
        EXPECT_TRUE(TimeEffect::isActive(channel)) << channel;
        EXPECT_FALSE(TimeEffect::isHeldImmediate(channel)) << channel;
    }
    EXPECT_EQ(scales(), before);
    EXPECT_TRUE(TimeEffect::isActive(1));

    for (const EventCommand& cmd :
         {EventCommand{}, timeCommand({TimeEffect::kCmdWait, 0}), timeCommand({0x7500000D, 0})}) {
        EXPECT_FALSE(TimeEffect::executeCommand(cmd));
    }
    EXPECT_EQ(scales(), before);
}

// Recording of the object heap: the object-tag blocks in the order given and freed.
class TimeEffectHeapRecorder : public z64test::FailingAllocator {
public:
    void* allocate(std::size_t size, const mgfx::S_ALLOCATION_INFO* info) override {
        void* p = FailingAllocator::allocate(size, info);
        if (p != nullptr && info != nullptr && info->tag == mgfx::ALLOC_TAG_OBJECT)
            given.push_back(p);
        return p;
    }
    void free(void* p) override {
        freed.push_back(p);
        FailingAllocator::free(p);
    }
    std::vector<void*> given, freed;
};

class TimeEffectLifeTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = vantor::heapForType(vantor::HEAP_DEFAULT);
        vantor::setHeapForType(vantor::HEAP_DEFAULT, &heap);
    }
    void TearDown() override {
        TimeEffect::destroyChannels();
        vantor::setHeapForType(vantor::HEAP_DEFAULT, previous);
    }
    TimeEffectHeapRecorder heap;
    mgfx::IMemoryAllocator* previous = nullptr;
};

TEST_F(TimeEffectLifeTest, ChannelsComeFromTheObjectHeapAndGoLastFirst) {
    TimeEffect::destroyChannels();
    EXPECT_FALSE(TimeEffect::channelsExist());
    TimeEffect::createChannels();
    TimeEffect::createChannels();  // once only
    ASSERT_EQ(heap.given.size(), 3u);
    EXPECT_TRUE(TimeEffect::channelsExist());
    TimeEffect::destroyChannels();
    EXPECT_EQ(heap.freed, (std::vector<void*>{heap.given[2], heap.given[1], heap.given[0]}));
    EXPECT_EQ(heap.live(), 0);
    EXPECT_FALSE(TimeEffect::channelsExist());
}

TEST_F(TimeEffectLifeTest, WithoutChannelsEverythingReadsOne) {
    // A delay and a held set die with the channels.
    TimeEffect::createChannels();
    EXPECT_TRUE(TimeEffect::executeCommand(timeCommand({TimeEffect::kCmdDelay, 100})));
    EXPECT_TRUE(TimeEffect::executeCommand(timeCommand({TimeEffect::kCmdSet, 0, 50, 50, 0, 0, 1})));
    TimeEffect::destroyChannels();
    for (int channel = 0; channel < TimeEffect::kChannelCount; ++channel) {
        EXPECT_TRUE(TimeEffect::executeCommand(
            timeCommand({TimeEffect::kCmdSet, channel, 50, 50, 0, 0, 1})));
        TimeEffect::set(channel, 0.5f, 0.5f, 0.0f, 0, true);
        TimeEffect::updateChannel(channel, 1.0f);
        EXPECT_EQ(TimeEffect::getScale(channel), 1.0f) << channel;
        EXPECT_FALSE(TimeEffect::isActive(channel)) << channel;
    }
    TimeEffect::createChannels();
    EXPECT_TRUE(TimeEffect::executeCommand(timeCommand({TimeEffect::kCmdSet, 0, 50, 50, 0, 0, 1})));
    EXPECT_EQ(TimeEffect::getScale(0), 0.5f);  // no delay left over

    // A channel whose memory was not there stays absent; the others work.
    TimeEffect::destroyChannels();
    heap.failAt(heap.requests() + 1);
    TimeEffect::createChannels();
    EXPECT_TRUE(TimeEffect::channelsExist());
    TimeEffect::set(1, 0.5f, 0.5f, 0.0f, 0, true);
    TimeEffect::set(2, 0.5f, 0.5f, 0.0f, 0, true);
    EXPECT_EQ(scales(), (std::vector<float>{1.0f, 1.0f, 0.5f}));
    EXPECT_FALSE(TimeEffect::isActive(1));
}

}  // namespace
}  // namespace time_effect_test
