// The picture layer: show and cross-fade with their removal rule, the shake, the pan, the shader
// switch, the map's default picture and the waits, driven through the layer's command queue.
#include "widgets/screen/ipu_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "platform/win32/win32.h"
#include "system/files/resource_objects.h"
#include "testing/v9t_writer.h"
#include "widgets/screen/ipu.h"
#include "widgets/screen/ipu_picture_table.h"
#include "widgets/widget_event_services.h"

namespace ipu_layer_test {
namespace {

// A quarter is exact in binary, so four steps add up to exactly one second and the tests can name
// the frame in which a fade or shake ends.
constexpr float kStep = 0.25f;

// The first word is the command code and the rest are its arguments; a short list stands for a
// script command with missing words.
EventCommand words(std::initializer_list<std::int32_t> list) {
    EventCommand cmd;
    for (std::int32_t w : list) cmd.push_back(w);
    return cmd;
}

// True when v is a whole number of hundredths.
bool inHundredths(float v) {
    const float scaled = v * 100.0f;
    // Hundredths are mostly inexact as floats, hence the tolerance instead of an exact comparison.
    return std::fabs(scaled - std::round(scaled)) < 1e-3f;
}

class IpuLayerTest : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked before the device is used here.
        if (HasFatalFailure()) return;
        mgfx::registerTextureLoader();
        // 4 x 4 texels of one grey: enough for a picture to hold a texture.
        const std::vector<std::uint8_t> texels(64, 0x80);
        // Only these three numbers get a file, so the tests that need a texture use 3, 5 or 9.
        for (std::int32_t n : {3, 5, 9}) {
            writeResource(ipuPicturePath(n), z64test::v9tSingleTexture(2, 2, texels));
        }
    }
    void releaseServices() override { vantor::setTextureLoader(nullptr); }

    // Queues the commands as an owner passes them on, then runs the queue once.
    void send(IpuManager& layer, std::initializer_list<EventCommand> commands) {
        // All commands are queued before the queue runs, so a wait is already behind the command
        // it waits for. Running with a time of 0 starts them without advancing any fade.
        for (const EventCommand& cmd : commands) ASSERT_TRUE(layer.dispatchStart(cmd));
        layer.runQueue(0.0f);
    }
    // One owner frame: the layer's update, then its queue.
    void frame(IpuManager& layer) {
        // The update comes first, so a wait checked by the queue sees the fades, shake and
        // removals of the same frame.
        layer.update(kStep);
        layer.runQueue(kStep);
    }
};

TEST_F(IpuLayerTest, ShowPutsOnePictureAndANumberWithoutOneRemovesIt) {
    IpuManager layer;
    send(layer, {words({ECT_IPU_SHOW, 3})});
    ASSERT_EQ(layer.pictureCount(), 1u);
    // The pointer is kept to prove later that showing the same number reuses the object instead of
    // replacing it.
    Ipu* shown = layer.back();
    EXPECT_EQ(layer.front(), shown);
    EXPECT_EQ(shown->getPicture(), 3);
    EXPECT_TRUE(shown->isShown());
    EXPECT_EQ(shown->textureKind(), 1);
    const auto* texture = shown->drawTexture();
    EXPECT_NE(texture, nullptr);
    EXPECT_FLOAT_EQ(shown->opacity(), 1.0f);
    EXPECT_FALSE(layer.isAnyFading());
    EXPECT_EQ(shown->shaderKind(), Ipu::kShaderPlain);

    // The same number again: the same picture, the same texture.
    send(layer, {words({ECT_IPU_SHOW, 3})});
    ASSERT_EQ(layer.pictureCount(), 1u);
    EXPECT_EQ(layer.back(), shown);
    EXPECT_EQ(shown->drawTexture(), texture);
    frame(layer);
    EXPECT_EQ(layer.back(), shown);

    // Picture 1, numbers outside the table and a missing word remove the picture at once.
    const EventCommand removers[] = {words({ECT_IPU_SHOW, 1}), words({ECT_IPU_SHOW, 197}),
                                     words({ECT_IPU_SHOW, -3}), words({ECT_IPU_SHOW})};
    for (const EventCommand& cmd : removers) {
        // The command without an argument has no word to print, so it is traced as -1, the number
        // it falls back to.
        SCOPED_TRACE(cmd.size() > 1 ? cmd[1] : -1);
        // Each command empties the layer, so a picture is put back before the next one. No update
        // runs in between, which shows that execute() itself does the removal.
        layer.showPicture(3, false);
        ASSERT_EQ(layer.pictureCount(), 1u);
        send(layer, {cmd});
        EXPECT_EQ(layer.pictureCount(), 0u);
        EXPECT_EQ(layer.front(), nullptr);
        EXPECT_EQ(layer.back(), nullptr);
        EXPECT_FALSE(layer.draw());
    }
}

