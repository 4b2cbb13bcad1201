// The colour overlay: each mode's blend over time, immediate starts, the settle poll, its event
// commands and query, and the quad it draws through shader 54 (the recording device's calls).
#include "widgets/screen/contrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/framework/framework.h"
#include "app/framework/now_loading.h"
#include "app/modes/core/event_query_result.h"
#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader_factory.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/shader_list/shader_list.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_requests.h"
#include "testing/shader_file_writer.h"
#include "testing/shader_list_writer.h"
#include "testing/test_shader.h"

namespace {

// At this step a blend of 0.5 s takes 30 updates.
constexpr float kContrastFrame = 1.0f / 60.0f;

struct ContrastColour {
    float r, g, b, a;
};

// A tolerance of 0 asks for exact equality, which the tests use at the two ends of a blend, where
// the rate is exactly 0 or 1.
void expectContrastColour(const Contrast& filter, const ContrastColour& want, float tolerance) {
    EXPECT_NEAR(filter.colour()[0], want.r, tolerance);
    EXPECT_NEAR(filter.colour()[1], want.g, tolerance);
    EXPECT_NEAR(filter.colour()[2], want.b, tolerance);
    EXPECT_NEAR(filter.colour()[3], want.a, tolerance);
}

// Follows four plain fades frame by frame through start, middle, end and settle poll. The
// remaining rows of the table are checked at their two ends only, in the ContrastModes tests.
TEST(ContrastBlend, EachModeBlendsFromItsStartToItsEndColourOverTheTime) {
    struct Case {
        std::int32_t mode;
        ContrastColour from;
        ContrastColour to;
    };
    const Case cases[] = {
        {CONTRAST_MODE_WHITE_OUT, {1, 1, 1, 0}, {1, 1, 1, 1}},
        {CONTRAST_MODE_WHITE_IN, {1, 1, 1, 1}, {1, 1, 1, 0}},
        {CONTRAST_MODE_BLACK_OUT, {0, 0, 0, 0}, {0, 0, 0, 1}},
        {CONTRAST_MODE_BLACK_IN, {0, 0, 0, 1}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Contrast filter(CONTRAST_TYPE_FIELDMAP);
        filter.start(c.mode, 0.5f);
        EXPECT_EQ(filter.mode(), c.mode);
        EXPECT_FLOAT_EQ(filter.rate(), 0.0f);
        expectContrastColour(filter, c.from, 0.0f);

        EXPECT_TRUE(filter.isRunning());
        // Fifteen frames are 0.25 s, half the time, so both the rate and each channel must sit
        // midway. The isRunning calls around the loop use up no settle poll, since the tween is
        // still going.
        for (int i = 0; i < 15; ++i) filter.update(kContrastFrame);
        EXPECT_TRUE(filter.isRunning());
        EXPECT_NEAR(filter.rate(), 0.5f, 1e-4f);
        const ContrastColour half = {(c.from.r + c.to.r) / 2, (c.from.g + c.to.g) / 2,
                                     (c.from.b + c.to.b) / 2, (c.from.a + c.to.a) / 2};
        expectContrastColour(filter, half, 1e-4f);

        // Running until the last frame of the time, then for the one settle poll.
        int frames = 15;
        // The count starts at 15. Fifteen more updates finish the tween at 30, the settle poll
        // lets one further update through, and the next poll is false, so the loop ends at 31. The
        // bound of 1000 keeps a blend that fails to end from hanging the test.
        while (filter.isRunning() && frames < 1000) {
            filter.update(kContrastFrame);
            ++frames;
        }
        EXPECT_EQ(frames, 31);
        EXPECT_FLOAT_EQ(filter.rate(), 1.0f);
        expectContrastColour(filter, c.to, 0.0f);
        EXPECT_FALSE(filter.isRunning());
    }
}

// Covers the edges of start: times that are not positive, modes outside the table, a restart in
// mid-blend, an overlay that was not started, and a step longer than the blend.
TEST(ContrastBlend, ImmediateStartsAndIgnoredModes) {
    for (const float seconds : {0.0f, -1.0f}) {
        SCOPED_TRACE(seconds);
        Contrast filter(CONTRAST_TYPE_BATTLE);
        EXPECT_EQ(filter.typeId(), CONTRAST_TYPE_BATTLE);
        filter.start(CONTRAST_MODE_BLACK_OUT, seconds);
        // Nothing runs; the end colour shows at once and stays.
        EXPECT_FLOAT_EQ(filter.rate(), 1.0f);
        expectContrastColour(filter, {0, 0, 0, 1}, 0.0f);
        EXPECT_TRUE(filter.isRunning());  // the settle poll
        EXPECT_FALSE(filter.isRunning());
        filter.update(kContrastFrame);
        EXPECT_FLOAT_EQ(filter.rate(), 1.0f);
        expectContrastColour(filter, {0, 0, 0, 1}, 0.0f);

        // Modes outside 0..20 change nothing.
        for (const std::int32_t mode : {-1, 21, 1000}) {
            // The settle poll was used up above, so a false isRunning also shows that the rejected
            // start did not arm a new one.
            filter.start(mode, 1.0f);
            EXPECT_EQ(filter.mode(), CONTRAST_MODE_BLACK_OUT) << mode;
            EXPECT_FLOAT_EQ(filter.rate(), 1.0f) << mode;
            EXPECT_FALSE(filter.isRunning()) << mode;
        }
        // A new start mid-way begins again from the new mode's start colour.
        filter.start(CONTRAST_MODE_WHITE_IN, 1.0f);
        // A quarter of the white-in has passed when the second start comes. An exact alpha of 0
        // shows that nothing of the first blend carries over.
        filter.update(0.25f);
        filter.start(CONTRAST_MODE_WHITE_OUT, 1.0f);
        expectContrastColour(filter, {1, 1, 1, 0}, 0.0f);
        EXPECT_TRUE(filter.isRunning());
    }

    // Before any start only the settle poll runs and updates change nothing.
    Contrast fresh(CONTRAST_TYPE_WORLDMAP);
    EXPECT_EQ(fresh.mode(), -1);
    // A new overlay is inactive but begins with one settle poll in its counter, which accounts for
    // the single true answer.
    EXPECT_TRUE(fresh.isRunning());
    EXPECT_FALSE(fresh.isRunning());
    fresh.update(1.0f);
    EXPECT_FLOAT_EQ(fresh.rate(), 1.0f);
    EXPECT_FALSE(fresh.isRunning());
    // A frame longer than the time left ends the blend on its end colour.
    fresh.start(CONTRAST_MODE_BLACK_IN, 0.1f);
    EXPECT_TRUE(fresh.isRunning());
    // The step is twice the length of the blend. The rate must stop at 1, otherwise the alpha
    // would go below 0.
    fresh.update(0.2f);
    EXPECT_TRUE(fresh.isRunning());
    EXPECT_FALSE(fresh.isRunning());
    expectContrastColour(fresh, {0, 0, 0, 0}, 0.0f);
}

// Word 0 is the command code, word 1 the overlay id, word 2 the mode and word 3 the time in
// hundredths of a second.
EventCommand contrastCommand(std::initializer_list<std::int32_t> words) {
    EventCommand cmd;
    for (const std::int32_t w : words) cmd.push_back(w);
    return cmd;
}

TEST(ContrastModes, TheTwentyOneColourRows) {
    // A second copy of the table, written out on purpose: a changed, swapped or shifted row in
    // kContrastColours fails here and has to be edited in both places.
    const ContrastColours want[kContrastModeCount] = {
        {{1, 1, 1, 0}, {1, 1, 1, 1}},       {{1, 1, 1, 1}, {1, 1, 1, 0}},
        {{0, 0, 0, 0}, {0, 0, 0, 1}},       {{0, 0, 0, 1}, {0, 0, 0, 0}},
        {{0, 0, 0, 0}, {0, 0, 0, 0.5f}},    {{0, 0, 0, 0.5f}, {0, 0, 0, 0}},
        {{0, 0, 0, 0}, {0, 0, 0, 0.5f}},    {{0, 0, 0, 0.5f}, {0, 0, 0, 1}},
        {{0, 0, 0, 0.5f}, {0, 0, 0, 0.8f}}, {{0, 0, 0, 0.8f}, {0, 0, 0, 1}},
        {{0, 0, 0, 0.5f}, {0, 0, 0, 0}},    {{0, 0, 0, 0.8f}, {0, 0, 0, 0}},
        {{0, 0, 0, 0}, {0, 0, 1, 0.3f}},    {{0, 0, 0, 0}, {1, 0, 0, 0.3f}},
        {{0, 0, 0, 0}, {1, 0, 0, 0.3f}},    {{1, 0, 0, 0.3f}, {0, 0, 0, 0}},
        {{1, 1, 1, 1}, {0, 0, 0, 0.5f}},    {{0, 0, 0, 1}, {0, 0, 0, 0.5f}},
        {{0, 0, 0, 1}, {0, 0, 0, 0.8f}},    {{0, 0, 0, 0}, {0, 0, 0, 0.8f}},
        {{0, 0, 0, 0.8f}, {0, 0, 0, 0}},
    };
    for (std::int32_t mode = 0; mode < kContrastModeCount; ++mode) {
        SCOPED_TRACE(mode);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(kContrastColours[mode].start[i], want[mode].start[i]);
            EXPECT_FLOAT_EQ(kContrastColours[mode].end[i], want[mode].end[i]);
        }
        // A started mode shows its start colour and, once done, its end colour.
        Contrast overlay(CONTRAST_TYPE_FIELDMAP);
        overlay.start(mode, 0.5f);
        expectContrastColour(
            overlay,
            {want[mode].start[0], want[mode].start[1], want[mode].start[2], want[mode].start[3]},
            0.0f);
        // One second on a blend of 0.5 s ends it in a single step. The exact comparison below
        // holds because the difference between end and start is exact in float for each of these
        // rows; a new row whose difference rounds may need a tolerance.
        overlay.update(1.0f);
        expectContrastColour(
            overlay, {want[mode].end[0], want[mode].end[1], want[mode].end[2], want[mode].end[3]},
            0.0f);
    }
    // Mode 16 has no enumerator, so these numbers catch a name that slips into the gap and no
    // longer matches its row.
    EXPECT_EQ(CONTRAST_MODE_SIREN_OUT, 15);
    EXPECT_EQ(CONTRAST_MODE_EV_BI_100_50, 17);
    EXPECT_EQ(CONTRAST_MODE_EV_BI_100_80, 18);
}

// The delay counts updates, not seconds, and the time of the held updates is lost to the blend.
TEST(ContrastModes, FrameDelayHoldsTheRate) {
    Contrast overlay(CONTRAST_TYPE_FIELDMAP);
    overlay.start(CONTRAST_MODE_BLACK_OUT, 1.0f);
    overlay.update(0.25f);
    overlay.setFrameDelay(2);
    overlay.update(0.25f);
    EXPECT_FLOAT_EQ(overlay.rate(), 0.25f);
    overlay.update(0.25f);
    EXPECT_FLOAT_EQ(overlay.rate(), 0.25f);
    EXPECT_EQ(overlay.frameDelay(), 0);
    // The delay reached 0 in the update before, so this is the first one that moves the tween
    // again. After four updates of 0.25 s the rate is 0.5, not 1.
    overlay.update(0.25f);
    EXPECT_FLOAT_EQ(overlay.rate(), 0.5f);
    // The delay also holds a fresh start at rate 0; an inactive overlay keeps its delay.
    overlay.start(CONTRAST_MODE_WHITE_IN, 1.0f);
    overlay.setFrameDelay(1);
    overlay.update(0.5f);
    EXPECT_FLOAT_EQ(overlay.rate(), 0.0f);
    overlay.execute(contrastCommand({ECT_CONTRAST_UNSET, 0}));
    overlay.setFrameDelay(3);
    // An inactive overlay returns before it reaches the delay counter, so all 3 frames are still
    // there.
    overlay.update(0.5f);
    EXPECT_EQ(overlay.frameDelay(), 3);
}

// Each row gives a command and the expected answers of acceptsCommand, waitsOnCommand and
// answersQuery, for an overlay with id 0.
TEST(ContrastCommands, ReceiverAnswersByIdAndCode) {
    Contrast overlay(CONTRAST_TYPE_FIELDMAP);
    struct Case {
        EventCommand cmd;
        bool accepts, waits, answers;
    };
    // The two event codes differ: the mix command is both accepted and waited on, while the event
    // wait is only waited on. The codes 0x75200005 and 0x75000014 lie just outside the accepted
    // ones and check the borders.
    const Case cases[] = {
        {contrastCommand({ECT_CONTRAST_SET, 0, 2, 100}), true, false, false},
        {contrastCommand({ECT_CONTRAST_UNSET, 0}), true, false, false},
        {contrastCommand({ECT_CONTRAST_WAIT, 0}), true, false, false},
        {contrastCommand({ECT_CONTRAST_SET_MIX, 0, 2, 100}), true, false, false},
        {contrastCommand({ECT_EVENT_CONTRAST_SET_MIX, 0, 2, 100}), true, true, false},
        {contrastCommand({ECT_EVENT_CONTRAST_WAIT, 0}), false, true, false},
        {contrastCommand({kContrastQueryExists, 0}), false, false, true},
        // Another overlay's id, or none at all.
        {contrastCommand({ECT_CONTRAST_SET, 1, 2, 100}), false, false, false},
        {contrastCommand({ECT_EVENT_CONTRAST_SET_MIX, 1, 2}), false, false, false},
        {contrastCommand({ECT_EVENT_CONTRAST_WAIT, 1}), false, false, false},
        {contrastCommand({kContrastQueryExists, 1}), false, false, false},
        {contrastCommand({ECT_CONTRAST_SET}), false, false, false},
        {contrastCommand({kContrastQueryExists}), false, false, false},
        {contrastCommand({0x75200005, 0}), false, false, false},
        {contrastCommand({0x75000014, 0}), false, false, false},
        {EventCommand{}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd.empty() ? 0 : c.cmd[0]);
        EXPECT_EQ(overlay.acceptsCommand(c.cmd), c.accepts);
        EXPECT_EQ(overlay.waitsOnCommand(c.cmd), c.waits);
        EXPECT_EQ(overlay.answersQuery(c.cmd), c.answers);
        // A new result for each row, so an answer given to one query cannot pass for the answer to
        // the next.
        EventQueryResult result;
        EXPECT_EQ(overlay.queryValue(c.cmd, &result), c.answers);
        EXPECT_EQ(result.answered(), c.answers);
        EXPECT_FALSE(overlay.executeNow(c.cmd));
    }
    // A command for id 1 run on overlay 0 never reaches it; modes outside 0..20 and a missing
    // mode are ignored.
    overlay.runQueue(0.0f);
    // Three ways to an invalid mode: 21 is one past the last row, a missing word leaves the
    // default of -1, and -5 is negative. The overlay must look as if it had not been started.
    for (const EventCommand& cmd :
         {contrastCommand({ECT_CONTRAST_SET, 0, 21, 100}), contrastCommand({ECT_CONTRAST_SET, 0}),
          contrastCommand({ECT_CONTRAST_SET, 0, -5})}) {
        overlay.execute(cmd);
        EXPECT_EQ(overlay.mode(), -1);
        EXPECT_FALSE(overlay.active());
    }
    // A set without a time shows the end colour at once.
    overlay.execute(contrastCommand({ECT_CONTRAST_SET, 0, CONTRAST_MODE_GRAY_OUT}));
    EXPECT_EQ(overlay.mode(), CONTRAST_MODE_GRAY_OUT);
    EXPECT_FLOAT_EQ(overlay.rate(), 1.0f);
    expectContrastColour(overlay, {0, 0, 0, 0.5f}, 0.0f);

    float value = 7.0f;
    // Five words give the valid indices 0 to 4. Index 3 reads 150 as 1.5 and index 4 reads -25 as
    // -0.25; 5 and -1 fail and must leave the last value in place.
    const EventCommand args = contrastCommand({ECT_CONTRAST_SET, 0, 2, 150, -25});
    EXPECT_TRUE(readArgFloat(args, 3, value));
    EXPECT_FLOAT_EQ(value, 1.5f);
    EXPECT_TRUE(readArgFloat(args, 4, value));
    EXPECT_FLOAT_EQ(value, -0.25f);
    EXPECT_FALSE(readArgFloat(args, 5, value));
    EXPECT_FALSE(readArgFloat(args, -1, value));
    EXPECT_FLOAT_EQ(value, -0.25f);
}

// A loading indicator that draws nothing; the tests read its backdrop switch.
class ContrastTestIndicator : public vantor::VNNowLoading {
public:
    void update(float) override {}
    void draw(mgfx::CDX9GraphicsDevice*) override {}
};

// Walks a mix command through its whole wait, polling before each update as a script runner might,
// and watches the moment the loading indicator loses its backdrop.
TEST(ContrastCommands, BlackOutWaitEndsOnePollAfterTheTweenAndSetsTheLoadingFlag) {
    vantor::VNFramework framework;
    // isFinished looks up the indicator through the global framework, so the test needs a
    // framework with an indicator set. The raw pointer is kept to read the switch.
    auto* indicator = new ContrastTestIndicator;
    framework.setNowLoadingDrawer(indicator);
    ASSERT_FALSE(indicator->isWithoutBackground());

    Contrast overlay(CONTRAST_TYPE_FIELDMAP);
    const EventCommand set =
        contrastCommand({ECT_CONTRAST_SET_MIX, 0, CONTRAST_MODE_BLACK_OUT, 100});
    EXPECT_FALSE(overlay.execute(set));
    EXPECT_FLOAT_EQ(overlay.rate(), 0.0f);
    // Ten frames of 0.1 s: the rate climbs linearly and the wait holds.
    for (int frame = 1; frame <= 10; ++frame) {
        // The poll is handed 0.1 s as well but must not use it. If it advanced the tween, the rate
        // after the first round would be 0.2 instead of 0.1.
        EXPECT_FALSE(overlay.isFinished(0.1f, set)) << frame;
        overlay.update(0.1f);
        EXPECT_NEAR(overlay.rate(), 0.1f * static_cast<float>(frame), 1e-5f) << frame;
        // A black-out runs from alpha 0 to alpha 1, so its alpha equals the rate at each step.
        expectContrastColour(overlay, {0, 0, 0, overlay.rate()}, 1e-6f);
    }
    EXPECT_FLOAT_EQ(overlay.rate(), 1.0f);
    // The tween is over: one more poll, then finished, with the flag set on finishing.
    EXPECT_FALSE(overlay.isFinished(0.1f, set));
    // The switch must still be off during the settle poll; it belongs to the poll that reports the
    // end.
    EXPECT_FALSE(indicator->isWithoutBackground());
    EXPECT_TRUE(overlay.isFinished(0.1f, set));
    EXPECT_TRUE(indicator->isWithoutBackground());
    // Black stays.
    overlay.update(1.0f);
    expectContrastColour(overlay, {0, 0, 0, 1}, 0.0f);
    EXPECT_TRUE(overlay.active());

    // Other modes leave the flag alone; commands other than the timed ones finish at once.
    indicator->setWithoutBackground(false);
    // Time 0 skips the tween, which leaves the settle poll and then the end. The mode is
    // white-out, so finishing must leave the switch off.
    const EventCommand white = contrastCommand({ECT_EVENT_CONTRAST_SET_MIX, 0, 0, 0});
    overlay.execute(white);
    EXPECT_FALSE(overlay.isFinished(0.0f, white));
    EXPECT_TRUE(overlay.isFinished(0.0f, white));
    EXPECT_FALSE(indicator->isWithoutBackground());
    // A plain set is not a timed command, so it is finished whatever the overlay is doing, and the
    // black-out mode in its words has no effect on the switch.
    EXPECT_TRUE(overlay.isFinished(0.0f, contrastCommand({ECT_CONTRAST_SET, 0, 2, 100})));
    framework.setNowLoadingDrawer(nullptr);
}

TEST(ContrastCommands, IsRunningAndTheWaitShareTheSettlePoll) {
    // The wait is only polled, not executed. isFinished looks at the code of a command and then at
    // the overlay's own state, so it can wait for a blend that some other call started.
    const EventCommand wait = contrastCommand({ECT_CONTRAST_WAIT, 0});
    for (const bool pollFirst : {true, false}) {
        SCOPED_TRACE(pollFirst);
        Contrast overlay(CONTRAST_TYPE_FIELDMAP);
        overlay.start(CONTRAST_MODE_WHITE_OUT, 0.5f);
        // While the tween runs, neither question touches the settle counter, so both can be asked
        // here without changing what follows.
        EXPECT_TRUE(overlay.isRunning());
        EXPECT_FALSE(overlay.isFinished(0.0f, wait));
        overlay.update(0.5f);
        // The first of the two to ask after the tween takes the one settle poll.
        if (pollFirst) {
            EXPECT_TRUE(overlay.isRunning());
            EXPECT_TRUE(overlay.isFinished(0.0f, wait));
        } else {
            EXPECT_FALSE(overlay.isFinished(0.0f, wait));
            EXPECT_FALSE(overlay.isRunning());
        }
    }
    // setSettleFrames gives more polls.
    Contrast overlay(CONTRAST_TYPE_FIELDMAP);
    overlay.start(CONTRAST_MODE_WHITE_OUT, 0.0f);
    // start arms one poll by itself, so the larger number has to be set after it.
    overlay.setSettleFrames(3);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(overlay.isFinished(0.0f, wait)) << i;
    EXPECT_TRUE(overlay.isFinished(0.0f, wait));
}

// An unset must release a script that is waiting on a long blend, not let it wait until the time
// is up.
TEST(ContrastCommands, UnsetHidesAtOnceAndEndsAWaitAtTheNextPoll) {
    Contrast overlay(CONTRAST_TYPE_BATTLE);
    // Mode 3 over 5 s on the overlay with id 2. After the update of 1 s below, 4 s are left, so
    // the wait still holds.
    const EventCommand wait = contrastCommand({ECT_EVENT_CONTRAST_SET_MIX, 2, 3, 500});
    overlay.execute(wait);
    overlay.update(1.0f);
    EXPECT_FALSE(overlay.isFinished(0.0f, wait));
    const EventCommand unset = contrastCommand({ECT_CONTRAST_UNSET, 2});
    EXPECT_FALSE(overlay.execute(unset));
    EXPECT_TRUE(overlay.isFinished(0.0f, unset));
    EXPECT_FALSE(overlay.active());
    // Time is still left on the tween, but the overlay is inactive and its settle polls were
    // cleared, so the wait ends at this first poll.
    EXPECT_TRUE(overlay.isFinished(0.0f, wait));
    EXPECT_FALSE(overlay.isRunning());
    // Inactive: updates change nothing and nothing is drawn.
    const float rate = overlay.rate();
    overlay.update(1.0f);
    EXPECT_FLOAT_EQ(overlay.rate(), rate);
    EXPECT_FALSE(overlay.draw());
}

// ---- Drawing through shader 54 ----------------------------------------------------------------

struct ContrastShaderContext {
    // These names and types are the ones applyShaderParameters writes. A parameter renamed on one
    // side only would drop out of the expected commit lines.
    z64test::TestShaderTable table{{{"rate", mgfx::SHADER_PARAM_FLOAT},
                                    {"sColor", mgfx::SHADER_PARAM_FLOAT4},
                                    {"eColor", mgfx::SHADER_PARAM_FLOAT4}}};
    std::vector<std::string> log;
    // Two passes, so that the tests see the pass loop repeat its work.
    std::uint32_t passes = 2;
};
// The create callback has no access to the fixture, so it finds the table, the pass count and the
// log through this pointer. It must be set before a shader list is loaded and is valid only while
// the fixture lives.
ContrastShaderContext* g_contrastShaders = nullptr;

// The stream is not read, which is why the shader file written in SetUp can hold a single letter.
mgfx::CResource* contrastCreateShader(mgfx::IInputStream*, vantor::VNResourceHandle*, std::uint32_t,
                                      const void*) {
    return z64test::TestShader::create(nullptr, nullptr, nullptr, &g_contrastShaders->table,
                                       g_contrastShaders->passes, &g_contrastShaders->log);
}

// Runs the overlay against a recording device and a test shader that logs its calls, so the order
// of passes, commits and draws can be compared as text.
class ContrastDrawTest : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so without this check
        // the setup would go on after the failure.
        if (HasFatalFailure()) return;
        g_contrastShaders = &context;
        // The callback must be in place before the list is loaded, because loading is what creates
        // shader 54.
        vantor::setShaderCreateCallback(vantor::SHADER_KIND_ENGINE_BASE, &contrastCreateShader);
        vantor::initShaderList();
        // Entries 0..54, only the last with a file.
        std::vector<z64test::ShaderListWriterEntry> entries(55);
        for (std::size_t n = 0; n < entries.size(); ++n) {
            entries[n].id = static_cast<std::int32_t>(n);
            entries[n].drawOpBit = 0;
        }
        entries[54].file = "contrast.zsb";
        writeResource("Shader/contrast.zsb", std::string("x"));
        writeHost("Saves/shader/shader.xml",
                  vantor::files_test::bytesOf(z64test::shaderListXml(entries)));
        ASSERT_TRUE(
            vantor::loadShaderList("Saves/shader/shader.xml", vantor::kGameShaderClassRanges));
        ASSERT_NE(vantor::getShaderByNumber(kContrastShaderNumber), nullptr);
        device->applyDefaultStates();
        // Logging starts after the default states are applied, which keeps the setup calls out of
        // the log.
        d3d()->enableCallLog();
    }
    void TearDown() override {
        vantor::releaseShaderList();
        DeviceResourceTest::TearDown();
    }
    void releaseServices() override {
        vantor::setShaderCreateCallback(vantor::SHADER_KIND_ENGINE_BASE, nullptr);
        // The context is a member of the fixture, so the pointer is cleared before that storage
        // goes away.
        g_contrastShaders = nullptr;
    }
    d3d9::IDirect3DDevice9* d3d() const { return device->getD3DDevice(); }

    // One frame: the overlay's draw answer, its device calls and its shader log.
    bool drawFrame(Contrast& overlay, std::vector<std::string>* calls) {
        if (!device->beginScene(0x18, 0xFF000000u, 1.0f, 0)) {
            ADD_FAILURE() << "no scene";
            return false;
        }
        d3d()->clearCallLog();
        context.log.clear();
        const bool drew = overlay.draw();
        if (calls != nullptr) *calls = d3d()->callLog();
        device->endScene();
        return drew;
    }

    ContrastShaderContext context;
};

