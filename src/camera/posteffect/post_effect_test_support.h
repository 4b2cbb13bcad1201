// Tests of the game's post effects: post-effect shader files with the parameters a kind names,
// packed into a post-effect pack in the test's data folder and loaded, on a stand-in device
// with the render targets made; the parameter writes are read back from an object's container.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/model/gfx_math.h"
#include "gfx/posteffect/posteffect.h"
#include "scene/posteffect/post_effect_manager.h"
#include "scene/posteffect/post_effect_pack.h"
#include "scene/posteffect/render_targets.h"
#include "testing/resource_archive_writer.h"
#include "testing/zps_writer.h"

namespace post_effect_test {

// One parameter of a test shader file: floats 1 (a scalar) or 4 (a vector); 0 a texture.
struct Param {
    std::string name;
    int floats = 1;
};

// A shader file: the small copying effect of the writer plus the given parameters.
inline std::vector<std::uint8_t> shaderFileWith(const std::vector<Param>& params) {
    z64test::ZpsPlan plan = z64test::zpsSmallPlan();
    for (const Param& p : params) {
        if (p.floats == 0) {
            z64test::ZpsTexture texture;
            texture.name = p.name;
            texture.kind = 5;  // a texture the program sets by name
            plan.textures.push_back(texture);
            continue;
        }
        z64test::ZpsParameter parameter;
        parameter.name = p.name;
        parameter.typeCode = p.floats == 4 ? 4u : 1u;
        parameter.value.assign(static_cast<std::size_t>(p.floats) * 4u, 0);
        plan.parameters.push_back(parameter);
    }
    return z64test::zpsFile(plan);
}

// A named shader file of a pack.
struct Effect {
    std::string name;
    std::vector<Param> params;
};

inline void postEffectTestScreen(std::int32_t, std::int32_t* width, std::int32_t* height) {
    *width = 64;  // the test device's back buffer
    *height = 32;
}

class PostEffectKindTest : public mgfx::testing::DeviceResourceTest {
protected:
    static constexpr const char* kPackPath = "PostEffect/pe_pack.vantor.gz";

    void SetUp() override {
        DeviceResourceTest::SetUp();
        if (HasFatalFailure()) return;
        vantor::setRenderTargetSettings(0, 0, &postEffectTestScreen);
        vantor::createRenderTargets();
    }
    void releaseServices() override {
        vantor::releasePostEffectPack();
        vantor::releaseRenderTargets();
    }

    // Writes the pack (entries sorted by name) and loads it.
    void loadPack(std::vector<Effect> effects) {
        std::sort(effects.begin(), effects.end(),
                  [](const Effect& a, const Effect& b) { return a.name < b.name; });
        std::vector<z64test::ResourceItem> items;
        for (const Effect& e : effects) items.push_back({e.name, shaderFileWith(e.params), 0});
        writeResource(kPackPath, z64test::resourceChunkStream(z64test::resourceArchive(items)));
        ASSERT_TRUE(vantor::loadPostEffectPack(kPackPath));
    }

    // The parameter's value as written (NaN when absent or of another size).
    static float scalar(const vantor::VNPostEffectObject& object, const char* name) {
        float out[1];
        if (!read(object, name, out, 1)) return std::numeric_limits<float>::quiet_NaN();
        return out[0];
    }
    static Vector4 vector4(const vantor::VNPostEffectObject& object, const char* name) {
        float out[4];
        const float nan = std::numeric_limits<float>::quiet_NaN();
        if (!read(object, name, out, 4)) return {nan, nan, nan, nan};
        return {out[0], out[1], out[2], out[3]};
    }

private:
    static bool read(const vantor::VNPostEffectObject& object, const char* name, float* out,
                     std::uint32_t count) {
        const mgfx::CPostEffectParamContainer* params = object.parameters();
        if (params == nullptr) return false;
        std::uint32_t size = 0;
        const void* value = params->getParameter(name, &size, nullptr, nullptr);
        if (value == nullptr || size != count * 4u) return false;
        std::memcpy(out, value, size);
        return true;
    }
};

}  // namespace post_effect_test
