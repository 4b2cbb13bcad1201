// The terrain shader: plain or decorated by its accessory count, refusals and failures that leave
// nothing allocated, its readiness, and a field stage's entry 1 through the resource service.
#include "gfx/shader/terrain_shader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/shader/shader_accessory_test_support.h"
#include "gfx/shader/shader_decorator.h"
#include "gfx/shader/shader_file.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_requests.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/resource_archive_writer.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace {

using testing::AccessoryLog;
using testing::RecordingAccessoryCreator;
using vantor::VNTerrainShader;
using TerrainDecorated = CShaderDecorator<VNTerrainShader>;

// One float4 in the vertex stage, linked from no earlier table (null head, base 0). It gives the
// test blocks a valid layout, and the tests compare blocks by address, not by content.
const SShaderParamDesc kTerrainTestBlockParams[] = {
    {"vTerrainBlock", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0}};
const SShaderParamTable kTerrainTestBlockTable{nullptr, 0, 1, kTerrainTestBlockParams};

// Accessories "Ter0".."Ter4" (each giving one parameter block when the test sets it) and any
// other names the test adds.
z64test::ShaderFilePlan terrainPlan(std::uint32_t accessories,
                                    std::vector<z64test::ShaderAccessory> more = {}) {
    z64test::ShaderFilePlan plan;
    plan.name = "terrain";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
    // The names match kNames in the fixture, so accessory i is built by creators[i]. The number
    // after the name says how needed it is: 0 is optional, while a test passes 2 for a required
    // one.
    for (std::uint32_t i = 0; i < accessories; ++i)
        plan.accessories.push_back({"Ter" + std::to_string(i), 0, {}});
    // Extra accessories follow the "Ter" ones, which keeps the first block slots at the same
    // indices as the creators whatever a test adds.
    for (z64test::ShaderAccessory& a : more) plan.accessories.push_back(a);
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    return plan;
}

// Fixture with a state manager, five recording creators and three counting allocators. Shaders
// take their memory from allocator, alternative code memory from codeAllocator and parameter
// blocks from blockAllocator, so a test can check one kind of memory without the others disturbing
// the count.
class TerrainShaderTest : public testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so it has to be checked
        // here before device is used.
        if (HasFatalFailure()) return;
        manager = CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        manager->setView(&view);
        for (int i = 0; i < 5; ++i) {
            creators.push_back(std::make_unique<RecordingAccessoryCreator>(kNames[i], &log));
            // Each creator hands out its own block, which lets a test tell from the address which
            // accessory filled a slot.
            creators.back()->behaviour.block = block();
        }
    }
    void releaseServices() override {
        vantor::setTerrainShaderLoader(nullptr);
        // The creators go first because their behaviour points at the blocks, which the next step
        // releases.
        creators.clear();
        for (CShaderParameterBlock* b : blocks) b->release();
        // manager is still null when SetUp stopped early. Otherwise the count must reach 0 here,
        // so a shader that kept a reference to the manager makes the test fail.
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
        EXPECT_EQ(allocator.live(), 0);
        EXPECT_EQ(codeAllocator.live(), 0);
    }
    // The fixture keeps the creating reference until releaseServices. A count of 1 in a test
    // therefore means that no shader or failed load still holds the block.
    CShaderParameterBlock* block() {
        blocks.push_back(createParameterBlock(&blockAllocator, &kTerrainTestBlockTable, 0));
        return blocks.back();
    }
    // Loads a shader from bytes in memory. The stream is a local, so the load has to be done with
    // it on return; a shader that comes back belongs to the caller, who must release it.
    VNTerrainShader* load(const std::vector<std::uint8_t>& bytes, bool prepare,
                          std::vector<CShaderParameterBlock*> extra = {},
                          IMemoryAllocator* alternative = nullptr) {
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        return vantor::loadTerrainShaderWithAccessories(
            device, &stream, static_cast<std::uint32_t>(extra.size()), extra.data(), &allocator,
            prepare, manager, alternative);
    }

    // The position in this array is the index into creators and the number at the end of the
    // accessory name.
    static constexpr const char* kNames[5] = {"Ter0", "Ter1", "Ter2", "Ter3", "Ter4"};
    CShaderStateManager* manager = nullptr;
    SViewRecord view{};
    z64test::FailingAllocator allocator;
    z64test::FailingAllocator codeAllocator;
    z64test::FailingAllocator blockAllocator;
    AccessoryLog log;
    std::vector<std::unique_ptr<RecordingAccessoryCreator>> creators;
    std::vector<CShaderParameterBlock*> blocks;
};

