// The shadow-map shaders on a stand-in device: following the rendering mapper, the alpha-tested
// variation, mapper kinds, the terrain form and replacing the mapper.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/shader_classes.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace shadow_map_shader_test {

// Variation n of the test file: kind kKinds[n / 2], alpha-tested when n is odd.
const std::vector<std::uint32_t> kKinds = {0, 1, 3, 7};

// Key k takes the four bytes that start at 4 * k, so k = 1 reads bytes 4 to 7. Copying with memcpy
// avoids assuming that the byte pointer is aligned for a 32-bit load.
std::uint32_t keyOf(const std::uint8_t* keys, std::uint32_t k) {
    std::uint32_t v = 0;
    std::memcpy(&v, keys + 4 * k, 4);
    return v;
}

// Holds three mappers of kinds 0, 1 and 3. Shaders created through make are recorded in shaders,
// so that TearDown can check that each one drops to zero references.
class ShadowMapShaderTest : public testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // An ASSERT in the base SetUp returns from that function alone, so the failure has to be
        // looked for here before device is used.
        if (HasFatalFailure()) return;
        manager = CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        manager->setView(&view);
        a = createShadowMapper(0, &allocator);
        b = createShadowMapper(1, &allocator);
        c = createShadowMapper(3, &allocator);
        ASSERT_TRUE(a && b && c);
    }
    // The order matters. A shader may still hold a reference to its mapper, so the shaders go
    // first; otherwise a mapper's release could not return 0. The live count is read after both
    // groups are gone. EXPECT lets the later releases run even after a failed check.
    void TearDown() override {
        currentShadowMapperSlot() = nullptr;
        for (CShader* s : shaders) {
            EXPECT_EQ(s->release(), 0);
        }
        for (CShadowMapper* m : {a, b, c}) {
            // Null when SetUp stopped before it created the mappers.
            if (m) {
                EXPECT_EQ(m->release(), 0);
            }
        }
        EXPECT_EQ(allocator.live(), 0);
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
        DeviceTest::TearDown();
    }

    // T chooses the create function and terrain chooses the file's plan, so the two must agree, as
    // in make<Terrain>(a, true). A null shader is returned unrecorded, for the test to assert on.
    template <class T = CShadowMapShader>
    T* make(CShadowMapper* mapper, bool terrain = false) {
        const std::vector<std::uint8_t> bytes = z64test::shaderFile(
            z64test::shadowMapShaderPlan(terrain ? "TERRAIN_SHADOW" : "SHADOW", kKinds, terrain));
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        T* shader = nullptr;
        // The two create functions return different pointer types; if constexpr drops the branch
        // that would not compile for this T.
        if constexpr (std::is_same_v<T, CShadowMapShader>)
            shader = createShadowMapShaderFromFile(device, &stream, mapper, 0, nullptr, &allocator,
                                                   true, manager, nullptr);
        else
            shader = createTerrainShadowMapShaderFromFile(device, &stream, mapper, 0, nullptr,
                                                          &allocator, true, manager, nullptr);
        if (shader) shaders.push_back(shader);
        return shader;
    }
    // The slots that hold the mapper's block.
    static int slotsHolding(const CShader* s, const CShadowMapper* m) {
        int n = 0;
        // The null test keeps a mapper without a block from matching empty slots.
        for (std::uint32_t i = 0; i < CShader::kExternalBlocks; ++i)
            if (s->externalBlock(i) && s->externalBlock(i) == m->parameterBlock()) ++n;
        return n;
    }
    // One draw run's start: activate, the technique count, the first technique and commit.
    bool drawRun(CShader* s) {
        // activate sets key 1 from the rendering mapper, and getTechniqueCount sets key 0 from the
        // alpha states and switches blending off. Both must run before commit, which selects the
        // variation for the pending keys.
        if (!s->activate()) return false;
        if (s->getTechniqueCount() == 0) return false;
        if (!s->setTechnique(0)) return false;
        return s->commit();
    }

    CShaderStateManager* manager = nullptr;
    SViewRecord view{};
    z64test::FailingAllocator allocator;
    CShadowMapper *a = nullptr, *b = nullptr, *c = nullptr;
    std::vector<CShader*> shaders;
};

// With the slot null, activate returns before it hands bindings to the state manager, so no shader
// becomes current even though s has a mapper of its own.
TEST_F(ShadowMapShaderTest, ActivatingWhileNoMapperRendersFails) {
    CShadowMapShader* s = make(a);
    ASSERT_NE(s, nullptr);
    currentShadowMapperSlot() = nullptr;
    EXPECT_FALSE(s->activate());
    EXPECT_EQ(manager->currentShader(), nullptr);
    currentShadowMapperSlot() = a;
    EXPECT_TRUE(s->activate());
    EXPECT_EQ(manager->currentShader(), s);
}

