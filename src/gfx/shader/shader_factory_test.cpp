// The shader kinds' creation callbacks: through the resource service, called directly with
// packed records, and the layout of the one allocation.
#include "gfx/shader/shader_factory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/services/shadow_map.h"
#include "gfx/shader/counting_stream_test_support.h"
#include "gfx/shader/engine_shaders.h"
#include "gfx/shader/general_shader.h"
#include "gfx/shader/shader_accessory_test_support.h"
#include "gfx/shader/shader_classes.h"
#include "gfx/shader/shader_decorator.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/files/resource_requests.h"
#include "system/files/shader_request_arguments.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace {

using vantor::ShaderRequestArguments;

// Checks the shader creation callbacks in two ways: through requestShader on files written as
// resources, and by direct calls with a packed record over a stream that counts its reads. Most
// files come from one small plan, and the accessories given to it decide whether the shader comes
// out decorated. The fixture registers the callbacks, holds the state manager, mapper and
// parameter blocks, and gives them up in releaseServices, where both allocators must be back at
// zero. A test that leaks a shader, a block or a mapper reference therefore fails at teardown even
// if its own checks pass.
z64test::ShaderFilePlan factoryPlan(std::vector<z64test::ShaderAccessory> accessories = {}) {
    z64test::ShaderFilePlan plan;
    plan.name = "factory";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    // Two vertex entries and one pixel entry: the layout test counts on them when it expects the
    // pixel table two pointers after the vertex table.
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {}), z64test::codeBlob(false, 3, 0, {})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
    plan.variationBytes = 4;
    // As many bytes per row as variationBytes says; the rows differ in their first byte.
    plan.variations = {{1, 0, 0, 0}, {2, 0, 0, 0}};
    plan.accessories = std::move(accessories);
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    return plan;
}

using FactoryCountingStream = testing::CountingInputStream;

// Shaders and blocks draw on one allocator and the mapper on another, so a test can compare
// allocator.live() with the number of blocks it made without counting the mapper.
class ShaderFactoryTest : public testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        // A fatal assertion in the base class leaves just the base function, so the failure has to
        // be looked at here before the device is used.
        if (HasFatalFailure()) return;
        registerTextureLoader();
        // Fills the callback slots that call() reads back with getShaderCreateCallback;
        // releaseServices empties them again.
        vantor::registerShaderCreateCallbacks();
        manager = CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        manager->setView(&view);
        mapper = createShadowMapper(0, &mapperAllocator);
        ASSERT_NE(mapper, nullptr);
    }
    // Gives up what SetUp took. The null checks matter because SetUp can stop at an assertion
    // before the manager or the mapper exists. A mapper or manager count other than 0 after
    // release means that some shader still holds it.
    void releaseServices() override {
        for (int k = 0; k < vantor::kShaderKinds; ++k) vantor::setShaderCreateCallback(k, nullptr);
        vantor::setTextureLoader(nullptr);
        if (mapper) {
            EXPECT_EQ(mapper->release(), 0);
        }
        // Drops the fixture's own reference to the blocks; this has to come before the live()
        // checks, which would count them otherwise.
        for (CShaderParameterBlock* b : blocks) b->release();
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
        EXPECT_EQ(allocator.live(), 0);
        EXPECT_EQ(mapperAllocator.live(), 0);
    }

    // Calls the kind's callback with a record packed from the arguments.
    CResource* call(int kind, const std::vector<std::uint8_t>& bytes, int* reads = nullptr,
                    std::vector<CShaderParameterBlock*> given = {}, bool withMapper = true) {
        // The record is packed with the fixture's device, allocator and manager, so whatever the
        // callback allocates shows in allocator.live() and can be made to fail by failAt.
        ShaderRequestArguments record;
        // pack takes an array of const void*, and an array of block pointers does not convert to
        // that, so the pointers are copied over.
        std::vector<const void*> list(given.begin(), given.end());
        EXPECT_TRUE(record.pack(device, withMapper ? mapper : nullptr,
                                static_cast<std::uint32_t>(list.size()), list.data(), &allocator,
                                true, manager));
        vantor::ResourceCreateCallback callback = vantor::getShaderCreateCallback(kind);
        EXPECT_NE(callback, nullptr) << kind;
        if (!callback) return nullptr;
        // The stream lives on this stack frame, which is enough because the callback is called
        // directly and returns before the frame ends.
        FactoryCountingStream stream(bytes);
        CResource* made = callback(&stream, nullptr,
                                   static_cast<std::uint32_t>(record.recordBytes()), record.words);
        // Stored on success and on refusal alike; when the kind has no callback the caller's value
        // stays as it was.
        if (reads) *reads = stream.calls;
        return made;
    }
    // Makes a block and keeps its reference in the fixture. The tests count one live allocation
    // per block, so with no shader alive allocator.live() equals blocks.size().
    CShaderParameterBlock* block() {
        blocks.push_back(createParameterBlock(&allocator, &kHairShaderTable, 0));
        return blocks.back();
    }

    CShaderStateManager* manager = nullptr;
    // The manager is given this member's address in SetUp, so the record has to stay in place
    // while the manager is in use.
    SViewRecord view{};
    CShadowMapper* mapper = nullptr;
    z64test::FailingAllocator allocator;
    z64test::FailingAllocator mapperAllocator;
    std::vector<CShaderParameterBlock*> blocks;
};