// Checks one frame in full: states, draw calls, shader log and vertex data.
TEST_F(ContrastDrawTest, OneStripPerPassWithTheOverlayStates) {
    Contrast overlay(CONTRAST_TYPE_FIELDMAP);
    std::vector<std::string> calls;
    EXPECT_FALSE(drawFrame(overlay, &calls));  // never started
    EXPECT_TRUE(context.log.empty());

    // States the overlay must change: culling, depth, blending.
    device->setCullMode(3);
    mgfx::setZEnableCached(device, true);
    mgfx::setAlphaBlendEnableCached(device, 0, false);
    device->setBlendMode(0x1100);
    overlay.start(CONTRAST_MODE_EV_TEST_B, 1.0f);
    overlay.update(0.25f);
    ASSERT_TRUE(drawFrame(overlay, &calls));
    const auto has = [&](const std::string& line) {
        return std::find(calls.begin(), calls.end(), line) != calls.end();
    };
    EXPECT_TRUE(has("SetRenderState(22,1)"));  // cull none
    EXPECT_TRUE(has("SetRenderState(7,0)"));   // depth off
    EXPECT_TRUE(has("SetRenderState(27,1)"));  // alpha blending on
    // The blend mode is compared through the device's cached word, not through the calls it
    // produces.
    EXPECT_EQ(device->getCachedBlend(), 0x554400u);
    // Per pass: the parameters committed, one four-vertex strip from a 20-byte stream.
    // Declaration and stream by name (the stride kept), draws whole.
    std::vector<std::string> draws;
    // The declaration and stream calls contain pointers that change from run to run, so only
    // stable parts are kept: for the stream, the text from the last comma on, which holds the
    // stride.
    for (const std::string& line : calls) {
        if (line.rfind("SetVertexDeclaration", 0) == 0) draws.push_back("SetVertexDeclaration");
        if (line.rfind("SetStreamSource", 0) == 0)
            draws.push_back("SetStreamSource" + line.substr(line.rfind(',')));
        if (line.rfind("DrawPrimitive", 0) == 0) draws.push_back(line);
    }
    // Four vertices in a strip make two triangles, hence the final 2; 5 is Direct3D's number for a
    // strip. Declaration and stream appear once for two draws because the second pass sets the
    // same objects again.
    EXPECT_EQ(draws, (std::vector<std::string>{"SetVertexDeclaration", "SetStreamSource,20)",
                                               "DrawPrimitive(5,0,2)", "DrawPrimitive(5,0,2)"}));
    // The colours are the two ends of the mode and only the rate shows progress: 0.25 s of a
    // one-second blend. Both passes must commit the same values.
    const std::string params = "commit rate=(0.25) sColor=(0,0,0,0) eColor=(0,0,1,0.3)";
    EXPECT_EQ(context.log, (std::vector<std::string>{"begin", "pass 0", params, "end pass",
                                                     "pass 1", params, "end pass", "end"}));

    // The quad's four vertices: the clip-space corners, 20 bytes apart.
    d3d9::IDirect3DVertexBuffer9* stream = nullptr;
    d3d9::UINT offset = 0, stride = 0;
    // GetStreamSource adds a reference to the buffer, so the Release at the end of the test has to
    // stay.
    ASSERT_EQ(d3d()->GetStreamSource(0, &stream, &offset, &stride), d3d9::D3D_OK);
    ASSERT_NE(stream, nullptr);
    void* bytes = nullptr;
    // 80 bytes are the four vertices of 20 bytes each.
    ASSERT_EQ(stream->Lock(0, 80, &bytes, 0), d3d9::D3D_OK);
    const float* v = static_cast<const float*>(bytes);
    const float corners[4][4] = {{-1, -1, 0, 1}, {-1, 1, 0, 1}, {1, -1, 0, 1}, {1, 1, 0, 1}};
    // Each vertex is five floats long, so vertex i starts at v[i * 5]. The fifth float is not
    // compared.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(v[i * 5 + k], corners[i][k]) << i << "," << k;
    stream->Unlock();
    stream->Release();
}

