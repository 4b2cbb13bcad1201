// The device's factories: streams, stream sets, textures, shaders, declarations, format checks,
// creation hooks and the freeing of everything a failed creation made.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/device/formats.h"
#include "system/mgfx/allocator.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"

namespace mgfx {
namespace {

using testing::DeviceTest;

// Writer-made code: a 3.0 vertex shader with one matrix constant and two program words, and a
// 3.0 pixel shader with no constant.
std::vector<std::uint8_t> factoryVertexBlob() {
    // The vector is returned by value, so a caller keeps it in a named variable for as long as it
    // uses a pointer from factoryWords.
    return z64test::codeBlob(false, 3, 0, {{"g_world", 2, 2, 3, 0, 4, 4, 4}}, 2);
}
std::vector<std::uint8_t> factoryPixelBlob() { return z64test::codeBlob(true, 3, 0, {}); }
// The result points into the vector's own storage. Resizing the vector can move that storage, so
// take the pointer after the last change in size.
const std::uint32_t* factoryWords(const std::vector<std::uint8_t>& blob) {
    return reinterpret_cast<const std::uint32_t*>(blob.data());
}
// The shader factories take a length in bytes although they take a pointer to 32-bit words, so
// cutting one word off the code means subtracting 4.
std::uint32_t factoryBytes(const std::vector<std::uint8_t>& blob) {
    return static_cast<std::uint32_t>(blob.size());
}

// Tests use two measures from this fixture: creations() gives the exact Direct3D creation calls in
// order, and used() taken before and after shows whether wrappers and their blocks were given
// back.
class Factories : public DeviceTest {
protected:
    std::size_t used() const { return device->getAllocator()->getUsedSize(); }
    // rfind with start position 0 can match only at the beginning of a line, so log entries that
    // merely contain "Create" further in are left out. The order of the calls is kept.
    std::vector<std::string> creations() const {
        std::vector<std::string> out;
        for (const std::string& line : log()) {
            if (line.rfind("Create", 0) == 0) out.push_back(line);
        }
        return out;
    }
};

// Mixed vertex processing on hardware that blends only two matrices.
class TwoBlendMatrices : public Factories {
protected:
    // Both settings are needed. The cap of 2 makes a stream with three matrices too much for the
    // hardware, and mixed processing gives such a stream a software path.
    void configure(S_DX9_GD_CREATE_PARAM& p, d3d9::Script& script) override {
        p.behaviorFlags = d3d9::D3DCREATE_MIXED_VERTEXPROCESSING;
        script.caps.MaxVertexBlendMatrices = 2;
    }
};

// Runs the same helpers on an extended device, whose stock hooks must avoid the managed pool
// because Direct3D 9Ex does not offer it.
class ExtendedFactories : public Factories {
protected:
    bool extended() const override { return true; }
};

// Records the request and forwards it to the stock plain-path hook.
struct HookRecord {
    // Selects the stock hook to forward to. It has no default value, so it must be set before the
    // record is handed to a setter.
    HookIndex index;
    int calls = 0;
    // A copy by value, so the request can still be read after the factory has returned.
    S_DX9_GD_CREATE_ARGS args{};
};

// The user pointer must be a HookRecord that outlives the device's use of the hook.
std::int32_t recordingHook(void** out, const S_DX9_GD_CREATE_ARGS* args, void* user) {
    auto* record = static_cast<HookRecord*>(user);
    ++record->calls;
    record->args = *args;
    // Passing on the stock hook's result and output lets the factory finish as usual, so a
    // recorded creation still gives a working object. The stock hook gets no user pointer of its
    // own.
    return plainCreateHooks().hook[record->index](out, args, nullptr);
}

// Reports a failure code together with a null output, so a factory using it has no Direct3D object
// to wrap.
std::int32_t refusingHook(void** out, const S_DX9_GD_CREATE_ARGS*, void*) {
    *out = nullptr;
    return d3d9::D3DERR_OUTOFVIDEOMEMORY;
}

// ---- Streams ----------------------------------------------------------------------------------

TEST_F(Factories, VertexStreamUsageWordDecidesBufferAndFill) {
    struct Case {
        // Bit 0 asks for a dynamic buffer, bit 0x80 marks software processing, the bits from 8 up
        // count blend matrices, and the upper half carries the vertex format code.
        std::uint32_t usage;
        bool withData;
        const char* created;  // null: refused, nothing created
        // Compared only for rows with data, since a stream made without data is not filled.
        d3d9::DWORD lockFlags;
        std::uint32_t storedUsage;
    };
    // In the second row 0x01020000 >> 16 is 0x0102, which appears as 258 in the call. In the
    // third, bit 0 turns a managed buffer (pool 1) into a dynamic write-only one (0x208) in the
    // default pool. In the fourth, the count is 4 and fits, so 0x80 is cleared and 0x481 is stored
    // as 0x401.
    const Case cases[] = {
        {0x00000000, true, "CreateVertexBuffer(64,0x0,0,1)", 0, 0x00000000},
        {0x01020000, false, "CreateVertexBuffer(64,0x0,258,1)", 0, 0x01020000},
        {0x00000001, true, "CreateVertexBuffer(64,0x208,0,0)", d3d9::D3DLOCK_DISCARD, 0x00000001},
        {0x00000481, false, "CreateVertexBuffer(64,0x208,0,0)", 0, 0x00000401},  // 4 <= limit
        {0x00000100, false, nullptr, 0, 0},                                      // one blend matrix
        {0x00000500, false, nullptr, 0, 0},                                      // five
    };
    std::uint8_t data[64];
    // The largest value is 63 * 3 = 189, so nothing wraps and the 64 bytes all differ. A shifted
    // or partial copy therefore fails the comparison.
    for (std::uint32_t i = 0; i < 64; ++i) data[i] = static_cast<std::uint8_t>(i * 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usage);
        // Without this, creations() would still hold the calls of the rows before.
        clearLog();
        // Taken anew for each row, so a block left behind is reported under the row that left it.
        const std::size_t before = used();
        CDX9VertexStream* stream =
            device->createVertexStream(c.withData ? data : nullptr, 64, c.usage);
        // A refused usage must be caught before Direct3D is called, and a wrapper allocated by
        // then must be gone again.
        if (!c.created) {
            EXPECT_EQ(stream, nullptr);
            EXPECT_TRUE(creations().empty());
            EXPECT_EQ(used(), before);
            continue;
        }
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(creations(), std::vector<std::string>{c.created});
        EXPECT_EQ(stream->getRefCount(), 1);
        EXPECT_EQ(stream->m_usage, c.storedUsage);
        EXPECT_EQ(stream->m_size, 64u);
        EXPECT_EQ(stream->m_geometry, 1);
        if (c.withData) {
            // Direct3D 9 accepts the discard flag only on dynamic buffers, so a static stream must
            // be filled with flags 0.
            EXPECT_EQ(stream->m_buffer->lastLockFlags(), c.lockFlags);
            EXPECT_EQ(std::memcmp(stream->m_buffer->bytes(), data, 64), 0);
            EXPECT_FALSE(stream->m_buffer->locked());
        }
        stream->release();
        EXPECT_EQ(used(), before);
    }
}

// The software bit is worked out from the matrix count and the hardware limit; the caller's own
// setting of it is overruled in either direction.
TEST_F(TwoBlendMatrices, StreamsNeedingMoreMatricesGoToSoftware) {
    CDX9VertexStream* soft = device->createVertexStream(nullptr, 32, 0x0300);
    CDX9VertexStream* hard = device->createVertexStream(nullptr, 32, 0x0280);  // bit cleared
    CDX9IndexStream* indices = device->createIndexStream(nullptr, 8, 1, 0x0401);
    ASSERT_NE(soft, nullptr);
    ASSERT_NE(hard, nullptr);
    ASSERT_NE(indices, nullptr);
    // The count in 0x0300 is 3, above the limit of 2, so 0x80 is added. The count in 0x0280 is
    // exactly 2, so 0x80 is taken away. Index streams follow the same rule: 4 matrices turn 0x0401
    // into 0x0481.
    EXPECT_EQ(soft->m_usage, 0x0380u);
    EXPECT_EQ(hard->m_usage, 0x0200u);
    EXPECT_EQ(indices->m_usage, 0x0481u);
    // Software streams carry 0x10, the Direct3D software processing usage. For the index stream it
    // is added to the 0x248 that a dynamic one normally has, giving 0x258.
    EXPECT_EQ(creations(), (std::vector<std::string>{"CreateVertexBuffer(32,0x10,0,1)",
                                                     "CreateVertexBuffer(32,0x0,0,1)",
                                                     "CreateIndexBuffer(8,0x258,101,0)"}));
    soft->release();
    hard->release();
    indices->release();
}

TEST_F(Factories, IndexStreamFormats) {
    // Only formats 1 (16-bit) and 2 (32-bit) exist. The values on either side, 0 and 3, are
    // refused before a buffer is made.
    EXPECT_EQ(device->createIndexStream(nullptr, 12, 0, 0), nullptr);
    EXPECT_EQ(device->createIndexStream(nullptr, 12, 3, 0), nullptr);
    EXPECT_TRUE(creations().empty());

    const std::uint16_t short3[3] = {5, 9, 7};
    CDX9IndexStream* s16 = device->createIndexStream(short3, 6, 1, 0);
    CDX9IndexStream* s32 = device->createIndexStream(nullptr, 12, 2, 1);
    ASSERT_NE(s16, nullptr);
    ASSERT_NE(s32, nullptr);
    // 101 and 102 are Direct3D's 16-bit and 32-bit index formats. Usage 1 adds 0x208 to the 0x40
    // of a static index buffer and moves it from the managed pool to the default one.
    EXPECT_EQ(creations(), (std::vector<std::string>{"CreateIndexBuffer(6,0x40,101,1)",
                                                     "CreateIndexBuffer(12,0x248,102,0)"}));
    EXPECT_EQ(s16->m_format, 101u);
    EXPECT_EQ(s16->m_indexSize, 2);
    // The size is given in bytes and the count is derived from it: 6 / 2 = 3 here, and 12 / 4 = 3
    // for the 32-bit stream.
    EXPECT_EQ(s16->m_count, 3u);
    EXPECT_EQ(s16->m_rangeKnown, 1);
    EXPECT_EQ(std::memcmp(s16->m_buffer->bytes(), short3, 6), 0);
    EXPECT_EQ(s16->m_buffer->lastLockFlags(), 0u);
    EXPECT_EQ(s32->m_format, 102u);
    EXPECT_EQ(s32->m_indexSize, 4);
    EXPECT_EQ(s32->m_count, 3u);
    s16->release();
    s32->release();
}

// The arguments are valid except where a bad blob is passed on purpose, so a null result comes
// from the failure that was armed just before.
TEST_F(Factories, FailedCreationOrFillFreesEverything) {
    const std::uint8_t data[16] = {};
    const std::size_t before = used();
    struct Case {
        d3d9::Op op;
        bool index;
    };
    // A failing Lock is the harder case: the Direct3D buffer already exists by then, so the buffer
    // has to be given up as well as the wrapper.
    for (const Case c : {Case{d3d9::Op::CreateBuffer, false}, Case{d3d9::Op::Lock, false},
                         Case{d3d9::Op::CreateBuffer, true}, Case{d3d9::Op::Lock, true}}) {
        // Arms a single failure for the next call of this kind, so it has to be set again before
        // every attempt.
        factory->script().failNext(c.op);
        if (c.index) {
            EXPECT_EQ(device->createIndexStream(data, 16, 1, 1), nullptr);
        } else {
            EXPECT_EQ(device->createVertexStream(data, 16, 1), nullptr);
        }
        EXPECT_EQ(used(), before);
    }
    factory->script().failNext(d3d9::Op::CreateBuffer);
    EXPECT_EQ(device->create2DStreamSet(4, 8, 1), nullptr);
    factory->script().failNext(d3d9::Op::CreateTexture);
    EXPECT_EQ(device->createTexture(16, 16, 1, FORMAT_A8R8G8B8, 0, 0), nullptr);
    factory->script().failNext(d3d9::Op::CreateTexture);
    EXPECT_EQ(device->createRenderCubeTexture(16, 2, FORMAT_A8R8G8B8, 0, 0), nullptr);
    factory->script().failNext(d3d9::Op::CreateTexture);
    EXPECT_EQ(device->createTextureObject(16, 16, 1, FORMAT_A8R8G8B8, 0), nullptr);
    const std::vector<std::uint8_t> vertexCode = factoryVertexBlob();
    const std::vector<std::uint8_t> pixelCode = factoryPixelBlob();
    factory->script().failNext(d3d9::Op::CreateShader);
    EXPECT_EQ(device->createVertexShader(factoryWords(vertexCode), factoryBytes(vertexCode)),
              nullptr);
    // The constant table is not made by a device method, so its failure is armed through a
    // separate function rather than the script.
    d3d9::failNextConstantTable();
    EXPECT_EQ(device->createPixelShader(factoryWords(pixelCode), factoryBytes(pixelCode)), nullptr);
    // Wrong kind of code, and code cut short of its length word.
    EXPECT_EQ(device->createPixelShader(factoryWords(vertexCode), factoryBytes(vertexCode)),
              nullptr);
    // Four bytes less is one word less, so the code no longer has the length its contents call
    // for.
    EXPECT_EQ(device->createVertexShader(factoryWords(vertexCode), factoryBytes(vertexCode) - 4),
              nullptr);
    factory->script().failNext(d3d9::Op::CreateDeclaration);
    const S_DX9_GD_VERTEX_ELEMENT position{0, 0, 2, 0, 0, 0};
    EXPECT_EQ(device->getVertexDeclaration(&position, 1), nullptr);
    // One check covers the creations since the loop. If it fails, the allocator total does not say
    // which of them kept memory.
    EXPECT_EQ(used(), before);
}

TEST_F(Factories, StreamSetsByPrimitiveAndUsage) {
    // Usage is 0 for static or 1 for dynamic. 2 is refused before a buffer is made.
    EXPECT_EQ(device->create2DStreamSet(4, 8, 2), nullptr);
    EXPECT_TRUE(creations().empty());
    CDX92DStreamset* quads = device->create2DStreamSet(4, 8, 1);
    CDX92DStreamset* lines = device->create2DStreamSet(1, 3, 0);
    ASSERT_NE(quads, nullptr);
    ASSERT_NE(lines, nullptr);
    // A vertex takes 28 bytes: 8 * 28 = 224 and 3 * 28 = 84. The second argument of the factory is
    // thus a number of vertices, not bytes.
    EXPECT_EQ(creations(), (std::vector<std::string>{"CreateVertexBuffer(224,0x208,0,0)",
                                                     "CreateVertexBuffer(84,0x0,0,1)"}));
    // The offset depends on the primitive: type 4 is shifted by half a unit on both axes, type 1
    // is not shifted.
    EXPECT_EQ(quads->m_offsetX, 0.5f);
    EXPECT_EQ(quads->m_offsetY, 0.5f);
    EXPECT_EQ(lines->m_offsetX, 0.0f);
    EXPECT_EQ(lines->m_offsetY, 0.0f);
    EXPECT_EQ(quads->m_capacity, 8u);
    EXPECT_EQ(quads->m_primitive, 4u);
    EXPECT_EQ(lines->m_usage, 0u);
    quads->release();
    lines->release();
}

// ---- Textures ---------------------------------------------------------------------------------

TEST_F(Factories, RenderTextureCarriesRecordAndLevelSurfaces) {
    const std::size_t before = used();
    CDX9Texture* texture = device->createTexture(16, 8, 2, FORMAT_A8R8G8B8, 0, 1);
    ASSERT_NE(texture, nullptr);
    // Usage 0x1 is a render target. Direct3D 9 allows those only in the default pool, hence the 0
    // at the end.
    EXPECT_EQ(creations(), std::vector<std::string>{"CreateTexture(16,8,2,0x1,21,0)"});
    const S_DX9_GD_TEXTURE& r = texture->m_record;
    // The sampler words hold one hex digit per setting. A flat texture has two addressing digits,
    // and the filter's third digit, 2, appears only when there is more than one level.
    EXPECT_EQ(r.sampler.addressing, 0x11);
    EXPECT_EQ(r.sampler.filter, 0x211);
    EXPECT_EQ(r.sampler.srgb, 1);
    EXPECT_EQ(r.width, 16);
    EXPECT_EQ(r.height, 8);
    EXPECT_EQ(r.depth, 1);
    // The descriptor packs the format into the low 8 bits, the kind from bit 8 (0 flat, 1 cube, 2
    // volume) and the level count from bit 11.
    EXPECT_EQ(r.descriptor, FORMAT_A8R8G8B8 | (0 << 8) | (2 << 11));
    EXPECT_EQ(texture->m_listed, 1);
    ASSERT_EQ(texture->surfaceCount(), 2u);
    // The level surfaces lie directly behind the texture object in the same block. They are freed
    // with it and must never be freed one by one.
    EXPECT_EQ(static_cast<void*>(texture->surface(0)), static_cast<void*>(texture + 1));
    for (std::uint32_t level = 0; level < 2; ++level) {
        CDX9Surface* s = texture->surface(level);
        ASSERT_NE(s->m_surface, nullptr);
        EXPECT_EQ(s->m_width, 16 >> level);
        EXPECT_EQ(s->m_height, 8 >> level);
        EXPECT_EQ(s->m_format, FORMAT_A8R8G8B8);
        EXPECT_EQ(s->m_srgb, 1);
        // An owned surface belongs to its texture, so it stays out of the device's own list of
        // surfaces.
        EXPECT_EQ(s->m_owned, 1);
        EXPECT_EQ(s->m_listed, 0);
        EXPECT_EQ(s->m_next, nullptr);
        EXPECT_EQ(s->getRefCount(), 1);
    }
    // The last reference of a level surface does not free it.
    EXPECT_EQ(texture->surface(1)->release(), 0);
    // After release has returned 0 the count is back at 1, so the surface stays usable and a later
    // release behaves the same way.
    EXPECT_EQ(texture->surface(1)->getRefCount(), 1);
    EXPECT_NE(texture->surface(1)->m_surface, nullptr);
    EXPECT_EQ(texture->release(), 0);
    EXPECT_EQ(used(), before);
}

TEST_F(Factories, RenderTextureVariants) {
    // Depth formats become depth-stencil textures; level count 0 takes the full chain.
    CDX9Texture* depth = device->createTexture(16, 4, 1, FORMAT_D24S8, 0, 0);
    // Level count 0 on a 16 by 4 texture follows the longer side: 16, 8, 4, 2, 1 makes five
    // levels.
    CDX9Texture* chain = device->createTexture(16, 4, 0, FORMAT_A8R8G8B8, 0, 0);
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(chain, nullptr);
    // Usage 0x2 is a depth-stencil texture and 75 is Direct3D's D24S8. The factory takes the usage
    // from the format alone.
    EXPECT_EQ(creations(), (std::vector<std::string>{"CreateTexture(16,4,1,0x2,75,0)",
                                                     "CreateTexture(16,4,5,0x1,21,0)"}));
    // With a single level there is no mip filter digit, so the filter is 0x11 rather than 0x211.
    EXPECT_EQ(depth->m_record.sampler.filter, 0x11);
    EXPECT_EQ(depth->m_record.sampler.srgb, 0);
    EXPECT_EQ(chain->surfaceCount(), 5u);
    EXPECT_EQ(chain->surface(4)->m_width, 1);
    depth->release();
    chain->release();

    // Refused by the format checks: nothing is created.
    clearLog();
    // Only the first request below asks for sRGB writing. The other three pass 0 for it and are
    // refused for their own format or size.
    factory->script().srgbWriteSupported = false;
    EXPECT_EQ(device->createTexture(16, 16, 1, FORMAT_A8R8G8B8, 0, 1), nullptr);
    EXPECT_EQ(device->createTexture(16, 16, 1, FORMAT_DXT1, 0, 0), nullptr);
    EXPECT_EQ(device->createTexture(16, 16, 1, 9, 0, 0), nullptr);  // no Direct3D format
    // 70000 is beyond the 16-bit range, and the size is refused before a creation call is made.
    EXPECT_EQ(device->createTexture(70000, 16, 1, FORMAT_A8R8G8B8, 0, 0), nullptr);
    EXPECT_TRUE(creations().empty());
    // A failing display-mode query falls back to X8R8G8B8 in the hook.
    factory->script().displayModeFails = true;
    // sRGB writing is still switched off in the script, so this request has to pass 0 for it to
    // get as far as the hook.
    CDX9Texture* fallback = device->createTexture(16, 16, 1, FORMAT_A8R8G8B8, 0, 0);
    EXPECT_NE(fallback, nullptr);
    if (fallback) fallback->release();
}

TEST_F(Factories, RenderCubeTextureSurfacesAreFaceMajor) {
    const std::size_t before = used();
    CDX9CubeTexture* cube = device->createRenderCubeTexture(8, 2, FORMAT_A16B16G16R16F, 0, 0);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(creations(), std::vector<std::string>{"CreateCubeTexture(8,2,0x1,113,0)"});
    // Kind 1 marks a cube: 1 << 8 beside the two levels in 2 << 11. The record gives the number of
    // faces, 6, as its depth.
    EXPECT_EQ(cube->m_record.descriptor, FORMAT_A16B16G16R16F | (1 << 8) | (2 << 11));
    EXPECT_EQ(cube->m_record.depth, 6);
    EXPECT_EQ(cube->m_record.width, 8);
    EXPECT_EQ(cube->m_record.height, 8);
    // Two levels of six faces give 12 surfaces.
    ASSERT_EQ(cube->surfaceCount(), 12u);
    auto* d3dCube = static_cast<d3d9::IDirect3DCubeTexture9*>(cube->d3dTexture());
    for (std::uint32_t level = 0; level < 2; ++level) {
        for (std::uint32_t face = 0; face < 6; ++face) {
            d3d9::IDirect3DSurface9* expected = nullptr;
            ASSERT_EQ(d3dCube->GetCubeMapSurface(static_cast<d3d9::D3DCUBEMAP_FACES>(face), level,
                                                 &expected),
                      d3d9::D3D_OK);
            // The six faces of level 0 come first, then those of level 1. Level 1, face 2 is
            // therefore surface 1 * 6 + 2 = 8.
            EXPECT_EQ(cube->surface(level * 6 + face)->m_surface, expected);
            EXPECT_EQ(cube->surface(level * 6 + face)->m_width, 8 >> level);
            // GetCubeMapSurface adds a reference, which has to be dropped here or the surface
            // would outlive the cube texture.
            expected->Release();
        }
    }
    cube->release();
    EXPECT_EQ(used(), before);
}

TEST_F(Factories, PlainTextureObjects) {
    CDX9Texture* single = device->createTextureObject(4, 8, 1, FORMAT_DXT1, 0);
    CDX9Texture* mipped = device->createTextureObject(4, 8, 3, FORMAT_A8R8G8B8, 0);
    CDX9CubeTexture* cube = device->createCubeTextureObject(16, 1, FORMAT_A8, 0);
    // A depth of 300 does not fit in a byte, so the check on the record below also shows that the
    // depth is not cut to 8 bits.
    CDX9VolumeTexture* volume = device->createVolumeTextureObject(4, 4, 300, 2, FORMAT_A8, 0);
    ASSERT_NE(single, nullptr);
    ASSERT_NE(mipped, nullptr);
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(volume, nullptr);
    // 827611204 is 0x31545844, the characters DXT1 read as a little-endian word, which is how
    // Direct3D numbers its compressed formats. Plain textures have usage 0 and go to the managed
    // pool.
    EXPECT_EQ(creations(),
              (std::vector<std::string>{
                  "CreateTexture(4,8,1,0x0,827611204,1)", "CreateTexture(4,8,3,0x0,21,1)",
                  "CreateCubeTexture(16,1,0x0,28,1)", "CreateVolumeTexture(4,4,300,2,0x0,28,1)"}));
    EXPECT_EQ(single->m_record.sampler.filter, 0x11);
    EXPECT_EQ(mipped->m_record.sampler.filter, 0x211);
    EXPECT_EQ(single->m_record.sampler.addressing, 0x11);
    EXPECT_EQ(single->m_record.descriptor, FORMAT_DXT1 | (1 << 11));
    // Unlike render textures, plain texture objects are not put in the device's list and have no
    // level surfaces.
    EXPECT_EQ(single->m_listed, 0);
    EXPECT_EQ(single->surfaceCount(), 0u);
    EXPECT_EQ(cube->m_record.descriptor, FORMAT_A8 | (1 << 8) | (1 << 11));
    EXPECT_EQ(cube->m_record.depth, 6);
    EXPECT_EQ(volume->m_record.descriptor, FORMAT_A8 | (2 << 8) | (2 << 11));
    // A volume is addressed in three directions, so its addressing word has a third digit.
    EXPECT_EQ(volume->m_record.sampler.addressing, 0x111);
    EXPECT_EQ(volume->m_record.depth, 300);
    single->release();
    mipped->release();
    cube->release();
    volume->release();
}

TEST_F(Factories, TextureRecordForForeignTexture) {
    d3d9::IDirect3DTexture9* video = nullptr;
    ASSERT_EQ(d3d()->CreateTexture(32, 16, 1, 0, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DPOOL_MANAGED,
                                   &video, nullptr),
              d3d9::D3D_OK);
    S_DX9_GD_TEXTURE record;
    // Filling the record with a pattern first exposes any checked field that makeTextureRecord
    // fails to write, such as the spare word or the anisotropy.
    std::memset(&record, 0xAB, sizeof record);
    CDX9GraphicsDevice::makeTextureRecord(&record, video, 32, 16, FORMAT_A8R8G8B8, 1);
    EXPECT_EQ(record.texture, video);
    EXPECT_EQ(record.taggedRecords, nullptr);
    EXPECT_EQ(record.sampler.addressing, 0x11);
    EXPECT_EQ(record.sampler.filter, 0x11);
    EXPECT_EQ(record.sampler.anisotropy, 0);
    EXPECT_EQ(record.sampler.srgb, 0);
    EXPECT_EQ(record.sampler.spare, 0u);
    EXPECT_EQ(record.width, 32);
    EXPECT_EQ(record.height, 16);
    EXPECT_EQ(record.depth, 1);
    EXPECT_EQ(record.descriptor, FORMAT_A8R8G8B8 | (1 << 11));
    // The texture has just one level, yet the record follows the count passed in: 4 levels bring
    // the mip filter digit. The function does not ask the texture.
    CDX9GraphicsDevice::makeTextureRecord(&record, video, 32, 16, FORMAT_A8R8G8B8, 4);
    EXPECT_EQ(record.sampler.filter, 0x211);
    video->Release();
}

// ---- Shaders ----------------------------------------------------------------------------------

TEST_F(Factories, ShadersHoldTableAndDeviceReference) {
    const std::size_t before = used();
    // Release returns the new count, so an AddRef followed by a Release reads the count without
    // changing it.
    d3d()->AddRef();
    const auto deviceRefs = d3d()->Release();
    const std::vector<std::uint8_t> vertexCode = factoryVertexBlob();
    // The pixel code sits in a larger buffer: only its own size is taken.
    std::vector<std::uint8_t> pixelCode = factoryPixelBlob();
    // The length is taken before the vector grows, so the factory is told the size of the code and
    // not of the buffer around it.
    const std::uint32_t pixelBytes = factoryBytes(pixelCode);
    // The resize comes before factoryWords is called, because growing the vector may move its
    // storage.
    pixelCode.resize(pixelCode.size() + 64, 0xCD);
    CDX9HLVertexShader* vs =
        device->createVertexShader(factoryWords(vertexCode), factoryBytes(vertexCode));
    CDX9HLPixelShader* ps = device->createPixelShader(factoryWords(pixelCode), pixelBytes);
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(vs->getRefCount(), 1);
    EXPECT_EQ(vs->m_device, d3d());
    ASSERT_NE(vs->m_constants, nullptr);
    // A parent of 0 searches the top level of the table. A handle other than 0 shows that the
    // table was read from the blob.
    EXPECT_NE(vs->m_constants->GetConstantByName(0, "g_world"), 0u);
    // code() is counted in 32-bit words, so it is multiplied by 4 to compare it with a length in
    // bytes.
    EXPECT_EQ(vs->m_shader->code().size() * 4, vertexCode.size());
    EXPECT_EQ(ps->m_shader->code().size() * 4, pixelBytes);
    d3d()->AddRef();
    // Each of the two shaders holds one reference on the Direct3D device, and both must be back
    // once the shaders are released.
    EXPECT_EQ(d3d()->Release(), deviceRefs + 2);
    vs->release();
    ps->release();
    d3d()->AddRef();
    EXPECT_EQ(d3d()->Release(), deviceRefs);
    EXPECT_EQ(used(), before);
    EXPECT_EQ(device->createVertexShader(nullptr, 64), nullptr);
}

// The shader factories on a device whose allocator fails one request: every failure returns
// null and leaves no block behind.
TEST(FactoriesFailingAllocator, ShaderCreationFreesEverythingOnEveryFailure) {
    // This test builds its own device instead of using the fixture, because the failing allocator
    // has to be passed in at creation.
    z64test::BareSystem bare{8u << 20};
    z64test::FailingAllocator allocator;
    d3d9::IDirect3D9* d3d = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    S_DX9_GD_CREATE_PARAM param;
    param.direct3D = d3d;
    CDX9GraphicsDevice* device = createGraphicsDevice(&param, &allocator);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->setupDevice(testing::smallDisplay(), true));
    const std::vector<std::uint8_t> vertexCode = factoryVertexBlob();
    const std::vector<std::uint8_t> pixelCode = factoryPixelBlob();
    // Taken after set-up, since the device keeps blocks of its own for as long as it lives.
    const long liveBefore = allocator.live();
    bool madeBoth = false;
    // Each round lets one more request through before the failure, so each allocation in turn is
    // the one that fails. The loop ends once both shaders are made, and the limit of 16 stops it
    // if that never happens.
    for (long n = 0; n < 16 && !madeBoth; ++n) {
        SCOPED_TRACE(n);
        // The position is absolute: requests made so far plus n. With n = 0 the very next request
        // fails.
        allocator.failAt(allocator.requests() + n);
        CDX9HLVertexShader* vs =
            device->createVertexShader(factoryWords(vertexCode), factoryBytes(vertexCode));
        CDX9HLPixelShader* ps =
            device->createPixelShader(factoryWords(pixelCode), factoryBytes(pixelCode));
        // For n = 0 and n = 1 at least one shader must be missing. Without this check, a failure
        // that never took effect would let the loop succeed at once and prove nothing.
        EXPECT_TRUE(vs == nullptr || ps == nullptr || n >= 2);
        madeBoth = vs && ps;
        if (vs) vs->release();
        if (ps) ps->release();
        EXPECT_EQ(allocator.live(), liveBefore);
    }
    EXPECT_TRUE(madeBoth);
    // Switches the failure off, so that taking the device down is not disturbed.
    allocator.failAt(-1);
    // The order matters: the device goes first, then the allocator must be empty, and last the
    // test drops its own reference on the Direct3D object, which must be the final one.
    EXPECT_EQ(device->release(), 0);
    EXPECT_EQ(allocator.live(), 0);
    EXPECT_EQ(d3d->Release(), 0u);
}