// Loads a file as each kind and checks the exact class, then the requests that must fail. Two
// sorts of failure are told apart: a missing mapper still yields a handle, which then reports
// RESOURCE_FAILED, while a bad kind or block count yields no handle.
TEST_F(ShaderFactoryTest, KindsLoadThroughTheResourceService) {
    struct Case {
        int kind;
        const std::type_info* made;  // null: the kind's class does not exist yet
    };
    const Case cases[] = {
        {vantor::SHADER_KIND_TOON_TWO_PASS, &typeid(CCorvellToonShaderFU_2Pass)},
        {vantor::SHADER_KIND_CALM_WATER_2, &typeid(CCalmWaterShader2)},
        {vantor::SHADER_KIND_CALM_WATER, &typeid(CCalmWaterShader)},
        {vantor::SHADER_KIND_CONSTANT_COLOR, &typeid(CConstantColorShader)},
        {vantor::SHADER_KIND_GENERAL, &typeid(CGeneralShader)},
        {vantor::SHADER_KIND_MGFX_EFFECT, &typeid(CMGFXEffectShader)},
        {vantor::SHADER_KIND_STANDARD, &typeid(CStandardShader)},
        {vantor::SHADER_KIND_STREAM_WATER, &typeid(CStreamWaterShader)},
        {vantor::SHADER_KIND_WRITE_DEPTH, &typeid(CWriteDepthShader)},
        {vantor::SHADER_KIND_EFFECT, &typeid(vantor::VNEffectShader)},
        {vantor::SHADER_KIND_ENGINE_BASE, &typeid(vantor::VNShaderBase)},
        {vantor::SHADER_KIND_TERRAIN_SHADOW_MAP,
         &typeid(CBlendMapTerrainShadowMapShaderBase<CShadowMapShader>)},
        {vantor::SHADER_KIND_SHADOW_MAP, &typeid(CShadowMapShader)},
    };
    // A kind added to the enumeration without a row here stops the build.
    static_assert(std::size(cases) == vantor::kShaderKinds);
    writeResource("Shader/plain.zsb", z64test::shaderFile(factoryPlan()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string name = "Shader/k" + std::to_string(c.kind) + ".zsb";
        // A name per kind, so that no request can be answered with what an earlier kind loaded
        // under the same name.
        writeResource(name, z64test::shaderFile(factoryPlan()));
        vantor::VNResourceHandle* h =
            vantor::requestShader(c.kind, name.c_str(), 1, mapper, 0, nullptr);
        ASSERT_NE(h, nullptr);
        if (c.made) {
            ASSERT_EQ(h->wait(), vantor::RESOURCE_LOADED);
            ASSERT_NE(h->get(), nullptr);
            auto* shader = static_cast<CShader*>(h->get());
            // typeid of the dereferenced pointer gives the dynamic type, so a derived class or a
            // decorator around the right class would not pass.
            EXPECT_EQ(typeid(*shader), *c.made);
            EXPECT_FALSE(shader->data()->hasCode());  // preload made every map
        } else {
            EXPECT_EQ(h->wait(), vantor::RESOURCE_FAILED);
            EXPECT_EQ(h->get(), nullptr);
        }
        h->release();
    }
    // A shadow-map kind without its mapper fails.
    for (int kind : {vantor::SHADER_KIND_TERRAIN_SHADOW_MAP, vantor::SHADER_KIND_SHADOW_MAP}) {
        vantor::VNResourceHandle* h =
            vantor::requestShader(kind, "Shader/plain.zsb", 1, nullptr, 0, nullptr);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->wait(), vantor::RESOURCE_FAILED) << kind;
        h->release();
    }
    // Out of range, or more blocks than a record holds.
    void* const many[8] = {};
    // kShaderKinds is one past the last kind. The second request is in range but brings eight
    // blocks; five still fit a record, as the "five blocks" case below packs them.
    EXPECT_EQ(
        vantor::requestShader(vantor::kShaderKinds, "Shader/plain.zsb", 1, nullptr, 0, nullptr),
        nullptr);
    EXPECT_EQ(vantor::requestShader(vantor::SHADER_KIND_STANDARD, "Shader/plain.zsb", 1, nullptr, 8,
                                    many),
              nullptr);
}

