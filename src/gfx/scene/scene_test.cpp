// The scene: shader slots and keys, opening and closing, render passes and the override shader,
// light-context switching as the state manager sees it, the fixed context with its fog, and the
// binding of model shader references.
#include "gfx/scene/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/model/camera.h"
#include "gfx/scene/render_pass.h"
#include "gfx/scene/scene_context.h"
#include "gfx/shader/shader_classes.h"
#include "system/mgfx/string_hash.h"
#include "testing/failing_allocator.h"
#include "testing/test_model_builder.h"
#include "testing/test_shader.h"

namespace {

using mgfx::CScene;
using mgfx::CSceneContext;
using mgfx::CShaderStateManager;
using mgfx::SFogRecord;
using z64test::TestShader;

// Drives scenes on a test device and checks what the state manager, the reference counts and the
// call logs show after each step. The fixture makes the state manager, a scene that is still
// closed and a base context; tests that need an open scene call open(). Listener, pass and shader
// doubles append short texts to a vector, so one comparison covers both the calls and their order.
// Shaders and contexts made through the fixture's helpers are released in TearDown, where a count
// other than zero reveals a reference that a scene failed to drop.
class SceneLoggingListener : public mgfx::ISceneListener {
public:
    // The object lives on a test's stack and takes a reference to itself, so a scene that drops
    // its own never brings the count to zero. Held by two scenes, it reads 3.
    explicit SceneLoggingListener(std::vector<std::string>* log) : m_log(log) { addRef(); }
    // Short texts: GCC 12 at -O3 misreads longer literals pushed here as out of bounds.
    void onSceneBegin(CScene& scene) override {
        // Logging isOpen() records whether the scene had already changed its state when it called
        // the listener.
        m_log->push_back(scene.isOpen() ? "begin open=1" : "begin open=0");
    }
    void onSceneEnd(CScene& scene) override {
        m_log->push_back(scene.isOpen() ? "end open=1" : "end open=0");
    }
    // Nothing to free: the tests create this object as a local variable.
    void onFinalRelease() override {}

private:
    std::vector<std::string>* m_log;
};

// A render pass whose begin result and scene state a test can set. It counts its own reference as
// the listener does, and it also serves as a plain counted object for the resource table.
class SceneLoggingPass : public mgfx::IRenderPass {
public:
    explicit SceneLoggingPass(std::vector<std::string>* log) : m_log(log) { addRef(); }
    bool begin(mgfx::CDX9GraphicsDevice* device, void* argument) override {
        // The argument is printed as a number, so a test passes a small integer as the pointer: 7
        // gives "pass begin arg=7 device".
        m_log->push_back(
            "pass begin arg=" + std::to_string(reinterpret_cast<std::uintptr_t>(argument)) +
            (device ? " device" : " none"));
        return beginResult;
    }
    void end(mgfx::CDX9GraphicsDevice*) override { m_log->push_back("pass end"); }
    void onFinalRelease() override {}
    // Null by default, which means the pass brings no scene state of its own.
    const void* sceneState() const override { return ownState; }
    bool beginResult = true;
    const void* ownState = nullptr;

private:
    std::vector<std::string>* m_log;
};

// Leaves the scene closed after SetUp, so tests can check what is refused before opening and can
// open with fog or without.
class GfxSceneTest : public mgfx::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        manager = CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        scene = mgfx::createScene(device, nullptr);
        ASSERT_NE(scene, nullptr);
        base = makeContext(0x8082);
        // Later expectations rest on these values: two directional lights, three point lights and
        // an ambient of 0.1.
        base->setDirectionalLights(2, dirLights);
        base->setPointLights(3, pointLights);
        const float ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
        base->setAmbientLight(ambient);
    }
    // The scene goes first because it may still hold shaders, contexts and the manager; released
    // later, it would keep their counts above zero. The null checks serve tests that release the
    // scene or the manager themselves and clear the pointer.
    void TearDown() override {
        if (scene) {
            EXPECT_EQ(scene->release(), 0);
        }
        for (CSceneContext* c : contexts) EXPECT_EQ(c->release(), 0);
        for (TestShader* s : shaders) EXPECT_EQ(s->release(), 0);
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
        DeviceTest::TearDown();
    }

    // The fixture keeps the one reference from creation, so a count of 1 means that no scene holds
    // the context.
    CSceneContext* makeContext(std::uint32_t capacity,
                               CSceneContext::Mode mode = CSceneContext::MODE_REPLACE) {
        CSceneContext* c = mgfx::createSceneContext(capacity, nullptr);
        EXPECT_NE(c, nullptr);
        c->setMode(mode);
        contexts.push_back(c);
        return c;
    }
    // Starts at a count of 1, held for the fixture. Each slot that takes the shader adds one, and
    // so does the override. The log may be null when a test does not look at the calls.
    TestShader* makeShader(std::vector<std::string>* log = nullptr) {
        TestShader* s = TestShader::create(device, manager, nullptr, nullptr, 1, log);
        EXPECT_NE(s, nullptr);
        shaders.push_back(s);
        return s;
    }
    bool open(const SFogRecord* fog = nullptr) { return scene->beginScene(state, fog, base); }

    CShaderStateManager* manager = nullptr;
    CScene* scene = nullptr;
    CSceneContext* base = nullptr;
    std::vector<CSceneContext*> contexts;
    std::vector<TestShader*> shaders;
    mgfx::SSceneState state{};
    // Eight floats for each directional light, so this array holds two.
    float dirLights[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Sixteen floats for each point light, so 48 make three; those not listed are zero.
    float pointLights[48] = {21, 22, 23};
};

