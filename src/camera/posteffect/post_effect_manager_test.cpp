// The game's post-effect manager: the HDR range table, where the glow runs, the lifetime of
// created effects, the post-effect commands and waits, and the second-target switch.
#include "camera/posteffect/post_effect_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "camera/camera_field_services.h"
#include "camera/posteffect/post_effect_fade.h"
#include "camera/posteffect/post_effect_glow.h"
#include "camera/posteffect/post_effect_soft_dof.h"
#include "camera/posteffect/post_effect_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/camera.h"
#include "platform/d3d9/d3d9.h"

namespace {

using post_effect_test::PostEffectKindTest;

// Drives the manager with hand-built command words and reads the outcome from its lists, its glow
// and the recording device's call log. A set command carries, in order, its code, a list flag, the
// effect type, the time in hundredths of a second, the kind, and then words the kind reads itself.
// The fixture loads a small shader pack, because initialize() looks for the glow's file there and
// the created effects look for theirs. Drawing tests open a scene first and clear the log right
// before the call they measure, so earlier device calls do not count.
EventCommand pemCommand(const std::vector<std::int32_t>& words) {
    return EventCommand(words.begin(), words.end());
}

// Takes one code and notes every offer it sees.
class PemTaker : public PostEffectBase {
public:
    // The base gets time -1, so a taker is endless and does not finish during a test. The log is
    // borrowed and written on each offer, so it must be alive whenever commands are sent.
    PemTaker(std::string name, std::int32_t code, std::vector<std::string>* log)
        : PostEffectBase(0, -1.0f), m_name(std::move(name)), m_code(code), m_log(log) {}
    // The name is logged before the code is compared, so refused offers show up too. Reading
    // cmd[0] needs at least one word, so an empty command must not reach this method.
    bool executeCommand(float, const EventCommand& cmd) override {
        m_log->push_back(m_name);
        return cmd[0] == m_code;
    }

private:
    std::string m_name;
    std::int32_t m_code;
    std::vector<std::string>* m_log;
};

// Hands out the address of its own camera, so a test can check by pointer that an effect follows
// exactly this one.
class PemFieldCamera : public CameraFieldServices {
public:
    const mgfx::CCamera* fieldCamera() override { return &camera; }
    mgfx::CCamera camera;
};

class PostEffectManagerGame : public PostEffectKindTest {
protected:
    // The number beside each parameter is its count of floats: 1 for a scalar, 4 for a colour, and
    // 0 for the texture slot texZ. A parameter left out here would silently swallow the writes to
    // it, since the setters do nothing for unknown names.
    void loadGamePack() {
        loadPack(
            {{"PostEffectBase.zps", {}},
             {"PostEffectAlphaBlendCsCd.zps", {}},
             {"PostEffectGlow.zps", {{"fHdrThreshold", 1}, {"fGlowAddRate", 1}}},
             {"PostEffectFade.zps", {{"fColorRate", 1}, {"f4StartColor", 4}, {"f4EndColor", 4}}},
             {"PostEffectDOF.zps",
              {{"fEyeToAtLength", 1},
               {"fAperture", 1},
               {"fFov", 1},
               {"fNear", 1},
               {"fFar", 1},
               {"fHexInclination", 1},
               {"fHexScale", 1},
               {"texZ", 0}}}});
    }

    // The clears of render texture passes: "G" the glow's opaque black, "L" a list object's.
    std::vector<std::string> passClears() const {
        // Log order is kept, so {"G", "L"} also proves that the glow ran before the list's object.
        // Other clears match neither string and are dropped.
        std::vector<std::string> out;
        for (const std::string& line : device->getD3DDevice()->callLog()) {
            if (line == "Clear(0,0x1,0xff000000,0,0)") out.push_back("G");
            if (line == "Clear(0,0x1,0x00000000,0,0)") out.push_back("L");
        }
        return out;
    }