// Mapper b has kind 1, the second entry of kKinds, so variations 2 and 3 belong to it. With
// blending on, getTechniqueCount sees the cached state, sets key 0 to 1 and then turns blending
// off, which gives variation 2 + 1 = 3.
TEST_F(ShadowMapShaderTest, DeviceAlphaStatesPickTheAlphaTestedVariationWithBlendingOff) {
    struct Case {
        const char* what;
        bool blend, test, force;
        std::uint32_t key0;
    };
    const Case cases[] = {
        {"nothing on", false, false, false, 0},   {"blending on", true, false, false, 1},
        {"alpha test on", false, true, false, 1}, {"forced", false, false, true, 1},
        {"both on", true, true, false, 1},
    };
    CShadowMapShader* s = make(b);
    ASSERT_NE(s, nullptr);
    currentShadowMapperSlot() = b;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // One shader and one device serve the whole table, so both states and the flag are set in
        // each round. The log is cleared after that, so that the count below covers the draw run
        // alone.
        setAlphaBlendEnableCached(device, 0, k.blend);
        device->setAlphaTestEnable(k.test);
        s->forceAlphaTest = k.force;
        clearLog();
        ASSERT_TRUE(drawRun(s));
        EXPECT_EQ(device->getCachedAlphaBlendEnable(0), 0);
        // Alpha testing, unlike blending, is read but left as the test set it.
        EXPECT_EQ(device->getCachedAlphaTestEnable(), k.test ? 1 : 0);
        // Blending went off through the device, once.
        EXPECT_EQ(calls("SetRenderState(27,").size(), k.blend ? 1u : 0u);
        ASSERT_NE(s->currentKeys(), nullptr);
        EXPECT_EQ(keyOf(s->currentKeys(), 0), k.key0);
        EXPECT_EQ(keyOf(s->currentKeys(), 1), 1u);  // b's kind
        // Variation 2 is kind 1 plain, 3 kind 1 alpha-tested; its pixel code is bound.
        EXPECT_EQ(s->selectedIndex(6), 2 + k.key0);
        const SShaderConstantMap* pixel = s->pixelMap(k.key0);
        ASSERT_NE(pixel, nullptr);
        // The cast passes through CResource because void pointers compare bare addresses, and a
        // base part can lie at another address than the whole object.
        EXPECT_EQ(static_cast<const void*>(static_cast<CResource*>(device->getPixelShader())),
                  pixel->shader);
    }
}

TEST_F(ShadowMapShaderTest, MappersRenderingInTurnMoveTheAccessorySlot) {
    CShadowMapShader* s = make(a);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(slotsHolding(s, a), 1);
    // Counted after make, so aRefs already includes the reference the shader holds.
    const int aRefs = a->getRefCount(), bRefs = b->getRefCount();
    struct Step {
        CShadowMapper* current;
        std::uint32_t kind;
    };
    // The return to a checks a mapper the shader has already dropped. The count of a goes -1,
    // stays, +1, -1 over the four steps, and that of b goes +1, -1, stays, +1.
    const Step steps[] = {{b, 1}, {c, 3}, {a, 0}, {b, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.kind);
        currentShadowMapperSlot() = step.current;
        ASSERT_TRUE(drawRun(s));
        EXPECT_EQ(s->shadowMapper(), step.current);
        for (CShadowMapper* m : {a, b, c}) EXPECT_EQ(slotsHolding(s, m), m == step.current ? 1 : 0);
        // The state manager draws with the current mapper's block.
        bool bound = false;
        // The test does not fix which accessory slot holds the block; a match in one of the four
        // is enough.
        for (std::uint32_t i = 0; i < 4; ++i)
            bound |= manager->block(CShaderStateManager::BLOCK_ACCESSORY0 + i) ==
                     step.current->parameterBlock();
        EXPECT_TRUE(bound);
        EXPECT_EQ(keyOf(s->currentKeys(), 1), step.kind);
    }
    // The shader holds the last mapper with one reference, and no longer the first.
    EXPECT_EQ(a->getRefCount(), aRefs - 1);
    EXPECT_EQ(b->getRefCount(), bRefs + 1);
}

