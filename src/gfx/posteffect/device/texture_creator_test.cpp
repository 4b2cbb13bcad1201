// The post-effect render-texture creator: fixed slots, pooling per frame, one-off textures.
#include "gfx/posteffect/device/texture_creator.h"

#include <gtest/gtest.h>

#include <set>

#include "gfx/device/device_test_support.h"
#include "gfx/device/formats.h"
#include "testing/failing_allocator.h"

namespace mgfx {
namespace {

// Checks the creator against a scripted device and an allocator that counts live blocks and can be
// told to fail. Each test builds its creator through make, requests textures and compares
// pointers, reference counts and entry contents. The tests release the texture references they
// own, because teardown expects the creator's release to be the last one, no block to remain and
// the device count to be back at the value read in setup. The base teardown runs after those
// checks, since they still use the device.
class TexCreatorTest : public testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        baselineDeviceRefs = device->getRefCount();
    }
    void TearDown() override {
        if (creator) {
            EXPECT_EQ(creator->release(), 0);
        }
        creator = nullptr;
        EXPECT_EQ(allocator.live(), 0);
        EXPECT_EQ(device->getRefCount(), baselineDeviceRefs);
        DeviceTest::TearDown();
    }
    CPostEffectTextureCreator* make(std::uint32_t pool) {
        creator = CPostEffectTextureCreator::create(&allocator, device, pool);
        return creator;
    }
    CDX9Texture* pooled(std::uint32_t w, std::uint32_t h, std::int32_t setting = 0,
                        std::int32_t format = FORMAT_A8R8G8B8) {
        return creator->obtainTexture(w, h, format, setting, false, false, 3);
    }

    z64test::FailingAllocator allocator;
    CPostEffectTextureCreator* creator = nullptr;
    std::int32_t baselineDeviceRefs = 0;
};

TEST_F(TexCreatorTest, OneTaggedAllocationHoldingTheDeviceAndEmptyEntries) {
    ASSERT_NE(make(16), nullptr);
    EXPECT_EQ(creator->getRefCount(), 1);
    EXPECT_EQ(creator->poolSize(), 16u);
    EXPECT_EQ(allocator.live(), 1);
    // A pool of 16 plus the 3 fixed slots makes 19 entries, all counted in the same allocation as
    // the object.
    EXPECT_EQ(allocator.getTagUsedSize(25),
              sizeof(CPostEffectTextureCreator) + 19 * sizeof(CPostEffectTextureCreator::Entry));
    EXPECT_EQ(device->getRefCount(), baselineDeviceRefs + 1);
    for (std::uint32_t i = 0; i < 19; ++i) {
        EXPECT_EQ(creator->entry(i).texture, nullptr);
        EXPECT_EQ(creator->entry(i).flags, 0u);
    }
}

TEST_F(TexCreatorTest, FailedAllocationGivesNullAndKeepsNothing) {
    // Index 0 makes the very first allocation fail. The device count must not move, as the device
    // is referenced only once the memory exists.
    allocator.failAt(0);
    EXPECT_EQ(make(16), nullptr);
    EXPECT_EQ(allocator.live(), 0);
    EXPECT_EQ(device->getRefCount(), baselineDeviceRefs);
}

TEST_F(TexCreatorTest, PooledTexturesAreHandedOutOncePerFrameAndReusedNextFrame) {
    ASSERT_NE(make(16), nullptr);
    CDX9Texture* a = pooled(32, 16);
    CDX9Texture* b = pooled(32, 16);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The request is the same, but the first texture is already marked, so the second call has to
    // create another.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->getRefCount(), 2);  // caller and pool
    EXPECT_EQ(creator->entry(3).texture, a);
    EXPECT_EQ(creator->entry(4).texture, b);
    EXPECT_EQ(creator->entry(3).flags & 1u, 1u);
    EXPECT_EQ(creator->findFreeTexture(32, 16, FORMAT_A8R8G8B8, 0), nullptr);
    // The pool still holds one reference to each, so both pointers stay valid for the comparisons
    // in the next frame.
    a->release();
    b->release();

    creator->endFrame();
    creator->beginFrame();
    EXPECT_EQ(creator->entry(3).flags & 1u, 0u);
    EXPECT_EQ(creator->findFreeTexture(32, 16, FORMAT_A8R8G8B8, 0), a);
    EXPECT_EQ(a->getRefCount(), 1);  // find adds none
    // Emptying the log here means that a CreateTexture call found below can come only from the two
    // repeated requests.
    clearLog();
    CDX9Texture* a2 = pooled(32, 16);
    CDX9Texture* b2 = pooled(32, 16);
    EXPECT_EQ(a2, a);
    EXPECT_EQ(b2, b);
    EXPECT_TRUE(calls("CreateTexture").empty());
    EXPECT_EQ(a->getRefCount(), 2);
    a2->release();
    b2->release();
}