    // rfind with position 0 can match only at the start of a line, so a name that appears later in
    // a line is not counted.
    std::size_t countCalls(const char* prefix) const {
        std::size_t n = 0;
        for (const std::string& line : device->getD3DDevice()->callLog())
            if (line.rfind(prefix, 0) == 0) ++n;
        return n;
    }
};

TEST(GamePostEffectHdr, RangeByModeOverShadersZeroTo102) {
    auto inRange = [](std::int32_t n, std::int32_t lo, std::int32_t hi) {
        return n >= lo && n <= hi;
    };
    for (std::int32_t n = 0; n < PostEffectManager::kHdrShaderCount; ++n) {
        SCOPED_TRACE(n);
        // In mode 0 the halved shaders are 0 to 29 and 55 to 98: 29 gives 0.5, 30 gives 1.0, 98
        // gives 0.5 and 99 gives 1.0.
        const bool modeZeroHalf = inRange(n, 0, 29) || inRange(n, 55, 98);
        // Mode 1 halves all that mode 0 does and adds 49, 50, 52 to 54, 99 and 100. Shader 51 lies
        // in the gap and stays at 1.0.
        const bool modeOneHalf =
            inRange(n, 0, 29) || n == 49 || n == 50 || inRange(n, 52, 54) || inRange(n, 55, 100);
        // Mode -1 leaves each shader at full range. Exact comparison is fine here, as 0.5 and 1.0
        // have exact float forms.
        EXPECT_EQ(PostEffectManager::hdrRangeInv(n, -1), 1.0f);
        EXPECT_EQ(PostEffectManager::hdrRangeInv(n, 0), modeZeroHalf ? 0.5f : 1.0f);
        EXPECT_EQ(PostEffectManager::hdrRangeInv(n, 1), modeOneHalf ? 0.5f : 1.0f);
    }
    // Without a shader list every shader is missing: the mode is still kept.
    PostEffectManager manager;
    manager.setHdrMode(1);
    EXPECT_EQ(manager.hdrMode(), 1);
}

TEST_F(PostEffectManagerGame, GlowRunsBeforeListOneInModeZeroAndListTwoInModeOne) {
    loadGamePack();
    PostEffectManager manager;
    manager.initialize();
    ASSERT_NE(manager.glow(), nullptr);
    EXPECT_TRUE(manager.glow()->isEndless());
    // One endless object goes on each list, so each enabled list shows exactly one "L" and a "G"
    // can be placed relative to it. The shader file is loaded by hand because the test does not
    // call the object's initialize().
    for (int list = 1; list <= 2; ++list) {
        auto* object = new vantor::VNPostEffectObject(-1.0f);
        ASSERT_TRUE(object->loadPostEffect("PostEffectFade.zps"));
        ASSERT_TRUE(manager.addObject(object, list));
    }
    struct Case {
        std::int32_t mode;
        bool enabled;
        std::vector<std::string> list1, list2;
    };
    // Mode 0 puts the glow ahead of list 1, mode 1 ahead of list 2, and mode -1 runs it nowhere.
    // Disabling the manager stops the list objects as well as the glow, so both logs are empty.
    const Case cases[] = {
        {0, true, {"G", "L"}, {"L"}}, {1, true, {"L"}, {"G", "L"}}, {-1, true, {"L"}, {"L"}},
        {0, false, {}, {}},           {1, false, {}, {}},
    };
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " enabled " << c.enabled);
        manager.setHdrMode(c.mode);
        manager.setEnabled(c.enabled);
        device->getD3DDevice()->clearCallLog();
        manager.applyList(device, 1);
        EXPECT_EQ(passClears(), c.list1);
        // Cleared again between the lists, otherwise the passes of list 1 would be counted for
        // list 2.
        device->getD3DDevice()->clearCallLog();
        manager.applyList(device, 2);
        EXPECT_EQ(passClears(), c.list2);
        // The glow's result is the next source.
        if (c.enabled) {
            EXPECT_EQ(manager.sourceTexture(), vantor::getRenderTexture(2));
        }
    }
    device->endScene();
    // Both endless objects are still listed at this point, so finalize() has to empty the lists as
    // well as drop the glow.
    manager.finalize();
    EXPECT_EQ(manager.glow(), nullptr);
    EXPECT_TRUE(manager.isEmpty());
}