// Two rules meet here: the accessories' blocks and the extra blocks together may fill four slots,
// and the shader is decorated as soon as one accessory was built. Extra blocks alone leave it
// plain.
TEST_F(TerrainShaderTest, AccessoriesOfTheDataAndExtraBlocksComeToAtMostFour) {
    struct Case {
        std::uint32_t accessories;  // named by the data, each with a block
        std::uint32_t extra;
        enum { Plain, Decorated, Refused } made;
    };
    // The limit is on the sum: 1 + 3 fills the four slots and is decorated, 1 + 4 is refused. 0 +
    // 4 is as full but has no accessory, so it stays plain.
    const Case cases[] = {
        {0, 0, Case::Plain},     {0, 3, Case::Plain},     {0, 4, Case::Plain},
        {1, 0, Case::Decorated}, {2, 2, Case::Decorated}, {4, 0, Case::Decorated},
        {1, 3, Case::Decorated}, {0, 5, Case::Refused},   {5, 0, Case::Refused},
        {3, 2, Case::Refused},   {1, 4, Case::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.accessories) + " + " + std::to_string(c.extra));
        std::vector<CShaderParameterBlock*> extra;
        // Fresh blocks for each case, so a slot holding a block of an earlier case would not
        // compare equal.
        for (std::uint32_t i = 0; i < c.extra; ++i) extra.push_back(block());
        // An optional accessory without a creator is not one of them.
        const auto bytes =
            z64test::shaderFile(terrainPlan(c.accessories, {{"NoSuchAccessory", 0, {}}}));
        VNTerrainShader* s = load(bytes, true, extra);
        if (c.made == Case::Refused) {
            EXPECT_EQ(s, nullptr);
            EXPECT_EQ(allocator.live(), 0);
            continue;
        }
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getRefCount(), 1);
        // typeid compares the exact dynamic class. A dynamic_cast would not do for the plain
        // cases, since the decorated class derives from VNTerrainShader and would pass as well.
        EXPECT_EQ(typeid(*s),
                  c.made == Case::Plain ? typeid(VNTerrainShader) : typeid(TerrainDecorated));
        // The accessories' blocks first, then the extra ones.
        for (std::uint32_t i = 0; i < c.accessories; ++i)
            EXPECT_EQ(s->externalBlock(i), creators[i]->behaviour.block) << i;
        // The extra blocks start right behind the accessories' blocks: with 2 + 2, extra[0] is in
        // slot 2 and extra[1] in slot 3.
        for (std::uint32_t i = 0; i < c.extra; ++i)
            EXPECT_EQ(s->externalBlock(c.accessories + i), extra[i]) << i;
        // The slot after the last block is empty, which also shows that the unknown optional
        // accessory took none.
        EXPECT_EQ(s->externalBlock(c.accessories + c.extra), nullptr);
        EXPECT_EQ(s->data()->getRefCount(), 1);  // the shader's own: the load's is released
        EXPECT_FALSE(s->data()->hasCode());      // prepared: every constant map made
        EXPECT_EQ(s->release(), 0);
        EXPECT_EQ(allocator.live(), 0);
    }
    // Made and refused cases alike must have given back each reference they took.
    for (CShaderParameterBlock* b : blocks) EXPECT_EQ(b->m_refCount, 1);
}

