// The device's resource wrappers: locks, index ranges, 2D stream sets, tagged records, and the
// release and rebuild of listed resources around a device reset.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/device/formats.h"
#include "system/mgfx/allocator.h"

namespace mgfx {
namespace {

using testing::DeviceTest;

// Tests look past the wrappers at the Direct3D objects behind them, so a result is checked both in
// the wrapper's own fields and in what the buffer or surface last received.
class Resources : public DeviceTest {
protected:
    std::size_t used() const { return device->getAllocator()->getUsedSize(); }
};

// Gives back a borrowed pointer: GetSurfaceLevel adds a reference that is dropped at once, so
// callers must not release the result or use it once the texture's Direct3D object is gone. The
// level must exist, because the pointer is used without a check.
d3d9::IDirect3DSurface9* levelSurface(CDX9Texture* texture, std::uint32_t level) {
    d3d9::IDirect3DSurface9* surface = nullptr;
    static_cast<d3d9::IDirect3DTexture9*>(texture->d3dTexture())->GetSurfaceLevel(level, &surface);
    surface->Release();  // the texture keeps it alive
    return surface;
}

// ---- Texture locks ----------------------------------------------------------------------------

TEST_F(Resources, LockFlagsFollowModeAndListing) {
    CDX9Texture* plain = device->createTextureObject(8, 8, 2, FORMAT_A8R8G8B8, 0);
    CDX9Texture* target = device->createTexture(8, 8, 1, FORMAT_A8R8G8B8, 0, 0);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(target, nullptr);
    struct Case {
        CDX9Texture* texture;
        std::uint32_t mode;
        d3d9::DWORD flags;
        bool locks;
    };
    const Case cases[] = {
        {plain, 0, d3d9::D3DLOCK_READONLY, true},      {plain, 1, 0, true},   {plain, 2, 0, true},
        {target, 0, d3d9::D3DLOCK_READONLY, false},  // render targets refuse locks
        {target, 1, d3d9::D3DLOCK_NOOVERWRITE, false}, {target, 2, 0, false},
    };
    // Mode 0 asks for a read-only lock on both textures. Mode 1 gives no flags on the plain
    // texture but NOOVERWRITE on the render target, and mode 2 gives none on either.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Filled with junk on purpose, so that a refused lock has to clear the pointer itself to
        // pass the null check below.
        S_DX9_GD_LOCKED locked{-1, &locked};
        const std::int32_t hr = c.texture->lockLevel(0, c.mode, &locked);
        // Checked before the result, since the flags must reach the surface even when the lock is
        // then refused.
        EXPECT_EQ(levelSurface(c.texture, 0)->lastLockFlags(), c.flags);
        if (c.locks) {
            ASSERT_EQ(hr, d3d9::D3D_OK);
            EXPECT_EQ(locked.data, levelSurface(c.texture, 0)->bytes());
            // 8 texels of 4 bytes each make a row of 32 bytes.
            EXPECT_EQ(locked.pitch, 32);
            EXPECT_EQ(c.texture->unlockLevel(0), d3d9::D3D_OK);
        } else {
            EXPECT_LT(hr, 0);
            EXPECT_EQ(locked.data, nullptr);
        }
    }
    S_DX9_GD_LOCKED locked{};
    // Modes run from 0 to 2, so 3 must fail even on a texture that can be locked.
    EXPECT_LT(plain->lockLevel(0, 3, &locked), 0);
    ASSERT_EQ(plain->lockLevel(1, 1, &locked), d3d9::D3D_OK);
    EXPECT_EQ(locked.data, levelSurface(plain, 1)->bytes());
    plain->unlockLevel(1);