TEST_F(TexCreatorTest, MatchNeedsSizeFormatAndSurfaceSetting) {
    ASSERT_NE(make(16), nullptr);
    CDX9Texture* base = pooled(32, 16, 0);
    ASSERT_NE(base, nullptr);
    base->release();
    // The first case repeats the base request; each of the others changes a single property, so a
    // wrong reuse points at the property that was not compared.
    struct Case {
        std::uint32_t w, h;
        std::int32_t format, setting;
        bool reused;
    } cases[] = {
        {32, 16, FORMAT_A8R8G8B8, 0, true},  {16, 16, FORMAT_A8R8G8B8, 0, false},
        {32, 8, FORMAT_A8R8G8B8, 0, false},  {32, 16, FORMAT_R32F, 0, false},
        {32, 16, FORMAT_A8R8G8B8, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.w << "x" << c.h << " f" << c.format << " s" << c.setting);
        // Frees the base texture's entry again, so a case that is not reused fails on the match
        // and not on the handed-out mark. New textures go into the following entries, and the pool
        // of 16 has room for them.
        creator->beginFrame();
        CDX9Texture* t = pooled(c.w, c.h, c.setting, c.format);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t == base, c.reused);
        EXPECT_EQ(t->m_record.width, c.w);
        EXPECT_EQ(t->m_record.formatCode(), c.format);
        ASSERT_NE(t->surface(0), nullptr);
        EXPECT_EQ(t->surface(0)->m_srgb, c.setting);
        t->release();
    }
}

TEST_F(TexCreatorTest, FullPoolReplacesTheFirstEntry) {
    ASSERT_NE(make(16), nullptr);
    std::set<CDX9Texture*> seen;
    for (std::uint32_t i = 0; i < 16; ++i) {
        // Widths 8 to 23 are all different, so no request can reuse an earlier texture and entries
        // 3 to 18 fill in order.
        CDX9Texture* t = pooled(8 + i, 8);
        ASSERT_NE(t, nullptr);
        seen.insert(t);
        t->release();
    }
    EXPECT_EQ(seen.size(), 16u);
    CDX9Texture* first = creator->entry(3).texture;
    // The extra reference keeps the texture readable after the pool drops it; the count must then
    // fall from 2 to 1.
    first->addRef();  // observe it being let go
    creator->beginFrame();
    // Every mark is clear by now, but no entry is 64x64, so a texture is created and replaces
    // entry 3 because none is empty.
    CDX9Texture* t17 = pooled(64, 64);
    ASSERT_NE(t17, nullptr);
    EXPECT_EQ(creator->entry(3).texture, t17);
    EXPECT_EQ(creator->entry(3).flags & 1u, 1u);
    EXPECT_EQ(first->getRefCount(), 1);
    // The other 15 entries must keep their textures: entry 4 still has width 9, entry 18 width 23.
    for (std::uint32_t i = 1; i < 16; ++i)
        EXPECT_EQ(creator->entry(3 + i).texture->m_record.width, 8 + i);
    first->release();
    t17->release();
}

TEST_F(TexCreatorTest, FixedSlotsIgnoreTheRequestAndCountReferences) {
    ASSERT_NE(make(4), nullptr);
    // An empty fixed slot gives null even though a device is present; these kinds do not create
    // anything.
    EXPECT_EQ(creator->obtainTexture(64, 32, FORMAT_A8R8G8B8, 0, false, false, 0), nullptr);
    CDX9Texture* scene = device->createTexture(64, 32, 1, FORMAT_A8R8G8B8, 0, 0);
    CDX9Texture* other = device->createTexture(16, 16, 1, FORMAT_R32F, 0, 0);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(other, nullptr);
    creator->setFixedTexture(scene, 1);
    EXPECT_EQ(scene->getRefCount(), 2);
    // Size and format differ from the 64x32 scene texture and the setting varies, yet the slot's
    // texture comes back each time with one more reference.
    for (std::int32_t setting : {0, 1, 2}) {
        CDX9Texture* t = creator->obtainTexture(1, 1, FORMAT_R32F, setting, true, true, 1);
        EXPECT_EQ(t, scene);
        EXPECT_EQ(scene->getRefCount(), 3);
        t->release();
    }
    creator->setFixedTexture(other, 1);  // the previous one is released
    EXPECT_EQ(scene->getRefCount(), 1);
    EXPECT_EQ(creator->entry(1).texture, other);
    // Setting null empties the slot and drops its reference, leaving the test's own.
    creator->setFixedTexture(nullptr, 1);
    EXPECT_EQ(other->getRefCount(), 1);
    creator->setFixedTexture(other, 2);
    creator->setFixedTexture(scene, 3);  // into the pool
    EXPECT_EQ(creator->entry(3).texture, scene);
    EXPECT_EQ(scene->getRefCount(), 2);
    creator->setFixedTexture(scene, 7);  // ignored
    EXPECT_EQ(scene->getRefCount(), 2);
    // After these two releases the creator alone holds the textures, one in pool entry 3 and the
    // other in fixed slot 2.
    scene->release();
    other->release();
    // The creator's release lets go of both (TearDown checks the device and the memory).
}