// ---- Vertex declarations ----------------------------------------------------------------------

TEST_F(Factories, ElementHash) {
    // The hash is the first byte plus the sum of byte i times 31 to the power i + 1, wrapped to 32
    // bits. For a: 1 + 1 * 31 + 12 * 29791 + 2 * 28629151 = 57615826.
    const std::uint8_t a[8] = {1, 0, 12, 0, 2, 0, 0, 0};
    // Bytes count as signed, so 0xFF, 0x80 and 0xFE enter the sum as -1, -128 and -2. Unsigned
    // bytes would give another value.
    const std::uint8_t b[8] = {0xFF, 0, 0x80, 1, 3, 0xFE, 5, 7};
    const std::uint8_t ab[16] = {1, 0, 12, 0, 2, 0, 0, 0, 0, 0, 24, 0, 14, 0, 10, 0};
    EXPECT_EQ(CDX9VertexDeclaration::hashElements(a, 1), 57615826);
    EXPECT_EQ(CDX9VertexDeclaration::hashElements(b, 1), -1335171938);
    EXPECT_EQ(CDX9VertexDeclaration::hashElements(ab, 2), -437626846);
}

TEST_F(Factories, DeclarationCacheIsKeyedByElements) {
    const std::size_t before = used();
    const S_DX9_GD_VERTEX_ELEMENT first[2] = {{0, 0, 2, 0, 0, 0}, {0, 31, 14, 0, 10, 0}};
    // Offset bytes (31, 0) and (0, 1) weigh the same in the hash.
    const S_DX9_GD_VERTEX_ELEMENT collide[2] = {{0, 0, 2, 0, 0, 0}, {0, 256, 14, 0, 10, 0}};
    // Stops the test if the two lists no longer collide, since the cache checks below would then
    // say nothing about equal hashes.
    ASSERT_EQ(CDX9VertexDeclaration::hashElements(first, 2),
              CDX9VertexDeclaration::hashElements(collide, 2));
    // The same elements at another address, so a match has to come from comparing contents and not
    // pointers.
    const S_DX9_GD_VERTEX_ELEMENT copy[2] = {first[0], first[1]};
    CDX9VertexDeclaration* a = device->getVertexDeclaration(first, 2);
    CDX9VertexDeclaration* b = device->getVertexDeclaration(copy, 2);
    CDX9VertexDeclaration* c = device->getVertexDeclaration(collide, 2);
    CDX9VertexDeclaration* d = device->getVertexDeclaration(collide, 2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(a, b);  // equal lists share one declaration
    EXPECT_NE(a, c);  // lists that only share a hash get two
    EXPECT_EQ(c, d);
    // Each lookup adds a reference for its caller. The cache holds none of its own, which is why
    // the callers' last release can free the declaration.
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_EQ(c->getRefCount(), 2);
    // Four lookups led to just two Direct3D declarations, one per distinct list.
    EXPECT_EQ(
        calls("CreateVertexDeclaration"),
        (std::vector<std::string>{"CreateVertexDeclaration(2)", "CreateVertexDeclaration(2)"}));
    // Each declaration holds its own elements.
    S_DX9_GD_VERTEX_ELEMENT back[16];
    ASSERT_EQ(c->getElements(back), 2);
    EXPECT_EQ(back[1].offset, 256);
    ASSERT_EQ(a->getElements(back), 2);
    EXPECT_EQ(back[1].offset, 31);
    EXPECT_EQ(a->m_hash, CDX9VertexDeclaration::hashElements(first, 2));
    EXPECT_EQ(a->m_softwareMask, 0u);
    EXPECT_EQ(a->m_streams[0], 0);
    // Stream slots that are not in use hold 255.
    EXPECT_EQ(a->m_streams[1], 255);
    a->release();
    EXPECT_EQ(b->release(), 0);  // unlinked from the cache and freed
    c->release();
    // The other declaration stays cached after the first goes.
    CDX9VertexDeclaration* e = device->getVertexDeclaration(collide, 2);
    EXPECT_EQ(e, c);
    e->release();
    // c, d and e are the same object, so this is the third and last of its references.
    EXPECT_EQ(d->release(), 0);
    EXPECT_EQ(used(), before);
    CDX9VertexDeclaration* again = device->getVertexDeclaration(first, 2);
    ASSERT_NE(again, nullptr);
    // A third creation shows that the freed declaration had really left the cache; otherwise the
    // lookup would have found a dead entry.
    EXPECT_EQ(calls("CreateVertexDeclaration").size(), 3u);
    again->release();
}

TEST_F(Factories, DeclarationRefusals) {
    // Seventeen elements is one more than the sixteen a declaration may have. The elements
    // themselves are well formed, so only their number can be the cause.
    S_DX9_GD_VERTEX_ELEMENT many[17];
    for (std::uint16_t i = 0; i < 17; ++i)
        many[i] = {0, static_cast<std::uint16_t>(i * 4), 0, 0, 5, 0};
    EXPECT_EQ(device->getVertexDeclaration(many, 17), nullptr);
    // These type numbers have no translation to Direct3D. The first element of the pair is valid,
    // so the refusal comes from the second one's type.
    for (std::uint8_t type : {4, 8, 9, 12, 15, 30, 31}) {
        const S_DX9_GD_VERTEX_ELEMENT e[2] = {{0, 0, 2, 0, 0, 0}, {0, 12, type, 0, 3, 0}};
        EXPECT_EQ(device->getVertexDeclaration(e, 2), nullptr) << int(type);
    }
    // Direct3D 9 usages run from 0 to 13, so 14 is the first value past the end.
    const S_DX9_GD_VERTEX_ELEMENT badUsage{0, 0, 2, 0, 14, 0};
    EXPECT_EQ(device->getVertexDeclaration(&badUsage, 1), nullptr);
    EXPECT_TRUE(calls("CreateVertexDeclaration").empty());
}

TEST_F(Factories, ElementsTranslateBothWays) {
    // The fields are stream, offset, type, an unused byte, usage and usage index. The 7 in the
    // first element sits in the unused byte and must come back as 0.
    const S_DX9_GD_VERTEX_ELEMENT in[6] = {
        {0, 0, 2, 7, 0, 0},  {0, 12, 14, 0, 10, 0}, {1, 0, 13, 0, 3, 0},
        {1, 4, 11, 0, 5, 1}, {2, 0, 10, 0, 5, 2},   {2, 4, 5, 0, 2, 0},
    };
    CDX9VertexDeclaration* decl = device->getVertexDeclaration(in, 6);
    ASSERT_NE(decl, nullptr);
    d3d9::D3DVERTEXELEMENT9 raw[8];
    d3d9::UINT n = 0;
    // Called without an array, GetDeclaration returns only the count, which includes the end
    // marker: 6 + 1 = 7.
    ASSERT_EQ(decl->m_declaration->GetDeclaration(nullptr, &n), d3d9::D3D_OK);
    ASSERT_EQ(n, 7u);
    decl->m_declaration->GetDeclaration(raw, &n);
    // Library types are not Direct3D types. 14 becomes 4 (colour), 13 becomes 8, 11 becomes 16 and
    // 10 becomes 15, while 2 and 5 keep their number.
    const std::uint8_t d3dTypes[6] = {2, 4, 8, 16, 15, 5};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(raw[i].Type, d3dTypes[i]) << i;
        EXPECT_EQ(raw[i].Method, 0) << i;
        EXPECT_EQ(raw[i].Usage, in[i].usage) << i;
    }
    EXPECT_EQ(raw[6].Stream, 0xFF);
    S_DX9_GD_VERTEX_ELEMENT out[16];
    ASSERT_EQ(decl->getElements(out), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(out[i].stream, in[i].stream) << i;
        EXPECT_EQ(out[i].offset, in[i].offset) << i;
        EXPECT_EQ(out[i].type, in[i].type) << i;
        EXPECT_EQ(out[i].unused, 0) << i;
        EXPECT_EQ(out[i].usage, in[i].usage) << i;
        EXPECT_EQ(out[i].usageIndex, in[i].usageIndex) << i;
    }
    // The elements use streams 0, 0, 1, 1, 2, 2. The list keeps each stream once, in order, and
    // 255 follows the last one.
    EXPECT_EQ(std::vector<int>(decl->m_streams, decl->m_streams + 4),
              (std::vector<int>{0, 1, 2, 255}));

    const S_DX9_GD_VERTEX_ELEMENT extra{3, 0, 3, 0, 5, 3};
    // Extending gives a separate declaration with the extra element at the end and leaves the
    // first one as it was, so both have to be released.
    CDX9VertexDeclaration* extended = device->extendVertexDeclaration(decl, &extra, 1);
    ASSERT_NE(extended, nullptr);
    EXPECT_NE(extended, decl);
    ASSERT_EQ(extended->getElements(out), 7);
    EXPECT_EQ(out[6].stream, 3);
    EXPECT_EQ(out[6].usageIndex, 3);
    S_DX9_GD_VERTEX_ELEMENT eleven[11];
    // 6 + 11 = 17 exceeds the limit of 16, which applies to the combined list and not to the added
    // part alone.
    for (std::uint16_t i = 0; i < 11; ++i)
        eleven[i] = {4, static_cast<std::uint16_t>(i * 4), 0, 0, 5, 0};
    EXPECT_EQ(device->extendVertexDeclaration(decl, eleven, 11), nullptr);  // 17 in all
    extended->release();
    decl->release();
}