// Goes through the conditions under which draw returns false, with one finished black-out between
// them that must be drawn.
TEST_F(ContrastDrawTest, WhatIsNotDrawn) {
    std::vector<std::string> calls;
    // A black-in of time 0 is transparent from the start.
    Contrast overlay(CONTRAST_TYPE_FIELDMAP);
    // Time 0 sets the rate to 1 at once, and the end alpha of this mode is 0, so draw returns
    // before it activates the shader and the shader log stays empty.
    overlay.start(CONTRAST_MODE_BLACK_IN, 0.0f);
    EXPECT_FALSE(drawFrame(overlay, &calls));
    overlay.update(kContrastFrame);
    EXPECT_FALSE(drawFrame(overlay, &calls));
    EXPECT_TRUE(context.log.empty());
    // A finished black-out keeps drawing black; an unset overlay draws nothing.
    overlay.start(CONTRAST_MODE_BLACK_OUT, 0.0f);
    overlay.update(kContrastFrame);
    EXPECT_TRUE(drawFrame(overlay, &calls));
    // Entry 2 is the first commit, after "begin" and "pass 0".
    EXPECT_EQ(context.log[2], "commit rate=(1) sColor=(0,0,0,0) eColor=(0,0,0,1)");
    overlay.execute(contrastCommand({ECT_CONTRAST_UNSET, 0}));
    EXPECT_FALSE(drawFrame(overlay, &calls));
    // Outside a scene nothing is drawn.
    overlay.start(CONTRAST_MODE_BLACK_OUT, 0.0f);
    EXPECT_FALSE(overlay.draw());
    // Without shader 54 nothing is drawn.
    vantor::clearShaderList();
    EXPECT_FALSE(drawFrame(overlay, &calls));
}