TEST_F(TerrainShaderTest, AnotherTagOrAnUnreadableFileGivesNull) {
    const auto good = z64test::shaderFile(terrainPlan(0));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Each bad file is a copy of the good one with a single defect, so a null result can be put
    // down to that defect. The tag is in bytes 0 to 3 and the version starts at byte 4.
    std::vector<std::uint8_t> tag = good;
    tag[0] = 'Z';
    tag[3] = 'B';  // "ZSRB" as it stands in the file
    std::vector<std::uint8_t> version = good;
    version[4] = '9';
    std::vector<std::uint8_t> cut = good;
    // Losing just the last byte makes everything before it readable, so the failure comes late,
    // when there is already something to free.
    cut.resize(cut.size() - 1);
    const Case cases[] = {
        {"another tag", tag}, {"another version", version}, {"cut short", cut}, {"empty", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(load(c.bytes, true), nullptr);
        EXPECT_EQ(allocator.live(), 0);
    }
    // Called directly, because the fixture's load() passes a stream in every case.
    EXPECT_EQ(vantor::loadTerrainShader(device, nullptr, &allocator, true, manager, nullptr),
              nullptr);
    EXPECT_EQ(vantor::createTerrainShader(device, nullptr, 0, nullptr, &allocator, true, manager),
              nullptr);
}

TEST_F(TerrainShaderTest, FailingAccessoryInitialisationDeviceStepOrMemoryLeavesNothing) {
    // A refusing accessory: the one built before it goes again.
    creators[1]->refuse = true;
    EXPECT_EQ(load(z64test::shaderFile(terrainPlan(2)), true), nullptr);
    // The log must hold exactly this entry: Ter0 was built and destroyed, and Ter1 left no trace.
    // The check comes before the other cases because they would add to the same log.
    EXPECT_EQ(log, (AccessoryLog{"Ter0:destroy"}));
    EXPECT_EQ(allocator.live(), 0);
    // The creators are shared by the whole test, so each change is undone before the next case;
    // otherwise that case could fail for the wrong reason.
    creators[1]->refuse = false;
    // A required accessory nobody knows.
    EXPECT_EQ(load(z64test::shaderFile(terrainPlan(1, {{"Missing", 2, {}}})), true), nullptr);
    EXPECT_EQ(allocator.live(), 0);
    // Initialisation refused (an accessory not ready).
    creators[0]->behaviour.ready = false;
    EXPECT_EQ(load(z64test::shaderFile(terrainPlan(1)), true), nullptr);
    EXPECT_EQ(allocator.live(), 0);
    creators[0]->behaviour.ready = true;

    // The device step: code the device refuses fails only when the shader is prepared.
    z64test::ShaderFilePlan broken = terrainPlan(1);
    // Overwrites the tag word of the vertex code blob. The shader file around it stays well
    // formed, so reading succeeds and the fault shows when the code reaches the device.
    z64test::putBlobWord(broken.vertexCode[0], z64test::kBlobTagWord, 0x21212121u);
    const auto brokenBytes = z64test::shaderFile(broken);
    EXPECT_EQ(load(brokenBytes, true), nullptr);
    EXPECT_EQ(allocator.live(), 0);
    VNTerrainShader* unprepared = load(brokenBytes, false);
    ASSERT_NE(unprepared, nullptr);
    // Without preparation the code was not handed to the device and is still kept with the
    // shader's data.
    EXPECT_TRUE(unprepared->data()->hasCode());
    EXPECT_EQ(unprepared->release(), 0);
    EXPECT_EQ(allocator.live(), 0);

    // Every allocation of a decorated, prepared creation failing in turn.
    const auto bytes = z64test::shaderFile(terrainPlan(2));
    std::vector<CShaderParameterBlock*> extra = {block()};
    long failing = 0;
    // Each round lets one more allocation through before the failure. Once failing exceeds the
    // number a load needs, the load succeeds and the loop ends, so failing then holds that number.
    for (;; ++failing) {
        SCOPED_TRACE(failing);
        // The request counter runs on from the earlier loads, so the failing request is given
        // relative to its present value.
        allocator.failAt(allocator.requests() + failing);
        VNTerrainShader* s = load(bytes, true, extra);
        // Disarmed before anything else happens, so that the failure stays confined to this load.
        allocator.failAt(-1);
        if (s != nullptr) {
            EXPECT_EQ(s->release(), 0);
            break;
        }
        EXPECT_EQ(allocator.live(), 0);
        // Ends the test if a load keeps failing even with many allocations let through, where the
        // loop would otherwise run for ever.
        ASSERT_LT(failing, 50);
    }
    EXPECT_GE(failing, 2);  // the file and the shader at least
    for (CShaderParameterBlock* b : blocks) EXPECT_EQ(b->m_refCount, 1);
}

TEST_F(TerrainShaderTest, CodeGoesToTheAlternativeAllocatorOnlyWhenPrepared) {
    const auto bytes = z64test::shaderFile(terrainPlan(0));
    struct Row {
        bool prepare;
        bool alternative;
        bool codeThere;
    };
    // The first row has both conditions; each of the others takes one away, so neither preparing
    // nor passing the allocator is enough alone.
    const Row rows[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Row& row : rows) {
        // The counter covers all rows, so it is the growth during this load that counts, not the
        // total.
        const long before = codeAllocator.requests();
        VNTerrainShader* s =
            load(bytes, row.prepare, {}, row.alternative ? &codeAllocator : nullptr);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(codeAllocator.requests() > before, row.codeThere);
        EXPECT_EQ(codeAllocator.live(), 0);  // prepared: the code is dropped at once
        EXPECT_EQ(s->data()->hasCode(), !row.prepare);
        EXPECT_EQ(s->release(), 0);
    }
}

TEST_F(TerrainShaderTest, ReadinessIsTheBaseAnswerAsATruthValue) {
    VNTerrainShader* plain = load(z64test::shaderFile(terrainPlan(0)), false);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->isReady());
    // The conversion to int pins the value to exactly 1, where EXPECT_TRUE would accept other
    // non-zero values.
    EXPECT_EQ(static_cast<int>(plain->isReady()), 1);
    EXPECT_EQ(plain->release(), 0);

    VNTerrainShader* decorated = load(z64test::shaderFile(terrainPlan(2)), false);
    ASSERT_NE(decorated, nullptr);
    // The accessory after the head is Ter1. Using it and not the head shows that the answer takes
    // in the whole list and does not stop at the first ready accessory.
    auto* second = static_cast<testing::RecordingAccessory*>(
        static_cast<TerrainDecorated*>(decorated)->accessoryHead()->next);
    ASSERT_NE(second, nullptr);
    second->behaviour.ready = false;
    EXPECT_EQ(static_cast<int>(decorated->isReady()), 0);
    // The same shader must answer ready again, so the result is worked out on each call and not
    // remembered.
    second->behaviour.ready = true;
    EXPECT_EQ(static_cast<int>(decorated->isReady()), 1);
    EXPECT_EQ(decorated->release(), 0);
}

