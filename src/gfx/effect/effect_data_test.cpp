// Effect data files and mesh containers (directly and through the resource service), effect
// objects made from them, and the system's camera and current list.
#include "gfx/effect/effect_data.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/effect/effect_loader_test_support.h"
#include "gfx/effect/effect_system.h"
#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/particle_pool.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_requests.h"
#include "system/mgfx/streams.h"
#include "testing/chunk_stream_writer.h"
#include "testing/effect_data_writer.h"
#include "testing/effect_pack_writer.h"
#include "testing/failing_allocator.h"
#include "testing/known_answer.h"
#include "testing/recording_attachment.h"
#include "testing/recording_effect.h"
#include "testing/resource_archive_writer.h"

namespace mgfx {
namespace effect_data_test {

using Bytes = std::vector<std::uint8_t>;

// Bytes offered a few at a time (as a decompressing stream does), or in reads that are whole or
// nothing (as the buffered file stream's are).
class EffectDataTestStream : public IInputStream {
public:
    EffectDataTestStream(Bytes bytes, bool whole) : m_bytes(std::move(bytes)), m_whole(whole) {}
    std::uint32_t readByte(std::uint8_t& out) override {
        if (m_at >= m_bytes.size()) return 0;
        out = m_bytes[m_at++];
        return 1;
    }
    std::uint32_t read(void* buffer, std::uint32_t offset, std::uint32_t size) override {
        const std::size_t left = m_bytes.size() - m_at;
        if (m_whole && size > left) return 0;
        std::uint32_t n = 0;
        auto* out = static_cast<std::uint8_t*>(buffer) + offset;
        while (n < size && (m_whole || n < 7) && m_at < m_bytes.size()) out[n++] = m_bytes[m_at++];
        return n;
    }

private:
    Bytes m_bytes;
    bool m_whole;
    std::size_t m_at = 0;
};

// A counted stand-in for a texture set.
class EffectDataTestTextures : public CResource {
public:
    void onFinalRelease() override { released = true; }
    bool released = false;
};

// A loaded effect data of the bytes, or null.
CEffectData* effectDataOf(const Bytes& bytes, IMemoryAllocator* allocator) {
    CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    return loadEffectData(&stream, allocator);
}

float floatAt(const std::uint8_t* p) {
    float v = 0.0f;
    std::memcpy(&v, p, 4);
    return v;
}

std::uint32_t wordAt(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// Three containers, written in the order 2, 0, 1 with gaps; container i's matrix carries
// 10 + i as its x translation.
z64test::EffectDataPlan threeContainers() {
    z64test::EffectDataPlan plan;
    plan.containers.resize(3);
    for (std::size_t i = 0; i < 3; ++i)
        plan.containers[i].matrix[12] = 10.0f + static_cast<float>(i);
    plan.containers[1].effects.resize(2);
    plan.containers[2].effects.clear();
    plan.recordOrder = {2, 0, 1};
    plan.gaps = {8, 0, 12};
    plan.objectFlags = 0xFFF5;
    return plan;
}

TEST(EffectDataLoadTest, KeepsTheImageInOneBlockWhateverTheStreamHandsOver) {
    enum Reads { Plain, Short, Whole };
    const Bytes file = z64test::effectData(threeContainers());
    for (const Reads reads : {Plain, Short, Whole}) {
        SCOPED_TRACE(static_cast<int>(reads));
        z64test::FailingAllocator allocator;
        CEffectData* data = nullptr;
        if (reads != Plain) {
            EffectDataTestStream stream(file, reads == Whole);
            data = loadEffectData(&stream, &allocator);
        } else {
            data = effectDataOf(file, &allocator);
        }
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->getRefCount(), 1);
        EXPECT_EQ(Bytes(data->getImage(), data->getImage() + file.size()), file);
        EXPECT_EQ(data->getTotalSize(), file.size());
        EXPECT_EQ(allocator.live(), 1);  // object and image in one block
        EXPECT_EQ(data->release(), 0);
        EXPECT_EQ(allocator.live(), 0);
    }
}

TEST(EffectDataLoadTest, FindsContainersThroughTheirOffsetsAndKeepsFourFlagBits) {
    z64test::FailingAllocator allocator;
    CEffectData* data = effectDataOf(z64test::effectData(threeContainers()), &allocator);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->getContainerCount(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::uint8_t* record = data->getContainerRecord(i);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(floatAt(record + 48), 10.0f + static_cast<float>(i)) << i;
    }
    EXPECT_EQ(wordAt(data->getContainerRecord(1) + 80), 2u);  // its effect count
    EXPECT_EQ(data->getContainerRecord(3), nullptr);
    EXPECT_EQ(data->getObjectFlags(), 5u);  // 0xFFF5: only the low four bits
    data->release();

    z64test::EffectDataPlan none;
    none.containers.clear();
    data = effectDataOf(z64test::effectData(none), &allocator);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getContainerCount(), 0u);
    EXPECT_EQ(data->getContainerRecord(0), nullptr);
    data->release();
    EXPECT_EQ(allocator.live(), 0);