// The sample-data shader 54 on a rasterising device: half-way through a black-out the overlay
// halves the back buffer's colour.
class ContrastSampleShaderTest : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        if (HasFatalFailure()) return;
        // Rasterising makes the device produce real pixels, which the test then reads back.
        factory->script().rasterize = true;
        mgfx::registerTextureLoader();
        vantor::registerShaderCreateCallbacks();
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        manager->setView(&view);
        vantor::initShaderList();
        std::vector<z64test::ShaderListWriterEntry> entries(55);
        for (std::size_t n = 0; n < entries.size(); ++n) {
            entries[n].id = static_cast<std::int32_t>(n);
            entries[n].drawOpBit = 0;
        }
        const z64test::ShaderSampleFile file = z64test::shaderContrastSampleFile();
        // The list holds bare file names, so the directory part is cut off here, while the file
        // itself is written under its full name.
        entries[54].file = file.name.substr(file.name.rfind('/') + 1);
        writeResource(file.name, file.bytes);
        writeHost("Saves/shader/shader.xml",
                  vantor::files_test::bytesOf(z64test::shaderListXml(entries)));
        ASSERT_TRUE(
            vantor::loadShaderList("Saves/shader/shader.xml", vantor::kGameShaderClassRanges));
        ASSERT_NE(vantor::getShaderByNumber(kContrastShaderNumber), nullptr);
        device->applyDefaultStates();
    }
    void TearDown() override {
        vantor::releaseShaderList();
        DeviceResourceTest::TearDown();
    }
    void releaseServices() override {
        // The setup registered callbacks for several shader kinds, so each kind is cleared and
        // nothing carries over into the next test.
        for (int k = 0; k < vantor::kShaderKinds; ++k) vantor::setShaderCreateCallback(k, nullptr);
        vantor::setTextureLoader(nullptr);
        // The pointer is null when the setup stopped early. A count of 0 shows that this was the
        // last reference to the manager.
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
    }

    mgfx::CShaderStateManager* manager = nullptr;
    mgfx::SViewRecord view{};
};