TEST_F(TerrainShaderTest, StagePackageEntryOneIsTheTerrainShaderOrNothing) {
    // The package loader finds terrain shaders through this registration; releaseServices takes it
    // out again so that later tests start without it.
    vantor::registerTerrainShaderLoader();
    ASSERT_NE(vantor::getTerrainShaderLoader(), nullptr);
    const auto good = z64test::shaderFile(terrainPlan(1));
    std::vector<std::uint8_t> other = good;
    other[0] = 'Z';
    other[3] = 'B';
    struct Case {
        const char* prefix;
        std::vector<std::uint8_t> shader;
        bool made;
    };
    // The prefix goes into both the file name and the item names, so the second case cannot be
    // answered with the package of the first.
    const Case cases[] = {{"tsg", good, true}, {"tso", other, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        std::vector<z64test::ResourceItem> items;
        // Seven entries, of which 1 holds the shader and 6 three raw bytes; the rest stay empty.
        for (int i = 0; i < 7; ++i) items.push_back({c.prefix + std::to_string(i), {}});
        items[1].data = c.shader;
        items[6].data = {'r', 'a', 'w'};
        const std::string file = std::string("Field/") + c.prefix + ".vantor";
        writeResource(file, z64test::resourceArchive(items, 2));
        vantor::VNResourceHandle* package = vantor::requestPackage(file.c_str(), 1);
        ASSERT_NE(package, nullptr);
        // The package counts as loaded in both cases: a shader entry that cannot be made does not
        // fail the package around it.
        ASSERT_EQ(package->wait(), vantor::RESOURCE_LOADED);
        ASSERT_GE(package->subHandles().size(), 7u);
        vantor::VNResourceHandle* entry = package->subHandles()[1];
        ASSERT_NE(entry, nullptr);  // registered either way
        auto* shader = dynamic_cast<VNTerrainShader*>(entry->get());
        if (c.made) {
            ASSERT_NE(shader, nullptr);
            // Decorated because the plan names one accessory, Ter0, whose creator the fixture set
            // up.
            EXPECT_EQ(typeid(*shader), typeid(TerrainDecorated));
            EXPECT_FALSE(shader->data()->hasCode());  // prepared for the device
            EXPECT_EQ(shader->device(), device);
        } else {
            EXPECT_EQ(entry->get(), nullptr);
        }
        // The next entry is read from where it begins.
        ASSERT_NE(package->subHandles()[6], nullptr);
        auto* raw = dynamic_cast<vantor::VNResourceData*>(package->subHandles()[6]->get());
        ASSERT_NE(raw, nullptr);
        // Exactly the three bytes written above, whether or not entry 1 could be turned into a
        // shader.
        EXPECT_EQ(raw->size(), 3u);
        EXPECT_EQ(package->release(), 0);
    }
}

}  // namespace
}  // namespace mgfx