TEST_F(ShadowMapShaderTest, MapperKindFiveKeepsKeyOne) {
    CShadowMapShader* s = make(c);
    ASSERT_NE(s, nullptr);
    currentShadowMapperSlot() = c;
    ASSERT_TRUE(drawRun(s));
    ASSERT_EQ(keyOf(s->currentKeys(), 1), 3u);
    // activate reads mapperType on each call, so changing the field is enough to make b a mapper
    // of kind 5.
    b->mapperType = 5;
    currentShadowMapperSlot() = b;
    ASSERT_TRUE(drawRun(s));
    // The block still moves to b. Kind 5 skips the key change alone, so key 1 keeps the 3 that c
    // set.
    EXPECT_EQ(slotsHolding(s, b), 1);
    EXPECT_EQ(keyOf(s->pendingKeys(), 1), 3u);
    EXPECT_EQ(keyOf(s->currentKeys(), 1), 3u);
    s->setMapperKind(5);
    EXPECT_EQ(keyOf(s->pendingKeys(), 1), 3u);
    // Kind 5 returns before setPendingKey, so no new selection is requested. Kind 7 differs from
    // the current 3 and raises the flag.
    EXPECT_EQ(s->status() & CShader::VARIATION_PENDING, 0u);
    s->setMapperKind(7);
    EXPECT_EQ(keyOf(s->pendingKeys(), 1), 7u);
    EXPECT_NE(s->status() & CShader::VARIATION_PENDING, 0u);
}

// The sample-data shader file has a plain and an alpha-tested variation for every mapper type.
TEST_F(ShadowMapShaderTest, SampleFileHasBothVariationsForEveryMapperType) {
    const z64test::ShaderSampleFile file = z64test::shaderShadowMapSampleFile();
    CByteArrayInputStream stream;
    stream.setBuffer(file.bytes.data(), 0, static_cast<std::uint32_t>(file.bytes.size()));
    CShadowMapShader* s = createShadowMapShaderFromFile(device, &stream, a, 0, nullptr, &allocator,
                                                        true, manager, nullptr);
    ASSERT_NE(s, nullptr);
    shaders.push_back(s);
    // The order must match the file: types[i] has variations 2 * i and 2 * i + 1. Type 6 sits at i
    // = 4, so it expects 8 plain and 9 with blending.
    const std::int32_t types[] = {0, 1, 2, 3, 6, 7, 8};
    for (std::uint32_t i = 0; i < std::size(types); ++i) {
        CShadowMapper* m = createShadowMapper(types[i], &allocator);
        ASSERT_NE(m, nullptr) << types[i];
        currentShadowMapperSlot() = m;
        for (const bool blend : {false, true}) {
            SCOPED_TRACE(std::to_string(types[i]) + (blend ? " blending" : " plain"));
            setAlphaBlendEnableCached(device, 0, blend);
            ASSERT_TRUE(drawRun(s));
            EXPECT_EQ(s->selectedIndex(6), 2 * i + (blend ? 1 : 0));
            EXPECT_EQ(keyOf(s->currentKeys(), 1), static_cast<std::uint32_t>(types[i]));
        }
        // The slot must leave m before m is released. activate then replaces m by a and drops the
        // shader's reference, so the test's own reference is the last one.
        currentShadowMapperSlot() = a;
        ASSERT_TRUE(s->activate());  // the shader lets m go for a
        EXPECT_EQ(m->release(), 0);
    }
}

// Key 0 is compared as zero or not zero, so 1 matches 7. Key 1 must be equal, so 3 does not match
// 2.
TEST_F(ShadowMapShaderTest, VariationsMatchOnAlphaAndKind) {
    CShadowMapShader* s = make(a);
    ASSERT_NE(s, nullptr);
    auto keys = [](std::uint32_t k0, std::uint32_t k1) {
        std::vector<std::uint8_t> out(8);
        std::memcpy(out.data(), &k0, 4);
        std::memcpy(out.data() + 4, &k1, 4);
        return out;
    };
    // The temporary vectors live until the end of the full expression, so the data() pointers stay
    // valid during the call.
    EXPECT_TRUE(s->acceptVariation(keys(1, 3).data(), keys(7, 3).data()));
    EXPECT_TRUE(s->acceptVariation(keys(0, 3).data(), keys(0, 3).data()));
    EXPECT_FALSE(s->acceptVariation(keys(0, 3).data(), keys(1, 3).data()));
    EXPECT_FALSE(s->acceptVariation(keys(1, 3).data(), keys(1, 2).data()));
}