    // Without a Direct3D object: result 0 and no pointer.
    d3d9::IDirect3DBaseTexture9* kept = plain->m_record.texture;
    plain->m_record.texture = nullptr;
    locked = {5, &locked};
    EXPECT_EQ(plain->lockLevel(0, 1, &locked), d3d9::D3D_OK);
    EXPECT_EQ(locked.data, nullptr);
    // Put back before release(), so that the wrapper lets go of the real object.
    plain->m_record.texture = kept;
    plain->release();
    target->release();
}

TEST_F(Resources, CubeFaceAndVolumeBoxLocks) {
    CDX9CubeTexture* cube = device->createCubeTextureObject(4, 2, FORMAT_A8R8G8B8, 0);
    ASSERT_NE(cube, nullptr);
    auto* d3dCube = static_cast<d3d9::IDirect3DCubeTexture9*>(cube->d3dTexture());
    d3d9::IDirect3DSurface9* face = nullptr;
    ASSERT_EQ(d3dCube->GetCubeMapSurface(d3d9::D3DCUBEMAP_FACE_NEGATIVE_Y, 1, &face), d3d9::D3D_OK);
    S_DX9_GD_LOCKED locked{};
    // The arguments are level, face and mode. Face 3 is NEGATIVE_Y in Direct3D's face order, which
    // is why the pointer must match the surface fetched above.
    ASSERT_EQ(cube->lockFace(1, 3, 0, &locked), d3d9::D3D_OK);
    EXPECT_EQ(locked.data, face->bytes());
    EXPECT_EQ(face->lastLockFlags(), d3d9::D3DLOCK_READONLY);
    EXPECT_EQ(cube->unlockFace(1, 3), d3d9::D3D_OK);
    ASSERT_EQ(cube->lockFace(1, 3, 1, &locked), d3d9::D3D_OK);
    EXPECT_EQ(face->lastLockFlags(), 0u);
    cube->unlockFace(1, 3);
    // A cube has faces 0 to 5, so 6 is the first index past the end.
    EXPECT_LT(cube->lockFace(0, 6, 1, &locked), 0);
    // Unlike levelSurface, this test kept the reference from GetCubeMapSurface, so it has to
    // return it.
    face->Release();
    cube->release();

    CDX9VolumeTexture* volume = device->createVolumeTextureObject(4, 4, 4, 1, FORMAT_A8R8G8B8, 0);
    ASSERT_NE(volume, nullptr);
    auto* d3dVolume = static_cast<d3d9::IDirect3DVolumeTexture9*>(volume->d3dTexture());
    S_DX9_GD_LOCKED_BOX whole{};
    // A null box locks the whole level: a row is 4 texels of 4 bytes, 16 in all, and a slice is 4
    // such rows, 64 bytes.
    ASSERT_EQ(volume->lockBox(0, nullptr, 1, &whole), d3d9::D3D_OK);
    EXPECT_EQ(whole.rowPitch, 16);
    EXPECT_EQ(whole.slicePitch, 64);
    volume->unlockBox(0);
    // {left, top, front, right, bottom, back}
    const S_DX9_GD_BOX box{1, 2, 3, 2, 3, 4};
    S_DX9_GD_LOCKED_BOX part{};
    ASSERT_EQ(volume->lockBox(0, &box, 0, &part), d3d9::D3D_OK);
    EXPECT_EQ(d3dVolume->lastLockFlags(), d3d9::D3DLOCK_READONLY);
    // The box starts at slice 3, row 2, column 1, so its data begins 192 + 32 + 4 = 228 bytes into
    // the level. The earlier pointer serves only as a base address here, which relies on both
    // locks exposing the same storage.
    EXPECT_EQ(static_cast<std::uint8_t*>(part.data) - static_cast<std::uint8_t*>(whole.data),
              3 * 64 + 2 * 16 + 1 * 4);
    volume->unlockBox(0);
    volume->release();
}

// ---- Index streams ----------------------------------------------------------------------------

TEST_F(Resources, ScanRangeFindsMinimumAndRange) {
    const std::uint16_t shorts[3] = {5, 9, 7};
    std::uint32_t words[21];
    // Counts down from 70000 to 68000, values that do not fit in 16 bits, so the scan must read
    // full 32-bit indices and cannot take the first entry as the minimum.
    for (std::uint32_t i = 0; i < 21; ++i) words[i] = 70000 - i * 100;
    words[17] = 3;  // past the first run of sixteen
    CDX9IndexStream* s16 = device->createIndexStream(shorts, sizeof shorts, 1, 0);
    CDX9IndexStream* s32 = device->createIndexStream(words, sizeof words, 2, 0);
    ASSERT_NE(s16, nullptr);
    ASSERT_NE(s32, nullptr);
    EXPECT_TRUE(s16->scanRange(0));
    EXPECT_EQ(s16->m_minIndex, 5u);
    // The range counts both ends: 9 - 5 + 1 = 5. For the 32-bit stream below it is 70000 - 3 + 1 =
    // 69998.
    EXPECT_EQ(s16->m_range, 5u);
    // The argument of scanRange ends up in m_rangeKnown, so a scan with 0 finds the range without
    // marking it as known.
    EXPECT_EQ(s16->m_rangeKnown, 0);
    EXPECT_EQ(s16->m_buffer->lastLockFlags(), d3d9::D3DLOCK_READONLY);
    EXPECT_FALSE(s16->m_buffer->locked());
    EXPECT_TRUE(s32->scanRange(1));
    EXPECT_EQ(s32->m_minIndex, 3u);
    EXPECT_EQ(s32->m_range, 69998u);
    EXPECT_EQ(s32->m_rangeKnown, 1);

    // With the lock failing, scanRange(1) must report false and must not leave the range marked as
    // known.
    factory->script().failNext(d3d9::Op::Lock);
    EXPECT_FALSE(s16->scanRange(1));
    EXPECT_EQ(s16->m_rangeKnown, 0);
    // An index size other than 2 or 4 bytes has to be rejected; the true size is restored before
    // the stream is released.
    s16->m_indexSize = 3;
    EXPECT_FALSE(s16->scanRange(1));
    s16->m_indexSize = 2;
    s16->release();
    s32->release();
}

// The expected limits fit 524280 / count rounded down, where 524280 is 8 * 65535: 9 gives 58253
// and 1000 gives 524. Counts up to 8, zero included, are capped at 65535, and counts above 65535
// give 0.
TEST(IndexStream, ReplicationLimit) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 65535}, {8, 65535}, {9, 58253}, {1000, 524}, {65535, 8}, {65536, 0}, {1000000, 0}};
    for (const auto& [count, limit] : cases) {
        CDX9IndexStream stream;
        stream.m_count = count;
        EXPECT_EQ(stream.replicationLimit(), limit) << count;
    }
}

