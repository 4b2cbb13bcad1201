// Tests of ".v9t" texture files: header and head rules, level dropping, level bytes as the
// stand-in holds them, reloads, head-only loads, tagged records and malformed files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/streams.h"
#include "testing/v9t_writer.h"

namespace mgfx::testing {
namespace {

using z64test::V9tFile;
using z64test::V9tTagged;
using z64test::V9tTexture;

// Sizes are log2 values: 3 and 2 mean 8 x 4 texels. The level data is left empty, and v9tData then
// makes it from the texture and its index in the file, so a later comparison has to pass the same
// index.
V9tTexture v9tTexture2D(std::uint32_t format, std::uint32_t lw, std::uint32_t lh,
                        std::uint32_t levels) {
    V9tTexture t;
    t.kind = TEXTURE_KIND_2D;
    t.format = format;
    t.log2Width = lw;
    t.log2Height = lh;
    t.levels = levels;
    return t;
}

V9tTexture v9tTextureCube(std::uint32_t format, std::uint32_t log2Edge, std::uint32_t levels) {
    V9tTexture t = v9tTexture2D(format, log2Edge, log2Edge, levels);
    t.kind = TEXTURE_KIND_CUBE;
    return t;
}

V9tTexture v9tTextureVolume(std::uint32_t format, std::uint32_t lw, std::uint32_t lh,
                            std::uint32_t ld, std::uint32_t levels) {
    V9tTexture t = v9tTexture2D(format, lw, lh, levels);
    t.kind = TEXTURE_KIND_VOLUME;
    t.log2Depth = ld;
    return t;
}

// A stream over bytes it holds.
class V9tBytesStream : public CByteArrayInputStream {
public:
    // setBuffer takes a pointer into m_bytes, so it is called in the body, once that member has
    // its bytes. A copy of the stream would still point at the first one's bytes, so pass it by
    // pointer.
    explicit V9tBytesStream(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {
        setBuffer(m_bytes.data(), 0, static_cast<std::uint32_t>(m_bytes.size()));
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Bytes of the packed rows of one face or slice of a level, as the file lays them out.
std::uint64_t v9tPackedRowBytes(const V9tTexture& t, std::uint64_t width) {
    // Volume rows count one byte per texel, which holds for FORMAT_A8, the one format these tests
    // use for volumes.
    if (t.kind == TEXTURE_KIND_VOLUME) return width;
    const std::uint64_t bpp = z64test::v9tBitsPerPixel(t.format);
    // For compressed formats this is one row of 4 x 4 blocks: width / 4 blocks of 16 * bpp / 8
    // bytes each, so width * bpp / 2. DXT1 with 4 bits and width 8 makes 16 bytes, two blocks.
    return z64test::v9tBlockCompressed(t.format) ? width * bpp / 2 : width * bpp / 8;
}

// Compares rows of locked memory with the file's packed bytes.
::testing::AssertionResult v9tRowsEqual(const std::uint8_t* bits, std::int64_t pitch,
                                        const std::uint8_t* expected, std::uint64_t rowBytes,
                                        std::uint64_t bytes, const std::string& where) {
    // Walks by bytes left, not by a row count, because a small compressed level can be shorter
    // than one packed row: DXT1 at 2 x 2 has 2 bytes but a row size of 4, so n is 2 and one row
    // ends the loop. rowBytes must be above 0, or bytes would never shrink.
    for (std::uint64_t row = 0; bytes > 0; ++row) {
        const std::uint64_t n = std::min(bytes, rowBytes);
        // The texture advances by its pitch and the file by packed rows, so padding at the end of
        // a locked row is not compared.
        if (std::memcmp(bits + row * pitch, expected + row * rowBytes, n) != 0) {
            return ::testing::AssertionFailure() << where << " row " << row << " differs";
        }
        bytes -= n;
    }
    return ::testing::AssertionSuccess();
}

// Every level (face, slice) of the record's texture equals the file's data from firstLevel on.
::testing::AssertionResult v9tLevelsMatch(const S_DX9_GD_TEXTURE& record, const V9tTexture& t,
                                          std::size_t index, std::uint32_t firstLevel) {
    if (!record.texture) return ::testing::AssertionFailure() << "no texture";
    const std::vector<std::uint8_t> data = z64test::v9tData(t, index);
    for (std::uint32_t level = 0; level < record.levelCount(); ++level) {
        // Level 0 of a texture that lost two levels is level 2 of the file.
        const std::uint32_t fileLevel = firstLevel + level;
        const std::uint64_t w = std::max(1u, static_cast<std::uint32_t>(record.width >> level));
        const std::uint64_t faceBytes = z64test::v9tFaceBytes(t, fileLevel);
        const std::uint64_t rowBytes = v9tPackedRowBytes(t, w);
        const std::uint8_t* expected = data.data() + z64test::v9tLevelOffset(t, fileLevel);
        const std::string where = "level " + std::to_string(level);
        if (t.kind == TEXTURE_KIND_2D) {
            auto* tex = static_cast<d3d9::IDirect3DTexture9*>(record.texture);
            d3d9::D3DLOCKED_RECT locked{};
            if (tex->LockRect(level, &locked, nullptr, d3d9::D3DLOCK_READONLY) != d3d9::D3D_OK) {
                return ::testing::AssertionFailure() << where << " does not lock";
            }
            auto result = v9tRowsEqual(static_cast<std::uint8_t*>(locked.pBits), locked.Pitch,
                                       expected, rowBytes, faceBytes, where);
            // Unlocked before the result is looked at, so a mismatch does not leave the level
            // locked.
            tex->UnlockRect(level);
            if (!result) return result;
        } else if (t.kind == TEXTURE_KIND_CUBE) {
            auto* tex = static_cast<d3d9::IDirect3DCubeTexture9*>(record.texture);
            // Within a level the six faces lie one after the other in the file, each faceBytes
            // long.
            for (std::uint32_t face = 0; face < 6; ++face) {
                const auto f = static_cast<d3d9::D3DCUBEMAP_FACES>(face);
                d3d9::D3DLOCKED_RECT locked{};
                if (tex->LockRect(f, level, &locked, nullptr, d3d9::D3DLOCK_READONLY) !=
                    d3d9::D3D_OK) {
                    return ::testing::AssertionFailure() << where << " face does not lock";
                }
                auto result = v9tRowsEqual(static_cast<std::uint8_t*>(locked.pBits), locked.Pitch,
                                           expected + face * faceBytes, rowBytes, faceBytes,
                                           where + " face " + std::to_string(face));
                tex->UnlockRect(f, level);
                if (!result) return result;
            }
        } else {
            auto* tex = static_cast<d3d9::IDirect3DVolumeTexture9*>(record.texture);
            // A volume 2 deep with four levels has depths 2, 1, 1 and 1; the shift alone would end
            // in 0 and leave those slices unchecked.
            const std::uint32_t depth =
                std::max(1u, static_cast<std::uint32_t>(record.depth >> level));
            d3d9::D3DLOCKED_BOX locked{};
            if (tex->LockBox(level, &locked, nullptr, d3d9::D3DLOCK_READONLY) != d3d9::D3D_OK) {
                return ::testing::AssertionFailure() << where << " does not lock";
            }
            ::testing::AssertionResult result = ::testing::AssertionSuccess();
            // Stops at the first slice that differs and keeps its message; the unlock after the
            // loop runs either way.
            for (std::uint32_t z = 0; z < depth && result; ++z) {
                result = v9tRowsEqual(
                    static_cast<std::uint8_t*>(locked.pBits) + std::int64_t{z} * locked.SlicePitch,
                    locked.RowPitch, expected + z * faceBytes, rowBytes, faceBytes,
                    where + " slice " + std::to_string(z));
            }
            tex->UnlockBox(level);
            if (!result) return result;
        }
    }
    return ::testing::AssertionSuccess();
}

class TextureFileTest : public DeviceTest {
protected:
    // The stream and its bytes end with this call, while the tests go on to read textures and
    // tagged words, so they rely on the context holding copies of its own.
    CDX9TexContext* load(const V9tFile& file, std::uint32_t drop = 0,
                         std::uint32_t maxLog2 = 0x7FFFFFFF) {
        V9tBytesStream stream(z64test::v9tFile(file));
        return device->loadTexture(&stream, drop, maxLog2);
    }
};

// ---- The edge cases of the format, as one table --------------------------------------------

struct V9tEdgeCase {
    // The name does more than label the trace: EdgeCasesOfTheFormat compares it as a string to
    // choose extra checks, so renaming ExtensionFrom0600, NoExtensionIn0500 or Dxt1Levels drops
    // those checks without a failure.
    const char* name;
    V9tFile file;
    std::uint32_t drop;
    std::uint32_t maxLog2;
    // Expected shape of texture 0 (0 levels: its record stays empty).
    std::uint32_t width, height, levels, firstFileLevel;
};

// Every case but the one on kinds puts a plain 2 x 8 texture after the one under test. If the
// reader takes a wrong size for the first head, extension or level data, it finds the second head
// in the wrong place and that record no longer matches.
std::vector<V9tEdgeCase> v9tEdgeCases() {
    std::vector<V9tEdgeCase> cases;
    V9tTexture extended = v9tTexture2D(FORMAT_A8R8G8B8, 2, 2, 2);
    extended.extension = true;
    extended.mipBias = 1.5f;
    extended.maxMipLevel = 3;
    extended.srgb = 1;
    const V9tTexture after = v9tTexture2D(FORMAT_A8R8G8B8, 1, 3, 1);
    {
        V9tFile f;
        f.version = "0600";
        f.textures = {extended, after};
        cases.push_back({"ExtensionFrom0600", f, 0, 0x7FFFFFFF, 4, 4, 2, 0});
    }
    {
        V9tFile f;
        f.version = "0500";
        f.textures = {extended, after};
        cases.push_back({"NoExtensionIn0500", f, 0, 0x7FFFFFFF, 4, 4, 2, 0});
    }
    {
        V9tFile f;
        f.version = "0400";
        f.headerSize = 32;
        f.textures = {v9tTexture2D(FORMAT_A8R8G8B8, 3, 2, 3), after};
        cases.push_back({"HeaderSize32In0400", f, 0, 0x7FFFFFFF, 8, 4, 3, 0});
    }
    {
        V9tFile f;
        // 256 >> 2 is 64, and 9 levels less 2 leave 7; the bytes to compare start at file level 2.
        f.textures = {v9tTexture2D(FORMAT_A8R8G8B8, 8, 8, 9), after};
        cases.push_back({"DropTwoOf256", f, 2, 0x7FFFFFFF, 64, 64, 7, 2});
    }
    {
        V9tFile f;
        // The larger side decides: going from log2 9 to 6 drops three levels, so 512 x 256 becomes
        // 64 x 32 with 7 of its 10 levels.
        f.textures = {v9tTexture2D(FORMAT_A8, 9, 8, 10), after};
        cases.push_back({"MaxLog2SixOn512x256", f, 0, 6, 64, 32, 7, 3});
    }
    {
        V9tFile f;
        // Going from log2 6 to 3 would take three levels, but the file has two and the last one is
        // kept, so the result is 32 x 32, above the limit asked for.
        f.textures = {v9tTexture2D(FORMAT_A8R8G8B8, 6, 6, 2), after};
        cases.push_back({"MaxLog2ThreeKeepsOneLevel", f, 0, 3, 32, 32, 1, 1});
    }
    {
        // Kinds without a texture: the next head follows the head (and extension) at once.
        V9tFile f;
        // Thirteen kinds without a texture, each followed by a real 2D one of changing width, so
        // losing the place by a few bytes shows in the next record. Even kinds also carry an
        // extension that has to be stepped over.
        for (std::uint32_t kind = 3; kind <= 15; ++kind) {
            V9tTexture odd = v9tTexture2D(FORMAT_A8R8G8B8, 2, 2, 2);
            odd.kind = kind;
            odd.extension = kind % 2 == 0;
            f.textures.push_back(odd);
            f.textures.push_back(v9tTexture2D(FORMAT_A8R8G8B8, kind % 4, 1, 1));
        }
        cases.push_back({"KindsThreeToFifteen", f, 0, 0x7FFFFFFF, 0, 0, 0, 0});
    }
    {
        // The height of a cube head is not read: faces are square.
        V9tFile f;
        V9tTexture cube = v9tTextureCube(FORMAT_A8R8G8B8, 2, 2);
        // A reader that took this height would expect faces of 4 x 64 and lose its place before
        // the next head.
        cube.log2Height = 6;
        f.textures = {cube, after};
        cases.push_back({"CubeFacesAreSquare", f, 0, 0x7FFFFFFF, 4, 4, 2, 0});
    }
    {
        V9tFile f;
        f.textures = {v9tTexture2D(FORMAT_DXT1, 2, 2, 3), after};
        cases.push_back({"Dxt1Levels", f, 0, 0x7FFFFFFF, 4, 4, 3, 0});
    }
    return cases;
}

TEST_F(TextureFileTest, EdgeCasesOfTheFormat) {
    for (const V9tEdgeCase& c : v9tEdgeCases()) {
        SCOPED_TRACE(c.name);
        CDX9TexContext* context = load(c.file, c.drop, c.maxLog2);
        ASSERT_NE(context, nullptr);
        ASSERT_EQ(context->m_count, c.file.textures.size());
        for (std::size_t i = 0; i < c.file.textures.size(); ++i) {
            SCOPED_TRACE(i);
            const V9tTexture& t = c.file.textures[i];
            const S_DX9_GD_TEXTURE& record = *context->m_textures[i];
            if (t.kind > TEXTURE_KIND_VOLUME) {
                EXPECT_EQ(record.texture, nullptr);
                EXPECT_EQ(record.descriptor, 0);
                continue;
            }
            // Only texture 0 can start at a later file level. The one after it survives the limits
            // whole: in DropTwoOf256 it has a single level, which is kept, and in the two log2
            // cases its larger side, log2 3, is within the limit.
            std::uint32_t first = 0;
            if (i == 0 && c.levels > 0) {
                EXPECT_EQ(record.width, c.width);
                EXPECT_EQ(record.height, c.height);
                EXPECT_EQ(record.levelCount(), c.levels);
                first = c.firstFileLevel;
            }
            // A full load leaves this at 0 even when levels were dropped; a load of the heads
            // notes the number here.
            EXPECT_EQ(record.sampler.droppedLevels, 0);
            EXPECT_TRUE(v9tLevelsMatch(record, t, i, first));
        }
        const S_DX9_GD_SAMPLER& s = context->m_textures[0]->sampler;
        if (std::string(c.name) == "ExtensionFrom0600") {
            EXPECT_EQ(s.mipBias, 1.5f);
            EXPECT_EQ(s.maxMipLevel, 3);
            EXPECT_EQ(s.srgb, 1);
        } else if (std::string(c.name) == "NoExtensionIn0500") {
            EXPECT_EQ(s.mipBias, 0.0f);
            EXPECT_EQ(s.maxMipLevel, 0);
            EXPECT_EQ(s.srgb, 0);
        } else if (std::string(c.name) == "Dxt1Levels") {
            const V9tTexture& t = c.file.textures[0];
            // Checks the writer's own sizes: 4 x 4 texels at 4 bits are 8 bytes and 2 x 2 are 2
            // bytes, so small levels are not rounded up to a whole block.
            EXPECT_EQ(z64test::v9tLevelBytes(t, 0), 8u);
            EXPECT_EQ(z64test::v9tLevelBytes(t, 1), 2u);
        }
        EXPECT_EQ(context->release(), 0);
    }
}

TEST_F(TextureFileTest, RecordTakesSamplerAndShapeFromTheHead) {
    V9tFile f;
    V9tTexture t = v9tTexture2D(FORMAT_A8R8G8B8, 3, 2, 3);
    // U 2, V 3, magnification 1, minification 2, mip filter 2, anisotropy 4.
    t.sampler = 0x32 | 0x1 << 12 | 0x2 << 16 | 0x2 << 20 | 0x4 << 24;
    V9tTexture single = t;
    single.levels = 1;
    f.textures = {t, single, v9tTextureCube(FORMAT_A8R8G8B8, 2, 2),
                  v9tTextureVolume(FORMAT_A8, 2, 1, 3, 2)};
    CDX9TexContext* context = load(f);
    ASSERT_NE(context, nullptr);
    const S_DX9_GD_TEXTURE& r0 = *context->m_textures[0];
    EXPECT_EQ(r0.sampler.addressing, 0x32);
    EXPECT_EQ(r0.sampler.filter, 0x221);
    EXPECT_EQ(r0.sampler.anisotropy, 4);
    // The descriptor packs the format, the kind from bit 8 and the level count from bit 11; three
    // levels add 3 << 11, which is 0x1800.
    EXPECT_EQ(r0.descriptor, FORMAT_A8R8G8B8 | 0 << 8 | 3 << 11);
    // One level: no mip filter.
    EXPECT_EQ(context->m_textures[1]->sampler.filter, 0x021);
    const S_DX9_GD_TEXTURE& cube = *context->m_textures[2];
    EXPECT_EQ(cube.depth, 6);
    EXPECT_EQ(cube.descriptor, FORMAT_A8R8G8B8 | 1 << 8 | 2 << 11);
    const S_DX9_GD_TEXTURE& volume = *context->m_textures[3];
    EXPECT_EQ(volume.width, 4);
    EXPECT_EQ(volume.height, 2);
    EXPECT_EQ(volume.depth, 8);
    EXPECT_EQ(volume.descriptor, FORMAT_A8 | 2 << 8 | 2 << 11);
    EXPECT_EQ(context->release(), 0);
}

// ---- Level bytes through the stand-in ------------------------------------------------------

V9tFile v9tEveryKindFile() {
    // Covers each kind with a texture, and both plain and block-compressed formats. Every texture
    // is at least 4 wide with three or more levels, because the test of head loads drops one level
    // and expects half the width and one level less.
    V9tFile f;
    f.textures = {v9tTexture2D(FORMAT_A8R8G8B8, 3, 2, 4), v9tTexture2D(FORMAT_R5G6B5, 3, 3, 4),
                  v9tTexture2D(FORMAT_DXT1, 3, 3, 4),     v9tTexture2D(FORMAT_DXT5, 4, 3, 5),
                  v9tTextureCube(FORMAT_A8R8G8B8, 2, 3),  v9tTextureCube(FORMAT_DXT3, 3, 4),
                  v9tTextureVolume(FORMAT_A8, 3, 2, 1, 4)};
    // A head with a longer extension than the reader takes.
    f.textures[1].extension = true;
    f.textures[1].extensionSize = 20;
    f.textures[4].extension = true;
    return f;
}

TEST_F(TextureFileTest, LevelBytesEqualTheFileWithEqualAndPaddedPitches) {
    // Without padding, rows can lie as tightly in the texture as in the file; with padding, the
    // loader has to follow the pitch row by row. It is set before the load, since the load itself
    // locks the levels.
    for (std::uint32_t padding : {0u, 12u}) {
        SCOPED_TRACE(padding);
        factory->script().pitchPadding = padding;
        const V9tFile f = v9tEveryKindFile();
        CDX9TexContext* context = load(f);
        ASSERT_NE(context, nullptr);
        for (std::size_t i = 0; i < f.textures.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(v9tLevelsMatch(*context->m_textures[i], f.textures[i], i, 0));
        }
        EXPECT_EQ(context->release(), 0);
    }
    factory->script().pitchPadding = 0;
}

TEST_F(TextureFileTest, PlainDeviceMakesManagedTextures) {
    const V9tFile f = v9tEveryKindFile();
    // Cleared so that created[0] is the first 2D creation of this load and not one from setup. The
    // text searched for does not occur in CreateCubeTexture( or CreateVolumeTexture(.
    clearLog();
    CDX9TexContext* context = load(f);
    ASSERT_NE(context, nullptr);
    const std::vector<std::string> created = calls("CreateTexture(");
    ASSERT_FALSE(created.empty());
    EXPECT_NE(created[0].find(",0x0,"), std::string::npos) << created[0];
    EXPECT_EQ(context->release(), 0);
}

// The same fixture on an extended device. Direct3D 9Ex has no managed pool, and a texture in the
// default pool can be locked only if it is dynamic, so the usage expected is 0x200
// (D3DUSAGE_DYNAMIC) in place of 0.
class ExtendedTextureFileTest : public TextureFileTest {
protected:
    bool extended() const override { return true; }
};

TEST_F(ExtendedTextureFileTest, LevelBytesEqualTheFile) {
    const V9tFile f = v9tEveryKindFile();
    clearLog();
    CDX9TexContext* context = load(f);
    ASSERT_NE(context, nullptr);
    const std::vector<std::string> created = calls("CreateTexture(");
    ASSERT_FALSE(created.empty());
    EXPECT_NE(created[0].find(",0x200,"), std::string::npos) << created[0];
    for (std::size_t i = 0; i < f.textures.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(v9tLevelsMatch(*context->m_textures[i], f.textures[i], i, 0));
    }
    EXPECT_EQ(context->release(), 0);
}

// ---- Reload and head-only loads ------------------------------------------------------------

TEST_F(TextureFileTest, ReloadRefillsTheSameTextures) {
    V9tFile a = v9tEveryKindFile();
    a.textures[0].tagged = {V9tTagged{7, {1, 2}, 0}};
    V9tFile b = a;
    for (std::size_t i = 0; i < b.textures.size(); ++i) {
        std::vector<std::uint8_t> data = z64test::v9tData(a.textures[i], i);
        // XOR with a nonzero value changes each byte, so a level of b cannot pass with bytes left
        // over from a.
        for (std::uint8_t& byte : data) byte ^= 0x5A;
        b.textures[i].data = data;
    }
    b.textures[0].tagged[0].words = {3, 4};
    CDX9TexContext* context = load(a);
    ASSERT_NE(context, nullptr);
    std::vector<d3d9::IDirect3DBaseTexture9*> before;
    for (std::uint32_t i = 0; i < context->m_count; ++i) {
        before.push_back(context->m_textures[i]->texture);
    }
    clearLog();
    V9tBytesStream stream(z64test::v9tFile(b));
    ASSERT_EQ(device->reloadTexture(context, &stream), context);
    EXPECT_TRUE(calls("Create").empty());
    EXPECT_EQ(context->getRefCount(), 1);
    for (std::uint32_t i = 0; i < context->m_count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(context->m_textures[i]->texture, before[i]);
        EXPECT_TRUE(v9tLevelsMatch(*context->m_textures[i], b.textures[i], i, 0));
    }
    const void* words = nullptr;
    std::uint32_t size = 0;
    ASSERT_TRUE(findTaggedRecord(context->m_textures[0], 7, &words, &size));
    ASSERT_EQ(size, 8u);
    EXPECT_EQ(static_cast<const std::uint32_t*>(words)[1], 4u);
    EXPECT_EQ(context->release(), 0);
}

TEST_F(TextureFileTest, ReloadOfADifferentFileDropsAReference) {
    V9tFile a;
    a.textures = {v9tTexture2D(FORMAT_A8R8G8B8, 2, 2, 2)};
    const std::vector<V9tFile> others = [&] {
        // Each copy differs from a in one point alone, so each of the four comparisons a reload
        // makes is tested by itself.
        std::vector<V9tFile> v(4, a);
        v[0].textures[0].format = FORMAT_R5G6B5;          // another format
        v[1].textures[0].log2Width = 3;                   // another size
        v[2].textures.push_back(v[2].textures[0]);        // another count
        v[3].textures[0].tagged = {V9tTagged{1, {}, 1}};  // another extra block
        return v;
    }();
    CDX9TexContext* context = load(a);
    ASSERT_NE(context, nullptr);
    for (const V9tFile& other : others) {
        // A failed reload drops one reference, and this extra one is what it drops; without it the
        // first file would destroy the context that the next ones use.
        context->addRef();
        V9tBytesStream stream(z64test::v9tFile(other));
        EXPECT_EQ(device->reloadTexture(context, &stream), nullptr);
        EXPECT_EQ(context->getRefCount(), 1);
    }
    // A reload after dropped levels reads the levels the textures hold.
    V9tFile big;
    big.textures = {v9tTexture2D(FORMAT_A8R8G8B8, 5, 4, 5)};
    // 32 x 16 less two levels leaves 8 x 4 and two smaller levels, which are file levels 2 to 4.
    CDX9TexContext* reduced = load(big, 2);
    ASSERT_NE(reduced, nullptr);
    // The assignment in the loop head first stores the generated bytes and then runs over the
    // stored copy, so inverting them changes the file written below. reduced was loaded earlier
    // and still holds the old bytes.
    for (std::uint8_t& byte : big.textures[0].data = z64test::v9tData(big.textures[0], 0)) {
        byte = static_cast<std::uint8_t>(~byte);
    }
    V9tBytesStream stream(z64test::v9tFile(big));
    // No drop count is passed: that file levels 0 and 1 are to be skipped has to follow from the
    // context.
    ASSERT_EQ(device->reloadTexture(reduced, &stream), reduced);
    EXPECT_TRUE(v9tLevelsMatch(*reduced->m_textures[0], big.textures[0], 0, 2));
    EXPECT_EQ(reduced->release(), 0);
    EXPECT_EQ(context->release(), 0);
}

TEST_F(TextureFileTest, HeadsCreateTheTexturesAndSkipTheLevelData) {
    V9tFile f = v9tEveryKindFile();
    f.textures[1].tagged = {V9tTagged{9, {5}, 1}};
    CDX9TexContext* context = nullptr;
    {
        V9tBytesStream stream(z64test::v9tFile(f));
        context = device->loadTextureHeads(&stream, 1, 0x7FFFFFFF);
    }
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(context->m_count, f.textures.size());
    for (std::uint32_t i = 0; i < context->m_count; ++i) {
        SCOPED_TRACE(i);
        const S_DX9_GD_TEXTURE& record = *context->m_textures[i];
        ASSERT_NE(record.texture, nullptr);
        EXPECT_EQ(record.levelCount(), f.textures[i].levels - 1);
        EXPECT_EQ(record.width, (1u << f.textures[i].log2Width) / 2);
        EXPECT_EQ(record.sampler.droppedLevels, 1);
        EXPECT_EQ(record.taggedRecords, nullptr);
        EXPECT_FALSE(v9tLevelsMatch(record, f.textures[i], i, 1));
    }
    // The heads alone are read: the offsets lead from head to head.
    std::vector<std::uint8_t> bytes = z64test::v9tFile(f);
    V9tBytesStream stream(bytes);
    CDX9TexContext* again = device->loadTextureHeads(&stream, 0, 0x7FFFFFFF);
    ASSERT_NE(again, nullptr);
    // The stream must stop right behind the last head, which is the file's end less the data of
    // the last texture. Reading that data would move it further.
    const std::size_t lastHead = bytes.size() - z64test::v9tDataBytes(f.textures.back());
    EXPECT_EQ(stream.getPosition(), lastHead);
    EXPECT_EQ(again->release(), 0);
    EXPECT_EQ(context->release(), 0);
}

// ---- Tagged records ------------------------------------------------------------------------

TEST_F(TextureFileTest, TaggedRecordsChainPerTextureWithTheirOwnLastFlags) {
    V9tFile f;
    V9tTexture a = v9tTexture2D(FORMAT_A8R8G8B8, 1, 1, 1);
    // The third value is 1 in both records here and 0 in both records of b, yet each chain must
    // reach its second record and end there: the flag in the file does not decide where a chain
    // ends.
    a.tagged = {V9tTagged{1, {10, 11}, 1}, V9tTagged{2, {}, 1}};
    V9tTexture odd = a;
    odd.kind = 5;
    odd.tagged = {V9tTagged{4, {99}, 0}};
    V9tTexture b = v9tTexture2D(FORMAT_A8R8G8B8, 1, 1, 1);
    b.tagged = {V9tTagged{3, {7}, 0}, V9tTagged{5, {8, 9, 10}, 0}};
    f.textures = {a, odd, b};
    CDX9TexContext* context = load(f);
    ASSERT_NE(context, nullptr);
    const void* words = nullptr;
    std::uint32_t size = 0;
    const S_DX9_GD_TEXTURE* first = context->m_textures[0];
    ASSERT_TRUE(findTaggedRecord(first, 1, &words, &size));
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(static_cast<const std::uint32_t*>(words)[1], 11u);
    EXPECT_TRUE(findTaggedRecord(first, 2, &words, &size));
    // A record without words is found all the same, with size 0, so the return value and not the
    // size tells whether a tag exists.
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(findTaggedRecord(first, 3, &words, &size));  // the chain ends with texture 0
    EXPECT_EQ(context->m_textures[1]->taggedRecords, nullptr);
    const S_DX9_GD_TEXTURE* last = context->m_textures[2];
    ASSERT_TRUE(findTaggedRecord(last, 5, &words, &size));
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(static_cast<const std::uint32_t*>(words)[2], 10u);
    EXPECT_FALSE(findTaggedRecord(last, 6, &words, &size));
    EXPECT_EQ(context->release(), 0);
}

// ---- Malformed files -----------------------------------------------------------------------

void v9tPutWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t word) {
    // memcpy works at any alignment and uses the machine's byte order. There is no bounds check:
    // offset + 4 must lie within the vector.
    std::memcpy(bytes.data() + offset, &word, 4);
}

std::uint32_t v9tWordAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::uint32_t word;
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}

struct V9tBadFile {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool heads;  // read with loadTextureHeads, else loadTexture
};

std::vector<V9tBadFile> v9tBadFiles() {
    std::vector<V9tBadFile> out;
    V9tFile one;
    one.textures = {v9tTexture2D(FORMAT_A8R8G8B8, 2, 2, 2), v9tTexture2D(FORMAT_A8R8G8B8, 1, 1, 1)};
    const std::vector<std::uint8_t> good = z64test::v9tFile(one);
    // Changes one word of a good file, so that each case breaks one rule. The words used are the
    // magic at 0, the version at 4, the header size at 12 and the number of textures at 16; the
    // offset table starts at 28 with one word per texture.
    auto patched = [&](const char* name, std::size_t offset, std::uint32_t word, bool heads) {
        std::vector<std::uint8_t> bytes = good;
        v9tPutWord(bytes, offset, word);
        out.push_back({name, bytes, heads});
    };
    patched("BadMagic", 0, 0x56395448, false);
    patched("UnknownVersion", 4, 0x30303730, false);  // "0700"
    patched("HeaderBelow28", 12, 27, false);
    patched("HeaderBelow28Heads", 12, 20, true);
    {
        V9tFile old = one;
        old.version = "0400";
        std::vector<std::uint8_t> bytes = z64test::v9tFile(old);
        v9tPutWord(bytes, 12, 19);
        out.push_back({"HeaderBelow20", bytes, false});
    }
    // Offsets start right after the 28-byte header.
    patched("OffsetDifferenceBelowTheHead", 32, v9tWordAt(good, 28) + 7, true);
    patched("OffsetsGoingBack", 32, v9tWordAt(good, 28) - 8, true);
    // A table of 0x40000001 words wraps to 4 bytes in 32 bits.
    patched("TableSizeBeyond32Bits", 16, 0x40000001, false);
    patched("TableSizeBeyond32BitsHeads", 16, 0x40000001, true);
    out.push_back(
        {"ShortHeader", std::vector<std::uint8_t>(good.begin(), good.begin() + 24), false});
    out.push_back(
        {"ShortLevelData", std::vector<std::uint8_t>(good.begin(), good.end() - 1), false});
    // 28 header bytes and 8 of offsets put the first head at 36, so only 4 of its bytes are left.
    out.push_back({"ShortHead", std::vector<std::uint8_t>(good.begin(), good.begin() + 40), true});
    {
        // Two tagged records announced, one in the block.
        V9tFile tagged = one;
        tagged.textures[0].tagged = {V9tTagged{1, {2}, 0}};
        std::vector<std::uint8_t> bytes = z64test::v9tFile(tagged);
        // After the 28-byte header come two offsets of 4 bytes and a block of 8 (the record's own
        // word and its one data word), so the first head is at 44. Its top four bits count the
        // tagged records, and adding 1 << 28 turns 1 into 2.
        const std::size_t head = 28 + 8 + 8;
        v9tPutWord(bytes, head, v9tWordAt(bytes, head) + (1u << 28));
        out.push_back({"TaggedRecordsLeaveTheBlock", bytes, false});
        // A record whose words run past the block.
        bytes = z64test::v9tFile(tagged);
        // The record starts at 36 and its byte 2 is the word count, raised here from 1 to 2 while
        // the block holds one word.
        bytes[28 + 8 + 2] = 2;
        out.push_back({"TaggedWordsLeaveTheBlock", bytes, false});
    }
    {
        V9tFile unsupported;
        unsupported.textures = {v9tTexture2D(9, 2, 2, 1)};  // a code without a format
        out.push_back({"FormatWithoutDirect3DFormat", z64test::v9tFile(unsupported), false});
    }
    return out;
}

TEST_F(TextureFileTest, MalformedFilesLoadNothing) {
    for (const V9tBadFile& bad : v9tBadFiles()) {
        SCOPED_TRACE(bad.name);
        V9tBytesStream stream(bad.bytes);
        CDX9TexContext* context = bad.heads ? device->loadTextureHeads(&stream, 0, 0x7FFFFFFF)
                                            : device->loadTexture(&stream, 0, 0x7FFFFFFF);
        EXPECT_EQ(context, nullptr);
        if (context) context->release();
    }
}

// A stream of a prefix, then 'zeros' zero bytes, then a suffix, without holding the zeros.
class V9tZeroRunStream : public IInputStream {
public:
    V9tZeroRunStream(std::vector<std::uint8_t> prefix, std::uint64_t zeros,
                     std::vector<std::uint8_t> suffix)
        : m_prefix(std::move(prefix)), m_zeros(zeros), m_suffix(std::move(suffix)) {}

