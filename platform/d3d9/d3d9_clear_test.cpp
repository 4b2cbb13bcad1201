// Tests of the deferred whole-surface clear of the Direct3D 9 stand-in: every reader of the bytes
// sees what an immediate fill gives, and later partial clears and copies merge with it.
#include <functional>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9_test_support.h"

namespace d3d9 {
namespace {

using testing::DeviceTest;
using Bytes = std::vector<std::uint8_t>;

// Bytes every surface starts with here, so that a clear that wrote nothing would show.
std::uint8_t patternByte(std::size_t i) { return static_cast<std::uint8_t>(i * 37 + 11); }

// Fills height times pitch bytes, so the padding behind each row is patterned too and the tests
// can tell whether a clear ran past the last pixel. It has to run before the clear under test,
// since it overwrites the whole surface.
void writePattern(IDirect3DSurface9* s) {
    std::uint8_t* b = s->bytes();
    for (std::size_t i = 0; i < std::size_t{s->pitch()} * s->height(); ++i) b[i] = patternByte(i);
}

// The pixel bytes of rows of 'pitch' bytes (the padding behind each row left out).
Bytes pixelRows(const std::uint8_t* bits, UINT pitch, UINT rowBytes, UINT rows) {
    // The result is packed: two rows of 6 bytes in a pitch of 8 give 12 bytes, taken from offsets
    // 0 to 5 and 8 to 13. Images of surfaces with different pitches can thus be compared directly.
    Bytes out;
    for (UINT y = 0; y < rows; ++y)
        out.insert(out.end(), bits + std::size_t{y} * pitch,
                   bits + std::size_t{y} * pitch + rowBytes);
    return out;
}

// An image of width x height 16-bit pixels: 'inside' where the rectangle says, the pattern of a
// surface of that pitch elsewhere.
Bytes expected16(UINT width, UINT height, UINT pitch, std::uint16_t inside,
                 const std::function<bool(UINT, UINT)>& covered) {
    Bytes out;
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            for (UINT k = 0; k < 2; ++k) {
                // The offset counts the pitch although the output is packed, because the pattern
                // was laid over the padding as well. With a pitch of 8, pixel (1, 1) starts at
                // byte 10. The low byte of a pixel comes first, so 0xFC08 is stored as 08 FC.
                std::size_t at = std::size_t{y} * pitch + x * 2 + k;
                out.push_back(covered(x, y) ? static_cast<std::uint8_t>(inside >> (8 * k))
                                            : patternByte(at));
            }
    return out;
}

// The make helpers hand the caller one reference, which it must release. Tests unbind a surface
// from the device first and then expect its last Release to return 0, so a reference left behind
// anywhere shows up as a failure.
class ClearTest : public DeviceTest {
protected:
    // A lockable R5G6B5 target of 3 x 2 pixels: rows of 6 bytes in a pitch of 8.
    IDirect3DSurface9* makeTarget(UINT w = 3, UINT h = 2, D3DFORMAT f = D3DFMT_R5G6B5) {
        IDirect3DSurface9* s = nullptr;
        EXPECT_EQ(device->CreateRenderTarget(w, h, f, D3DMULTISAMPLE_NONE, 0, 1, &s, nullptr),
                  D3D_OK);
        writePattern(s);
        return s;
    }
    IDirect3DSurface9* makeSystem(UINT w, UINT h, D3DFORMAT f) {
        IDirect3DSurface9* s = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(w, h, f, D3DPOOL_SYSTEMMEM, &s, nullptr),
                  D3D_OK);
        return s;
    }
    // Takes 2 bytes per pixel, so it suits 16-bit formats only. If the lock gives no pointer the
    // result is empty, and the caller's comparison fails instead of reading through null.
    Bytes readLocked(IDirect3DSurface9* s) {
        D3DLOCKED_RECT lr{};
        EXPECT_EQ(s->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        if (!lr.pBits) return {};
        Bytes out = pixelRows(static_cast<const std::uint8_t*>(lr.pBits),
                              static_cast<UINT>(lr.Pitch), s->width() * 2, s->height());
        s->UnlockRect();
        return out;
    }
    // GetRenderTargetData needs a system memory surface of the same size and format, so one is
    // made for each call and released once its rows are copied out.
    Bytes readBack(IDirect3DSurface9* s) {
        IDirect3DSurface9* copy = makeSystem(s->width(), s->height(), s->format());
        EXPECT_EQ(device->GetRenderTargetData(s, copy), D3D_OK);
        Bytes out = readLocked(copy);
        copy->Release();
        return out;
    }
    // Binding the target also resets the viewport to its full size, so a Clear without rectangles
    // covers every pixel even if an earlier case left a smaller viewport. A failing ASSERT leaves
    // only this helper, not the test that called it.
    void bindAndClearWhole(IDirect3DSurface9* s, D3DCOLOR color) {
        ASSERT_EQ(device->SetRenderTarget(0, s), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0), D3D_OK);
    }
    // Puts the back buffer in slot 0 so that the device lets go of the test's target.
    // GetBackBuffer adds a reference of its own, which is dropped here.
    void restoreBackBuffer() {
        IDirect3DSurface9* back = nullptr;
        ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        device->SetRenderTarget(0, back);
        back->Release();
    }
};

// Red 0xFF >> 3 is 31, green 0x80 >> 2 is 32 and blue 0x40 >> 3 is 8; 31 << 11 | 32 << 5 | 8 gives
// 0xFC08. Its two bytes differ, so swapped bytes would be noticed.
constexpr D3DCOLOR kColor = 0xFFFF8040u;  // R5G6B5: 0xFC08
constexpr std::uint16_t kColor16 = 0xFC08;
constexpr D3DCOLOR kOther = 0xFF0000FFu;  // R5G6B5: 0x001F
constexpr std::uint16_t kOther16 = 0x001F;

// Runs each way of reading on a fresh target with a pending clear, and checks both the pixels
// returned and whether the target still holds the clear afterwards.
TEST_F(ClearTest, EveryReaderSeesTheWholeClear) {
    const auto all = [](UINT, UINT) { return true; };
    struct Reader {
        const char* name;
        std::function<Bytes(IDirect3DSurface9*)> read;
        bool sourceKeepsClear = false;  // a whole copy hands the clear on unwritten
    };
    const Reader readers[] = {
        {"LockRect", [this](IDirect3DSurface9* s) { return readLocked(s); }},
        {"GetRenderTargetData", [this](IDirect3DSurface9* s) { return readBack(s); }},
        {"test access",
         [](IDirect3DSurface9* s) {
             // Calling bytes() counts as a read: it writes a pending clear to memory before the
             // pointer is used.
             return pixelRows(s->bytes(), s->pitch(), s->width() * 2, s->height());
         }},
        {"StretchRect source",
         [this](IDirect3DSurface9* s) {
             IDirect3DSurface9* to = makeTarget(s->width(), s->height());
             EXPECT_EQ(device->StretchRect(s, nullptr, to, nullptr, D3DTEXF_POINT), D3D_OK);
             // Checked before readLocked, because that lock would write the clear and end the
             // pending state.
             EXPECT_TRUE(to->clearPending());
             Bytes out = readLocked(to);
             to->Release();
             return out;
         },
         true},
        {"StretchRect source, scaled",
         [this](IDirect3DSurface9* s) {
             // The destination is twice as wide, 6 x 2 pixels, and only its left 3 x 2 half is
             // written. A scaled copy of part of the source can't pass the clear on, so the source
             // has to be written first.
             IDirect3DSurface9* to = makeTarget(s->width() * 2, s->height());
             RECT half{0, 0, static_cast<std::int32_t>(s->width()),
                       static_cast<std::int32_t>(s->height())};
             RECT one{0, 0, 1, 1};  // one source pixel over the left half
             EXPECT_EQ(device->StretchRect(s, &one, to, &half, D3DTEXF_POINT), D3D_OK);
             Bytes wide = readLocked(to);
             to->Release();
             Bytes out;
             // Rows of the wide image are 12 bytes long, and the first 6 of each are the half that
             // was copied to. Row 1 therefore comes from bytes 12 to 17.
             for (UINT y = 0; y < s->height(); ++y)
                 out.insert(out.end(), wide.begin() + y * s->width() * 4,
                            wide.begin() + y * s->width() * 4 + s->width() * 2);
             return out;
         }},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        IDirect3DSurface9* target = makeTarget();
        bindAndClearWhole(target, kColor);
        EXPECT_TRUE(target->clearPending()) << "a whole clear waits for a reader";
        EXPECT_EQ(reader.read(target), expected16(3, 2, 8, kColor16, all));
        // Must come before the padding checks, as their bytes() calls would write a clear that is
        // still pending.
        EXPECT_EQ(target->clearPending(), reader.sourceKeepsClear);
        // The padding behind each row is left as it was.
        for (UINT y = 0; y < 2; ++y) {
            EXPECT_EQ(target->bytes()[y * 8 + 6], patternByte(y * 8 + 6));
            EXPECT_EQ(target->bytes()[y * 8 + 7], patternByte(y * 8 + 7));
        }
        restoreBackBuffer();
        EXPECT_EQ(target->Release(), 0u);
    }
}

// The same check on a surface that belongs to a texture. The level is unbound and released before
// the texture, whose own Release is then expected to return 0.
TEST_F(ClearTest, RenderTargetTextureLevelReadsBackTheWholeClear) {
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(device->CreateTexture(3, 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT,
                                    &tex, nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(tex->GetSurfaceLevel(0, &level), D3D_OK);
    writePattern(level);
    bindAndClearWhole(level, kColor);
    EXPECT_EQ(readBack(level), expected16(3, 2, 8, kColor16, [](UINT, UINT) { return true; }));
    restoreBackBuffer();
    level->Release();
    EXPECT_EQ(tex->Release(), 0u);
}

// Each case starts with a pending clear to kColor and then writes kOther over some or all of the
// pixels. Pixels outside that write must still come out as kColor, and those inside must not be
// overwritten by the older clear.
TEST_F(ClearTest, PartialWritesMergeWithThePendingClear) {
    struct Case {
        const char* name;
        std::function<void(IDirect3DSurface9*)> write;
        std::function<bool(UINT, UINT)> other;  // pixels that end with kOther16
    };
    const Case cases[] = {
        {"rect list",
         [this](IDirect3DSurface9*) {
             // Right and bottom edges are exclusive, so the first rectangle is pixel (1, 0) alone.
             // The second, cut to the 3 x 2 target, leaves pixel (2, 1).
             const RECT rects[] = {{1, 0, 2, 1}, {2, 1, 9, 9}};  // the second is clipped
             EXPECT_EQ(device->Clear(2, rects, D3DCLEAR_TARGET, kOther, 1.0f, 0), D3D_OK);
         },
         [](UINT x, UINT y) { return (x == 1 && y == 0) || (x == 2 && y == 1); }},
        {"whole and part in one rect list",
         [this](IDirect3DSurface9*) {
             const RECT rects[] = {{0, 0, 3, 2}, {0, 1, 1, 2}};
             EXPECT_EQ(device->Clear(2, rects, D3DCLEAR_TARGET, kOther, 1.0f, 0), D3D_OK);
         },
         [](UINT, UINT) { return true; }},
        {"scissor",
         [this](IDirect3DSurface9*) {
             RECT scissor{0, 1, 2, 2};
             device->SetScissorRect(&scissor);
             // The scissor limits Clear only while this state is on. It is turned off again below
             // so that the whole clears of later cases aren't cut down.
             device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
             EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kOther, 1.0f, 0), D3D_OK);
             device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
         },
         [](UINT x, UINT y) { return x < 2 && y == 1; }},
        {"viewport",
         [this](IDirect3DSurface9*) {
             // Covers column 2 in both rows. It isn't put back here, because binding the next
             // target resets the viewport.
             D3DVIEWPORT9 vp{2, 0, 1, 2, 0.0f, 1.0f};
             device->SetViewport(&vp);
             EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kOther, 1.0f, 0), D3D_OK);
         },
         [](UINT x, UINT) { return x == 2; }},
        {"StretchRect into part",
         [this](IDirect3DSurface9* s) {
             IDirect3DSurface9* from = makeTarget(1, 1);
             std::uint16_t v = kOther16;
             std::memcpy(from->bytes(), &v, 2);
             // One source pixel is stretched over pixels (1, 1) and (2, 1); the other four must
             // keep the pending colour.
             RECT part{1, 1, 3, 2};
             EXPECT_EQ(device->StretchRect(from, nullptr, s, &part, D3DTEXF_POINT), D3D_OK);
             from->Release();
         },
         [](UINT x, UINT y) { return x >= 1 && y == 1; }},
        {"StretchRect over the whole",
         [this](IDirect3DSurface9* s) {
             IDirect3DSurface9* from = makeTarget(1, 1);
             std::uint16_t v = kOther16;
             std::memcpy(from->bytes(), &v, 2);
             // The copy covers every pixel, so nothing of the earlier clear may show, neither
             // under the copy nor written after it.
             EXPECT_EQ(device->StretchRect(from, nullptr, s, nullptr, D3DTEXF_POINT), D3D_OK);
             from->Release();
         },
         [](UINT, UINT) { return true; }},
        {"a later whole clear",
         [this](IDirect3DSurface9*) {
             EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kOther, 1.0f, 0), D3D_OK);
         },
         [](UINT, UINT) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirect3DSurface9* target = makeTarget();
        bindAndClearWhole(target, kColor);
        c.write(target);
        Bytes want;
        // Builds the packed image that readBack returns, low byte first: 1F 00 for a pixel of the
        // later write and 08 FC for the rest.
        for (UINT y = 0; y < 2; ++y)
            for (UINT x = 0; x < 3; ++x) {
                std::uint16_t v = c.other(x, y) ? kOther16 : kColor16;
                want.push_back(static_cast<std::uint8_t>(v));
                want.push_back(static_cast<std::uint8_t>(v >> 8));
            }
        EXPECT_EQ(readBack(target), want);
        // Byte 7 is the last padding byte of row 0, whose pixels end at byte 5.
        EXPECT_EQ(target->bytes()[7], patternByte(7)) << "padding";
        restoreBackBuffer();
        EXPECT_EQ(target->Release(), 0u);
    }
}

