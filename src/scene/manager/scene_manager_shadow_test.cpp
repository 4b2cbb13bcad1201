// The scene manager's shadow casters: what reaches the mapper's bounds and which drawables get
// caster records in slot 28.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/scene/coordinator.h"
#include "gfx/scene/scene_context.h"
#include "gfx/services/shadow_map.h"
#include "scene/manager/scene_manager_test_support.h"
#include "scene/stage/field_stage.h"

namespace vantor {
namespace scene_manager_shadow_test {

// Keeps copies of the boxes it is fitted to (the box array lives in the work buffer) and answers
// the accumulate callback from a script.
class ShadowTestMapper : public mgfx::CShadowMapper {
public:
    ShadowTestMapper() : CShadowMapper(nullptr, nullptr) {}
    // The fixture holds the mapper by value, so dropping the last reference must not free it.
    void onFinalRelease() override {}
    bool resetBounds() override {
        ++resets;
        return true;
    }
    // Takes its copies during the call, because collectShadowCasters clears the array pointer and
    // the counts right after it. With a null array and a count of 0 the copied range is empty.
    bool fitToBoxes() override {
        fittedBoxes.assign(boxArray, boxArray + boxCount);
        fittedCapacity = boxCapacity;
        aligned = reinterpret_cast<std::uintptr_t>(boxArray) % 16 == 0;
        fittedKind = lightKind;
        fittedLight = lightVectorA;
        fittedEye[0] = viewCamera.eye[0];
        fittedEye[1] = viewCamera.eye[1];
        fittedEye[2] = viewCamera.eye[2];
        boxCount = 0;
        return !fittedBoxes.empty();
    }
    // Records what it was asked for before it may refuse, so a test can check the arguments either
    // way. The pointer to a member of this class is cast to the base class's callback type, which
    // works because it is called on an object of this class.
    mgfx::ShadowObjectCallback getAccumulateCallback(std::int32_t kind, mgfx::SShadowWorkBuffer*,
                                                     std::uint32_t count) override {
        askedKind = kind;
        askedCount = count;
        if (!handsAccumulate) return nullptr;
        return static_cast<mgfx::ShadowObjectCallback>(&ShadowTestMapper::accumulate);
    }
    // Hands out the same function as the accumulate callback. The caster job does not call it
    // through this pointer, so casterTests counts accumulate calls alone.
    mgfx::ShadowObjectCallback getTestCallback(std::int32_t) override {
        if (!handsTest) return nullptr;
        return static_cast<mgfx::ShadowObjectCallback>(&ShadowTestMapper::accumulate);
    }
    void finishFit() override { ++finishes; }

    // A plain int is enough for the count even with several threads, since runCasterJob makes this
    // call under boundsLock.
    std::uint32_t accumulate(const Matrix4& box) {
        ++casterTests;
        return mask(box);
    }