TEST_F(IpuLayerTest, CrossFadeHoldsBothForItsTimeAndTheFadeWaitLastsExactlyThatLong) {
    IpuManager layer;
    layer.showPicture(3, false);
    Ipu* old = layer.back();
    // Times are in hundredths: 100 is one second, or four frames of 0.25.
    send(layer, {words({ECT_IPU_CROSS_FADE, 9, 100}), words({ECT_IPU_WAIT_FADE})});
    ASSERT_EQ(layer.pictureCount(), 2u);
    Ipu* fresh = layer.back();
    EXPECT_EQ(layer.front(), old);
    EXPECT_EQ(fresh->getPicture(), 9);
    EXPECT_FLOAT_EQ(old->opacity(), 1.0f);
    EXPECT_FLOAT_EQ(fresh->opacity(), 0.0f);
    EXPECT_FALSE(layer.queue.isEmpty());

    // This wait is queried, not queued: the return value says whether the layer claims it, and
    // done says whether it is over.
    const EventCommand wait = words({ECT_IPU_GENERAL_WAIT});
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        frame(layer);
        ASSERT_EQ(layer.pictureCount(), 2u);
        EXPECT_EQ(layer.front(), old);
        EXPECT_FLOAT_EQ(old->opacity(), 1.0f);
        // The opacity grows linearly with time: 0.25, 0.5 and 0.75 after the three frames.
        EXPECT_FLOAT_EQ(fresh->opacity(), kStep * static_cast<float>(k));
        EXPECT_TRUE(layer.isAnyFading());
        EXPECT_FALSE(layer.queue.isEmpty());
        bool done = false;
        EXPECT_TRUE(layer.queryWait(wait, done));
        EXPECT_FALSE(done);
    }
    // One second: the old picture goes and the wait is over.
    frame(layer);
    // The fourth step brings the opacity to 1, and the same update drops the old picture. The
    // queue runs after it and so finds the fade over.
    ASSERT_EQ(layer.pictureCount(), 1u);
    EXPECT_EQ(layer.back(), fresh);
    EXPECT_FLOAT_EQ(fresh->opacity(), 1.0f);
    EXPECT_TRUE(layer.queue.isEmpty());
    bool done = false;
    EXPECT_TRUE(layer.queryWait(wait, done));
    EXPECT_TRUE(done);
}

TEST_F(IpuLayerTest, CrossFadesInARowNeverHoldMoreThanTwo) {
    IpuManager layer;
    // On an empty layer the picture fades in alone.
    layer.crossFade(3, 1.0f);
    ASSERT_EQ(layer.pictureCount(), 1u);
    EXPECT_FLOAT_EQ(layer.back()->opacity(), 0.0f);
    EXPECT_TRUE(layer.isAnyFading());

    // The layer now holds 3 and 9, and the update brings 9 to an opacity of 0.25. The next
    // cross-fade deletes 3, makes 9 opaque and adds 5.
    layer.crossFade(9, 1.0f);
    layer.update(kStep);
    Ipu* middle = layer.back();
    layer.crossFade(5, 1.0f);
    ASSERT_EQ(layer.pictureCount(), 2u);
    // The picture that was fading in is the old one now, held fully opaque.
    EXPECT_EQ(layer.front(), middle);
    EXPECT_EQ(middle->getPicture(), 9);
    EXPECT_FLOAT_EQ(middle->opacity(), 1.0f);
    EXPECT_FALSE(middle->isFading());
    EXPECT_EQ(layer.back()->getPicture(), 5);
    for (int k = 0; k < 4; ++k) {
        // A fade of 0.5 seconds gets only one step of 0.25, so none of them completes. Each new
        // cross-fade finds two pictures and has to delete one before adding its own.
        layer.crossFade(k % 2 == 0 ? 3 : 9, 0.5f);
        EXPECT_EQ(layer.pictureCount(), 2u);
        layer.update(kStep);
        EXPECT_LE(layer.pictureCount(), 2u);
    }
}