// ---- Slots and keys ------------------------------------------------------------------------

TEST_F(GfxSceneTest, NameKeysCountThirtyThreeCharactersAndHexAfterAtSign) {
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
    ASSERT_EQ(forty.size(), 40u);
    scene->setShaderName(4, forty.c_str());
    // Only the first 33 characters count: a name differing after them has the same key.
    std::string other = forty.substr(0, 33) + "0000000";
    // The two names share their first 33 characters and differ in the last seven, so equal keys
    // show that the rest is left out of the hash.
    EXPECT_EQ(scene->shaderKey(4), mgfx::hashString31(other.c_str(), 33));
    EXPECT_NE(scene->shaderKey(4), mgfx::hashString31(forty.c_str(), 40));
    EXPECT_EQ(scene->findShaderSlot(mgfx::hashString31(other.c_str(), 33)), 4);

    scene->setShaderName(9, "@1A2B");
    // After the at sign the text is read as a hexadecimal number and becomes the key itself,
    // without hashing.
    EXPECT_EQ(scene->shaderKey(9), 0x1A2Bu);
    EXPECT_EQ(scene->findShaderSlot(0x1A2B), 9);
    // "a": 97 + 97 * 31.
    scene->setShaderName(200, "a");
    EXPECT_EQ(scene->shaderKey(200), 3104u);
    scene->setShaderName(201, "");
    EXPECT_EQ(scene->shaderKey(201), 0u);
    EXPECT_EQ(scene->findShaderSlot(0xDEAD), -1);
    // The first slot with a key wins; slot 0 holds key 0 from creation.
    scene->setShaderKey(12, 0x1A2B);
    EXPECT_EQ(scene->findShaderSlot(0x1A2B), 9);
    EXPECT_EQ(scene->findShaderSlot(0), 0);
}

TEST_F(GfxSceneTest, SetShaderEndsTheCurrentShaderAndHoldsReferences) {
    std::vector<std::string> log;
    TestShader* a = makeShader(&log);
    TestShader* b = makeShader(&log);
    scene->setShader(3, a);
    // One reference is the fixture's and one the slot's.
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_TRUE(scene->bindShader(a));
    EXPECT_TRUE(scene->bindShader(a));  // current already: not begun again
    scene->setShader(3, b);
    // Two binds give a single begin, and the detach comes from setShader, which ends the current
    // shader before its slot lets go of it.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "detach"}));
    EXPECT_EQ(scene->currentShader(), nullptr);
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getRefCount(), 2);
    // Slot 256 belongs to the override shader, so setShader ignores the number and takes no
    // reference.
    scene->setShader(256, a);  // not a numbered slot
    EXPECT_EQ(a->getRefCount(), 1);
    // The kind factory's store interface is the same pair.
    mgfx::IShaderSlotStore& store = *scene;
    store.setShaderSlot(7, a);
    store.setShaderSlotName(7, "TOON");
    EXPECT_EQ(scene->shader(7), a);
    EXPECT_EQ(scene->findShaderSlot(mgfx::shaderSlotKey("TOON")), 7);

    // A shader whose begin fails does not become current.
    b->activateResult = false;
    EXPECT_FALSE(scene->bindShader(b));
    EXPECT_EQ(scene->currentShader(), nullptr);
    // Binding null succeeds even when no shader is current.
    EXPECT_TRUE(scene->bindShader(nullptr));
}

TEST_F(GfxSceneTest, CopyShadersTakesSlotsKeysAndListener) {
    std::vector<std::string> log;
    SceneLoggingListener listener(&log);
    TestShader* a = makeShader();
    TestShader* old = makeShader();
    CScene* source = mgfx::createScene(device, nullptr);
    ASSERT_NE(source, nullptr);
    source->setShader(10, a);
    source->setShaderName(10, "LIST_A");
    source->setListener(&listener);
    scene->setShader(10, old);
    // Slot 11 is empty in the source, so this shows that copying also clears slots and does not
    // merely fill them.
    scene->setShader(11, old);
    scene->copyShaders(*source);
    EXPECT_EQ(scene->shader(10), a);
    EXPECT_EQ(scene->shader(11), nullptr);
    EXPECT_EQ(scene->findShaderSlot(mgfx::hashString31("LIST_A", 33)), 10);
    EXPECT_EQ(scene->listener(), &listener);
    // The fixture, the source's slot and the copied slot hold one reference each.
    EXPECT_EQ(a->getRefCount(), 3);
    // The shader sat in slots 10 and 11, and both references must be gone.
    EXPECT_EQ(old->getRefCount(), 1);
    EXPECT_EQ(listener.getRefCount(), 3);
    EXPECT_EQ(source->release(), 0);
    EXPECT_EQ(a->getRefCount(), 2);
    // The listener is a local variable and ends before TearDown releases the scene, so it has to
    // be taken off here.
    scene->setListener(nullptr);
    EXPECT_EQ(listener.getRefCount(), 1);
}