// Matrices are counted from the type of the blend indices (usage 2). Once the count is over the
// limit, the mask covers each stream of the declaration and not just the one with the indices.
TEST_F(TwoBlendMatrices, FloatBlendIndicesBeyondHardwareMarkEveryStream) {
    struct Case {
        std::uint8_t indexType;  // library type of the blend indices
        std::uint32_t mask;
    };
    // FLOAT1 needs 2 matrices (within the limit), FLOAT2..4 need 3, 4, 4; UBYTE4 sets none.
    for (const Case c :
         {Case{0, 0}, Case{1, 0x0005}, Case{2, 0x0005}, Case{3, 0x0005}, Case{5, 0}}) {
        const S_DX9_GD_VERTEX_ELEMENT e[2] = {
            {0, 0, 2, 0, 0, 0}, {2, static_cast<std::uint16_t>(c.indexType), c.indexType, 0, 2, 0}};
        CDX9VertexDeclaration* decl = device->getVertexDeclaration(e, 2);
        ASSERT_NE(decl, nullptr);
        // 0x0005 has bits 0 and 2 set, for streams 0 and 2. Stream 1 is not used here, so its bit
        // stays clear.
        EXPECT_EQ(decl->m_softwareMask, c.mask) << int(c.indexType);
        EXPECT_EQ(decl->m_streams[0], 0);
        EXPECT_EQ(decl->m_streams[1], 2);
        EXPECT_EQ(decl->m_streams[2], 255);
        decl->release();
    }
}