// ---- 2D stream sets ---------------------------------------------------------------------------

TEST_F(Resources, StreamSetLockAndVertices) {
    CDX92DStreamset* set = device->create2DStreamSet(4, 3, 1);
    ASSERT_NE(set, nullptr);
    std::uint8_t* bytes = set->m_buffer->bytes();
    set->addVertex(1, 2, 3, 4, 0x11223344u, 5);  // unlocked: nothing written
    EXPECT_EQ(bytes[0], 0);
    // The set holds 3 vertices, so 2 is the last vertex a lock can start at.
    EXPECT_FALSE(set->lock(3));
    ASSERT_TRUE(set->lock(1));
    // A second lock is refused while the first is open, even for a valid vertex.
    EXPECT_FALSE(set->lock(0));
    // Arguments are x, y, u, v, colour and z. The stored position is moved by half a pixel, 10 to
    // 9.5, w is set to 1, and the colour's red and blue bytes change places, 0x80402010 to
    // 0x80102040.
    set->addVertex(10.0f, 20.0f, 0.25f, 0.75f, 0x80402010u, 0.5f);
    struct Vertex {
        float x, y, z, w;
        std::uint32_t color;
        float u, v;
    };
    static_assert(sizeof(Vertex) == 28);
    Vertex v{};
    // The lock began at vertex 1, so the first vertex added lies 28 bytes into the buffer.
    std::memcpy(&v, bytes + 28, 28);
    EXPECT_EQ(v.x, 9.5f);
    EXPECT_EQ(v.y, 19.5f);
    EXPECT_EQ(v.z, 0.5f);
    EXPECT_EQ(v.w, 1.0f);
    EXPECT_EQ(v.color, 0x80102040u);
    EXPECT_EQ(v.u, 0.25f);
    EXPECT_EQ(v.v, 0.75f);
    // Two vertices fit behind vertex 1; a third is dropped.
    set->addVertex(1, 1, 0, 0, 0xFFFFFFFFu, 0);
    // The cursor now stands at the end of the buffer, and a dropped vertex must not move it.
    const std::uint8_t* cursor = set->m_cursor;
    set->addVertex(1, 1, 0, 0, 0xFFFFFFFFu, 0);
    EXPECT_EQ(set->m_cursor, cursor);
    set->unlock();
    EXPECT_EQ(set->m_cursor, nullptr);
    EXPECT_FALSE(set->m_buffer->locked());
    EXPECT_EQ(set->m_buffer->lastLockFlags(), 0u);
    set->release();
}

// ---- Tagged records ---------------------------------------------------------------------------

TEST(TaggedRecords, FoundByKeyUntilTheLastRecord) {
    // {key 7, 1 word}, {key 9, 2 words, last}, then a record past the end.
    const std::uint8_t chain[] = {7, 0, 1, 0, 0xAA, 0xAA, 0xAA, 0xAA, 9, 0, 2, 1,
                                  1, 0, 0, 0, 2,    0,    0,    0,    5, 0, 0, 0};
    // An owner without a record chain must give false and not follow the null pointer.
    S_DX9_GD_TEXTURE owner{};
    const void* data = nullptr;
    std::uint32_t size = 0;
    EXPECT_FALSE(findTaggedRecord(&owner, 7, &data, &size));
    owner.taggedRecords = chain;
    ASSERT_TRUE(findTaggedRecord(&owner, 9, &data, &size));
    // The payload follows a 4-byte header. The first record takes 4 + 4 bytes, so the second
    // starts at 8 and its data at 12; the size is given in bytes, 2 words being 8.
    EXPECT_EQ(data, chain + 12);
    EXPECT_EQ(size, 8u);
    ASSERT_TRUE(findTaggedRecord(&owner, 7, &data, &size));
    EXPECT_EQ(data, chain + 4);
    EXPECT_EQ(size, 4u);
    // Key 5 comes after the record marked last, so the walk must stop before it.
    EXPECT_FALSE(findTaggedRecord(&owner, 5, &data, &size));
}