TEST_F(GfxSceneTest, ReleaseDropsEveryHeldReference) {
    TestShader* a = makeShader();
    // A null log will do because this pass is only stored as a resource and never begun.
    SceneLoggingPass resource(nullptr);
    scene->setShader(0, a);
    scene->setShader(255, a);
    scene->setResource(255, &resource);
    scene->setResource(256, &resource);  // past the table: ignored
    EXPECT_EQ(resource.getRefCount(), 2);
    const std::int32_t deviceRefs = device->getRefCount();
    ASSERT_TRUE(open());
    ASSERT_TRUE(scene->setOverrideShader(a));
    // Four references: the fixture's, one for slot 0, one for slot 255 and one for the override.
    EXPECT_EQ(a->getRefCount(), 4);
    // The scene is released while still open, so its release also has to do what endScene would:
    // drop the override, the base context and its hold on the manager.
    EXPECT_EQ(scene->release(), 0);
    // Keeps TearDown from releasing the scene a second time.
    scene = nullptr;
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(resource.getRefCount(), 1);
    EXPECT_EQ(device->getRefCount(), deviceRefs - 1);
    EXPECT_EQ(base->getRefCount(), 1);
    // The view record was part of the scene that has just gone, yet the manager must still have a
    // view to offer.
    EXPECT_NE(manager->view(), nullptr);
}

TEST_F(GfxSceneTest, CreationTagsItsBlockAndFailsCleanly) {
    z64test::FailingAllocator allocator;
    const std::int32_t deviceRefs = device->getRefCount();
    CScene* made = mgfx::createScene(device, &allocator);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getRefCount(), 1);
    EXPECT_EQ(device->getRefCount(), deviceRefs + 1);
    EXPECT_GE(allocator.getTagUsedSize(7), sizeof(CScene));
    // One live block shows that the scene takes a single allocation; it must be back after the
    // release.
    EXPECT_EQ(allocator.live(), 1);
    EXPECT_EQ(made->release(), 0);
    EXPECT_EQ(allocator.live(), 0);
    EXPECT_EQ(device->getRefCount(), deviceRefs);

    // A refused allocation and a null device both answer null, and the unchanged device count
    // shows that a failed creation keeps no reference.
    z64test::FailingAllocator refusing(0);
    EXPECT_EQ(mgfx::createScene(device, &refusing), nullptr);
    EXPECT_EQ(mgfx::createScene(nullptr, &allocator), nullptr);
    EXPECT_EQ(device->getRefCount(), deviceRefs);
    EXPECT_EQ(allocator.live(), 0);
}

TEST_F(GfxSceneTest, MotionBlurShadersAreRecognised) {
    mgfx::SShaderCreateInfo info;
    info.device = device;
    info.stateManager = manager;
    info.ownTable = mgfx::CMotionBlurShader::ownParameterTable();
    mgfx::CMotionBlurShader* blur = mgfx::createShader<mgfx::CMotionBlurShader>(info);
    ASSERT_NE(blur, nullptr);
    EXPECT_TRUE(mgfx::isMotionBlurShader(blur));
    // An ordinary test shader and null are both answered with false, so a caller may ask about an
    // empty slot.
    EXPECT_FALSE(mgfx::isMotionBlurShader(makeShader()));
    EXPECT_FALSE(mgfx::isMotionBlurShader(nullptr));
    // Created outside makeShader, so TearDown does not know this shader and it is released here.
    EXPECT_EQ(blur->release(), 0);
}

// ---- Opening and closing -------------------------------------------------------------------

TEST_F(GfxSceneTest, BeginAndEndHandTheViewRecordOverAndBalanceReferences) {
    std::vector<std::string> log;
    SceneLoggingListener listener(&log);
    scene->setListener(&listener);
    SFogRecord fog{};
    fog.type = 2;
    fog.start = 5;
    ASSERT_TRUE(open(&fog));
    EXPECT_TRUE(scene->isOpen());
    // The manager reads the scene's own record through a pointer, which is why later changes of
    // the scene show up in manager->view().
    EXPECT_EQ(manager->view(), &scene->viewRecord());
    // Opening takes one reference on the manager and one on the base context, beside the fixture's
    // own; endScene below must return both.
    EXPECT_EQ(manager->getRefCount(), 2);
    EXPECT_EQ(base->getRefCount(), 2);
    const mgfx::SViewRecord& v = *manager->view();
    EXPECT_EQ(v.lightCounts[0], 2u);
    EXPECT_EQ(v.lightCounts[1], 3u);
    EXPECT_EQ(v.lightCounts[2], 0u);
    EXPECT_EQ(v.lights[0], base->records(0));
    EXPECT_EQ(v.lights[1], base->records(1));
    // Index 4 is the fifth float of the first directional light, which dirLights sets to 5.
    EXPECT_EQ(v.lights[0][4], 5.0f);
    EXPECT_EQ(v.ambient[0], 0.1f);
    EXPECT_EQ(v.fog.type, 2);
    EXPECT_EQ(v.fog.start, 5.0f);
    // A draw's slot is number * stride + offset, so with 1 and 0 it is the material's own number.
    EXPECT_EQ(scene->slotStride(), 1u);
    EXPECT_EQ(scene->slotOffset(), 0u);

    // The camera reaches the state manager through the record.
    mgfx::CCamera camera{};
    camera.nearDistance = 1;
    camera.farDistance = 11;
    scene->setView(&camera, nullptr);
    EXPECT_EQ(manager->view()->camera, &camera);

    scene->endScene();
    EXPECT_FALSE(scene->isOpen());
    // The manager must let go of the record on closing, since the scene may be released next.
    EXPECT_NE(manager->view(), &scene->viewRecord());
    EXPECT_EQ(manager->getRefCount(), 1);
    EXPECT_EQ(base->getRefCount(), 1);
    // The listener hears of the opening once the scene is open and of the closing once it is
    // closed.
    EXPECT_EQ(log, (std::vector<std::string>{"begin open=1", "end open=0"}));

    // Without a fog block the kind is 0.
    ASSERT_TRUE(open());
    EXPECT_EQ(scene->viewRecord().fog.type, 0);
    scene->endScene();
    scene->setListener(nullptr);
}

