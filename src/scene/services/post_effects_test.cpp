// Post effects end to end: engine start creates the system and its creator, a writer-made pack
// loads through the resource service, and the list walk runs its objects over an image.
#include "scene/services/post_effects.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "gfx/device/posteffect/texture_creator.h"
#include "gfx/posteffect/posteffect.h"
#include "gfx/posteffect/posteffect_system.h"
#include "scene/services/engine_scene.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service_test_support.h"
#include "testing/known_answer.h"
#include "testing/resource_archive_writer.h"
#include "testing/zps_writer.h"

namespace vantor {
namespace {

// The call log with object numbers renumbered by first appearance (#1, #2, ...): the device's
// numbers count every object of the process, so they depend on what ran before.
std::string postEffectLogIds(const std::string& log) {
    std::map<std::string, int> ids;
    std::string out;
    for (std::size_t i = 0; i < log.size();) {
        if (log[i] != '#') {
            out += log[i++];
            continue;
        }
        std::size_t end = i + 1;
        while (end < log.size() && std::isdigit(static_cast<unsigned char>(log[end]))) ++end;
        const std::string number = log.substr(i + 1, end - i - 1);
        // A # with no digits after it is copied as it stands.
        if (number.empty()) {
            out += log[i++];
            continue;
        }
        // emplace leaves an existing entry alone, so a number seen before keeps its first id; a
        // new one gets the map's size before the insertion plus 1.
        const auto found = ids.emplace(number, static_cast<int>(ids.size()) + 1).first;
        out += "#" + std::to_string(found->second);
        i = end;
    }
    return out;
}

// Runs each test with the post-effect system made on top of the base fixture's device.
class ScenePostEffects : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before the device is used.
        if (HasFatalFailure()) return;
        createRenderTargets(64, 32, 0);
    }
    void releaseServices() override {
        releaseRenderTargets();
        EXPECT_EQ(mgfx::CPostEffectSystem::getInstance(), nullptr);
    }
};

TEST_F(ScenePostEffects, RenderTargetsBringTheSystemAndItsCreator) {
    mgfx::CPostEffectSystem* system = mgfx::CPostEffectSystem::getInstance();
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->getTextureCreator(), nullptr);
    // This goes through the registered loader, whereas getInstance asks the system class directly;
    // both must agree before and after the release.
    EXPECT_EQ(currentPostEffectSystem(), system);
    releaseRenderTargets();
    EXPECT_EQ(mgfx::CPostEffectSystem::getInstance(), nullptr);
    EXPECT_EQ(currentPostEffectSystem(), nullptr);
    // A second creation after a release works the same.
    createRenderTargets(64, 32, 0);
    EXPECT_NE(mgfx::CPostEffectSystem::getInstance(), nullptr);
}

