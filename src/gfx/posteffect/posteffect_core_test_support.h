// Test fixture of the post-effect core: a device, the system, a texture creator and helpers to
// build effects from writer-made streams.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/posteffect/device/texture_creator.h"
#include "gfx/posteffect/posteffect.h"
#include "gfx/posteffect/posteffect_functor.h"
#include "gfx/posteffect/posteffect_shader.h"
#include "gfx/posteffect/posteffect_system.h"
#include "system/mgfx/streams.h"
#include "testing/zps_writer.h"

namespace mgfx::testing {

class PostEffectCoreTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_NE(device, nullptr);
        peSystem = CPostEffectSystem::create(nullptr, device);
        ASSERT_NE(peSystem, nullptr);
        creator = CPostEffectTextureCreator::create(nullptr, device, 16);
        ASSERT_NE(creator, nullptr);
        peSystem->setTextureCreator(creator);
    }

    void TearDown() override {
        safeRelease(creator);
        if (peSystem) {
            EXPECT_EQ(peSystem->release(), 0);
        }
        EXPECT_EQ(CPostEffectSystem::getInstance(), nullptr);
        DeviceTest::TearDown();
    }

    CPostEffect* build(const std::vector<std::uint8_t>& bytes,
                       const std::uint32_t* base = nullptr) {
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        return peSystem->createPostEffect(&stream, base);
    }
    CPostEffect* build(const z64test::ZpsPlan& plan) { return build(z64test::zpsFile(plan)); }

    // A shader loaded from the data part only.
    CPostEffectShader* loadShader(const std::vector<std::uint8_t>& bytes) {
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CPostEffectShader* shader = CPostEffectShader::create(nullptr, device);
        if (shader && !shader->load(&stream)) {
            shader->release();
            return nullptr;
        }
        return shader;
    }

    CPostEffectSystem* peSystem = nullptr;
    CPostEffectTextureCreator* creator = nullptr;
};

// The core fixture inside a scene, with an effect and its parameter container that the fixture
// releases.
class PostEffectSceneTest : public PostEffectCoreTest {
protected:
    void SetUp() override {
        PostEffectCoreTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        clearLog();
    }
    void TearDown() override {
        if (device) device->endScene();
        safeRelease(container);
        safeRelease(effect);
        PostEffectCoreTest::TearDown();
    }
    // Builds the effect (at the base size when given) and its container: the functor of the
    // first pass of technique 0, or null.
    CPostEffectFunctor* makeEffect(const z64test::ZpsPlan& plan,
                                   const std::uint32_t* base = nullptr) {
        effect = build(z64test::zpsFile(plan), base);
        if (!effect || !effect->getTechnique(0)) return nullptr;
        container = effect->createParamContainer(0);
        if (!container) return nullptr;
        return effect->getTechnique(0)->functors[0];
    }

    CPostEffect* effect = nullptr;
    CPostEffectParamContainer* container = nullptr;
};

}  // namespace mgfx::testing