    // A skip is a read without a buffer: the position moves and nothing is written.
    std::uint32_t skip(std::uint32_t count) override { return move(nullptr, count); }
    std::uint32_t readByte(std::uint8_t& out) override { return move(&out, 1); }
    std::uint32_t read(void* buffer, std::uint32_t offset, std::uint32_t size) override {
        return move(static_cast<std::uint8_t*>(buffer) + offset, size);
    }
    std::uint64_t position() const { return m_position; }
    std::uint64_t size() const { return m_prefix.size() + m_zeros + m_suffix.size(); }

private:
    // Common core of skip, readByte and read. It returns how much it moved, which is less than
    // count only at the end of the stream. Prefix and suffix go byte by byte; the zero run goes in
    // one step, since walking billions of zeros singly would take far too long.
    std::uint32_t move(std::uint8_t* out, std::uint32_t count) {
        std::uint32_t moved = 0;
        while (moved < count && m_position < size()) {
            const std::uint64_t p = m_position;
            std::uint64_t n = count - moved;
            std::uint8_t byte = 0;
            if (p < m_prefix.size()) {
                n = 1;
                byte = m_prefix[p];
            } else if (p < m_prefix.size() + m_zeros) {
                // Limited to what the caller still wants and to what is left of the run, so n fits
                // into 32 bits and the cast below loses nothing.
                n = std::min<std::uint64_t>(n, m_prefix.size() + m_zeros - p);
                if (out) std::memset(out + moved, 0, n);
                m_position += n;
                moved += static_cast<std::uint32_t>(n);
                continue;
            } else {
                n = 1;
                byte = m_suffix[p - m_prefix.size() - m_zeros];
            }
            if (out) out[moved] = byte;
            ++m_position;
            ++moved;
        }
        return moved;
    }
    std::vector<std::uint8_t> m_prefix;
    std::uint64_t m_zeros;
    std::vector<std::uint8_t> m_suffix;
    std::uint64_t m_position = 0;
};

TEST_F(TextureFileTest, DroppedLevelSizesDoNotWrapAt32Bits) {
    // 32768 x 32768 texels of 128 bits: level 0 alone is 2^34 bytes. Eleven levels dropped to
    // the maximum log2 size 4 leave 16 x 16; everything before is skipped.
    V9tTexture huge = v9tTexture2D(FORMAT_A32B32G32R32F, 15, 15, 12);
    V9tTexture kept = v9tTexture2D(FORMAT_A32B32G32R32F, 4, 4, 1);
    std::uint64_t skipped = 0;
    // In 32-bit arithmetic the sizes of levels 0 and 1, 2^34 and 2^32 bytes, would both come out
    // as 0, and the reader would skip too little.
    for (std::uint32_t level = 0; level < 11; ++level) {
        skipped += z64test::v9tLevelBytes(huge, level);
    }
    ASSERT_GT(skipped, std::uint64_t{1} << 34);
    huge.data = {};
    kept.data = {};
    V9tFile f;
    V9tTexture headOnly = huge;
    headOnly.data = {0};  // the writer holds no level data; the stream supplies it
    f.textures = {headOnly};
    std::vector<std::uint8_t> prefix = z64test::v9tFile(f);
    // Takes off the one byte that data = {0} made the writer append, so the prefix ends right
    // where the zero run has to begin.
    prefix.pop_back();
    const std::vector<std::uint8_t> tail = z64test::v9tData(kept, 3);
    V9tZeroRunStream stream(prefix, skipped, tail);
    CDX9TexContext* context = device->loadTexture(&stream, 0, 4);
    ASSERT_NE(context, nullptr);
    const S_DX9_GD_TEXTURE& record = *context->m_textures[0];
    EXPECT_EQ(record.width, 16);
    EXPECT_EQ(record.levelCount(), 1u);
    EXPECT_EQ(stream.position(), stream.size());
    EXPECT_TRUE(v9tLevelsMatch(record, kept, 3, 0));
    EXPECT_EQ(context->release(), 0);
}

}  // namespace
}  // namespace mgfx::testing
