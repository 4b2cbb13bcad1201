// Test support of the cover terrain shader and draw tests: a shader that records what every
// commit sees, record builders, and a fixture with a stand-in device, the state manager and a
// counting allocator that checks that nothing outlives a test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/shader/terrain/terrain.h"
#include "gfx/shader/terrain/terrain_display_list.h"
#include "gfx/shader/cover_terrain_shader.h"
#include "gfx/shader/shader_file.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/cover_shader_writer.h"
#include "testing/failing_allocator.h"
#include "testing/terrain_writer.h"
#include "testing/v9t_writer.h"

namespace mgfx {
namespace cover_terrain_test_support {

// What one commit saw.
struct CommitRecord {
    // Index selected for shader variable 6 after the base commit has run.
    std::uint32_t variation;
    float u[4];
    float v[4];
    // The three texture pointers are plain copies without a reference. Tests can compare them with
    // the records of textures that are still held, but must not read through them once the texture
    // is gone.
    const S_DX9_GD_TEXTURE* base;
    const S_DX9_GD_TEXTURE* second;
    const S_DX9_GD_TEXTURE* material;
    bool blend;
    bool alphaTest;
};

// Overrides commit without changing its result: the base does the whole job and a snapshot is
// appended afterwards. A test draws through the shader and then reads commits in draw order.
class RecordingCoverShader : public CCoverTerrainShader {
public:
    bool commit() override {
        // The base runs first, so the record shows the constants, textures and blend states as the
        // commit left them, not as they were before it.
        const bool result = CCoverTerrainShader::commit();
        CommitRecord r{};
        r.variation = selectedIndex(6);
        // The four floats are copied out of the parameter slot, so a later layer that overwrites
        // the slot does not alter earlier records. The shader needs its own parameter block here,
        // which the fixture requests through ownTable.
        std::memcpy(r.u, ownBlock()->slot(TRSFORM_U)->value.f, sizeof r.u);
        std::memcpy(r.v, ownBlock()->slot(TRSFORM_V)->value.f, sizeof r.v);
        r.base = baseTexture();
        r.second = secondTexture();
        r.material = materialTexture();
        r.blend = device()->getCachedAlphaBlendEnable(0) != 0;
        r.alphaTest = device()->getCachedAlphaTestEnable() != 0;
        // A commit that returned false is recorded as well, so the size of commits counts
        // attempts, not successes.
        commits.push_back(r);
        return result;
    }
    std::vector<CommitRecord> commits;
};

inline std::vector<float> four(const float* f) { return {f[0], f[1], f[2], f[3]}; }

inline S_TERRAIN_LAYER layer(std::int16_t base, std::int16_t second, std::uint8_t rotation = 0,
                             float u = 1.0f, float v = 1.0f) {
    // Value initialisation zeroes the fields that are not set below, so a test depends only on the
    // arguments it passes.
    S_TERRAIN_LAYER l{};
    l.baseTexture = base;
    l.secondTexture = second;
    l.rotation = rotation;
    l.uScale = u;
    l.vScale = v;
    return l;
}

inline S_TERRAIN_DRAW_RANGE range(std::uint16_t key, std::uint8_t flags,
                                  std::vector<std::uint8_t> layers) {
    S_TERRAIN_DRAW_RANGE r{};
    r.key = key;
    r.flags = flags;
    r.layerCount = static_cast<std::uint8_t>(layers.size());
    // Stores at most three indices, while layerCount keeps the length of the list: a list of five
    // gives layerCount 5 with the first three indices stored.
    for (std::size_t i = 0; i < layers.size() && i < 3; ++i) r.layers[i] = layers[i];
    return r;
}

// A texture file of n 1x1 textures.
inline std::vector<std::uint8_t> textureFile(std::uint32_t n) {
    z64test::V9tFile file;
    file.textures.resize(n);
    return z64test::v9tFile(file);
}

class CoverTerrainTest : public testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it is checked
        // here before device is used.
        if (HasFatalFailure()) return;
        manager = CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        // Each entry must be the last reference to its object. Release runs in creation order, so
        // an object that a later entry or a texture stage still references returns non-zero and
        // fails the test.
        for (CResource* r : held) EXPECT_EQ(r->release(), 0);
        held.clear();
        // The shared texture and the allocator are checked only after the held shaders are gone,
        // since living shaders would still count in both.
        EXPECT_EQ(CCoverTerrainShader::sharedTextureHolders(), 0u);
        EXPECT_EQ(CCoverTerrainShader::sharedWhiteTexture(), nullptr);
        EXPECT_EQ(allocator.live(), 0);
        // The manager stays null when SetUp stopped early. Otherwise it goes after the shaders
        // that were created with it and before the device.
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
        DeviceTest::TearDown();
    }

    // Builds a shader file from the plan, loads it and creates a T from it. Null means that
    // loading, creation or the constant tables failed, and then nothing is left for the test to
    // release.
    template <class T = RecordingCoverShader>
    T* shader(const z64test::CoverShaderPlan& plan = {}) {
        const std::vector<std::uint8_t> bytes = z64test::coverShaderFile(plan);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CShaderFile* data = loadShaderFile(&stream, &allocator, &allocator);
        if (data == nullptr) return nullptr;
        SShaderCreateInfo info;
        info.device = device;
        info.allocator = &allocator;
        info.data = data;
        info.ownTable = CCoverTerrainShader::ownParameterTable();
        info.stateManager = manager;
        T* s = createShader<T>(info);
        // Drops the loader's reference whether or not creation worked. After a failure nobody else
        // needs the file, and after a success TearDown can still expect the allocator to be empty.
        data->release();
        if (s && !s->createAllConstantTables()) {
            // This shader has not entered held yet, so it is released here and TearDown does not
            // see it.
            s->release();
            return nullptr;
        }
        // held now owns the caller's reference. A test that wants the shader gone earlier uses
        // drop and not release, or TearDown would release it a second time.
        if (s) held.push_back(s);
        return s;
    }
    CDX9TexContext* textures(std::uint32_t n) {
        const std::vector<std::uint8_t> bytes = textureFile(n);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CDX9TexContext* set = device->loadTexture(&stream, 0, 0x7FFFFFFF);
        if (set) held.push_back(set);
        return set;
    }
    // Unbinds every stage, so that only objects the test holds stay alive.
    void unbindStages() {
        for (std::uint32_t i = 0; i < 16; ++i) device->setTextureStage(i, nullptr);
    }
    // Ends an object before TearDown. The entry is erased first, so the reference is given up once
    // only; the result of release is not checked, so the object may live on through another
    // holder.
    void drop(CResource* r) {
        for (auto it = held.begin(); it != held.end(); ++it) {
            if (*it == r) {
                held.erase(it);
                break;
            }
        }
        r->release();
    }

    CShaderStateManager* manager = nullptr;
    z64test::FailingAllocator allocator;
    std::vector<CResource*> held;
    S_TERRAIN_MATERIAL material{};
};

}  // namespace cover_terrain_test_support
}  // namespace mgfx