// While a lock is held the caller already has a raw pointer to the pixels and makes no further
// call through which a deferred clear could be written. The clear must therefore reach memory
// before Clear returns.
TEST_F(ClearTest, ClearOfALockedSurfaceIsWrittenAtOnce) {
    IDirect3DSurface9* target = makeTarget();
    ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(target->LockRect(&lr, nullptr, 0), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kColor, 1.0f, 0), D3D_OK);
    EXPECT_FALSE(target->clearPending());
    // Reads through the pointer obtained before the clear, with the lock still held.
    EXPECT_EQ(pixelRows(static_cast<const std::uint8_t*>(lr.pBits), 8, 6, 2),
              expected16(3, 2, 8, kColor16, [](UINT, UINT) { return true; }));
    target->UnlockRect();
    restoreBackBuffer();
    EXPECT_EQ(target->Release(), 0u);
}

TEST_F(ClearTest, DepthAndStencilClearsKeepTheirChannelsInOrder) {
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(3, 2, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, 0,
                                                &depth, nullptr),
              D3D_OK);
    writePattern(depth);
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
    auto at = [&](UINT x, UINT y) { return testing::pixel32(depth, x, y); };
    // Rebuilds the 32-bit pixel from the pattern, with rows of 12 bytes. Pixel (0, 0) has bytes 0B
    // 30 55 7A, so it is 0x7A55300B and its stencil, the low byte, is 0x0B. After a depth clear to
    // 0.5 it must read 0x8000000B.
    auto patternPixel = [](UINT x, UINT y) {
        std::uint32_t v = 0;
        for (UINT k = 0; k < 4; ++k) v |= std::uint32_t{patternByte(y * 12 + x * 4 + k)} << (8 * k);
        return v;
    };

    // Depth alone over the whole: each pixel keeps its stencil byte.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
    EXPECT_TRUE(depth->clearPending());
    for (UINT y = 0; y < 2; ++y)
        for (UINT x = 0; x < 3; ++x)
            EXPECT_EQ(at(x, y), 0x80000000u | (patternPixel(x, y) & 0xFF)) << x << "," << y;

    // Stencil alone, then depth alone, then a partial depth clear: the channels merge.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 0.0f, 0x13C), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    // The later stencil value replaces the earlier one without touching the depth set in between,
    // so every pixel now stands for 0xFFFFFF07.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 0.0f, 0x07), D3D_OK);
    // Column 1 in both rows. Only its depth goes to 0, which turns 0xFFFFFF07 into 0x00000007.
    const RECT part{1, 0, 2, 2};
    ASSERT_EQ(device->Clear(1, &part, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);
    // Asked before any pixel is read, so it shows that the partial clear itself wrote out the
    // pending one.
    EXPECT_FALSE(depth->clearPending());
    for (UINT y = 0; y < 2; ++y)
        for (UINT x = 0; x < 3; ++x)
            EXPECT_EQ(at(x, y), x == 1 ? 0x00000007u : 0xFFFFFF07u) << x << "," << y;

    device->SetDepthStencilSurface(nullptr);
    EXPECT_EQ(depth->Release(), 0u);
}

// D16 has no stencil bits, so a stencil value must never land in the depth bytes, whether it is
// cleared alone or together with depth.
TEST_F(ClearTest, SixteenBitDepthIgnoresTheStencilOfAPendingClear) {
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(3, 2, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, 0, &depth,
                                                nullptr),
              D3D_OK);
    writePattern(depth);
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 0.0f, 0xFF), D3D_OK);
    EXPECT_EQ(pixelRows(depth->bytes(), 8, 6, 2),
              expected16(3, 2, 8, 0, [](UINT, UINT) { return false; }))
        << "a stencil clear leaves a surface without stencil as it was";
    // 0.25 * 65535 is 16383.75, which rounds to 16384. The stencil value 1 has nowhere to go and
    // must not alter that number.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.25f, 1), D3D_OK);
    EXPECT_EQ(pixelRows(depth->bytes(), 8, 6, 2),
              expected16(3, 2, 8, 16384, [](UINT, UINT) { return true; }));  // 0.25 * 65535
    device->SetDepthStencilSurface(nullptr);
    EXPECT_EQ(depth->Release(), 0u);
}

}  // namespace
}  // namespace d3d9
