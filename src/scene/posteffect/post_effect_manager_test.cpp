// Post-effect objects, the pack lookup and the manager's lists and passes on a recording device.
#include "scene/posteffect/post_effect_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/posteffect/posteffect.h"
#include "scene/posteffect/post_effect_pack.h"
#include "scene/posteffect/render_targets.h"
#include "testing/resource_archive_writer.h"
#include "testing/zps_writer.h"

namespace vantor {
namespace {

using PostEffectCalls = std::vector<std::string>;

// An object that records its slot calls, what it reads and the target it draws into.
class RecordingPostEffect : public VNPostEffectObject {
public:
    // The call list is borrowed and must outlive the object, whose destructor still writes to it.
    // The tests therefore declare the list before the manager, so that the manager, and the
    // objects it owns, are destroyed first.
    RecordingPostEffect(std::string name, float duration, PostEffectCalls* calls)
        : VNPostEffectObject(duration), m_name(std::move(name)), m_calls(calls) {}
    // Logging the deletion lets a test tell an object that was finished and then deleted from one
    // that was only deleted.
    ~RecordingPostEffect() override { m_calls->push_back(m_name + ".delete"); }
    void begin() override { m_calls->push_back(m_name + ".begin"); }
    void finish() override { m_calls->push_back(m_name + ".finish"); }
    void update(float) override { m_calls->push_back(m_name + ".update"); }
    bool draw(mgfx::CDX9Texture* source) override {
        m_calls->push_back(m_name + ".draw");
        sources.push_back(source);
        mgfx::CDX9GraphicsDevice* device = mgfx::CDX9GraphicsDevice::instance();
        // Reads the target bound at the moment of the draw; after applyList returns, its pushes
        // have been popped and this could no longer be seen.
        targets.push_back(device != nullptr ? device->getColorTarget(0) : nullptr);
        return true;
    }
    std::vector<mgfx::CDX9Texture*> sources;
    std::vector<mgfx::CDX9Surface*> targets;

private:
    std::string m_name;
    PostEffectCalls* m_calls;
};

TEST(PostEffectObject, FadeAndDoneFlag) {
    VNPostEffectObject timed(2.0f);
    // Steps of 0.5 over a duration of 2.0 give 0.25, 0.5, 0.75 and 1.0; the fifth step reaches 2.5
    // / 2.0 = 1.25, which is clamped to 1.
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(timed.advanceFade(0.5f), expected[i]) << i;
        EXPECT_EQ(timed.isDone(), i == 4) << i;  // 2.0 is not past 2.0; 2.5 is
    }
    VNPostEffectObject endless(-1.0f);
    // An endless object returns 0 before the time is added, which is why elapsed is still 0 after
    // three steps of 10.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(endless.advanceFade(10.0f), 0.0f);
    EXPECT_FALSE(endless.isDone());
    EXPECT_TRUE(endless.isEndless());
    EXPECT_EQ(endless.elapsed(), 0.0f);
    // Without the pack the object has no post effect and draws nothing.
    EXPECT_FALSE(endless.loadPostEffect("PostEffectBase.zps"));
    EXPECT_FALSE(endless.draw(nullptr));
}

TEST(PostEffectManagerLists, UpdateRemovesDoneAndRemoveEndless) {
    PostEffectCalls calls;
    VNPostEffectManager manager;
    manager.initialize();
    // The raw pointers are kept for comparing and for advancing the fades; after addObject the
    // manager owns the objects, so a pointer is dead once its deletion is logged.
    auto* a = new RecordingPostEffect("a", 1.0f, &calls);
    auto* b = new RecordingPostEffect("b", -1.0f, &calls);
    auto* c = new RecordingPostEffect("c", 1.0f, &calls);
    auto* d = new RecordingPostEffect("d", -1.0f, &calls);
    EXPECT_TRUE(manager.isEmpty());
    ASSERT_TRUE(manager.addObject(a, 0));
    ASSERT_TRUE(manager.addObject(b, 0));
    ASSERT_TRUE(manager.addObject(c, 0));
    ASSERT_TRUE(manager.addObject(d, 2));
    EXPECT_FALSE(manager.addObject(nullptr, 0));
    // A refused object stays with the caller. This one lives on the stack, so the manager must
    // neither keep nor delete it.
    VNPostEffectObject outside(1.0f);
    EXPECT_FALSE(manager.addObject(&outside, 3));
    EXPECT_FALSE(manager.isEmpty());
    EXPECT_EQ(calls, (PostEffectCalls{"a.begin", "b.begin", "c.begin", "d.begin"}));

    calls.clear();
    // 1.5 is past the duration of 1.0, which sets the done flag without going through the manager.
    a->advanceFade(1.5f);  // done
    manager.update(0.1f);
    // a is finished and deleted before any update runs, and the remaining objects follow in list
    // order: b and c from list 0, then d from list 2.
    EXPECT_EQ(calls, (PostEffectCalls{"a.finish", "a.delete", "b.update", "c.update", "d.update"}));
    EXPECT_EQ(manager.list(0), (Vector<VNPostEffectObject*>{b, c}));

    // Disabled: nothing is removed or updated.
    c->advanceFade(2.0f);
    // c is done by now (2.0 against a duration of 1.0), so an enabled update would have deleted
    // it.
    manager.setEnabled(false);
    calls.clear();
    manager.update(0.1f);
    EXPECT_TRUE(calls.empty());
    manager.setEnabled(true);

    // Selects by duration and not by the done flag: b and d go, while c stays although it is done.
    manager.removeEndless();
    EXPECT_EQ(calls, (PostEffectCalls{"b.finish", "b.delete", "d.finish", "d.delete"}));
    EXPECT_EQ(manager.list(0), (Vector<VNPostEffectObject*>{c}));
    EXPECT_TRUE(manager.list(2).empty());
    calls.clear();
    manager.finalize();  // deletes the rest without finishing it
    EXPECT_EQ(calls, (PostEffectCalls{"c.delete"}));
    EXPECT_EQ(manager.baseObject(), nullptr);
}

class ScenePostEffectPasses : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked before the setup goes on.
        if (HasFatalFailure()) return;
        // The size callback has to be in place before the targets are created from it.
        setRenderTargetSettings(0, 0, &passTestScreenSize);
        createRenderTargets();
    }
    // The screen is the back buffer's size here.
    static void passTestScreenSize(std::int32_t, std::int32_t* width, std::int32_t* height) {
        *width = 64;
        *height = 32;
    }
    // The pack and the render targets are global state, so they are released here to keep one
    // test's contents from reaching the next.
    void releaseServices() override {
        releasePostEffectPack();
        releaseRenderTargets();
    }

    // A pack of copying post effects under the given (sorted) names.
    void writePack(const std::string& path, const std::vector<std::string>& names) {
        // The items keep the order of the names, and findPostEffect's binary search relies on that
        // order.
        std::vector<z64test::ResourceItem> items;
        for (const std::string& name : names)
            items.push_back({name, z64test::zpsFile(z64test::zpsSmallPlan()), 0});
        writeResource(path, z64test::resourceChunkStream(z64test::resourceArchive(items)));
    }

    std::vector<std::string> deviceCalls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : device->getD3DDevice()->callLog())
            if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
        return out;
    }
};