// The terrain's shadow-map kind loads with the engine's mapper and holds it; without one the
// request fails.
TEST_F(ShaderFactoryTest, TerrainShadowMapKindTakesTheEnginesMapper) {
    using Terrain = CBlendMapTerrainShadowMapShaderBase<CShadowMapShader>;
    writeResource("Shader/terrain_shadow.zsb",
                  z64test::shaderFile(z64test::shadowMapShaderPlan("TERRAIN", {0, 1}, true)));
    for (const bool engineMapper : {true, false}) {
        SCOPED_TRACE(engineMapper);
        vantor::setShadowMapper(engineMapper ? mapper : nullptr);
        // Taken after setShadowMapper, so a reference taken there would not disturb the difference
        // measured below.
        const int before = mapper->getRefCount();
        vantor::VNResourceHandle* h = vantor::requestShader(vantor::SHADER_KIND_TERRAIN_SHADOW_MAP,
                                                            "Shader/terrain_shadow.zsb", 1,
                                                            vantor::getShadowMapper(), 0, nullptr);
        ASSERT_NE(h, nullptr);
        if (engineMapper) {
            ASSERT_EQ(h->wait(), vantor::RESOURCE_LOADED);
            auto* shader = dynamic_cast<Terrain*>(static_cast<CShader*>(h->get()));
            ASSERT_NE(shader, nullptr);
            EXPECT_EQ(shader->shadowMapper(), mapper);
            // One more reference than before: the shader's own hold on the mapper.
            EXPECT_EQ(mapper->getRefCount(), before + 1);
            EXPECT_EQ(shader->externalBlock(0), mapper->parameterBlock());
            for (const char* name : {"scale", "gMrpRng"})
                EXPECT_GE(shader->ownParameterIndex(name), 0) << name;
        } else {
            EXPECT_EQ(h->wait(), vantor::RESOURCE_FAILED);
            EXPECT_EQ(h->get(), nullptr);
        }
        h->release();
        // Holds in both rounds: releasing the handle lets go of the loaded shader and with it the
        // mapper, and the failed request kept nothing.
        EXPECT_EQ(mapper->getRefCount(), before);
    }
    vantor::setShadowMapper(nullptr);
}