TEST_F(TexCreatorTest, KindFourIsNeverPooledAndUnknownKindsGiveNothing) {
    ASSERT_NE(make(4), nullptr);
    CDX9Texture* full = creator->obtainTexture(16, 8, FORMAT_A8R8G8B8, 1, true, false, 4);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->m_listed, 1);
    ASSERT_NE(full->surface(0), nullptr);
    EXPECT_EQ(full->surface(0)->m_srgb, 1);
    EXPECT_EQ(full->getRefCount(), 1);
    // The same request without fullTexture takes the other creation path: the result is unlisted
    // and has no first surface to keep a setting.
    CDX9Texture* bare = creator->obtainTexture(16, 8, FORMAT_A8R8G8B8, 1, false, true, 4);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->m_listed, 0);
    EXPECT_EQ(bare->surface(0), nullptr);
    EXPECT_EQ(bare->getRefCount(), 1);
    // Three fixed slots and four pool entries make 7; none may have picked up either texture.
    for (std::uint32_t i = 0; i < 7; ++i) EXPECT_EQ(creator->entry(i).texture, nullptr);
    EXPECT_EQ(creator->findFreeTexture(16, 8, FORMAT_A8R8G8B8, 1), nullptr);
    for (std::uint32_t kind : {5u, 6u, 255u, 0xFFFFFFFFu}) {
        EXPECT_EQ(creator->obtainTexture(16, 8, FORMAT_A8R8G8B8, 0, true, true, kind), nullptr);
    }
    full->release();
    bare->release();
}

TEST_F(TexCreatorTest, FailedCreationLeavesThePoolUnchanged) {
    ASSERT_NE(make(2), nullptr);
    CDX9Texture* a = pooled(8, 8);
    CDX9Texture* b = pooled(16, 8);
    ASSERT_NE(b, nullptr);
    a->release();
    b->release();
    factory->script().failNext(d3d9::Op::CreateTexture);
    // Both entries are in use, so success would have evicted entry 3. Creation comes before
    // pooling, which is why the failure costs nothing.
    EXPECT_EQ(pooled(32, 8), nullptr);  // a full pool: entry 3 would have been replaced
    EXPECT_EQ(creator->entry(3).texture, a);
    EXPECT_EQ(creator->entry(4).texture, b);
    EXPECT_EQ(a->getRefCount(), 1);
    // The failure is scripted once for each of the two kind 4 creation paths, and both must pass
    // the null on.
    factory->script().failNext(d3d9::Op::CreateTexture);
    EXPECT_EQ(creator->obtainTexture(8, 8, FORMAT_A8R8G8B8, 0, true, false, 4), nullptr);
    factory->script().failNext(d3d9::Op::CreateTexture);
    EXPECT_EQ(creator->obtainTexture(8, 8, FORMAT_A8R8G8B8, 0, false, false, 4), nullptr);
    EXPECT_EQ(creator->entry(3).texture, a);
}

TEST_F(TexCreatorTest, EmptyPoolHandsOutUnpooledTextures) {
    ASSERT_NE(make(0), nullptr);
    CDX9Texture* t = pooled(8, 8);
    ASSERT_NE(t, nullptr);
    // With no entry to store it in, the pool takes no reference and the caller's is the only one.
    EXPECT_EQ(t->getRefCount(), 1);
    EXPECT_EQ(creator->findFreeTexture(8, 8, FORMAT_A8R8G8B8, 0), nullptr);
    t->release();
}

}  // namespace
}  // namespace mgfx