// Type 3 needs four matrices. It marks streams for software when the limit is 2 but not on this
// fixture's device, which takes four.
TEST_F(Factories, FourBlendMatricesFitHardwareProcessing) {
    const S_DX9_GD_VERTEX_ELEMENT e[2] = {{0, 0, 2, 0, 0, 0}, {1, 0, 3, 0, 2, 0}};
    CDX9VertexDeclaration* decl = device->getVertexDeclaration(e, 2);
    ASSERT_NE(decl, nullptr);
    EXPECT_EQ(decl->m_softwareMask, 0u);
    decl->release();
}

// ---- Format checks ----------------------------------------------------------------------------

TEST_F(Factories, RenderTextureFormatChecks) {
    // The arguments are the kind (0 flat, 1 cube), the format, the multisample level and the sRGB
    // flag. Kind 2 is refused.
    EXPECT_TRUE(device->checkRenderTextureFormat(0, FORMAT_A8R8G8B8, 0, 0));
    EXPECT_TRUE(device->checkRenderTextureFormat(1, FORMAT_A8R8G8B8, 2, 1));
    EXPECT_TRUE(device->checkRenderTextureFormat(0, FORMAT_D24S8, 0, 0));  // depth usage
    EXPECT_FALSE(device->checkRenderTextureFormat(2, FORMAT_A8R8G8B8, 0, 0));
    EXPECT_FALSE(device->checkRenderTextureFormat(0, 9, 0, 0));
    EXPECT_FALSE(device->checkRenderTextureFormat(0, FORMAT_DXT5, 0, 0));
    EXPECT_TRUE(device->checkSurfaceFormat(FORMAT_D16, 1, 0));
    // The script now allows two samples, and the library's level 2 is still refused. The level is
    // therefore not a sample count; 2 asks for more than two samples.
    factory->script().maxMultiSample = d3d9::D3DMULTISAMPLE_2_SAMPLES;
    EXPECT_FALSE(device->checkRenderTextureFormat(0, FORMAT_A8R8G8B8, 2, 0));
    EXPECT_FALSE(device->checkSurfaceFormat(FORMAT_A8R8G8B8, 2, 0));
    factory->script().srgbWriteSupported = false;
    EXPECT_FALSE(device->checkRenderTextureFormat(0, FORMAT_A8R8G8B8, 0, 1));
    // Without sRGB write support only requests that ask for it fail. The same format without the
    // flag still passes.
    EXPECT_TRUE(device->checkRenderTextureFormat(0, FORMAT_A8R8G8B8, 0, 0));
    // Set last because it makes the remaining checks fail. The checks have no fallback format
    // here, unlike the creation of a render texture, which goes on with X8R8G8B8.
    factory->script().displayModeFails = true;
    EXPECT_FALSE(device->checkRenderTextureFormat(0, FORMAT_A8R8G8B8, 0, 0));
    EXPECT_FALSE(device->checkSurfaceFormat(FORMAT_A8R8G8B8, 0, 0));
}