TEST_F(ScenePostEffectPasses, PackLookupByName) {
    // A failed load leaves no pack behind, so the lookup that follows finds nothing.
    EXPECT_FALSE(loadPostEffectPack("PostEffect/none.vantor.gz"));
    EXPECT_EQ(findPostEffect("a.zps"), nullptr);
    writePack("PostEffect/p.vantor.gz", {"a.zps", "b.zps", "c.zps", "d.zps"});
    ASSERT_TRUE(loadPostEffectPack("PostEffect/p.vantor.gz"));
    const char* names[] = {"a.zps", "b.zps", "c.zps", "d.zps"};
    // Four entries take the search through each of its paths: b is found on the first probe (index
    // 1), a and c on the second, d on the third.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(findPostEffect(names[i]), nullptr) << names[i];
        EXPECT_EQ(findPostEffect(names[i]), getPostEffectByIndex(i)) << names[i];
    }
    EXPECT_NE(findPostEffect("a.zps"), findPostEffect("b.zps"));
    // The misses fall on both sides of the entries and close to one of them: "" and "0" sort
    // before a.zps, "zzz" and "\xff" after d.zps, and "b.zp" and "b.zpsx" differ from b.zps only
    // in length.
    for (const char* missing : {"zzz", "", "0", "b.zp", "b.zpsx", "\xff"})
        EXPECT_EQ(findPostEffect(missing), nullptr) << missing;
    EXPECT_EQ(findPostEffect(nullptr), nullptr);
    // -1 and 4 are the first indices outside the valid range 0 to 3.
    EXPECT_EQ(getPostEffectByIndex(-1), nullptr);
    EXPECT_EQ(getPostEffectByIndex(4), nullptr);
    releasePostEffectPack();
    EXPECT_EQ(findPostEffect("a.zps"), nullptr);
}

