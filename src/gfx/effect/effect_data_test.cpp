// Effect data and mesh containers read as opaque blocks (directly and through the resource
// service), effect objects made from them, and the system's camera and current list.
#include "gfx/effect/effect_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/effect/effect_system.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_requests.h"
#include "system/mgfx/streams.h"
#include "testing/chunk_stream_writer.h"
#include "testing/effect_pack_writer.h"
#include "testing/failing_allocator.h"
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

TEST(EffectDataLoadTest, KeepsEveryByteAndGivesOneContainer) {
    enum Reads { Plain, Short, Whole };
    struct Case {
        const char* what;
        std::size_t size;
        Reads reads;
    };
    const Case cases[] = {{"one byte", 1, Plain},
                          {"several read chunks", 10000, Plain},
                          {"short reads", 300, Short},
                          {"whole reads, a tail shorter than a chunk", 5000, Whole}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z64test::FailingAllocator allocator;
        const Bytes bytes = z64test::patternBytes(c.size, 5);
        CEffectData* data = nullptr;
        if (c.reads != Plain) {
            EffectDataTestStream stream(bytes, c.reads == Whole);
            data = loadEffectData(&stream, &allocator);
        } else {
            data = effectDataOf(bytes, &allocator);
        }
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->getRefCount(), 1);
        ASSERT_EQ(data->size(), bytes.size());
        EXPECT_EQ(Bytes(data->bytes(), data->bytes() + data->size()), bytes);
        EXPECT_EQ(data->data().containerCount, 1u);
        EXPECT_LT(data->data().duration, 0.0f);  // emits until ended
        EXPECT_TRUE(data->data().shaderKinds.none());
        EXPECT_EQ(allocator.live(), 1);  // object and bytes in one block
        EXPECT_EQ(data->release(), 0);
        EXPECT_EQ(allocator.live(), 0);
    }
}

TEST(EffectDataLoadTest, RefusesNothingToReadAndAFailingBlock) {
    z64test::FailingAllocator allocator;
    EXPECT_EQ(loadEffectData(nullptr, &allocator), nullptr);
    EXPECT_EQ(effectDataOf({}, &allocator), nullptr);
    EXPECT_EQ(effectDataOf({1, 2, 3}, nullptr), nullptr);  // no graphics system to fall back on
    allocator.failAt(allocator.requests());
    EXPECT_EQ(effectDataOf({1, 2, 3}, &allocator), nullptr);
    EXPECT_EQ(allocator.live(), 0);

    CByteArrayInputStream empty;
    empty.setBuffer("", 0, 0);
    EXPECT_EQ(loadEffectMeshContainer(nullptr, &empty, &allocator, 0), nullptr);
    const Bytes meshBytes = {'M', 0, 9};
    CByteArrayInputStream stream;
    stream.setBuffer(meshBytes.data(), 0, 3);
    CEffectMeshContainer* mesh = loadEffectMeshContainer(nullptr, &stream, &allocator, 0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Bytes(mesh->bytes(), mesh->bytes() + mesh->size()), meshBytes);
    EXPECT_EQ(mesh->release(), 0);
    EXPECT_EQ(allocator.live(), 0);
}

class EffectObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* fakeDevice = reinterpret_cast<CDX9GraphicsDevice*>(&effectScreenKinds);
        system = createEffectSystem(fakeDevice, {0x200000}, nullptr);
        ASSERT_NE(system, nullptr);
        data = effectDataOf({1, 2, 3, 4}, &allocator);
        ASSERT_NE(data, nullptr);
        textures.addRef();
    }
    void TearDown() override {
        if (data != nullptr) {
            EXPECT_EQ(data->release(), 0);
        }
        if (system != nullptr) {
            EXPECT_EQ(system->release(), 0);
        }
        EXPECT_EQ(allocator.live(), 0);
    }

    z64test::FailingAllocator allocator;
    CEffectSystem* system = nullptr;
    CEffectData* data = nullptr;
    EffectDataTestTextures textures;
};

TEST_F(EffectObjectTest, HoldsItsTexturesAndMeshUntilTheLastRelease) {
    EXPECT_EQ(system->createEffectObject(nullptr, &textures, nullptr), nullptr);
    EXPECT_EQ(system->createEffectObject(data, nullptr, nullptr), nullptr);
    CEffectInstance* object = system->createEffectObject(data, &textures, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getRefCount(), 1);
    ASSERT_EQ(object->getContainerCount(), 1u);
    EXPECT_EQ(object->containers(), object->getContainer(0));
    EXPECT_EQ(object->textureSet(), &textures);
    EXPECT_EQ(textures.getRefCount(), 2);

    const Bytes meshBytes = {7, 7};
    CByteArrayInputStream stream;
    stream.setBuffer(meshBytes.data(), 0, 2);
    CEffectMeshContainer* mesh = loadEffectMeshContainer(nullptr, &stream, &allocator, 0);
    ASSERT_NE(mesh, nullptr);
    object->setMeshContainer(mesh);
    EXPECT_EQ(mesh->getRefCount(), 2);
    EXPECT_EQ(object->getContainer(0)->meshContainer(), mesh);
    object->setMeshContainer(mesh);  // again: still one reference for the object
    EXPECT_EQ(mesh->getRefCount(), 2);

    // Restart and clearing reach every container.
    object->getContainer(0)->attach(nullptr, 5);
    object->restart();
    object->clearAttachments();
    EXPECT_EQ(object->getContainer(0)->messageCount(), 2u);
    EXPECT_EQ(object->getContainer(0)->nodeIndex(), 0);

    EXPECT_EQ(object->release(), 0);
    EXPECT_EQ(mesh->getRefCount(), 1);
    EXPECT_EQ(textures.getRefCount(), 1);
    EXPECT_EQ(mesh->release(), 0);
}