// ---- Creation hooks ---------------------------------------------------------------------------

// Makes one of each kind through the hooks, in hook order.
void makeOneOfEach(CDX9GraphicsDevice* device, std::vector<CResource*>& made) {
    // The arguments differ from kind to kind so that requests can be told apart. A failed creation
    // is stored as null, so callers check the entries before releasing them, and the references in
    // the vector are theirs.
    made.push_back(device->createVertexStream(nullptr, 64, 0x01020000));
    made.push_back(device->createIndexStream(nullptr, 12, 2, 0));
    made.push_back(device->createSurface(8, 4, FORMAT_A8R8G8B8, 0, 0, true));
    made.push_back(device->createTextureObject(8, 4, 2, FORMAT_A8R8G8B8, 77));
    made.push_back(device->createCubeTextureObject(8, 1, FORMAT_A8R8G8B8, 78));
    made.push_back(device->createVolumeTextureObject(8, 4, 2, 1, FORMAT_A8, 79));
    made.push_back(device->createTexture(8, 4, 1, FORMAT_A8R8G8B8, 1, 1));
    made.push_back(device->create2DStreamSet(4, 8, 0));
    made.push_back(device->createRenderCubeTexture(8, 1, FORMAT_R32F, 0, 0));
}

TEST_F(Factories, StockHooksOfThePlainPath) {
    std::vector<CResource*> made;
    makeOneOfEach(device, made);
    // Without hooks of its own the plain path puts ordinary resources in the managed pool (1),
    // while the render target and the render textures go to the default pool (0).
    EXPECT_EQ(creations(), (std::vector<std::string>{
                               "CreateVertexBuffer(64,0x0,258,1)",
                               "CreateIndexBuffer(12,0x40,102,1)",
                               "CreateRenderTarget(8,4,21,0,0,0)",
                               "CreateTexture(8,4,2,0x0,21,1)",
                               "CreateCubeTexture(8,1,0x0,21,1)",
                               "CreateVolumeTexture(8,4,2,1,0x0,28,1)",
                               "CreateTexture(8,4,1,0x1,21,0)",
                               "CreateVertexBuffer(224,0x0,0,1)",
                               "CreateCubeTexture(8,1,0x1,114,0)",
                           }));
    for (CResource* r : made) {
        ASSERT_NE(r, nullptr);
        r->release();
    }
}