TEST_F(PostEffectManagerGame, GlowWithoutItsShaderFileLeavesThePictureAlone) {
    // The pack lacks PostEffectGlow.zps, so the glow has nothing to draw with although mode 0
    // would run it before list 1.
    loadPack({{"PostEffectFade.zps", {{"fColorRate", 1}}}});
    PostEffectManager manager;
    manager.initialize();
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    vantor::VNPostEffectManager& engine = manager;
    // Resolving first sets up the picture that the lists would work on; its texture is noted next
    // so that a change of source can be seen.
    engine.resolveSceneTarget(device);
    mgfx::CDX9Texture* source = manager.sourceTexture();
    device->getD3DDevice()->clearCallLog();
    manager.applyList(device, 1);  // mode 0, empty list
    EXPECT_TRUE(passClears().empty());
    // A glow that draws nothing must not move the source on, or the next pass would read a texture
    // that was not written.
    EXPECT_EQ(manager.sourceTexture(), source);
    device->endScene();
}

TEST_F(PostEffectManagerGame, TimeZeroGoesAtTheNextUpdateAndEndlessStaysUntilRemoved) {
    loadGamePack();
    PostEffectManager manager;
    manager.initialize();
    // Fade, type 0, time 0 on list 1: done at once, gone before any draw.
    EXPECT_TRUE(manager.executeCommand(0.0f, pemCommand({0x7500000D, 0, 0, 0, 0})));
    // The command itself removes nothing: the finished fade stays listed until update() sweeps it
    // out.
    ASSERT_EQ(manager.list(1).size(), 1u);
    EXPECT_TRUE(manager.list(1)[0]->isDone());
    manager.update(0.016f);
    EXPECT_TRUE(manager.isEmpty());

    // Endless (time -1) on list 1 and a 1 s fade on list 2.
    EXPECT_TRUE(manager.executeCommand(0.0f, pemCommand({0x7500000D, 0, 0, -100, 0})));
    EXPECT_TRUE(manager.executeCommand(0.0f, pemCommand({0x7500000D, 1, 0, 100, 0})));
    // Thirty steps of 0.1 s make 3 s, well past the 1 s fade, while the object with time -100 /
    // 100 = -1 must survive them.
    for (int frame = 0; frame < 30; ++frame) manager.update(0.1f);
    ASSERT_EQ(manager.list(1).size(), 1u);
    EXPECT_TRUE(manager.list(2).empty()) << "the timed one finished";
    // A fresh timed fade goes on list 2 so that the removal of endless objects has something it
    // must spare.
    EXPECT_TRUE(manager.executeCommand(0.0f, pemCommand({0x7500000D, 1, 0, 100, 0})));
    EXPECT_TRUE(manager.executeCommand(0.0f, pemCommand({0x75000068})));
    EXPECT_TRUE(manager.list(1).empty());
    EXPECT_EQ(manager.list(2).size(), 1u) << "only endless objects go";

    EXPECT_TRUE(manager.executeCommand(0.0f, pemCommand({0x7500000D, 0, 0, -100, 0})));
    // Unlike the previous removal, this code takes timed objects too: list 1 holds an endless fade
    // and list 2 a timed one, and both go.
    EXPECT_TRUE(manager.executeCommand(0.0f, pemCommand({0x7500008B})));
    EXPECT_TRUE(manager.isEmpty());
    EXPECT_NE(manager.glow(), nullptr) << "the permanent glow is in no list";
}

TEST_F(PostEffectManagerGame, WaitEndsWhenTheListsAreEmptyAndUnknownKindsCreateNothing) {
    loadGamePack();
    PostEffectManager manager;
    manager.initialize();
    const EventCommand wait = pemCommand({0x7500000E});
    bool finished = false;
    // There are two answers: the return value says whether the command is a wait the manager
    // knows, and the out parameter says whether that wait is over.
    ASSERT_TRUE(manager.isCommandFinished(wait, finished));
    EXPECT_TRUE(finished);
    for (std::int32_t kind : {4, 7, 8, 18, 99, -1}) {
        SCOPED_TRACE(kind);
        // A kind the manager cannot make still counts as handled, so the command returns true, but
        // nothing enters a list and a following wait ends at once.
        EXPECT_TRUE(manager.executeCommand(0.0f, pemCommand({0x7500000D, 0, 0, 100, kind})));
        EXPECT_TRUE(manager.isEmpty());
        // Reset in each round, so that the true checked below must come from this query and not
        // from the one before.
        finished = false;
        ASSERT_TRUE(manager.isCommandFinished(wait, finished));
        EXPECT_TRUE(finished);
    }
    // Kind 0 does create an effect. The flag is still true from the loop, so the false below must
    // have been written by the call.
    EXPECT_TRUE(manager.executeCommand(0.0f, pemCommand({0x7500000D, 0, 0, 100, 0})));
    ASSERT_TRUE(manager.isCommandFinished(wait, finished));
    EXPECT_FALSE(finished);
    // Other codes are no wait of the manager's; no query is answered; no effect is registered.
    EXPECT_FALSE(manager.isCommandFinished(pemCommand({0x7500000C, 0}), finished));
    EXPECT_FALSE(manager.isCommandFinished(EventCommand{}, finished));
    EXPECT_FALSE(manager.answerQuery(pemCommand({0x76000003}), nullptr));
    EXPECT_EQ(manager.findEffect(0), nullptr);
    // Releasing an effect that was not registered must simply return; no result is checked.
    manager.releaseEffect(0);
}