    // Setting this or handsTest to false makes the matching getter return null, which must
    // suppress the caster pass.
    bool handsAccumulate = true;
    bool handsTest = true;
    // Decides the answer for each box. The default of 1 lets every caster through, and 0 makes
    // runCasterJob skip the drawable. It is a plain function pointer, so a test can only assign
    // lambdas without captures.
    std::uint32_t (*mask)(const mgfx::SShadowCasterBox&) = [](const mgfx::SShadowCasterBox&) {
        return 1u;
    };
    // Replaced by each fit, but left alone when no fit runs. A test that collects twice clears it
    // in between where old boxes could hide a missing fit.
    std::vector<mgfx::SShadowCasterBox> fittedBoxes;
    std::uint32_t fittedCapacity = 0;
    bool aligned = false;
    std::int32_t fittedKind = 0;
    Vector4 fittedLight{};
    float fittedEye[3] = {};
    std::int32_t askedKind = 0;
    std::uint32_t askedCount = 0;
    int resets = 0;
    int casterTests = 0;
    int finishes = 0;
};

class ShadowTestStage : public VNFieldStage {
public:
    void addShadowCasters(mgfx::SShadowCasterBounds& bounds) override {
        mgfx::SShadowCasterBox box{};
        box.m[15] = 1.0f;
        // An x position that no drawable in these tests has, so the stage's box can be recognised
        // among the others.
        box.m[12] = 77.0f;
        bounds.add(box);
    }
};

class SceneManagerShadowTest : public scene_test::SceneFrameTest {
protected:
    void SetUp() override {
        SceneFrameTest::SetUp();
        if (HasFatalFailure()) return;
        // The mapper is global state that collectShadowCasters reads through getShadowMapper.
        setShadowMapper(&mapper);
    }
    void TearDown() override {
        // Must be undone before the fixture is destroyed, or the global pointer would lead to a
        // dead mapper in the next test.
        setShadowMapper(nullptr);
        SceneFrameTest::TearDown();
    }
    // One directional light pointing straight down. Without a light, collectShadowCasters returns
    // before it touches the mapper.
    VNSceneManager& makeLitManager() {
        VNSceneManager& m = makeManager();
        const float light[8] = {0.0f, -1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        m.sceneContext->setDirectionalLights(1, light);
        return m;
    }
    // Build, then collect, as a frame does.
    void collect(VNSceneManager& m) {
        // Has to come first: it brings the drawables' view state and depth buckets up to date, and
        // collectShadowCasters only reads them.
        m.buildRenderLists();
        m.collectShadowCasters();
    }
    mgfx::CSceneCoordinatorTemplate<mgfx::SPrimSetEntry>& shadowSlot(VNSceneManager& m) {
        // Follows the same cast as the manager does, so a slot of the wrong type gives a null
        // pointer here.
        return *dynamic_cast<mgfx::CSceneCoordinatorTemplate<mgfx::SPrimSetEntry>*>(
            m.coordinators[VNSceneManager::kShadowSlot]);
    }

    ShadowTestMapper mapper;
};

TEST_F(SceneManagerShadowTest, CasterDistanceKeepsTheEdgeAndDropsBeyondIt) {
    VNSceneManager& m = makeLitManager();
    // With culling on, the drawable behind the camera could count as out of view and fail for that
    // reason instead of for its distance.
    m.cullingEnabled = false;
    // The camera looks along +z from z = -10: view depth = z + 10.
    add(0, 10.0f);   // depth 20
    add(0, 15.0f);   // depth 25
    add(0, -35.0f);  // depth -25
    m.shadowCasterDistance = 20.0f;
    collect(m);
    ASSERT_EQ(mapper.fittedBoxes.size(), 2u);  // one caster and the camera box
    EXPECT_FLOAT_EQ(mapper.fittedBoxes[0].m[14], 10.0f);
    // The distance test comes before the accumulate call, so the two distant drawables do not
    // reach the mapper at all.
    EXPECT_EQ(mapper.casterTests, 1);
    EXPECT_EQ(shadowSlot(m).primSetCount(), 1u);
    EXPECT_EQ(mapper.finishes, 1);

    m.shadowCasterDistance = -1.0f;  // no limit
    mapper.fittedBoxes.clear();
    collect(m);
    // Three drawables and the camera box.
    EXPECT_EQ(mapper.fittedBoxes.size(), 4u);
    EXPECT_EQ(shadowSlot(m).primSetCount(), 3u);
}

// Five boxes would be possible: four drawables and the camera. The one without a shadow and the
// clear one add none, which leaves withParts, lightMapped and the camera box.
TEST_F(SceneManagerShadowTest, PartsCastInsteadOfTheMainModelAndLightMapsOnlyWidenTheBounds) {
    VNSceneManager& m = makeLitManager();
    scene_test::FrameTestDrawable& withParts = add(0);
    addPart(withParts, true);
    addPart(withParts, true);
    addPart(withParts, false);
    // In list 1, at z = 3, so its box can be told from the one at z = 0.
    scene_test::FrameTestDrawable& lightMapped = add(1, 3.0f);
    scene_test::FrameTestDrawable& noShadow = add(0);
    noShadow.castsShadow = false;
    scene_test::FrameTestDrawable& clear = add(0);
    clear.color.w = 0.0f;  // no bounds, but still a caster record
    collect(m);
    // The camera box last; the drawables in list order (list 0, then list 1).
    ASSERT_EQ(mapper.fittedBoxes.size(), 3u);
    EXPECT_FLOAT_EQ(mapper.fittedBoxes[1].m[14], 3.0f);  // the light-mapped one
    // Two visible parts and the transparent one: three records, none for the light map.
    EXPECT_EQ(shadowSlot(m).primSetCount(), 3u);
    (void)lightMapped;
}

TEST_F(SceneManagerShadowTest, OutOfViewCastsUnlessItsBonesAreFrozen) {
    VNSceneManager& m = makeLitManager();
    auto outside = [&]() -> scene_test::FrameTestDrawable& {
        scene_test::FrameTestDrawable& d = add(0);
        d.cullFlags = 1;
        // A box reaching only 1 unit from its centre at x = 1000 lies far to the side of what the
        // camera sees.
        d.bounds.centre = {1000.0f, 0.0f, 0.0f, 0.0f};
        d.bounds.axes[0][0] = d.bounds.axes[1][1] = d.bounds.axes[2][2] = 1.0f;
        d.bounds.halfExtents = {1.0f, 1.0f, 1.0f, 0.0f};
        return d;
    };
    scene_test::FrameTestDrawable& moving = outside();
    scene_test::FrameTestDrawable& frozen = outside();
    // The only difference between the two drawables, so it alone explains why one casts and the
    // other does not.
    frozen.bonesFrozen = true;
    collect(m);
    EXPECT_FALSE(moving.inView);
    EXPECT_FALSE(frozen.inView);
    EXPECT_EQ(mapper.fittedBoxes.size(), 1u);  // out of view: no bounds, only the camera box
    EXPECT_EQ(mapper.casterTests, 1);          // only the moving one is a candidate
    EXPECT_EQ(shadowSlot(m).primSetCount(), 1u);
}

TEST_F(SceneManagerShadowTest, TheCameraBoxSpansEyeAndTargetWithTheirDistance) {
    VNSceneManager& m = makeLitManager();
    const float eye[4] = {0.0f, 10.0f, 0.0f, 1.0f};
    const float target[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The view runs straight down the y axis, so up has to point elsewhere, here along z.
    const float up[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    camera.setup(eye, target, up, 0.0f, 1.0f, 0.1f, 100.0f, 1.0f, 1.0f);
    collect(m);
    ASSERT_EQ(mapper.fittedBoxes.size(), 1u);
    const mgfx::SShadowCasterBox& box = mapper.fittedBoxes[0];
    // (-10, -10, -10) to (10, 20, 10): half extents 10, 15, 10 around (0, 5, 0).
    const float expected[16] = {10, 0, 0, 0, 0, 15, 0, 0, 0, 0, 10, 0, 0, 5, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(box.m[i], expected[i]) << i;

    m.shadowBoundsScale = 0.5f;
    collect(m);
    // Half of the 20 units between -5 and 15.
    EXPECT_FLOAT_EQ(mapper.fittedBoxes[0].m[5], 10.0f);  // u = 5: y from -5 to 15
}

TEST_F(SceneManagerShadowTest, NoMapperNoLightOrNoCallbackCollectsNothing) {
    // The counters of the mapper run on through this whole test, so later expectations include
    // what earlier steps added.
    VNSceneManager& m = makeManager();  // no directional light
    add(0);
    collect(m);
    EXPECT_TRUE(mapper.fittedBoxes.empty());
    // Still 0 because the light is checked before resetBounds is called.
    EXPECT_EQ(mapper.resets, 0);
    EXPECT_EQ(mapper.casterTests, 0);
    EXPECT_EQ(shadowSlot(m).primSetCount(), 0u);

    const float light[8] = {0.0f, -1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    m.sceneContext->setDirectionalLights(1, light);
    setShadowMapper(nullptr);
    collect(m);
    EXPECT_TRUE(mapper.fittedBoxes.empty());
    // Back at its value between frames: the early return has released the work frame it opened.
    EXPECT_EQ(m.workBufferUsed, 1u);

    // An object outside the light volume gets no caster record.
    setShadowMapper(&mapper);
    mapper.mask = [](const mgfx::SShadowCasterBox&) { return 0u; };
    collect(m);
    // The drawable was tested once, and the answer of 0 kept it out of the slot. The pass itself
    // ran, so finishFit was called.
    EXPECT_EQ(mapper.casterTests, 1);
    EXPECT_EQ(mapper.finishes, 1);
    EXPECT_EQ(shadowSlot(m).primSetCount(), 0u);

    // Without either callback there is no culling pass and no finishFit; the fit still runs.
    mapper.mask = [](const mgfx::SShadowCasterBox&) { return 1u; };
    // The first round withholds the accumulate callback, the second the test callback. casterTests
    // and finishes stay at the 1 left by the step before.
    for (const bool accumulate : {false, true}) {
        mapper.handsAccumulate = accumulate;
        mapper.handsTest = !accumulate;
        mapper.fittedBoxes.clear();
        collect(m);
        // The drawable and the camera box.
        EXPECT_EQ(mapper.fittedBoxes.size(), 2u) << accumulate;
        EXPECT_EQ(mapper.casterTests, 1) << accumulate;
        EXPECT_EQ(mapper.finishes, 1) << accumulate;
        EXPECT_EQ(shadowSlot(m).primSetCount(), 0u) << accumulate;
        EXPECT_EQ(m.workBufferUsed, 1u) << accumulate;
    }
}

TEST_F(SceneManagerShadowTest, TheMapperGetsTheViewerTheLightAndAFrameArray) {
    // The 6 comes back as the box capacity and as the count passed to getAccumulateCallback.
    VNSceneManager& m = makeManager(6);
    // Length 2, so the expected direction is (0.6, -0.8, 0). The w of 0.5 must not survive.
    const float light[8] = {1.2f, -1.6f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f};  // made unit
    m.sceneContext->setDirectionalLights(1, light);
    // A different starting value, so finding 1 later shows that the manager set it.
    mapper.lightKind = 3;
    add(0);
    collect(m);
    EXPECT_EQ(mapper.resets, 1);
    EXPECT_EQ(mapper.fittedKind, 1);
    EXPECT_FLOAT_EQ(mapper.fittedLight.x, 0.6f);
    EXPECT_FLOAT_EQ(mapper.fittedLight.y, -0.8f);
    EXPECT_FLOAT_EQ(mapper.fittedLight.z, 0.0f);
    EXPECT_FLOAT_EQ(mapper.fittedLight.w, 0.0f);  // a direction
    EXPECT_FLOAT_EQ(mapper.fittedEye[2], -10.0f);
    EXPECT_EQ(mapper.fittedCapacity, 6u);
    EXPECT_TRUE(mapper.aligned);
    EXPECT_EQ(mapper.askedKind, 1);
    EXPECT_EQ(mapper.askedCount, 6u);
    // The caller keeps both callbacks in the mapper; the array does not outlive the frame.
    EXPECT_NE(mapper.accumulateCallback, nullptr);
    EXPECT_NE(mapper.testCallback, nullptr);
    EXPECT_EQ(mapper.boxArray, nullptr);
    EXPECT_EQ(mapper.boxCapacity, 0u);
    EXPECT_EQ(m.workBufferUsed, 1u);
}

TEST_F(SceneManagerShadowTest, TheStageAddsItsBlocksBeforeTheDrawables) {
    VNSceneManager& m = makeLitManager();
    ShadowTestStage stage;
    m.fieldStage = &stage;
    add(0);
    collect(m);
    ASSERT_EQ(mapper.fittedBoxes.size(), 3u);
    // Index 0 shows that the stage came first; one drawable and the camera follow.
    EXPECT_FLOAT_EQ(mapper.fittedBoxes[0].m[12], 77.0f);
}

TEST_F(SceneManagerShadowTest, BoundsNeverPassTheirCapacity) {
    VNSceneManager& m = makeManager(4);
    const float light[8] = {0.0f, -1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    m.sceneContext->setDirectionalLights(1, light);
    // The drawables at z = 0 to 3 fill the four places, and the other six are dropped without
    // writing past the array.
    for (int i = 0; i < 10; ++i) add(0, static_cast<float>(i));
    collect(m);
    EXPECT_EQ(mapper.fittedBoxes.size(), 4u);  // the camera box did not fit either
    EXPECT_LE(shadowSlot(m).primSetCount(), 4u);
}

// Runs every worker on its own thread at once.
void shadowTestThreads(void*, std::uint32_t count, void (*work)(void*, std::uint32_t),
                       void* context) {
    std::vector<std::thread> threads;
    for (std::uint32_t w = 0; w < count; ++w) threads.emplace_back(work, context, w);
    // Joining before the return is essential, because the manager's job counter lives on the stack
    // of the caller.
    for (std::thread& t : threads) t.join();
}

// Collects the same scene with one worker and then with four, and compares results that must not
// depend on timing.
TEST_F(SceneManagerShadowTest, SeveralWorkersGiveTheSameFrameAsOne) {
    VNSceneManager& m = makeLitManager();
    for (int i = 0; i < 48; ++i) {
        scene_test::FrameTestDrawable& d = add(0, static_cast<float>(i % 11), i % 10);
        // Every fourth drawable gets one part, visible only when i is a multiple of 8. Number 4
        // thus has a hidden part and casts nothing, while number 16, at z = 5, casts through its
        // part.
        if (i % 4 == 0) addPart(d, i % 8 == 0);
        d.castsShadow = i % 5 != 0;
    }
    // The answer depends on the box alone, so the order in which threads ask cannot change it. It
    // admits z = 5 and refuses z = 6.
    mapper.mask = [](const mgfx::SShadowCasterBox& box) { return box.m[14] < 6.0f ? 1u : 0u; };
    collect(m);
    const std::uint32_t oneCasters = shadowSlot(m).primSetCount();
    const unsigned long onePasses = m.passMask.to_ulong();
    std::vector<std::uint32_t> oneBuckets;
    // Copied now, because the second collect writes the same fields again.
    for (auto& d : drawables) oneBuckets.push_back(d->depthBucket);
    EXPECT_GT(oneCasters, 0u);

    m.workers = {&shadowTestThreads, nullptr, 4};
    collect(m);
    // Counts are compared and not the chains, whose order inside a bucket may differ between
    // threads.
    EXPECT_EQ(shadowSlot(m).primSetCount(), oneCasters);
    EXPECT_EQ(m.passMask.to_ulong(), onePasses);
    std::vector<std::uint32_t> manyBuckets;
    for (auto& d : drawables) manyBuckets.push_back(d->depthBucket);
    EXPECT_EQ(manyBuckets, oneBuckets);
    // One for each of the two collects. A higher number would mean that two workers had handled
    // the same drawable in one frame.
    for (auto& d : drawables) EXPECT_EQ(d->bones.load(), 2);
}

}  // namespace scene_manager_shadow_test
}  // namespace vantor