// A cross-fade to a number without a picture leaves a hidden new picture whose fade never
// runs: it counts as not fading, so the old picture goes, then the hidden one, and waits end.
TEST_F(IpuLayerTest, ACrossFadeToANumberWithoutAPictureEndsWithAnEmptyLayer) {
    // One number inside the table that has no picture, the first one past its end, and a negative
    // one.
    for (std::int32_t number : {1, 197, -1}) {
        SCOPED_TRACE(number);
        IpuManager layer;
        layer.showPicture(3, false);
        send(layer, {words({ECT_IPU_CROSS_FADE, number, 100}), words({ECT_IPU_WAIT_FADE})});
        // Both are still there because execute() only adds the hidden picture; removal is left to
        // the updates.
        ASSERT_EQ(layer.pictureCount(), 2u);
        EXPECT_FALSE(layer.back()->isShown());
        EXPECT_EQ(layer.back()->getPicture(), -1);

        // The first frame removes only the old picture, as an update removes no more than one. The
        // second finds the hidden one alone with index -1 and removes it.
        frame(layer);
        ASSERT_EQ(layer.pictureCount(), 1u);
        EXPECT_EQ(layer.back()->getPicture(), -1);
        frame(layer);
        EXPECT_EQ(layer.pictureCount(), 0u);
        EXPECT_FALSE(layer.isAnyFading());
        EXPECT_TRUE(layer.queue.isEmpty());
    }
    // Alone on an empty layer, also with the form that waits for fades.
    for (const bool waiting : {false, true}) {
        IpuManager layer;
        layer.crossFade(1, 1.0f);
        ASSERT_EQ(layer.pictureCount(), 1u);
        // Both forms behave alike here: the lone picture is hidden, so its pending fade does not
        // count and the waiting form does not hold it.
        waiting ? layer.updateWaitingForFades(kStep) : layer.update(kStep);
        EXPECT_EQ(layer.pictureCount(), 0u) << waiting;
    }
}

TEST_F(IpuLayerTest, ALonePictureWithoutANumberGoesAtOnceOrOnceItsFadeEnds) {
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting);
        IpuManager layer;
        layer.showPicture(3, false);
        layer.back()->fadeOut(1.0f);
        // Setting only the index leaves the picture shown and its fade running, which is the case
        // where the two forms of update differ.
        layer.back()->setPictureIndex(-1);
        int updates = 0;
        // The bound of 10 ends the loop with a failed check instead of hanging if the picture is
        // never removed.
        while (layer.pictureCount() == 1u && updates < 10) {
            waiting ? layer.updateWaitingForFades(kStep) : layer.update(kStep);
            ++updates;
        }
        EXPECT_EQ(layer.pictureCount(), 0u);
        // The fade-out takes 1.0 / 0.25 = 4 updates, and the fourth both ends it and removes the
        // picture. The plain form ignores the fade and removes it in the first.
        EXPECT_EQ(updates, waiting ? 4 : 1);
    }
    // hideFront lets the oldest go on the next update.
    IpuManager layer;
    layer.hideFront();  // empty: nothing happens
    layer.showPicture(3, false);
    layer.hideFront();
    ASSERT_EQ(layer.pictureCount(), 1u);
    EXPECT_FALSE(layer.front()->isShown());
    // Hiding also sets the index to -1, and that is what the removal of a lone picture looks at.
    EXPECT_EQ(layer.front()->getPicture(), -1);
    layer.update(kStep);
    EXPECT_EQ(layer.pictureCount(), 0u);
}