TEST_F(ShadowMapShaderTest, TerrainDrawsWithoutAlphaAndSwitchesBothStatesOff) {
    using Terrain = CBlendMapTerrainShadowMapShaderBase<CShadowMapShader>;
    Terrain* s = make<Terrain>(a, true);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->ownBlock(), nullptr);
    for (const char* name : {"scale", "gMrpRng"}) EXPECT_GE(s->ownParameterIndex(name), 0) << name;
    // The shader is made with a, but c renders, so key 1 becomes 3. That is kKinds[2], hence
    // variation 2 * 2 + 0 = 4 below.
    currentShadowMapperSlot() = c;
    for (const bool blend : {false, true})
        for (const bool test : {false, true}) {
            SCOPED_TRACE(std::to_string(blend) + std::to_string(test));
            setAlphaBlendEnableCached(device, 0, blend);
            device->setAlphaTestEnable(test);
            clearLog();
            ASSERT_TRUE(drawRun(s));
            // The terrain activate has switched both states off before getTechniqueCount reads
            // them, so key 0 stays 0 even in rounds that start with blending or testing on. A
            // state that was already off costs no device call.
            EXPECT_EQ(device->getCachedAlphaBlendEnable(0), 0);
            EXPECT_EQ(device->getCachedAlphaTestEnable(), 0);
            EXPECT_EQ(calls("SetRenderState(27,").size(), blend ? 1u : 0u);
            EXPECT_EQ(calls("SetRenderState(15,").size(), test ? 1u : 0u);
            EXPECT_EQ(keyOf(s->currentKeys(), 0), 0u);
            EXPECT_EQ(keyOf(s->currentKeys(), 1), 3u);
            EXPECT_EQ(s->selectedIndex(6), 4u);  // kind 3, plain
        }
    currentShadowMapperSlot() = nullptr;
    EXPECT_FALSE(s->activate());
}

TEST_F(ShadowMapShaderTest, SetShadowMapperUnbindsTheCurrentShaderFirst) {
    CShadowMapShader* s = make(a);
    CShadowMapShader* other = make(a);
    ASSERT_TRUE(s && other);
    currentShadowMapperSlot() = a;
    ASSERT_TRUE(drawRun(s));
    ASSERT_EQ(manager->currentShader(), s);
    ASSERT_NE(device->getVertexShader(), nullptr);
    const int aRefs = a->getRefCount(), bRefs = b->getRefCount();
    s->setShadowMapper(b);
    // replaceMapper unbinds s while its old block is still in the slot; clearing the two shader
    // maps also empties the device's shaders.
    EXPECT_EQ(manager->currentShader(), nullptr);
    EXPECT_EQ(device->getVertexShader(), nullptr);
    EXPECT_EQ(device->getPixelShader(), nullptr);
    EXPECT_EQ(slotsHolding(s, a), 0);
    EXPECT_EQ(slotsHolding(s, b), 1);
    // The other shader was made with a too and keeps its reference, so a loses just one.
    EXPECT_EQ(a->getRefCount(), aRefs - 1);
    EXPECT_EQ(b->getRefCount(), bRefs + 1);
    // The same mapper again changes nothing; another shader that is current stays bound.
    s->setShadowMapper(b);
    EXPECT_EQ(b->getRefCount(), bRefs + 1);
    ASSERT_TRUE(drawRun(other));
    s->setShadowMapper(c);
    EXPECT_EQ(manager->currentShader(), other);
    EXPECT_EQ(slotsHolding(s, c), 1);
}

TEST_F(ShadowMapShaderTest, UnreferencedMapperTakesTheSlotWithoutAReference) {
    CShadowMapShader* s = make(a);
    ASSERT_NE(s, nullptr);
    const int aRefs = a->getRefCount(), bRefs = b->getRefCount();
    // The reference to a is released, while b is stored as unreferenced. The caller must keep b
    // alive, and the next swap must not release it, which the unchanged count further down checks.
    s->setShadowMapperUnreferenced(b);
    EXPECT_TRUE(s->forceAlphaTest);
    EXPECT_EQ(s->shadowMapper(), b);
    EXPECT_EQ(slotsHolding(s, b), 1);
    EXPECT_EQ(b->getRefCount(), bRefs);
    EXPECT_EQ(a->getRefCount(), aRefs - 1);
    // None empties the slot; a mapper after it takes the empty slot, with a reference.
    s->setShadowMapperUnreferenced(nullptr);
    EXPECT_EQ(s->shadowMapper(), nullptr);
    EXPECT_EQ(slotsHolding(s, b), 0);
    EXPECT_EQ(s->externalBlock(0), nullptr);
    EXPECT_EQ(b->getRefCount(), bRefs);
    s->setShadowMapper(c);
    EXPECT_EQ(slotsHolding(s, c), 1);
    // Forced alpha testing picks the alpha-tested variation with the device's states off.
    currentShadowMapperSlot() = c;
    // forceAlphaTest is still set from the unreferenced calls; setShadowMapper does not reset it.
    ASSERT_TRUE(drawRun(s));
    EXPECT_EQ(keyOf(s->currentKeys(), 0), 1u);
}

}  // namespace shadow_map_shader_test
}  // namespace mgfx