// Each case makes its own scene, lets one beginScene fail, and compares the open state, base
// context, manager view and reference counts with those noted just before.
TEST_F(GfxSceneTest, FailedBeginsChangeNothing) {
    std::vector<std::string> log;
    SceneLoggingListener listener(&log);
    CSceneContext* additive = makeContext(0x0010, CSceneContext::MODE_ADDITIVE);
    CSceneContext* other = makeContext(0x8082);
    struct Case {
        const char* what;
        bool openFirst;
        bool dropManager;
        CSceneContext* context;
    };
    // The case that drops the manager must stay last: the pointer is null from then on, and an
    // earlier place would leave the following cases without a manager.
    const Case cases[] = {
        {"open scene", true, false, other},
        {"no context", false, false, nullptr},
        {"additive context", false, false, additive},
        {"no state manager", false, true, other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScene* s = mgfx::createScene(device, nullptr);
        ASSERT_NE(s, nullptr);
        // Opened with base while the failing call passes other, so a wrongly replaced base context
        // would show.
        if (c.openFirst) {
            ASSERT_TRUE(s->beginScene(state, nullptr, base));
        }
        // Set only after the first opening, so the log can hold nothing but calls from the failing
        // one.
        s->setListener(&listener);
        log.clear();
        if (c.dropManager) {
            // The fixture's reference is the only one left here because the scenes of the earlier
            // cases are closed. Clearing the pointer makes TearDown skip it.
            ASSERT_EQ(manager->release(), 0);
            manager = nullptr;
        }
        const mgfx::SViewRecord* viewBefore = manager ? manager->view() : nullptr;
        const std::int32_t managerRefs = manager ? manager->getRefCount() : 0;
        const std::int32_t baseRefs = base->getRefCount();
        const std::int32_t otherRefs = other->getRefCount();
        const std::int32_t additiveRefs = additive->getRefCount();
        const bool wasOpen = s->isOpen();
        CSceneContext* baseBefore = s->baseContext();

        EXPECT_FALSE(s->beginScene(state, nullptr, c.context));
        EXPECT_EQ(s->isOpen(), wasOpen);
        EXPECT_EQ(s->baseContext(), baseBefore);
        EXPECT_EQ(base->getRefCount(), baseRefs);
        EXPECT_EQ(other->getRefCount(), otherRefs);
        EXPECT_EQ(additive->getRefCount(), additiveRefs);
        EXPECT_TRUE(log.empty());
        if (manager) {
            EXPECT_EQ(manager->view(), viewBefore);
            EXPECT_EQ(manager->getRefCount(), managerRefs);
        }
        s->setListener(nullptr);
        // Three of the four cases never opened the scene, so endScene also runs on a closed one
        // here.
        s->endScene();
        EXPECT_EQ(s->release(), 0);
    }
}

// ---- Passes and the override shader --------------------------------------------------------

TEST_F(GfxSceneTest, PassesShareOneDeviceBeginAndEndWithTheLastUser) {
    std::vector<std::string> log;
    SceneLoggingPass pass(&log);
    CScene* second = mgfx::createScene(device, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(open());
    ASSERT_TRUE(second->beginScene(state, nullptr, base));

    EXPECT_FALSE(scene->beginPass(nullptr, nullptr, nullptr, 0));
    // The second scene opened last holds the state manager's view: the first takes it back with
    // the pass's own scene state; the second still holds it and keeps its state.
    mgfx::SSceneState passState{};
    // Two marked bytes far apart show that the state is taken over as a block and not just at its
    // start.
    passState.bytes[0] = 0x5A;
    passState.bytes[335] = 0xA5;
    pass.ownState = &passState;
    ASSERT_EQ(manager->view(), &second->viewRecord());
    // The argument 7 should reach the pass's begin, and 3 should become the slot offset.
    ASSERT_TRUE(scene->beginPass(&pass, nullptr, reinterpret_cast<void*>(7), 3));
    EXPECT_EQ(manager->view(), &scene->viewRecord());
    EXPECT_EQ(scene->sceneState().bytes[0], 0x5A);
    EXPECT_EQ(scene->sceneState().bytes[335], 0xA5);
    EXPECT_EQ(scene->slotStride(), 1u);
    EXPECT_EQ(scene->slotOffset(), 3u);
    // Both skip flags are on inside a pass; the colour flag is checked again after endPass.
    EXPECT_TRUE(scene->skipMaterialColor());
    EXPECT_TRUE(scene->skipFogAndBlend());
    EXPECT_EQ(mgfx::currentRenderPass(), &pass);
    EXPECT_FALSE(scene->beginPass(&pass, nullptr, nullptr, 0));  // one pass at a time
    // A scene that holds the view keeps its own state.
    second->setView(nullptr, nullptr);
    // Changed to a third value so that the next check can tell a fresh copy from the earlier one.
    passState.bytes[0] = 0x11;
    ASSERT_TRUE(second->beginPass(&pass, nullptr, reinterpret_cast<void*>(8), 0));
    // Byte 0 is still 0 from the fixture's state, neither 0x5A nor 0x11, so nothing was copied
    // from the pass.
    EXPECT_EQ(second->sceneState().bytes[0], 0);
    EXPECT_EQ(pass.useCount(), 2u);
    // The pass's own reference and one for each of the two scenes.
    EXPECT_EQ(pass.getRefCount(), 3);
    // The first scene leaves while the second still uses the pass, so it stays current and the
    // device end has to wait.
    scene->endPass();
    EXPECT_EQ(mgfx::currentRenderPass(), &pass);
    EXPECT_EQ(scene->slotOffset(), 0u);
    EXPECT_FALSE(scene->skipMaterialColor());
    second->endPass();
    EXPECT_EQ(mgfx::currentRenderPass(), nullptr);
    EXPECT_EQ(pass.useCount(), 0u);
    EXPECT_EQ(pass.getRefCount(), 1);
    // Two users give one begin and one end. The logged argument is the first user's 7; the 8 of
    // the second never reaches begin.
    EXPECT_EQ(log, (std::vector<std::string>{"pass begin arg=7 device", "pass end"}));

    // A pass that cannot begin on the device is not opened.
    log.clear();
    pass.beginResult = false;
    EXPECT_FALSE(scene->beginPass(&pass, nullptr, nullptr, 0));
    // The failed begin must also give back the use and the reference, or the pass would count as
    // in use for good.
    EXPECT_EQ(scene->activePass(), nullptr);
    EXPECT_EQ(pass.useCount(), 0u);
    EXPECT_EQ(pass.getRefCount(), 1);
    second->endScene();
    EXPECT_EQ(second->release(), 0);
    scene->endScene();
}

TEST_F(GfxSceneTest, OverrideShaderTakesEverySlotOfThePass) {
    std::vector<std::string> log;
    SceneLoggingPass pass(&log);
    TestShader* material = makeShader();
    TestShader* override = makeShader();
    for (std::uint32_t n = 0; n < 4; ++n) scene->setShader(n, material);
    ASSERT_TRUE(open());
    // The offset 2 is passed on purpose: with an override it must have no effect on the slot.
    ASSERT_TRUE(scene->beginPass(&pass, override, nullptr, 2));
    EXPECT_EQ(override->getRefCount(), 2);
    struct Draw {
        std::uint32_t materialShader;
        std::uint32_t modelOffset;
    };
    // The pairs include 255 + 1, which would run past the numbered slots if the stride were still
    // 1.
    const Draw draws[] = {{0, 0}, {1, 0}, {3, 0}, {0, 2}, {255, 1}};
    for (const Draw& d : draws) {
        const std::uint32_t slot =
            (d.materialShader + d.modelOffset) * scene->slotStride() + scene->slotOffset();
        // With stride 0 and offset 256 the sum drops out: (3 + 0) * 0 + 256 = 256.
        EXPECT_EQ(slot, 256u);
        EXPECT_EQ(scene->shader(slot), override);
    }
    scene->endPass();
    EXPECT_EQ(scene->shader(256), nullptr);
    EXPECT_EQ(scene->overrideShader(), nullptr);
    EXPECT_EQ(override->getRefCount(), 1);
    // After the pass the same formula gives (1 + 0) * 1 + 0 = 1, a slot that holds the material
    // shader again.
    const Draw first = draws[1];
    EXPECT_EQ(scene->shader((first.materialShader + first.modelOffset) * scene->slotStride() +
                            scene->slotOffset()),
              material);
    scene->endScene();
}

TEST_F(GfxSceneTest, OverrideOutsideAPassNeedsAnOpenSceneAndOneAtATime) {
    std::vector<std::string> log;
    TestShader* a = makeShader(&log);
    TestShader* b = makeShader();
    EXPECT_FALSE(scene->setOverrideShader(a));  // closed
    ASSERT_TRUE(open());
    EXPECT_FALSE(scene->setOverrideShader(nullptr));
    ASSERT_TRUE(scene->setOverrideShader(a));
    // A second override is refused, not swapped in, so the first has to be cleared before another
    // is set.
    EXPECT_FALSE(scene->setOverrideShader(b));
    EXPECT_EQ(scene->shader(256), a);
    EXPECT_EQ(scene->slotStride(), 0u);
    EXPECT_EQ(scene->slotOffset(), 256u);
    ASSERT_TRUE(scene->bindShader(a));
    scene->clearOverrideShader();
    // The override was bound, so clearing it must also end it as the current shader before the
    // reference goes.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "detach"}));
    EXPECT_EQ(scene->shader(256), nullptr);
    EXPECT_EQ(scene->slotStride(), 1u);
    EXPECT_EQ(scene->slotOffset(), 0u);
    EXPECT_EQ(a->getRefCount(), 1);
    scene->endScene();
}

// ---- Light contexts ------------------------------------------------------------------------

TEST_F(GfxSceneTest, ContextSwitchingAsTheStateManagerSeesIt) {
    float replaceDir[8] = {31}, replacePoint[16] = {32};
    // This context has no ambient, so replacing with it must set the ambient to 0 instead of
    // keeping the base's 0.1.
    CSceneContext* replace = makeContext(0x0011);
    replace->setDirectionalLights(1, replaceDir);
    replace->setPointLights(1, replacePoint);
    float addPoint[16] = {41};
    // Brings point lights and ambient, while addB brings directional lights alone, so the two can
    // be told apart by the kind of further light the manager holds.
    CSceneContext* addA = makeContext(0x8010, CSceneContext::MODE_ADDITIVE);
    addA->setPointLights(1, addPoint);
    const float addAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    addA->setAmbientLight(addAmbient);
    float addDir[8] = {51};
    CSceneContext* addB = makeContext(0x0001, CSceneContext::MODE_ADDITIVE);
    addB->setDirectionalLights(1, addDir);
    CSceneContext* odd = makeContext(0x0001);
    // A value that is neither mode, for the step that expects no change.
    odd->setMode(static_cast<CSceneContext::Mode>(2));
    ASSERT_TRUE(open());

    // SET switches directly, APPLY goes the way a fixed context or a pass would block, and
    // DROP_LOCAL_POINT changes the manager without the scene knowing.
    enum Op { SET, APPLY, DROP_LOCAL_POINT };
    struct Step {
        const char* what;
        Op op;
        CSceneContext* context;
        // What the state manager reads afterwards (hand-worked).
        std::uint32_t dirCount;
        const float* dir;
        std::uint32_t pointCount;
        const float* point;
        // The two local counts are the manager's further lights, which only additive contexts
        // fill.
        std::uint32_t localDir;
        std::uint32_t localPoint;
        float ambient;
        CSceneContext* current;
    };
    const float* bDir = base->records(0);
    const float* bPoint = base->records(1);
    const float* rDir = replace->records(0);
    const float* rPoint = replace->records(1);
    // Each step starts from what the one before left, so the order is part of the test and a new
    // step shifts the ground for those after it.
    const Step steps[] = {
        {"replace", SET, replace, 1, rDir, 1, rPoint, 0, 0, 0.0f, replace},
        {"additive over a replacing one puts the base back", SET, addA, 2, bDir, 3, bPoint, 0, 1,
         0.3f, addA},
        {"(further point lights dropped behind the scene's back)", DROP_LOCAL_POINT, nullptr, 2,
         bDir, 3, bPoint, 0, 0, 0.3f, addA},
        {"same additive again does nothing", SET, addA, 2, bDir, 3, bPoint, 0, 0, 0.3f, addA},
        {"additive to additive removes the first", SET, addB, 2, bDir, 3, bPoint, 1, 0, 0.1f, addB},
        {"a mode that is neither does nothing", SET, odd, 2, bDir, 3, bPoint, 1, 0, 0.1f, addB},
        {"the base removes the additive", SET, base, 2, bDir, 3, bPoint, 0, 0, 0.1f, base},
        {"additive added", APPLY, addA, 2, bDir, 3, bPoint, 0, 1, 0.3f, addA},
        {"null applies the base: additive removed", APPLY, nullptr, 2, bDir, 3, bPoint, 0, 0, 0.1f,
         base},
        {"replace after additive", SET, addB, 2, bDir, 3, bPoint, 1, 0, 0.1f, addB},
        {"", SET, replace, 1, rDir, 1, rPoint, 0, 0, 0.0f, replace},
        {"replace back to the base", APPLY, nullptr, 2, bDir, 3, bPoint, 0, 0, 0.1f, base},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        switch (s.op) {
            case SET:
                scene->setSceneContext(s.context);
                break;
            case APPLY:
                scene->applySceneContext(s.context);
                break;
            case DROP_LOCAL_POINT:
                // Makes a repeated add visible: if setting addA again were not ignored, the point
                // count would go back from 0 to 1.
                manager->setLocalLights(mgfx::LIGHT_POINT, 0, nullptr);
                break;
        }
        const mgfx::SViewRecord* v = manager->view();
        ASSERT_EQ(v, &scene->viewRecord());
        EXPECT_EQ(v->lightCounts[0], s.dirCount);
        EXPECT_EQ(v->lights[0], s.dir);
        EXPECT_EQ(v->lightCounts[1], s.pointCount);
        EXPECT_EQ(v->lights[1], s.point);
        EXPECT_EQ(manager->localLightCount(mgfx::LIGHT_DIRECTIONAL), s.localDir);
        // Only addB has directional lights and only addA point lights, so a count above zero also
        // settles whose array must be there.
        EXPECT_EQ(manager->localLights(mgfx::LIGHT_DIRECTIONAL),
                  s.localDir ? addB->records(0) : nullptr);
        EXPECT_EQ(manager->localLightCount(mgfx::LIGHT_POINT), s.localPoint);
        EXPECT_EQ(manager->localLights(mgfx::LIGHT_POINT),
                  s.localPoint ? addA->records(1) : nullptr);
        // Worked from 0.1 for the base and 0.2 for addA: 0.3 with addA on top, 0.1 once it is
        // removed, and 0 under the replacing context. The sum is rounded, hence the float
        // comparison.
        EXPECT_FLOAT_EQ(v->ambient[0], s.ambient);
        EXPECT_EQ(scene->currentContext(), s.current);
    }

    // Closing takes an additive context's lights back out.
    scene->setSceneContext(addA);
    EXPECT_EQ(manager->localLightCount(mgfx::LIGHT_POINT), 1u);
    scene->endScene();
    // Further lights live in the manager, which outlasts the scene, so endScene has to take them
    // out.
    EXPECT_EQ(manager->localLightCount(mgfx::LIGHT_POINT), 0u);
    EXPECT_EQ(manager->localLights(mgfx::LIGHT_POINT), nullptr);
}

TEST_F(GfxSceneTest, FixedContextSuspendsAndRestoresFog) {
    struct Case {
        std::int32_t kind;
        // Hand-worked: kind 4 clears its two range words, other kinds the colour; kind 0 nothing.
        float startWhileSuspended;
        float endWhileSuspended;
        float redWhileSuspended;
        bool suspends;
    };
    const Case cases[] = {
        {4, 0.0f, 0.0f, 0.5f, true},
        {1, 10.0f, 20.0f, 0.0f, true},
        {3, 10.0f, 20.0f, 0.0f, true},
        {0, 10.0f, 20.0f, 0.5f, false},
    };
    // Each kind opens and closes the scene anew, so no saved fog is carried from one case to the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SFogRecord fog{};
        fog.type = c.kind;
        fog.start = 10;
        fog.end = 20;
        fog.color[0] = 0.5f;
        fog.color[3] = 1.0f;
        fog.sunIntensity = 7;
        ASSERT_TRUE(open(&fog));
        // A reference into the live record, so the checks below see each change without fetching
        // the view again.
        const SFogRecord& seen = manager->view()->fog;

        // A null context keeps the base lights, so this call changes the fog alone.
        ASSERT_TRUE(scene->setFixedSceneContext(nullptr, true));
        EXPECT_EQ(scene->fogSuspended(), c.suspends);
        EXPECT_EQ(seen.start, c.startWhileSuspended);
        EXPECT_EQ(seen.end, c.endWhileSuspended);
        EXPECT_EQ(seen.color[0], c.redWhileSuspended);
        // Neither this field nor the kind belongs to the part that is saved and cleared.
        EXPECT_EQ(seen.sunIntensity, 7.0f);
        EXPECT_EQ(seen.type, c.kind);
        // Suspending again keeps what was saved first.
        ASSERT_TRUE(scene->setFixedSceneContext(nullptr, true));
        // Restores after two suspensions in a row. Had the second one saved again, start would
        // come back as 0 and not as 10.
        ASSERT_TRUE(scene->setFixedSceneContext(nullptr, false));
        EXPECT_FALSE(scene->fogSuspended());
        EXPECT_EQ(seen.start, 10.0f);
        EXPECT_EQ(seen.end, 20.0f);
        EXPECT_EQ(seen.color[0], 0.5f);
        EXPECT_EQ(seen.color[3], 1.0f);
        scene->endScene();
    }
}

TEST_F(GfxSceneTest, FixedContextHoldsAgainstAppliedContextsAndNotInPasses) {
    std::vector<std::string> log;
    SceneLoggingPass pass(&log);
    CSceneContext* replace = makeContext(0x0001);
    CSceneContext* other = makeContext(0x0001);
    // Refused because the scene is still closed.
    EXPECT_FALSE(scene->setFixedSceneContext(replace, false));  // closed
    ASSERT_TRUE(open());
    ASSERT_TRUE(scene->setFixedSceneContext(replace, false));
    EXPECT_EQ(scene->currentContext(), replace);
    // Both an applied context and an applied null, which otherwise means the base, must bounce off
    // the fixed one.
    scene->applySceneContext(other);
    scene->applySceneContext(nullptr);
    EXPECT_EQ(scene->currentContext(), replace);
    // Null lifts the fixed context and goes back to the base, so the next applied context gets
    // through.
    ASSERT_TRUE(scene->setFixedSceneContext(nullptr, false));
    EXPECT_EQ(scene->currentContext(), base);
    scene->applySceneContext(other);
    EXPECT_EQ(scene->currentContext(), other);

    ASSERT_TRUE(scene->beginPass(&pass, nullptr, nullptr, 0));
    // Inside a pass neither the fixed nor an applied context may change the lights; the context
    // from before the pass stays current until endPass.
    EXPECT_FALSE(scene->setFixedSceneContext(replace, false));
    scene->applySceneContext(nullptr);  // no per-primitive contexts inside a pass
    EXPECT_EQ(scene->currentContext(), other);
    scene->endPass();
    scene->applySceneContext(nullptr);
    EXPECT_EQ(scene->currentContext(), base);
    scene->endScene();
}

// ---- Model shader references ---------------------------------------------------------------

struct SceneBindRecord {
    // Keys and lists grow together, one entry per callback, so equal positions belong to the same
    // call.
    std::vector<std::uint32_t> keys;
    std::vector<std::uint32_t> lists;
    std::uint32_t fillSlot = 0;
    // While this is null the callback only records and leaves the key missing.
    mgfx::CShader* fillShader = nullptr;
};

// Stands in for a loader that supplies a shader on demand. It fills a slot for the key of "LATE"
// alone, so other missing names stay missing.
void sceneTestFillOnMiss(CScene& scene, std::uint32_t key, std::uint32_t list, void* user) {
    auto* record = static_cast<SceneBindRecord*>(user);
    record->keys.push_back(key);
    record->lists.push_back(list);
    if (record->fillShader && key == mgfx::hashString31("LATE", 33)) {
        // The key is what the repeated lookup finds; the shader is what lets the mesh count as
        // resolved.
        scene.setShaderKey(record->fillSlot, key);
        scene.setShader(record->fillSlot, record->fillShader);
    }
}

TEST_F(GfxSceneTest, BindModelShadersResolvesKeysAndReportsMissingShaders) {
    TestShader* toon = makeShader();
    TestShader* late = makeShader();
    scene->setShaderName(5, "TOON");
    scene->setShader(5, toon);
    scene->setShaderName(6, "EMPTY");  // named, no shader
    const std::uint32_t kLate = mgfx::hashString31("LATE", 33);
    const std::uint32_t kNowhere = mgfx::hashString31("NOWHERE", 33);

    struct Case {
        const char* what;
        const char* list0Name;
        const char* list1Name;
        bool fills;
        bool result;
        // The expected offsets of the mesh in set zero and the one in set one; -1 stands for a key
        // that was never found.
        std::int32_t slot0, slot1;
        std::vector<std::uint32_t> calledWith;
        std::vector<std::uint32_t> calledLists;
    };
    // For "LATE" the first lookup gives -1, the callback puts key and shader into slot 9, and the
    // second lookup gives 9. "EMPTY" has a slot, so the callback is not asked, but without a
    // shader the result is false.
    const Case cases[] = {
        {"both resolve", "TOON", "TOON", false, true, 5, 5, {}, {}},
        {"callback fills the slot", "TOON", "LATE", true, true, 5, 9, {kLate}, {1}},
        {"slot without shader", "EMPTY", "TOON", false, false, 6, 5, {}, {}},
        {"never found", "NOWHERE", "TOON", false, false, -1, 5, {kNowhere}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties slot 9 and overwrites its key, so a "LATE" filled by one case cannot be found by
        // the next.
        scene->setShader(9, nullptr);
        scene->setShaderKey(9, 0xFFFFFFFFu);
        SceneBindRecord record;
        record.fillSlot = 9;
        record.fillShader = c.fills ? late : nullptr;
        scene->setUnresolvedNameCallback(sceneTestFillOnMiss, &record);
        // One header in set zero and one in set one, each naming its key.
        z64test::TestModelSpec spec;
        spec.casters[0].resize(1);
        spec.casters[1].resize(1);
        spec.casters[0][0].main.resize(1);
        // The set one mesh goes into the group's second list and the set zero mesh into its main
        // list, so a binding that walked only one of the lists would miss a mesh.
        spec.casters[1][0].second.resize(1);
        spec.casters[0][0].main[0].name = c.list0Name;
        spec.casters[1][0].second[0].name = c.list1Name;
        // A start value that no case expects, so a mesh that the binding passes over is noticed.
        spec.casters[0][0].main[0].shaderOffset = 77;
        spec.casters[1][0].second[0].shaderOffset = 77;
        z64test::TestModel model(spec);
        const mgfx::S_MODEL_MESH_GROUP_TABLE& groups = *model.data()->meshGroups;
        EXPECT_EQ(scene->bindModelShaders(*model.data(), true), c.result);
        EXPECT_EQ(groups.setZero[0]->meshes()[0]->shaderOffset(), c.slot0);
        EXPECT_EQ(groups.setOne[0]->meshes()[0]->shaderOffset(), c.slot1);
        EXPECT_EQ(record.keys, c.calledWith);
        EXPECT_EQ(record.lists, c.calledLists);
    }
    // Without a callback a missing key answers false and leaves -1.
    scene->setUnresolvedNameCallback(nullptr, nullptr);
    z64test::TestModelSpec spec;
    spec.casters[0].resize(1);
    spec.casters[0][0].main.resize(2);
    spec.casters[0][0].main[0].name = "TOON";
    spec.casters[0][0].main[1].name = "NOWHERE";
    z64test::TestModel model(spec);
    // The first mesh must keep its slot 5 although the second one fails, which shows that a miss
    // does not undo or stop the others.
    EXPECT_FALSE(scene->bindModelShaders(*model.data(), false));
    mgfx::S_MODEL_MESH* const* meshes = model.data()->meshGroups->setZero[0]->meshes();
    EXPECT_EQ(meshes[0]->shaderOffset(), 5);
    EXPECT_EQ(meshes[1]->shaderOffset(), -1);
}

}  // namespace