TEST_F(PostEffectManagerGame, SetCommandDefaultsListFlagAndArgumentCursor) {
    loadGamePack();
    PostEffectManager manager;
    manager.initialize();
    // No arguments: list 1, Fade type 0, time 0.
    EXPECT_TRUE(manager.executeCommand(0.0f, pemCommand({0x7500000D})));
    ASSERT_EQ(manager.list(1).size(), 1u);
    // The cast gives null for any other kind, so it also proves that a missing kind word means
    // Fade.
    auto* fade = dynamic_cast<PostEffectFade*>(manager.list(1)[0]);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->type(), 0);
    EXPECT_EQ(fade->duration(), 0.0f);
    manager.clearAll();

    struct Case {
        std::int32_t flag;
        int list;
    };
    // Only the flag 1 selects list 2. Both 2 and -1 fall back to list 1, so the flag is neither a
    // list number nor a plain nonzero test.
    for (const Case c : {Case{1, 2}, Case{0, 1}, Case{2, 1}, Case{-1, 1}}) {
        SCOPED_TRACE(c.flag);
        EXPECT_TRUE(manager.executeCommand(0.0f, pemCommand({0x7500000D, c.flag, 0, 50, 0})));
        EXPECT_EQ(manager.list(c.list).size(), 1u);
        // 3 - list names the other of the two lists: 3 - 1 = 2 and 3 - 2 = 1.
        EXPECT_EQ(manager.list(3 - c.list).size(), 0u);
        // The time word is in hundredths: 50 / 100 = 0.5 s.
        EXPECT_FLOAT_EQ(manager.list(c.list)[0]->duration(), 0.5f);
        manager.clearAll();
    }

    // The kind's own words start after the kind: Fade type -1 reads its start colour there.
    EXPECT_TRUE(manager.executeCommand(
        0.0f, pemCommand({0x7500000D, 0, -1, 100, 0, 64, 32, 16, 128, 0, 0, 0, 255})));
    ASSERT_EQ(manager.list(1).size(), 1u);
    fade = dynamic_cast<PostEffectFade*>(manager.list(1)[0]);
    ASSERT_NE(fade, nullptr);
    // Colour words are divided by 128, so 64, 32 and 16 become 0.5, 0.25 and 0.125. Reading from
    // one word too early or too late would shift these values.
    EXPECT_FLOAT_EQ(fade->startColor().x, 0.5f);
    EXPECT_FLOAT_EQ(fade->startColor().y, 0.25f);
    EXPECT_FLOAT_EQ(fade->startColor().z, 0.125f);
    // Words above 128 are not clamped: 255 / 128 is about 1.99.
    EXPECT_FLOAT_EQ(fade->endColor().w, 255.0f / 128.0f);
    // Created, initialized and updated once: its parameters are written.
    EXPECT_FLOAT_EQ(vector4(*fade, "f4StartColor").x, 0.5f);
}