// Compares the same clear colour with and without the overlay, so the expected pixels come from
// the device itself and not from fixed numbers.
TEST_F(ContrastSampleShaderTest, HalfWayBlackOutHalvesTheBackBuffer) {
    Contrast overlay(CONTRAST_TYPE_FIELDMAP);
    overlay.start(CONTRAST_MODE_BLACK_OUT, 1.0f);
    overlay.update(0.5f);
    ASSERT_FLOAT_EQ(overlay.rate(), 0.5f);
    d3d9::IDirect3DDevice9* d3d = device->getD3DDevice();
    d3d9::IDirect3DSurface9* back = nullptr;
    // This adds a reference to the back buffer, which is given back at the end of the test.
    ASSERT_EQ(d3d->GetBackBuffer(0, 0, d3d9::D3DBACKBUFFER_TYPE_MONO, &back), d3d9::D3D_OK);
    // A frame of the clear colour alone, then one with the overlay over it.
    const auto frame = [&](bool withOverlay) {
        EXPECT_TRUE(device->beginScene(0x1F, 0xFFC86432u, 1.0f, 0));
        if (withOverlay) {
            EXPECT_TRUE(overlay.draw());
        }
        device->endScene();
        const std::uint8_t* bytes = back->bytes();
        // The pixels are copied because the second frame is drawn into the same surface. The size
        // uses the pitch, which may be larger than width times 4.
        return std::vector<std::uint8_t>(bytes, bytes + back->pitch() * back->height());
    };
    const std::vector<std::uint8_t> cleared = frame(false);
    const std::vector<std::uint8_t> covered = frame(true);
    ASSERT_EQ(cleared.size(), covered.size());
    int coloured = 0;
    for (d3d9::UINT y = 0; y < back->height(); ++y) {
        for (d3d9::UINT x = 0; x < back->width(); ++x) {
            // Only the three colour bytes of a pixel are compared; the fourth, alpha, is skipped.
            for (int k = 0; k < 3; ++k) {
                // Black at alpha 0.5 over the clear colour: half of each colour channel.
                const std::size_t at = y * back->pitch() + x * 4 + k;
                // The clear colour has the channels 200, 100 and 50, so each compared byte of the
                // first frame is at least 50. Half of them is 100, 50 and 25.
                if (cleared[at] >= 50) ++coloured;
                ASSERT_NEAR(covered[at], cleared[at] * 0.5f, 0.5f)
                    << "pixel " << x << "," << y << " byte " << k;
            }
        }
    }
    // Without this count an empty first frame would pass, since half of 0 is 0. It demands that
    // all three channels of each pixel really held the clear colour.
    EXPECT_EQ(coloured, static_cast<int>(back->width() * back->height() * 3));
    back->Release();
}

}  // namespace