TEST_F(ScenePostEffectPasses, BaseObjectsFromThePack) {
    // The alpha-blend name comes first because the pack must be sorted: after the shared
    // "PostEffect", 'A' sorts before 'B'.
    writePack("PostEffect/pe_pack.vantor.gz",
              {VNPostEffectManager::kAlphaBlendEffect, VNPostEffectManager::kBaseEffect});
    // Loaded before initialize, which looks both effects up by name.
    ASSERT_TRUE(loadPostEffectPack("PostEffect/pe_pack.vantor.gz"));
    VNPostEffectManager manager;
    manager.initialize();
    ASSERT_NE(manager.baseObject(), nullptr);
    EXPECT_EQ(manager.baseObject()->postEffect(), findPostEffect(VNPostEffectManager::kBaseEffect));
    EXPECT_NE(manager.baseObject()->parameters(), nullptr);
    EXPECT_TRUE(manager.baseObject()->isEndless());
    EXPECT_EQ(manager.alphaBlendObject()->postEffect(),
              findPostEffect(VNPostEffectManager::kAlphaBlendEffect));
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    // Sets the source texture that both draws below read; it is still null up to this point.
    manager.copySceneToSecond(device);
    EXPECT_EQ(manager.sourceTexture(), getRenderTexture(2));
    EXPECT_TRUE(manager.drawBase());
    EXPECT_TRUE(manager.drawAlphaBlend());
    manager.setEnabled(false);
    EXPECT_FALSE(manager.drawBase());
    device->endScene();
}

TEST_F(ScenePostEffectPasses, ListRunsPingPong) {
    PostEffectCalls calls;
    VNPostEffectManager manager;
    manager.initialize();
    RecordingPostEffect* objects[3];
    for (int i = 0; i < 3; ++i) {
        objects[i] = new RecordingPostEffect("o" + std::to_string(i), -1.0f, &calls);
        // The objects go into list 1, leaving list 0 empty for the no-change check.
        manager.addObject(objects[i], 1);
    }
    // Both textures are remembered before any swap, because the same indices give other textures
    // later on.
    mgfx::CDX9Texture* first = getRenderTexture(1);
    mgfx::CDX9Texture* second = getRenderTexture(2);
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    // Emptied after beginScene, so the Clear count at the end covers only the work of the list.
    device->getD3DDevice()->clearCallLog();
    mgfx::CDX9Surface* backBuffer = device->getColorTarget(0);
    manager.copySceneToSecond(device);
    manager.applyList(device, 0);  // empty: nothing changes
    EXPECT_EQ(getRenderTexture(1), first);
    manager.applyList(device, 1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(objects[i]->targets.size(), 1u);
        // The targets alternate with each swap: first, second, first.
        EXPECT_EQ(objects[i]->targets[0], (i % 2 == 0 ? first : second)->surface(0)) << i;
    }
    // Each object reads the texture it is not drawing into, so the sources run second, first,
    // second.
    EXPECT_EQ(objects[0]->sources[0], second);
    EXPECT_EQ(objects[1]->sources[0], first);
    EXPECT_EQ(objects[2]->sources[0], second);
    // The third drew into the first texture, which is now render texture 2 and the source.
    EXPECT_EQ(manager.sourceTexture(), first);
    EXPECT_EQ(getRenderTexture(2), first);
    // The back buffer is current again, which shows that each push in the list was matched by a
    // pop.
    EXPECT_EQ(device->getColorTarget(0), backBuffer);
    // One clear for each of the three objects, made when its target is pushed.
    EXPECT_EQ(deviceCalls("Clear").size(), 3u);
    device->endScene();
}