TEST(PictureShakeTest, OffsetsAreWholeHundredthsWithinTheAmplitude) {
    // A fixed seed makes the run repeatable, which matters because the checks after the loop
    // expect both extremes to turn up.
    win32::srand(12345);
    PictureShake shake;
    EXPECT_FALSE(shake.isActive());
    EXPECT_EQ(shake.offset(), 0.0f);
    shake.start(0.5f, 1.0f);
    EXPECT_TRUE(shake.isActive());
    EXPECT_FALSE(shake.isEndless());
    // The set is sorted, so its first and last elements are the smallest and largest offsets
    // drawn.
    std::set<float> seen;
    // There are 101 possible values, -50 to 50 hundredths, so 2000 draws give each about 20
    // chances. No update runs, so the one-second shake does not expire meanwhile.
    for (int i = 0; i < 2000; ++i) {
        const float v = shake.offset();
        ASSERT_GE(v, -0.5f);
        ASSERT_LE(v, 0.5f);
        ASSERT_TRUE(inHundredths(v)) << v;
        seen.insert(v);
    }
    EXPECT_EQ(*seen.begin(), -0.5f);
    EXPECT_EQ(*seen.rbegin(), 0.5f);
    EXPECT_GT(seen.size(), 90u);
    // A negative amplitude shakes the same way; below a hundredth nothing moves.
    shake.start(-0.03f, 1.0f);
    // The sign is dropped before the range is built: -0.03 gives at most 3 hundredths either way.
    // The slack covers float rounding.
    for (int i = 0; i < 200; ++i) EXPECT_LE(std::fabs(shake.offset()), 0.0301f);
    shake.start(0.004f, 1.0f);
    // 0.004 x 100 = 0.4 truncates to 0, so the range is 0..0 although the shake is active.
    EXPECT_EQ(shake.offset(), 0.0f);
    // Huge amplitudes stay in range (no overflow of the hundredths).
    shake.start(3.0e9f, 1.0f);
    // 3.0e9 x 100 is far beyond 32 bits, so the largest integer is used as the amplitude in
    // hundredths.
    EXPECT_LE(std::fabs(shake.offset()), 2147483647.0f / 100.0f + 1.0f);
}