    // Without an image there is nothing to count.
    struct Imageless : CEffectData {
        Imageless() : CEffectData(nullptr, nullptr) {}
    } imageless;
    EXPECT_EQ(imageless.getContainerCount(), 0u);
    EXPECT_EQ(imageless.getObjectFlags(), 0u);
}

// The bytes of a hex text ('#' starts a comment).
Bytes bytesOfHex(const Bytes& text) {
    Bytes out;
    int high = -1;
    bool comment = false;
    for (const std::uint8_t c : text) {
        if (c == '#') comment = true;
        if (c == '\n') comment = false;
        if (comment || !std::isxdigit(c)) continue;
        const int v = std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

// A file of two containers written by hand, byte for byte.
TEST(EffectDataLoadTest, ReadsTheKnownAnswerFile) {
    const Bytes file =
        bytesOfHex(z64test::readKnownAnswer("src/gfx/effect/testdata/two_containers.xf9v.hex"));
    ASSERT_EQ(file.size(), 0x1FCu);
    z64test::FailingAllocator allocator;
    CEffectData* data = effectDataOf(file, &allocator);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->getContainerCount(), 2u);
    EXPECT_EQ(data->getObjectFlags(), 0x3u);
    const std::uint8_t* first = data->getContainerRecord(0);
    const std::uint8_t* second = data->getContainerRecord(1);
    EXPECT_EQ(first - data->getImage(), 0x1C);
    EXPECT_EQ(second - data->getImage(), 0x10C);
    EXPECT_EQ(floatAt(first + 52), 2.0f);  // y translation
    EXPECT_EQ(floatAt(first + 68), 0.5f);  // start delay
    EXPECT_EQ(floatAt(first + 72), 2.0f);  // duration
    EXPECT_EQ(floatAt(second + 72), -1.0f);
    EXPECT_EQ(wordAt(second + 80), 1u);
    data->release();

    // Our writer lays the same plan out identically.
    z64test::EffectDataPlan plan;
    plan.objectFlags = 0x0013;
    plan.containers.resize(2);
    plan.containers[0].matrix[13] = 2.0f;
    plan.containers[0].timer = {0.0f, 0.5f, 2.0f, 1};
    plan.containers[0].effects[0].timer.flags = 3;
    EXPECT_EQ(z64test::effectData(plan), file);
}

TEST(EffectDataLoadTest, RefusesBadFilesAndKeepsNothing) {
    using Plan = z64test::EffectDataPlan;
    struct Case {
        const char* what;
        void (*edit)(Plan&);
    };
    const Case cases[] = {
        {"version bytes 0025 in file order", [](Plan& p) { p.version = 0x35323030u; }},
        {"wrong tag", [](Plan& p) { p.tag = 0x56394657u; }},
        {"total size below the header", [](Plan& p) { p.totalSize = 19; }},
        {"total size past the bytes", [](Plan& p) { p.totalSize = 4000; }},
        {"short header", [](Plan& p) { p.cutAt = 12; }},
        {"short body", [](Plan& p) { p.cutAt = 100; }},
        {"count the table cannot back", [](Plan& p) { p.containerCount = 0x40000000u; }},
        {"offset into the header", [](Plan& p) { p.offsets = {12u}; }},
        {"offset into the table",
         [](Plan& p) {
             p.containers.resize(2);
             p.offsets = {24u};
         }},
        {"offset past the end", [](Plan& p) { p.offsets = {0x7FFFFFF0u}; }},
        {"container head past the end",
         [](Plan& p) {
             p.containers[0].effects.clear();
             p.totalSize = 20 + 4 + 83;
             p.cutAt = 20 + 4 + 83;
         }},
        {"effect count past the end", [](Plan& p) { p.containers[0].effectCount = 2; }},
        {"kind block below four bytes",
         [](Plan& p) {
             p.containers[0].effects[0].block = {3, 0, 0, 0};
         }},
        {"kind block past the end",
         [](Plan& p) { p.containers[0].effects[0].block = {0, 1, 0, 0, 0, 0, 0, 0}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Plan plan;
        c.edit(plan);
        z64test::FailingAllocator allocator;
        EXPECT_EQ(effectDataOf(z64test::effectData(plan), &allocator), nullptr);
        EXPECT_EQ(allocator.live(), 0);
    }

    z64test::FailingAllocator allocator;
    EXPECT_EQ(loadEffectData(nullptr, &allocator), nullptr);
    const Bytes good = z64test::effectData(Plan{});
    EXPECT_EQ(effectDataOf(good, nullptr), nullptr);  // no graphics system to fall back on
    allocator.failAt(allocator.requests());
    EXPECT_EQ(effectDataOf(good, &allocator), nullptr);
    EXPECT_EQ(allocator.live(), 0);
    // An unknown effect kind is the container's failure: the data itself loads.
    Plan unknown;
    unknown.containers[0].effects[0].kind = 2;
    CEffectData* data = effectDataOf(z64test::effectData(unknown), &allocator);
    ASSERT_NE(data, nullptr);
    data->release();
}

// The loaders as the resource service calls them for effect packs and single effect files.
class EffectResourceTest : public testing::EffectLoaderTest {
protected:
    template <class T>
    static T* objectAt(const vantor::VNResourceHandle* pack, std::size_t slot) {
        const auto& slots = pack->subHandles();
        return slot < slots.size() && slots[slot] != nullptr ? dynamic_cast<T*>(slots[slot]->get())
                                                             : nullptr;
    }
};

TEST_F(EffectResourceTest, PackEntriesBecomeEffectDataTexturesAndMeshContainer) {
    z64test::EffectPackPlan plan;
    plan.effects = {"010_a", "011_b", "012_c"};
    plan.stem = "res_pack";
    z64test::EffectDataPlan two;
    two.containers.resize(2);
    z64test::EffectDataPlan damaged;
    damaged.version = 0x35323030u;
    plan.data = {{}, z64test::effectData(two), z64test::effectData(damaged)};
    writeResource("Effect/010_res.vantor.gz",
                  z64test::resourceChunkStream(z64test::effectPack(plan)));
    vantor::VNResourceHandle* pack = vantor::requestEffectPack("Effect/010_res.vantor.gz", 1);
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->wait(), vantor::RESOURCE_LOADED);
    ASSERT_EQ(pack->subHandles().size(), 5u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(pack->subHandles()[i]->name(), plan.effects[i]);
    const CEffectData* first = objectAt<CEffectData>(pack, 0);
    const CEffectData* second = objectAt<CEffectData>(pack, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getContainerCount(), 1u);
    EXPECT_EQ(second->getContainerCount(), 2u);
    // The damaged entry alone is left without an object.
    EXPECT_EQ(pack->subHandles()[2]->get(), nullptr);
    EXPECT_NE(objectAt<CDX9TexContext>(pack, 3), nullptr);
    const CEffectMeshContainer* mesh = objectAt<CEffectMeshContainer>(pack, 4);
    ASSERT_NE(mesh, nullptr);
    // The cube and the tetrahedron, one triangle-list sub-mesh each.
    ASSERT_EQ(mesh->getMeshCount(), 2u);
    ASSERT_EQ(mesh->getPartCount(), 2u);
    const std::uint16_t indices[2] = {36, 12};
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(mesh->getPart(i)->mesh, mesh->getMesh(i));
        EXPECT_EQ(mesh->getPart(i)->primitiveType, 3u);
        EXPECT_EQ(mesh->getPart(i)->indexCount, indices[i]);
    }
    EXPECT_EQ(pack->release(), 0);

    // Without the loader the entries are registered without objects.
    vantor::setEffectLoader(nullptr);
    pack = vantor::requestEffectPack("Effect/010_res.vantor.gz", 1);
    ASSERT_EQ(pack->wait(), vantor::RESOURCE_LOADED);
    ASSERT_EQ(pack->subHandles().size(), 5u);
    EXPECT_EQ(pack->subHandles()[0]->get(), nullptr);
    EXPECT_EQ(pack->subHandles()[4]->get(), nullptr);
    EXPECT_EQ(pack->release(), 0);
}

TEST_F(EffectResourceTest, SingleEffectFilesLoadOrFail) {
    z64test::EffectDataPlan bad;
    bad.containers[0].effects[0].block = {2, 0, 0, 0};
    writeResource("Effect/single.eff", z64test::effectData(z64test::EffectDataPlan{}));
    writeResource("Effect/bad.eff", z64test::effectData(bad));
    writeResource("Effect/single.mesh", z64test::effectPackMesh());
    writeResource("Effect/empty.eff", Bytes{});
    vantor::VNResourceHandle* data = vantor::requestEffectData("Effect/single.eff", 1);
    vantor::VNResourceHandle* broken = vantor::requestEffectData("Effect/bad.eff", 1);
    vantor::VNResourceHandle* mesh = vantor::requestEffectMesh("Effect/single.mesh", 1);
    vantor::VNResourceHandle* empty = vantor::requestEffectData("Effect/empty.eff", 1);
    ASSERT_EQ(data->wait(), vantor::RESOURCE_LOADED);
    ASSERT_EQ(mesh->wait(), vantor::RESOURCE_LOADED);
    EXPECT_EQ(broken->wait(), vantor::RESOURCE_FAILED);
    EXPECT_EQ(empty->wait(), vantor::RESOURCE_FAILED);
    ASSERT_NE(dynamic_cast<CEffectData*>(data->get()), nullptr);
    EXPECT_EQ(dynamic_cast<CEffectData*>(data->get())->getContainerCount(), 1u);
    ASSERT_NE(dynamic_cast<CEffectMeshContainer*>(mesh->get()), nullptr);
    EXPECT_EQ(broken->get(), nullptr);
    EXPECT_EQ(empty->get(), nullptr);
    EXPECT_EQ(data->release(), 0);
    EXPECT_EQ(broken->release(), 0);
    EXPECT_EQ(mesh->release(), 0);
    EXPECT_EQ(empty->release(), 0);
}

}  // namespace effect_data_test
}  // namespace mgfx