// Loads a pack of two effects, compares the device calls of a two-object walk with a stored log,
// then walks over an image taken from the pool.
TEST_F(ScenePostEffects, PackLoadsAndTheListWalkRunsBothObjects) {
    z64test::ZpsPlan tinted = z64test::zpsSmallPlan();
    const std::vector<z64test::ResourceItem> items = {
        {"pe_copy", z64test::zpsFile(z64test::zpsSmallPlan("3100")), 0},
        {"pe_tint", z64test::zpsFile(tinted), 0}};
    writeResource("pe/pack.vantor", z64test::resourceArchive(items));
    VNResourceHandle* pack = requestPostEffectPack("pe/pack.vantor", 1);
    ASSERT_EQ(pack->wait(), RESOURCE_LOADED);
    ASSERT_EQ(pack->subHandles().size(), 2u);

    VNPostEffectObject first;
    VNPostEffectObject second;
    ASSERT_TRUE(first.loadPostEffect("pe_copy"));
    ASSERT_TRUE(second.loadPostEffect("pe_tint"));
    // A name that was never loaded must fail without disturbing the two loaded objects.
    EXPECT_FALSE(VNPostEffectObject().loadPostEffect("pe_missing"));
    const float color[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    // The size passed is that of the whole array, four floats, so color must stay an array here
    // and not become a pointer.
    ASSERT_TRUE(second.container()->setParameterByName("g_vColor", color, sizeof color));

    mgfx::CDX9Texture* input = device->createTexture(64, 32, 1, mgfx::FORMAT_A8R8G8B8, 0, 0);
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    // Cleared after beginScene, so the log holds nothing from loading, creating the input or
    // opening the scene. It is read after endScene, so whatever endScene calls is part of the
    // expected text.
    device->getD3DDevice()->clearCallLog();
    VNPostEffectObject* const list[2] = {&first, &second};
    mgfx::CDX9Texture* result = VNPostEffectManager::applyList(list, 2, input);
    device->endScene();
    ASSERT_NE(result, nullptr);
    // With two objects the result is the second work target; getting the input back would mean
    // that nothing was drawn.
    EXPECT_NE(result, input);
    std::string log;
    for (const std::string& line : device->getD3DDevice()->callLog()) log += line + "\n";
    const std::vector<std::uint8_t> expected =
        z64test::readKnownAnswer("src/scene/services/testdata/post_effect_list.log");
    // Both sides are renumbered, so the stored log may carry the object numbers of any earlier
    // run.
    EXPECT_EQ(postEffectLogIds(log),
              postEffectLogIds(std::string(expected.begin(), expected.end())));
    // On a failure the raw log is written to the test's temporary folder, where it can be compared
    // with the stored one.
    if (::testing::Test::HasFailure()) {
        std::ofstream(::testing::TempDir() + "post_effect_list.log") << log;
    }
    // A walk over an image from the pool (an earlier walk's, say) never draws into its own
    // source, even when that image is the pool's first.
    mgfx::IPostEffectTextureCreator* creator =
        mgfx::CPostEffectSystem::getInstance()->getTextureCreator();
    creator->beginFrame();
    // Uses the same size, format and flags as applyList does for an input like this, so the walk's
    // first request can match this very texture.
    mgfx::CDX9Texture* pooled =
        creator->obtainTexture(64, 32, mgfx::FORMAT_A8R8G8B8, 0, true, false, 3);
    ASSERT_NE(pooled, nullptr);
    VNPostEffectObject* const one[1] = {&first};
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    // applyList calls beginFrame again itself, which is what can make the pool offer the pooled
    // image a second time.
    mgfx::CDX9Texture* again = VNPostEffectManager::applyList(one, 1, pooled);
    device->endScene();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, pooled);
    // Each of these four textures carries one reference owned by the test, including the two
    // returned by applyList.
    again->release();
    pooled->release();
    result->release();
    input->release();
    // Released by hand so that the objects drop their effects and containers before the pack goes;
    // their destructors would run only after the pack's release.
    first.release();
    second.release();
    pack->release();
}

// Runs one manager through missing, shortened, altered and finally good files, which also shows
// that a failed initialize does not block a later one.
TEST_F(ScenePostEffects, BaseEffectsNeedTheirFiles) {
    VNPostEffectManager manager;
    EXPECT_FALSE(manager.initialize());  // not in this data folder
    // Damaged files (cut short, or a wrong tag) fail the same way.
    for (const z64test::ZpsSampleFile& f : z64test::zpsSampleEffects()) {
        // Works on a copy, so the sample's own bytes stay whole for the later rounds.
        std::vector<std::uint8_t> bytes = f.bytes;
        bytes.resize(bytes.size() / 2);
        writeResource(f.name, bytes);
    }
    EXPECT_FALSE(manager.initialize());
    for (const z64test::ZpsSampleFile& f : z64test::zpsSampleEffects()) {
        std::vector<std::uint8_t> bytes = f.bytes;
        // Flipping every bit of the first byte guarantees a different value whatever it was, while
        // the length stays right.
        bytes[0] ^= 0xFF;
        writeResource(f.name, bytes);
    }
    EXPECT_FALSE(manager.initialize());
    // After a failure the base object must be empty, not left with part of an effect.
    EXPECT_EQ(manager.baseObject(0).effect(), nullptr);
    for (const z64test::ZpsSampleFile& f : z64test::zpsSampleEffects())
        writeResource(f.name, f.bytes);
    // Succeeds on the same manager because initialize first releases the handles left by the
    // failed attempts.
    ASSERT_TRUE(manager.initialize());
    EXPECT_NE(manager.baseObject(0).effect(), nullptr);
    EXPECT_NE(manager.baseObject(1).container(), nullptr);
    manager.release();
}

}  // namespace
}  // namespace vantor