TEST(PictureShakeTest, TimeRunsDownToZeroAndEndlessOrStoppedShakesStay) {
    struct Case {
        float seconds;
        float dt;
        float after;
        bool active;
        bool endless;
    };
    // The cases cover a normal step, a step past the end, a stopped shake, the endless limit of
    // exactly -1, a time below it, and -0.5. That last one is negative but not endless, so one
    // update stops it.
    const Case cases[] = {
        {1.0f, 0.25f, 0.75f, true, false}, {0.2f, 0.25f, 0.0f, false, false},
        {0.0f, 0.25f, 0.0f, false, false}, {-1.0f, 0.25f, -1.0f, true, true},
        {-3.0f, 5.0f, -3.0f, true, true},  {-0.5f, 0.25f, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        PictureShake shake;
        shake.start(0.5f, c.seconds);
        shake.update(c.dt);
        EXPECT_FLOAT_EQ(shake.seconds(), c.after);
        EXPECT_EQ(shake.isActive(), c.active);
        EXPECT_EQ(shake.isEndless(), c.endless);
        if (!c.active) {
            EXPECT_EQ(shake.offset(), 0.0f);
        }
    }
}

TEST_F(IpuLayerTest, ShakeCommandMovesEveryPictureForItsTimeAndItsWaitEndsWithIt) {
    win32::srand(99);
    IpuManager layer;
    layer.crossFade(3, 0.0f);
    // The shake checks take 4 frames and then 20 more, 6 seconds in all, so a fade of 10 seconds
    // keeps both pictures to the end of the test.
    layer.crossFade(9, 10.0f);  // two pictures for the whole shake
    send(layer, {words({ECT_IPU_SHAKE, 50, 100}), words({ECT_IPU_WAIT_SHAKE})});
    EXPECT_FLOAT_EQ(layer.shake().amplitude(), 0.5f);
    EXPECT_FLOAT_EQ(layer.shake().seconds(), 1.0f);
    for (int k = 1; k <= 3; ++k) {
        frame(layer);
        EXPECT_FALSE(layer.queue.isEmpty()) << k;
        ASSERT_EQ(layer.pictureCount(), 2u);
        for (const Ipu* p : {layer.front(), layer.back()}) {
            // Every picture gets the same pair of offsets in a frame; if each drew its own, the
            // two would drift apart.
            EXPECT_EQ(p->scrollX(), layer.front()->scrollX());
            EXPECT_EQ(p->scrollY(), layer.front()->scrollY());
            EXPECT_LE(std::fabs(p->scrollX()), 0.5f);
            EXPECT_LE(std::fabs(p->scrollY()), 0.5f);
            EXPECT_TRUE(inHundredths(p->scrollX()));
            EXPECT_TRUE(inHundredths(p->scrollY()));
        }
    }
    // The fourth step takes the time from 0.25 to 0 before the offsets are drawn, so the scroll is
    // already 0 and the wait ends in this frame.
    frame(layer);
    EXPECT_TRUE(layer.queue.isEmpty());
    EXPECT_FALSE(layer.shake().isActive());
    EXPECT_EQ(layer.back()->scrollX(), 0.0f);
    EXPECT_EQ(layer.back()->scrollY(), 0.0f);

    // Endless: the wait ends at once and the shake goes on; a time of 0 stops it.
    send(layer, {words({ECT_IPU_SHAKE, 50, -100}), words({ECT_IPU_WAIT_SHAKE})});
    EXPECT_TRUE(layer.queue.isEmpty());
    EXPECT_TRUE(layer.shake().isEndless());
    bool moved = false;
    // A single frame may draw 0 on both axes, so movement is looked for over 20 frames.
    for (int k = 0; k < 20; ++k) {
        frame(layer);
        moved = moved || layer.back()->scrollX() != 0.0f || layer.back()->scrollY() != 0.0f;
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(layer.shake().isActive());
    // The missing time reads as 0, which stops the endless shake. With the amplitude missing too,
    // that also becomes 0.
    send(layer, {words({ECT_IPU_SHAKE, 50})});
    EXPECT_FALSE(layer.shake().isActive());
    send(layer, {words({ECT_IPU_SHAKE})});
    EXPECT_EQ(layer.shake().amplitude(), 0.0f);
}

TEST_F(IpuLayerTest, MoveCommandPansTheNewestPictureAndItsWaitLastsTheMove) {
    IpuManager layer;
    // Nothing to move: both finish at once and nothing is created.
    send(layer, {words({ECT_IPU_MOVE, 0, 0, 0, 0, 100800, 0, 200}), words({ECT_IPU_WAIT_MOVE})});
    EXPECT_TRUE(layer.queue.isEmpty());
    EXPECT_EQ(layer.pictureCount(), 0u);

    layer.showPicture(3, false);
    Ipu* picture = layer.back();
    // 100800 hundredths are 1008 units in y and 200 are 2 seconds: 8 frames of 0.25 at 126 units
    // each.
    send(layer, {words({ECT_IPU_MOVE, 0, 0, 0, 0, 100800, 0, 200}), words({ECT_IPU_WAIT_MOVE})});
    EXPECT_TRUE(picture->isMoving());
    // The picture sits at the start point until the first update advances the move.
    EXPECT_EQ(picture->position().y, 0.0f);
    for (int k = 1; k <= 7; ++k) {
        frame(layer);
        EXPECT_NEAR(picture->position().y, 126.0f * static_cast<float>(k), 1e-3f) << k;
        EXPECT_EQ(picture->position().x, 0.0f);
        EXPECT_FALSE(layer.queue.isEmpty()) << k;
    }
    // The eighth frame completes the move. The position is compared exactly here, since it has to
    // land on the target and not merely near it.
    frame(layer);
    EXPECT_EQ(picture->position().y, 1008.0f);
    EXPECT_FALSE(picture->isMoving());
    EXPECT_TRUE(layer.queue.isEmpty());

    // Missing words are zeros: no time moves at once.
    send(layer, {words({ECT_IPU_MOVE, 100, 200, 300, 4000})});
    // The four words fill the start point (1, 2, 3) and the target's x = 40. The target's y and z
    // and the time stay 0, so the picture is at (40, 0, 0) without any update.
    EXPECT_FALSE(picture->isMoving());
    EXPECT_EQ(picture->position().x, 40.0f);
    EXPECT_EQ(picture->position().y, 0.0f);
    EXPECT_EQ(picture->position().w, 0.0f);
}

TEST_F(IpuLayerTest, ShaderCommandChoosesTheKindOfLaterPictures) {
    IpuManager layer;
    EXPECT_EQ(layer.shaderKind(), Ipu::kShaderPlain);
    layer.showPicture(3, false);
    send(layer, {words({ECT_IPU_SHADER, 1})});
    EXPECT_EQ(layer.shaderKind(), Ipu::kShaderDrive);
    // The kind is handed over when a picture is created, so the one already shown keeps its
    // shader. The cross-fade then holds one picture of each kind.
    EXPECT_EQ(layer.back()->shaderKind(), Ipu::kShaderPlain);
    layer.crossFade(9, 0.5f);
    EXPECT_EQ(layer.back()->shaderKind(), Ipu::kShaderDrive);
    EXPECT_EQ(layer.front()->shaderKind(), Ipu::kShaderPlain);
    for (const EventCommand& cmd : {words({ECT_IPU_SHADER, 0}), words({ECT_IPU_SHADER})}) {
        // The kind is set back to the other value each time, so the check proves that the command
        // changed it and that a missing flag counts as 0.
        layer.setShaderKind(Ipu::kShaderDrive);
        send(layer, {cmd});
        EXPECT_EQ(layer.shaderKind(), Ipu::kShaderPlain) << cmd.size();
    }
}

// Stands in for the game's map lookup with a number the test can change between commands.
class IpuLayerMapServices : public WidgetEventServices {
public:
    std::int32_t getDefaultPictureForMap() override { return picture; }
    std::int32_t picture = 5;
};

TEST_F(IpuLayerTest, MapDefaultShowsTheMapsPictureOrRemovesTheNewest) {
    // Declared before the scoped installer, so it is destroyed after it and outlives its time as
    // the installed service.
    IpuLayerMapServices services;
    ScopedWidgetEventServices installed(&services);
    IpuManager layer;
    send(layer, {words({ECT_IPU_MAP_DEFAULT})});
    ASSERT_EQ(layer.pictureCount(), 1u);
    EXPECT_EQ(layer.back()->getPicture(), 5);
    EXPECT_NE(layer.back()->drawTexture(), nullptr);

    // The layer holds 5 below and 3 above. The answer -1 then removes only the newest, so 5
    // remains.
    layer.crossFade(3, 1.0f);
    services.picture = -1;
    send(layer, {words({ECT_IPU_MAP_DEFAULT})});
    ASSERT_EQ(layer.pictureCount(), 1u);
    EXPECT_EQ(layer.back()->getPicture(), 5);
}

TEST_F(IpuLayerTest, TakesItsOwnCommandsAndClaimsTheGeneralWait) {
    IpuManager layer;
    // Walking from the first code to the last relies on their being consecutive. The layer's own
    // wait codes are among them: they are accepted as commands and not claimed as the general
    // wait.
    for (std::int32_t code = ECT_IPU_SHOW; code <= ECT_IPU_MAP_DEFAULT; ++code) {
        EXPECT_TRUE(layer.acceptsCommand(words({code}))) << std::hex << code;
        EXPECT_FALSE(layer.waitsOnCommand(words({code}))) << std::hex << code;
    }
    // The codes just below and above the range, the general wait and one from another group are
    // all refused. The general wait is only answered through waitsOnCommand(), never queued.
    for (std::int32_t code : {0x75300000, 0x7530000a, ECT_IPU_GENERAL_WAIT, 0x75200001}) {
        EXPECT_FALSE(layer.acceptsCommand(words({code}))) << std::hex << code;
        EXPECT_FALSE(layer.dispatchStart(words({code}))) << std::hex << code;
    }
    EXPECT_FALSE(layer.acceptsCommand(EventCommand()));
    EXPECT_TRUE(layer.waitsOnCommand(words({ECT_IPU_GENERAL_WAIT})));
    EXPECT_FALSE(layer.waitsOnCommand(words({0x75000018})));
    // Idle: the general wait is over at once.
    bool done = false;
    EXPECT_TRUE(layer.queryWait(words({ECT_IPU_GENERAL_WAIT}), done));
    EXPECT_TRUE(done);
    // Commands that do not wait finish as they start.
    EXPECT_TRUE(layer.isFinished(0.0f, words({ECT_IPU_SHOW, 3})));
    // With no pictures there is nothing to fade or move, so these waits must not block a script.
    EXPECT_TRUE(layer.isFinished(0.0f, words({ECT_IPU_WAIT_FADE})));
    EXPECT_TRUE(layer.isFinished(0.0f, words({ECT_IPU_WAIT_MOVE})));
}

}  // namespace
}  // namespace ipu_layer_test