TEST_F(ExtendedFactories, StockHooksOfTheExtendedPathAndNullRestoresPlain) {
    ASSERT_TRUE(device->isEx());
    std::vector<CResource*> made;
    makeOneOfEach(device, made);
    // Nothing is in the managed pool here. Streams and plain textures become dynamic (0x200) in
    // the default pool instead, while the surface and the render textures are made as on the plain
    // path.
    EXPECT_EQ(creations(), (std::vector<std::string>{
                               "CreateVertexBuffer(64,0x208,258,0)",
                               "CreateIndexBuffer(12,0x248,102,0)",
                               "CreateRenderTarget(8,4,21,0,0,0)",
                               "CreateTexture(8,4,2,0x200,21,0)",
                               "CreateCubeTexture(8,1,0x200,21,0)",
                               "CreateVolumeTexture(8,4,2,1,0x200,28,0)",
                               "CreateTexture(8,4,1,0x1,21,0)",
                               "CreateVertexBuffer(224,0x208,0,0)",
                               "CreateCubeTexture(8,1,0x1,114,0)",
                           }));
    for (CResource* r : made) {
        ASSERT_NE(r, nullptr);
        r->release();
    }
    made.clear();
    clearLog();
    int anything = 0;
    // A null hook selects the plain stock hook even on an extended device, not the one the device
    // started with. The user pointer passed along does not change that.
    device->setCreateVertexBufferHook(nullptr, &anything);
    device->setCreateIndexBufferHook(nullptr, nullptr);
    device->setCreateTextureHook(nullptr, nullptr);
    device->setCreateCubeTextureHook(nullptr, nullptr);
    device->setCreateVolumeTextureHook(nullptr, nullptr);
    // The surface and the two render texture hooks are not reset, because their stock calls are
    // the same on both paths.
    device->setCreate2DVertexBufferHook(nullptr, nullptr);
    makeOneOfEach(device, made);
    EXPECT_EQ(creations(), (std::vector<std::string>{
                               "CreateVertexBuffer(64,0x0,258,1)",
                               "CreateIndexBuffer(12,0x40,102,1)",
                               "CreateRenderTarget(8,4,21,0,0,0)",
                               "CreateTexture(8,4,2,0x0,21,1)",
                               "CreateCubeTexture(8,1,0x0,21,1)",
                               "CreateVolumeTexture(8,4,2,1,0x0,28,1)",
                               "CreateTexture(8,4,1,0x1,21,0)",
                               "CreateVertexBuffer(224,0x0,0,1)",
                               "CreateCubeTexture(8,1,0x1,114,0)",
                           }));
    for (CResource* r : made) {
        ASSERT_NE(r, nullptr);
        r->release();
    }
}