// A shader takes four external blocks in total. Three accessories with a block each plus one from
// the record make 4 and load; with two from the record the sum is 5 and creation is refused.
TEST_F(ShaderFactoryTest, AccessoryBlocksAndExtraBlocksShareFour) {
    testing::AccessoryLog log;
    testing::RecordingAccessoryCreator a("FacA", &log), b("FacB", &log), c("FacC", &log);
    for (testing::RecordingAccessoryCreator* creator : {&a, &b, &c})
        creator->behaviour.block = block();
    const auto bytes =
        z64test::shaderFile(factoryPlan({{"FacA", 0, {}}, {"FacB", 0, {}}, {"FacC", 0, {}}}));
    CResource* made = call(vantor::SHADER_KIND_STANDARD, bytes, nullptr, {block()});
    ASSERT_NE(made, nullptr);
    auto* shader = static_cast<CShader*>(made);
    EXPECT_NE(dynamic_cast<CShaderDecorator<CStandardShader>*>(shader), nullptr);
    // Zero after one release shows that the callback hands over a single reference.
    EXPECT_EQ(made->release(), 0);
    EXPECT_EQ(call(vantor::SHADER_KIND_STANDARD, bytes, nullptr, {block(), block()}), nullptr);
}

// Refusals that come after reading has begun must free whatever was built so far, and so must a
// failed allocation at any point of a creation.
TEST_F(ShaderFactoryTest, TheFileIsReleasedOnEveryPath) {
    testing::AccessoryLog log;
    testing::RecordingAccessoryCreator refusing("FacRefuse", &log);
    refusing.refuse = true;
    auto withTag = [](std::vector<std::uint8_t> bytes) {
        // Spoils the first byte of the file tag, so the loader refuses it right after the header.
        bytes[0] = 'X';
        return bytes;
    };
    auto cut = [](std::vector<std::uint8_t> bytes) {
        bytes.resize(bytes.size() / 2);
        return bytes;
    };
    const std::vector<std::uint8_t> plain = z64test::shaderFile(factoryPlan());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::vector<CShaderParameterBlock*> given;
    };
    // The five blocks of the last row are made while this array is built, so blocks.size() is
    // already 5 for the first case and stays so.
    const Case cases[] = {
        {"another tag", withTag(plain), {}},
        {"cut short", cut(plain), {}},
        {"required unknown accessory",
         z64test::shaderFile(factoryPlan({{"FacNobodyKnows", 2, {}}})),
         {}},
        {"refused accessory", z64test::shaderFile(factoryPlan({{"FacRefuse", 0, {}}})), {}},
        {"five blocks", plain, {block(), block(), block(), block(), block()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int reads = 0;
        EXPECT_EQ(call(vantor::SHADER_KIND_GENERAL, c.bytes, &reads, c.given), nullptr);
        // Shows that the refusal came after the stream was used, unlike those in
        // RefusalsThatReadNothing.
        EXPECT_GT(reads, 0);
        EXPECT_EQ(allocator.live(), static_cast<long>(blocks.size()));
    }
    // Memory failing at each request of a creation that otherwise succeeds, preload included.
    const long before = allocator.requests();
    // A successful run measures how many requests one creation makes; the loop below then fails
    // them one at a time.
    CResource* made = call(vantor::SHADER_KIND_GENERAL, plain);
    ASSERT_NE(made, nullptr);
    const long perCreation = allocator.requests() - before;
    EXPECT_EQ(made->release(), 0);
    ASSERT_GT(perCreation, 0);
    for (long i = 0; i < perCreation; ++i) {
        // Counted from the requests made so far: with 40 behind and i = 2, request 42 fails, the
        // third of this creation.
        allocator.failAt(allocator.requests() + i);
        EXPECT_EQ(call(vantor::SHADER_KIND_GENERAL, plain), nullptr) << i;
        EXPECT_EQ(allocator.live(), static_cast<long>(blocks.size())) << i;
    }
}

TEST_F(ShaderFactoryTest, RefusalsThatReadNothing) {
    const std::vector<std::uint8_t> plain = z64test::shaderFile(factoryPlan());
    for (int kind : {vantor::SHADER_KIND_TERRAIN_SHADOW_MAP, vantor::SHADER_KIND_SHADOW_MAP}) {
        // Starts at -1, so the 0 expected below can come just from call() having stored the
        // stream's count.
        int reads = -1;
        EXPECT_EQ(call(kind, plain, &reads, {}, false), nullptr);
        EXPECT_EQ(reads, 0) << kind;
    }
    // An ill-formed record.
    ShaderRequestArguments record;
    ASSERT_TRUE(record.pack(device, nullptr, 0, nullptr, &allocator, true, nullptr));
    record.words[0] |= ShaderRequestArguments::Word{5} << 12;  // allocator index past the words
    FactoryCountingStream stream(plain);
    vantor::ResourceCreateCallback callback =
        vantor::getShaderCreateCallback(vantor::SHADER_KIND_STANDARD);
    ASSERT_NE(callback, nullptr);
    EXPECT_EQ(callback(&stream, nullptr, sizeof record.words, record.words), nullptr);
    EXPECT_EQ(callback(&stream, nullptr, 2, record.words), nullptr);
    // Both calls share the stream, so one zero covers the two of them.
    EXPECT_EQ(stream.calls, 0);
}

// The object, the accessory area (when decorated), the own block, the map tables and the keys must
// lie in one allocation in this order.
TEST_F(ShaderFactoryTest, OneAllocationWithAreasInOrderOnSixteenByteBoundaries) {
    testing::AccessoryLog log;
    testing::RecordingAccessoryCreator a("FacLayout", &log);
    a.extraBytes = 4;
    const auto bytes = z64test::shaderFile(factoryPlan({{"FacLayout", 0, {}}}));
    for (bool decorated : {false, true}) {
        SCOPED_TRACE(decorated ? "decorated" : "plain");
        CResource* made = call(vantor::SHADER_KIND_CALM_WATER,
                               decorated ? bytes : z64test::shaderFile(factoryPlan()));
        ASSERT_NE(made, nullptr);
        auto* shader = static_cast<CShader*>(made);
        // dynamic_cast to void* gives the address of the complete object, whichever base the
        // CShader pointer refers to; that is the address the allocator knows.
        auto* start = reinterpret_cast<const unsigned char*>(dynamic_cast<void*>(shader));
        const std::size_t size = allocator.getBlockSize(start);
        ASSERT_GT(size, 0u);  // the object starts its allocation
        std::vector<const void*> areas;
        if (decorated) {
            auto* d = dynamic_cast<CShaderDecorator<CCalmWaterShader>*>(shader);
            ASSERT_NE(d, nullptr);
            areas.push_back(d->accessoryHead());
        }
        ASSERT_NE(shader->ownBlock(), nullptr);
        areas.push_back(shader->ownBlock());
        areas.push_back(shader->vertexMapTable());
        areas.push_back(shader->currentKeys());
        const unsigned char* previous = start;
        for (const void* area : areas) {
            auto* p = static_cast<const unsigned char*>(area);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
            // Strictly rising addresses, starting from the object itself, prove the order and that
            // no two areas start at the same place.
            EXPECT_GT(p, previous);
            EXPECT_LT(p, start + size);
            previous = p;
        }
        // The pixel table follows the two vertex entries; the keys end the allocation.
        EXPECT_EQ(
            reinterpret_cast<const unsigned char*>(shader->pixelMapTable()),
            reinterpret_cast<const unsigned char*>(shader->vertexMapTable()) + 2 * sizeof(void*));
        // One pixel entry, so the keys may start right after it or later, once rounded up to 16.
        EXPECT_GE(shader->currentKeys(),
                  reinterpret_cast<const unsigned char*>(shader->pixelMapTable() + 1));
        EXPECT_LE(shader->currentKeys() + 8, start + size);
        EXPECT_EQ(made->release(), 0);
    }
}

}  // namespace
}  // namespace mgfx