// ---- Release and reset ------------------------------------------------------------------------

TEST_F(Resources, ListedResourcesAreRebuiltAfterReset) {
    CDX9VertexStream* dynamicVertices = device->createVertexStream(nullptr, 64, 1);
    CDX9VertexStream* staticVertices = device->createVertexStream(nullptr, 64, 0);
    CDX9VertexStream* droppedVertices = device->createVertexStream(nullptr, 32, 1);
    CDX9IndexStream* dynamicIndices = device->createIndexStream(nullptr, 24, 2, 1);
    CDX92DStreamset* set = device->create2DStreamSet(6, 16, 1);
    CDX9Texture* target = device->createTexture(16, 16, 2, FORMAT_A8R8G8B8, 0, 0);
    CDX9CubeTexture* cube = device->createRenderCubeTexture(8, 1, FORMAT_R32F, 0, 0);
    CDX9Surface* surface = device->createSurface(8, 8, FORMAT_A8R8G8B8, 0, 0, true);
    ASSERT_TRUE(dynamicVertices && staticVertices && droppedVertices && dynamicIndices && set &&
                target && cube && surface);
    droppedVertices->release();  // unlinked: the reset must not touch it

    // Ids are compared because a new object may be allocated at the address of the old one, which
    // would make a pointer comparison misleading.
    const unsigned oldDynamic = dynamicVertices->m_buffer->id();
    const unsigned oldIndices = dynamicIndices->m_buffer->id();
    const unsigned oldSet = set->m_buffer->id();
    const unsigned oldTarget = target->d3dTexture()->id();
    const unsigned oldCube = cube->d3dTexture()->id();
    d3d9::IDirect3DVertexBuffer9* staticBuffer = staticVertices->m_buffer;

    // The scripted loss is noticed by present, which is expected to reset the device once and
    // rebuild the listed resources before it returns.
    d3d()->scriptLoss(0);
    device->present(nullptr);
    ASSERT_EQ(calls("Reset").size(), 1u);
    ASSERT_FALSE(device->isLost());

    ASSERT_NE(dynamicVertices->m_buffer, nullptr);
    EXPECT_NE(dynamicVertices->m_buffer->id(), oldDynamic);
    EXPECT_EQ(dynamicVertices->m_buffer->size(), 64u);
    // A static stream survives the reset, so its wrapper must still hold the very same buffer.
    EXPECT_EQ(staticVertices->m_buffer, staticBuffer);
    ASSERT_NE(dynamicIndices->m_buffer, nullptr);
    EXPECT_NE(dynamicIndices->m_buffer->id(), oldIndices);
    EXPECT_EQ(dynamicIndices->m_buffer->format(), d3d9::D3DFMT_INDEX32);
    ASSERT_NE(set->m_buffer, nullptr);
    EXPECT_NE(set->m_buffer->id(), oldSet);
    ASSERT_NE(target->d3dTexture(), nullptr);
    EXPECT_NE(target->d3dTexture()->id(), oldTarget);
    // The level wrappers must follow the rebuilt texture; one still pointing at the old level
    // would be left with a dead surface.
    EXPECT_EQ(target->surface(1)->m_surface, levelSurface(target, 1));
    ASSERT_NE(cube->d3dTexture(), nullptr);
    EXPECT_NE(cube->d3dTexture()->id(), oldCube);
    EXPECT_NE(cube->surface(5)->m_surface, nullptr);
    EXPECT_NE(surface->m_surface, nullptr);

    dynamicVertices->release();
    staticVertices->release();
    dynamicIndices->release();
    set->release();
    target->release();
    cube->release();
    surface->release();
    // Nothing listed is left behind: a second reset succeeds.
    d3d()->scriptLoss(0);
    device->present(nullptr);
    // In Direct3D 9 a reset fails while default-pool resources are still alive, so a leftover
    // would keep the device lost here.
    EXPECT_FALSE(device->isLost());
}

TEST_F(Resources, SrgbRenderTextureSamplesAsSrgb) {
    CDX9Texture* srgb = device->createTexture(8, 8, 1, FORMAT_A8R8G8B8, 0, 1);
    ASSERT_NE(srgb, nullptr);
    device->setTextureStage(0, &srgb->m_record);
    // Sampler state 11 is D3DSAMP_SRGBTEXTURE, and it must be sent exactly once.
    EXPECT_EQ(calls("SetSamplerState(0,11,"), std::vector<std::string>{"SetSamplerState(0,11,1)"});
    // The stage keeps a plain pointer to the record and takes no reference, so it is cleared
    // before the texture goes away.
    device->setTextureStage(0, nullptr);
    srgb->release();
}

}  // namespace
}  // namespace mgfx