TEST_F(Factories, HooksReceiveTheRequest) {
    HookRecord records[HOOK_COUNT];
    // Must come before the hooks are used, since recordingHook picks the stock hook by this index.
    for (std::uint32_t i = 0; i < HOOK_COUNT; ++i) records[i].index = static_cast<HookIndex>(i);
    device->setCreateVertexBufferHook(recordingHook, &records[HOOK_VERTEX_BUFFER]);
    device->setCreateIndexBufferHook(recordingHook, &records[HOOK_INDEX_BUFFER]);
    device->setCreateSurfaceHook(recordingHook, &records[HOOK_SURFACE]);
    device->setCreateTextureHook(recordingHook, &records[HOOK_TEXTURE]);
    device->setCreateCubeTextureHook(recordingHook, &records[HOOK_CUBE_TEXTURE]);
    device->setCreateVolumeTextureHook(recordingHook, &records[HOOK_VOLUME_TEXTURE]);
    device->setCreateRenderTextureHook(recordingHook, &records[HOOK_RENDER_TEXTURE]);
    device->setCreate2DVertexBufferHook(recordingHook, &records[HOOK_2D_VERTEX_BUFFER]);
    device->setCreateRenderCubeTextureHook(recordingHook, &records[HOOK_RENDER_CUBE_TEXTURE]);
    std::vector<CResource*> made;
    makeOneOfEach(device, made);
    for (CResource* r : made) {
        ASSERT_NE(r, nullptr);
        r->release();
    }
    struct Expect {
        std::uint32_t width, height, depth, levels;
        std::int32_t format, multiSample, srgb;
        std::uint32_t usage, value;
    };
    // Rows follow the hook order. For streams the width is the size in bytes, but for the 2D set
    // it is the number of vertices, 8. A cube sends its edge as both width and height, and 77 to
    // 79 are the values given to the texture objects.
    const Expect expected[HOOK_COUNT] = {
        {64, 0, 0, 0, 0, 0, 0, 0x01020000, 0},      {12, 0, 0, 0, 2, 0, 0, 0, 0},
        {8, 4, 0, 0, FORMAT_A8R8G8B8, 0, 0, 0, 0},  {8, 4, 1, 2, FORMAT_A8R8G8B8, 0, 0, 0, 77},
        {8, 8, 1, 1, FORMAT_A8R8G8B8, 0, 0, 0, 78}, {8, 4, 2, 1, FORMAT_A8, 0, 0, 0, 79},
        {8, 4, 0, 1, FORMAT_A8R8G8B8, 1, 1, 0, 0},  {8, 0, 0, 0, 0, 0, 0, 0, 0},
        {8, 8, 0, 1, FORMAT_R32F, 0, 0, 0, 0},
    };
    for (std::uint32_t i = 0; i < HOOK_COUNT; ++i) {
        SCOPED_TRACE(i);
        const S_DX9_GD_CREATE_ARGS& a = records[i].args;
        const Expect& e = expected[i];
        EXPECT_EQ(records[i].calls, 1);
        // A hook receives both devices: the Direct3D one to create with, and the library's own as
        // the owner.
        EXPECT_EQ(a.device, d3d());
        EXPECT_EQ(a.owner, device);
        EXPECT_EQ(a.width, e.width);
        EXPECT_EQ(a.height, e.height);
        EXPECT_EQ(a.depth, e.depth);
        EXPECT_EQ(a.levels, e.levels);
        EXPECT_EQ(a.format, e.format);
        EXPECT_EQ(a.multiSample, e.multiSample);
        EXPECT_EQ(a.srgb, e.srgb);
        EXPECT_EQ(a.usage, e.usage);
        EXPECT_EQ(a.value, e.value);
    }

    // A refusing hook fails the factory and frees its wrapper.
    const std::size_t before = used();
    device->setCreateRenderTextureHook(refusingHook, nullptr);
    EXPECT_EQ(device->createTexture(8, 8, 1, FORMAT_A8R8G8B8, 0, 0), nullptr);
    // The refusing hook replaces the recording one for this kind only, so the two factories are
    // tested separately.
    device->setCreateTextureHook(refusingHook, nullptr);
    EXPECT_EQ(device->createTextureObject(8, 8, 1, FORMAT_A8R8G8B8, 0), nullptr);
    EXPECT_EQ(used(), before);
}