TEST_F(PostEffectManagerGame, OtherCodesGoToListsZeroOneTwoUntilOneTakesThem) {
    PostEffectManager manager;
    manager.initialize();
    std::vector<std::string> log;
    ASSERT_TRUE(manager.addObject(new PemTaker("0a", 0x10, &log), 0));
    ASSERT_TRUE(manager.addObject(new PemTaker("1a", 0x11, &log), 1));
    ASSERT_TRUE(manager.addObject(new PemTaker("1b", 0x12, &log), 1));
    // This object is not a PostEffectBase, so it gets no offer, and the search must go past it to
    // reach "2a".
    ASSERT_TRUE(manager.addObject(new vantor::VNPostEffectObject(-1.0f), 2));  // not a game one
    // It shares its code with "1b" on list 1, which is offered the command first, so "2a" must not
    // appear in the log for 0x12.
    ASSERT_TRUE(manager.addObject(new PemTaker("2a", 0x12, &log), 2));
    struct Case {
        std::int32_t code;
        bool taken;
        std::vector<std::string> offers;
    };
    // Offers stop at the first taker. 0x13 has no taker and passes all four; the wait code does
    // the same, since executeCommand does not handle waits.
    const Case cases[] = {
        {0x10, true, {"0a"}},
        {0x11, true, {"0a", "1a"}},
        {0x12, true, {"0a", "1a", "1b"}},
        {0x13, false, {"0a", "1a", "1b", "2a"}},
        {0x7500000E, false, {"0a", "1a", "1b", "2a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        log.clear();
        EXPECT_EQ(manager.executeCommand(0.016f, pemCommand({c.code})), c.taken);
        EXPECT_EQ(log, c.offers);
    }
    log.clear();
    // An empty command is refused before any object sees it, which keeps the takers from reading a
    // missing first word.
    EXPECT_FALSE(manager.executeCommand(0.016f, EventCommand{}));
    EXPECT_TRUE(log.empty());
}

TEST_F(PostEffectManagerGame, SoftDepthOfFieldFollowsTheFieldCamera) {
    loadGamePack();
    PostEffectManager manager;
    manager.initialize();
    const EventCommand set = pemCommand({0x7500000D, 0, 0, -100, 17});
    // Without installed field services the effect is still created; it just follows no camera.
    EXPECT_TRUE(manager.executeCommand(0.0f, set));
    ASSERT_EQ(manager.list(1).size(), 1u);
    auto* dof = dynamic_cast<PostEffectSoftDOF*>(manager.list(1)[0]);
    ASSERT_NE(dof, nullptr);
    EXPECT_EQ(dof->camera(), nullptr) << "no field camera holder";
    PemFieldCamera field;
    const ScopedCameraFieldServices installed(&field);
    // The same command again adds a second effect instead of replacing the first, so the new one
    // is at index 1.
    EXPECT_TRUE(manager.executeCommand(0.0f, set));
    ASSERT_EQ(manager.list(1).size(), 2u);
    dof = dynamic_cast<PostEffectSoftDOF*>(manager.list(1)[1]);
    ASSERT_NE(dof, nullptr);
    EXPECT_EQ(dof->camera(), &field.camera);
}

TEST_F(PostEffectManagerGame, SecondTargetSwitchActsOncePerFrame) {
    loadGamePack();
    PostEffectManager manager;
    manager.initialize();
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    // The second frame repeats the checks to show that ending the first one made the switch usable
    // again.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(manager.beginSceneTarget(device, 0xFF000000u));
        // Cleared after beginSceneTarget, so that only copies made by the switch are counted.
        device->getD3DDevice()->clearCallLog();
        manager.switchToSecondTarget(device, true);
        // The repeated call in one frame must do nothing, which the single StretchRect below
        // confirms.
        manager.switchToSecondTarget(device, true);
        EXPECT_EQ(countCalls("StretchRect"), 1u) << "one resolve";
        EXPECT_TRUE(manager.isSceneResolved());
        // The frame's end clears the switched flag.
        manager.endSceneTarget(device);
        manager.setSceneResolved(false);
    }
    // Disabled: nothing.
    manager.setEnabled(false);
    device->getD3DDevice()->clearCallLog();
    manager.switchToSecondTarget(device, false);
    EXPECT_EQ(countCalls("StretchRect"), 0u);
    // The flag was reset at the end of the last frame, so false here shows that a disabled manager
    // did not mark the scene resolved.
    EXPECT_FALSE(manager.isSceneResolved());
    device->endScene();
}

}  // namespace
