// Test fixture for frames of the scene manager: the resource service with the white dummy light
// map, the engine heaps, a stand-in device with its shader state manager, a camera at (0, 0, -10)
// looking at the origin, and drawables whose models have main and caster draw headers.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/camera.h"
#include "gfx/model/model_object.h"
#include "gfx/shader/shader_state_manager.h"
#include "platform/d3d9/d3d9.h"
#include "scene/chara/chara_base.h"
#include "scene/chara/chara_test_support.h"
#include "scene/manager/scene_manager.h"
#include "testing/engine_heaps.h"
#include "testing/test_model_builder.h"

namespace vantor::scene_test {

// A drawable that counts its animation calls instead of posing a skeleton. Its models belong to
// the fixture.
class FrameTestDrawable : public VNCharacterBase {
public:
    // The object is borrowed, and cullFlags 0 and active give each test the same starting state.
    // Only z is set, in the first transform, so drawables can be placed at different depths along
    // the camera's view axis.
    explicit FrameTestDrawable(mgfx::CModelObject* object, float z = 0.0f) {
        model = object;
        active = true;
        cullFlags = 0;
        transforms[0].translation.z = z;
    }
    // Forgets the borrowed models before the base destructor runs, so that destructor finds
    // neither parts nor a model; the objects stay in the fixture's list.
    ~FrameTestDrawable() override {
        for (CharacterPart& part : parts) part.model = nullptr;
        parts.clear();
        model = nullptr;
    }
    void updateBones(float) override { ++bones; }
    void updateWorldMatrix() override { ++worlds; }
    void afterWorldMatrix(float) override { ++afters; }

    // Atomic so that the counts stay exact even when the calls come from several threads at once.
    std::atomic<int> bones{0};
    std::atomic<int> worlds{0};
    std::atomic<int> afters{0};
};

class SceneFrameTest : public chara_test::CharaResourceTest {
protected:
    void SetUp() override {
        CharaResourceTest::SetUp();
        // A fatal assertion only returns from the function it is in, so the base's failure has to
        // be looked up here before building on it.
        if (HasFatalFailure()) return;
        heaps = std::make_unique<z64test::ScopedEngineHeaps>(16u << 20);
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        ASSERT_NE(factory, nullptr);
        mgfx::S_DX9_GD_CREATE_PARAM param;
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, nullptr);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->setupDevice(mgfx::testing::smallDisplay(), true));
        stateManager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(stateManager, nullptr);
        lightMap = textureSetHandle("Shader/texture/lm_dummy_white.v9t");
        ASSERT_NE(lightMap, nullptr);
        const float eye[4] = {0.0f, 0.0f, -10.0f, 1.0f};
        const float target[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        camera.setup(eye, target, up, 0.0f, 1.0f, 0.1f, 100.0f, 1.0f, 1.0f);
    }
    void TearDown() override {
        // Drawables hold raw pointers into objects, so they go before the models do. The null
        // checks further down matter because TearDown also runs after a SetUp that stopped
        // halfway.
        drawables.clear();
        manager.reset();
        for (auto& object : objects) object->releaseData();
        objects.clear();
        if (lightMap != nullptr) lightMap->release();
        if (stateManager != nullptr) {
            // A count of 0 shows that the test left no reference behind. The state manager goes
            // before its device, the device before its factory, and the heaps outlast all three.
            EXPECT_EQ(stateManager->release(), 0);
        }
        if (device != nullptr) {
            EXPECT_EQ(device->release(), 0);
        }
        if (factory != nullptr) {
            EXPECT_EQ(factory->Release(), 0u);
        }
        heaps.reset();
        CharaResourceTest::TearDown();
    }

    // Call this before add, which uses manager without a check. A second call replaces the
    // manager, and drawables added to the first are not added to the new one.
    VNSceneManager& makeManager(std::int32_t capacity = 1024) {
        manager = std::make_unique<VNSceneManager>();
        manager->setup(&camera, capacity);
        return *manager;
    }
    // A model object with one main and one caster draw header.
    mgfx::CModelObject* makeObject() {
        z64test::TestModelSpec spec;
        z64test::TestHeaderList list;
        z64test::TestDrawHeader header;
        header.submeshes = {0};
        list.main.push_back(header);
        spec.submeshes.emplace_back();
        spec.boneLists.emplace_back(1);
        spec.casters[0].push_back(list);
        spec.casters[1].push_back(list);
        return adoptModel(z64test::TestModelData::create(spec));
    }
    // A model object of the model data (bounds -1..1), kept by the fixture; takes the reference.
    mgfx::CModelObject* adoptModel(z64test::TestModelData* data) {
        EXPECT_NE(data, nullptr);
        const float lo[4] = {-1.0f, -1.0f, -1.0f, 0.0f};
        const float hi[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        if (data != nullptr) data->setBounds(lo, hi);
        objects.push_back(std::make_unique<mgfx::CModelObject>());
        // The data is handed over before the creator's reference is released; in the other order
        // it could be gone before the object gets it. Null data records a test failure but still
        // yields an object.
        objects.back()->setData(data, nullptr, nullptr, nullptr);
        if (data != nullptr) data->release();
        return objects.back().get();
    }
    // The kind is set before the drawable is registered. The returned reference stays valid when
    // more are added, since the vector holds pointers and not the drawables themselves.
    FrameTestDrawable& add(std::int32_t list, float z = 0.0f, std::int32_t kind = 0) {
        drawables.push_back(std::make_unique<FrameTestDrawable>(makeObject(), z));
        drawables.back()->coordinatorKind = kind;
        manager->addObject(drawables.back().get(), list);
        return *drawables.back();
    }
    void addPart(FrameTestDrawable& drawable, bool visible) {
        CharacterPart part;
        // The part borrows its model like the drawable does; the fixture keeps it.
        part.model = makeObject();
        part.visible = visible;
        drawable.parts.push_back(part);
    }

    std::unique_ptr<z64test::ScopedEngineHeaps> heaps;
    d3d9::IDirect3D9* factory = nullptr;
    mgfx::CDX9GraphicsDevice* device = nullptr;
    mgfx::CShaderStateManager* stateManager = nullptr;
    VNResourceHandle* lightMap = nullptr;
    mgfx::CCamera camera;
    std::vector<std::unique_ptr<mgfx::CModelObject>> objects;
    std::unique_ptr<VNSceneManager> manager;
    std::vector<std::unique_ptr<FrameTestDrawable>> drawables;
};

}  // namespace vantor::scene_test