// ---- Texture contexts -------------------------------------------------------------------------

class TexContexts : public Factories {
protected:
    // A texture-file list of n records in one block, counted once, linked into the device.
    S_DX9_GD_TEX_CTX_LIST* makeList(std::uint32_t n) {
        // Header and records share one zeroed block, so a record has a null texture until a test
        // sets it, and releasing the list frees the records too.
        void* memory =
            device->allocateZeroed(sizeof(S_DX9_GD_TEX_CTX_LIST) + n * sizeof(S_DX9_GD_TEXTURE));
        auto* list = new (memory) S_DX9_GD_TEX_CTX_LIST();
        list->m_count = n;
        // The records begin right after the header, which is why the block was sized as header
        // plus n records.
        list->m_records = reinterpret_cast<S_DX9_GD_TEXTURE*>(list + 1);
        list->addRef();
        // A list is linked at the front, so the newest one has the older one as its next.
        device->linkTexContextList(list);
        return list;
    }
};

TEST_F(TexContexts, ContextsHoldTheirListAndTheListReleasesItsTextures) {
    const std::size_t before = used();
    d3d9::IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(d3d()->CreateTexture(4, 4, 1, 0, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DPOOL_MANAGED,
                                   &texture, nullptr),
              d3d9::D3D_OK);
    texture->AddRef();  // ours, to see the list let go of the other
    S_DX9_GD_TEX_CTX_LIST* older = makeList(1);
    S_DX9_GD_TEX_CTX_LIST* list = makeList(2);
    EXPECT_EQ(list->m_next, older);
    EXPECT_EQ(older->m_prev, list);
    list->m_records[0].texture = texture;

    // The context takes its own reference on the list, in addition to the one from makeList.
    CDX9TexContext* context = device->createTexContext(2, list);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(list->getRefCount(), 2);
    // The pointer array lies directly behind the context in the same block, so it needs no freeing
    // of its own.
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(context->m_textures),
              reinterpret_cast<std::uint8_t*>(context) + sizeof(CDX9TexContext));
    // The pointers are swapped on purpose. clone keeps this order, while cloneFromList goes back
    // to the order of the list, and only a swapped context shows the difference.
    context->m_textures[0] = &list->m_records[1];
    context->m_textures[1] = &list->m_records[0];
    // Drops the test's own reference. From here on only contexts keep the list and its records
    // alive.
    EXPECT_EQ(list->release(), 1);

    CDX9TexContext* copy = context->clone();
    CDX9TexContext* fromList = context->cloneFromList();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(fromList, nullptr);
    // One reference each for context, copy and fromList.
    EXPECT_EQ(list->getRefCount(), 3);
    EXPECT_EQ(copy->m_textures[0], &list->m_records[1]);
    EXPECT_EQ(copy->m_textures[1], &list->m_records[0]);
    EXPECT_EQ(fromList->m_textures[0], &list->m_records[0]);
    EXPECT_EQ(fromList->m_textures[1], &list->m_records[1]);
    copy->release();
    fromList->release();
    context->release();  // the last reference on the list
    // Freeing the newer list takes it off the device's chain, so the older one becomes the front
    // again.
    EXPECT_EQ(older->m_prev, nullptr);
    // The texture started with one reference and got a second from the test. The list gave up one
    // when it was freed, so this release must reach 0.
    EXPECT_EQ(texture->Release(), 0u);
    older->release();
    EXPECT_EQ(used(), before);
}

TEST_F(TexContexts, UnlinkFromTheMiddle) {
    S_DX9_GD_TEX_CTX_LIST* a = makeList(0);
    S_DX9_GD_TEX_CTX_LIST* b = makeList(0);
    S_DX9_GD_TEX_CTX_LIST* c = makeList(0);
    // The chain is c, b, a, with the newest first. Removing b has to join its two neighbours in
    // both directions.
    b->release();
    EXPECT_EQ(c->m_next, a);
    EXPECT_EQ(a->m_prev, c);
    // c is the front of the chain, so removing it leaves a there with nothing before it.
    c->release();
    EXPECT_EQ(a->m_prev, nullptr);
    a->release();
}

}  // namespace
}  // namespace mgfx