TEST_F(EffectObjectTest, CameraAndCurrentListWithItsStatistics) {
    CCamera camera;
    camera.eye[0] = 4.0f;
    system->setCamera(camera);
    EXPECT_EQ(system->camera().eye[0], 4.0f);

    CEffectDisplayList* first = system->createDisplayList(1, 8, 2, nullptr, 0, 0);
    CEffectDisplayList* second = system->createDisplayList(4, 8, 2, nullptr, 0, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(system->beginList(nullptr, &camera, nullptr, nullptr));
    EXPECT_FALSE(system->beginList(first, nullptr, nullptr, nullptr));  // no camera
    EXPECT_EQ(system->currentList(), nullptr);
    EXPECT_FALSE(first->isFilling());

    camera.eye[0] = 6.0f;
    ASSERT_TRUE(system->beginList(first, &camera, nullptr, nullptr));
    EXPECT_EQ(system->currentList(), first);
    EXPECT_EQ(first->getRefCount(), 2);
    // The list is filled for the camera given; the effect camera stays.
    EXPECT_EQ(first->camera().eye[0], 6.0f);
    EXPECT_EQ(system->camera().eye[0], 4.0f);
    EXPECT_FALSE(system->beginList(second, &camera, nullptr, nullptr));  // one list at a time
    S_EFFECT_DATA plain;
    CEffectContainer a(&plain), b(&plain);
    EXPECT_TRUE(first->add(&a));
    EXPECT_FALSE(first->add(&b));  // one entry
    EXPECT_FALSE(first->add(&b));
    system->endList();
    EXPECT_EQ(system->currentList(), nullptr);
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_FALSE(first->isFilling());
    EXPECT_EQ(system->statistics().containers, 1u);
    EXPECT_EQ(system->statistics().refused, 2u);
    system->endList();  // nothing open: nothing changes
    EXPECT_EQ(first->getRefCount(), 1);

    // A list still open when the system goes is let go with it.
    ASSERT_TRUE(system->beginList(second, &camera, nullptr, nullptr));
    EXPECT_EQ(second->getRefCount(), 2);
    EXPECT_EQ(system->release(), 0);
    system = nullptr;
    EXPECT_EQ(second->getRefCount(), 1);
    EXPECT_EQ(first->release(), 0);
    EXPECT_EQ(second->release(), 0);
}

// The loaders as the resource service calls them for effect packs and single effect files.
class EffectResourceTest : public testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        if (HasFatalFailure()) return;
        registerTextureLoader();
        registerEffectLoader();
    }
    void releaseServices() override {
        vantor::setEffectLoader(nullptr);
        vantor::setTextureLoader(nullptr);
    }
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
    writeResource("Effect/010_res.vantor.gz",
                  z64test::resourceChunkStream(z64test::effectPack(plan)));
    vantor::VNResourceHandle* pack = vantor::requestEffectPack("Effect/010_res.vantor.gz", 1);
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->wait(), vantor::RESOURCE_LOADED);
    ASSERT_EQ(pack->subHandles().size(), 5u);
    for (std::size_t i = 0; i < 3; ++i) {
        const CEffectData* data = objectAt<CEffectData>(pack, i);
        ASSERT_NE(data, nullptr) << i;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->bytes()), 5), plan.effects[i]);
        EXPECT_EQ(pack->subHandles()[i]->name(), plan.effects[i]);
    }
    EXPECT_NE(objectAt<CDX9TexContext>(pack, 3), nullptr);
    const CEffectMeshContainer* mesh = objectAt<CEffectMeshContainer>(pack, 4);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Bytes(mesh->bytes(), mesh->bytes() + mesh->size()), plan.mesh);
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
    writeResource("Effect/single.eff", Bytes{1, 2, 3});
    writeResource("Effect/single.mesh", Bytes{4, 5});
    writeResource("Effect/empty.eff", Bytes{});
    vantor::VNResourceHandle* data = vantor::requestEffectData("Effect/single.eff", 1);
    vantor::VNResourceHandle* mesh = vantor::requestEffectMesh("Effect/single.mesh", 1);
    vantor::VNResourceHandle* empty = vantor::requestEffectData("Effect/empty.eff", 1);
    ASSERT_EQ(data->wait(), vantor::RESOURCE_LOADED);
    ASSERT_EQ(mesh->wait(), vantor::RESOURCE_LOADED);
    EXPECT_EQ(empty->wait(), vantor::RESOURCE_FAILED);
    ASSERT_NE(dynamic_cast<CEffectData*>(data->get()), nullptr);
    EXPECT_EQ(dynamic_cast<CEffectData*>(data->get())->size(), 3u);
    ASSERT_NE(dynamic_cast<CEffectMeshContainer*>(mesh->get()), nullptr);
    EXPECT_EQ(empty->get(), nullptr);
    EXPECT_EQ(data->release(), 0);
    EXPECT_EQ(mesh->release(), 0);
    EXPECT_EQ(empty->release(), 0);
}

}  // namespace effect_data_test
}  // namespace mgfx