TEST_F(ScenePostEffectPasses, FrameWithAndWithoutAScene) {
    VNPostEffectManager manager;
    manager.initialize();
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    device->getD3DDevice()->clearCallLog();
    mgfx::CDX9Surface* backBuffer = device->getColorTarget(0);
    mgfx::CDX9Surface* scene = getRenderTargetTexture(0);
    ASSERT_NE(scene, nullptr);

    // With a scene: the scene manager resolves and opens the second target; the game-mode
    // manager ends it.
    ASSERT_TRUE(manager.beginSceneTarget(device, 0xFF336699u));
    EXPECT_EQ(device->getColorTarget(0), scene);
    manager.resolveSceneTarget(device);
    // The resolve pushes the scene a second time for its copy, so this also shows that the extra
    // push was popped.
    EXPECT_EQ(device->getColorTarget(0), backBuffer);
    EXPECT_EQ(manager.sourceTexture(), getRenderTexture(2));
    EXPECT_EQ(deviceCalls("StretchRect").size(), 1u);
    // Opened without a clear, so that drawing continues on top of the resolved scene.
    ASSERT_TRUE(manager.beginSecondTarget(device, false));
    EXPECT_EQ(device->getColorTarget(0), getRenderTargetTexture(2));
    manager.endSceneTarget(device);
    EXPECT_EQ(device->getColorTarget(0), backBuffer);
    EXPECT_EQ(manager.sourceTexture(), getRenderTexture(2));

    // Disabled: nothing is pushed, popped or copied.
    manager.setEnabled(false);
    // Emptied so that the calls of the enabled frame above do not count in the checks below.
    device->getD3DDevice()->clearCallLog();
    EXPECT_FALSE(manager.beginSceneTarget(device, 0));
    EXPECT_FALSE(manager.beginSecondTarget(device, true));
    manager.resolveSceneTarget(device);
    manager.endSceneTarget(device);
    manager.applyList(device, 2);
    EXPECT_TRUE(deviceCalls("SetRenderTarget").empty());
    EXPECT_TRUE(deviceCalls("StretchRect").empty());
    EXPECT_TRUE(deviceCalls("Clear").empty());
    EXPECT_EQ(device->getColorTarget(0), backBuffer);
    device->endScene();
}

TEST_F(ScenePostEffectPasses, MissingTargetsFailThePushes) {
    // Undoes the target creation of SetUp; the fixture's later release then runs with the targets
    // already gone.
    releaseRenderTargets();
    VNPostEffectManager manager;
    manager.initialize();
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    EXPECT_FALSE(manager.beginSceneTarget(device, 0));
    EXPECT_FALSE(manager.beginSecondTarget(device, true));
    // No pack is loaded in this test, so the base object has no effect to draw with.
    EXPECT_FALSE(manager.drawBase());
    device->endScene();
    // The base object itself is still created; only its effect is missing.
    EXPECT_EQ(manager.baseObject()->postEffect(), nullptr);
}

}  // namespace
}  // namespace vantor
