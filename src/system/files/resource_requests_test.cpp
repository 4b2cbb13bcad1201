// Tests of the per-kind request functions.
#include "system/files/resource_requests.h"

#include <gtest/gtest.h>

#include "system/files/resource_service_test_support.h"
#include "testing/resource_archive_writer.h"

namespace vantor::resource_test {
namespace {

using ResourceRequests = ResourceServiceTest;
using Request = VNResourceHandle* (*)(const char*, int, std::int32_t);

// Adapts requestShader to the Request signature so it fits in the table below; the selector is
// dropped. The arrays are static, so the block pointers stay valid after the function returns.
VNResourceHandle* anyShader(const char* name, int channel, std::int32_t) {
    static int values[2] = {1, 2};
    static void* const list[2] = {&values[0], &values[1]};
    return requestShader(SHADER_KIND_GENERAL, name, channel, nullptr, 2, list);
}

// With no loaders registered, each of these requests must still be accepted and then end as
// failed.
TEST_F(ResourceRequests, KindsWithoutALoaderFail) {
    const Request kinds[] = {
        &requestTerrain,
        &requestCoverTerrain,
        &requestTexture,
        &requestEffectData,
        &requestEffectMesh,
        &requestCollisionMesh,
        &requestCollisionMeshFromResource,
        &requestModel,
        &requestMotionData,
        &requestPostEffect,
        &anyShader,
    };
    writeResource("single.bin", "payload");
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        const std::string name = "k" + std::to_string(i) + ".bin";
        // The file does exist, so the failure expected below comes from the missing loader and not
        // from a missing file.
        writeResource(name, "payload");
        // The -1 also sends a negative heap selector through the request functions.
        VNResourceHandle* h = kinds[i](name.c_str(), 1, -1);
        ASSERT_NE(h, nullptr) << i;
        EXPECT_EQ(h->wait(), RESOURCE_FAILED) << i;
        EXPECT_EQ(h->get(), nullptr);
        h->release();
    }
    // 13 equals kShaderKinds and is the first value out of range; 12 is the last valid kind.
    EXPECT_EQ(requestShader(13, "k.bin", 1, nullptr, 0, nullptr), nullptr);
    // The map is empty only when both references of each handle, the caller's and the channel's,
    // have been given back.
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
}

TEST_F(ResourceRequests, ArchiveKindsRegisterTheirEntries) {
    struct Case {
        Request request;
        std::size_t slots;  // for an archive of 6 entries
    };
    // Drops the selector, which the two-argument overload does not take, so model archives fit the
    // table. Having no captures, the lambda can become a plain function pointer.
    auto modelArchive = [](const char* name, int channel, std::int32_t) {
        return requestModelArchive(name, channel);
    };
    // Each archive holds six entries, and requestPackage is the one case that must show a seventh
    // slot.
    const Case cases[] = {
        {&requestEffectPack, 6},  {&requestPackage, 7},        {&requestPackageGroups, 6},
        {&requestMotion, 6},      {&requestPostEffectPack, 6}, {&requestModelData, 6},
        {&requestTexturePack, 6}, {+modelArchive, 6},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::vector<z64test::ResourceItem> items;
        for (int e = 0; e < 6; ++e) {
            // The case index is part of the entry name, as in a0_5 and a1_5, so entries of
            // different archives never share a map key.
            items.push_back({"a" + std::to_string(i) + "_" + std::to_string(e), {1, 2, 3, 255}});
        }
        const std::string name = "kind" + std::to_string(i) + ".vantor";
        writeResource(name, z64test::resourceArchive(items));
        VNResourceHandle* h = cases[i].request(name.c_str(), 2, 0);
        ASSERT_NE(h, nullptr) << i;
        EXPECT_EQ(h->wait(), RESOURCE_LOADED) << i;
        EXPECT_EQ(h->subHandles().size(), cases[i].slots) << i;
        EXPECT_NE(h->subHandles()[0], nullptr) << i;
        h->release();
    }
    // Releasing an archive's handle must also release its entries, or their handles would still be
    // counted here.
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
}

// Both calls lead to the same key, so the second returns the first handle with one more reference
// and its texture callback is not used.
TEST_F(ResourceRequests, FirstRequestOfANameDecidesItsKind) {
    std::vector<z64test::ResourceItem> items{{"only", {9}}};
    writeResource("both.vantor", z64test::resourceArchive(items));
    VNResourceHandle* first = requestMotion("both.vantor", 1);
    VNResourceHandle* second = requestTexture("both.vantor", 1);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->wait(), RESOURCE_LOADED);  // the motion pack's callback ran
    EXPECT_EQ(second->callback(), nullptr);      // archives keep no object
    EXPECT_EQ(second->subHandles().size(), 1u);
    // One release for each request, although both pointers are equal.
    first->release();
    second->release();
}

TEST(ResourceParams, ModelArchiveBlockDefaults) {
    // Must come before setDefaults(), whose texture values are checked against this byte.
    setModelTextureByte(3);
    VNModelArchiveParams block;
    block.setDefaults();
    EXPECT_EQ(block.textureA, 3);
    EXPECT_EQ(block.textureB, 12);
    EXPECT_EQ(block.heapSelector, 0);
    EXPECT_EQ(block.word, 0x1234u);
    block.set(-4, 7);
    EXPECT_EQ(block.heapSelector, 0);  // negative selectors are 0
    EXPECT_EQ(block.word, 7u);
    block.set(2, 0x1234);
    EXPECT_EQ(block.heapSelector, 2);
    // The byte is global, so it is put back to keep the 3 from reaching other tests in the same
    // process.
    setModelTextureByte(0);
}

}  // namespace
}  // namespace vantor::resource_test
