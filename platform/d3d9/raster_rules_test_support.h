// A small drawing fixture for the raster-rule tests: an 8 x 8 A8R8G8B8 target and a D24S8 depth
// surface on a rasterising device, pre-transformed vertices, and pictures compared pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_test_support.h"

namespace d3d9::testing {

// Transparent black: the colour most cases clear to.
inline constexpr D3DCOLOR kRulesBlack = 0x00000000u;

// A pre-transformed vertex: screen x, y, depth, rhw, a D3DCOLOR and one texture coordinate set.
struct RulesVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
static_assert(sizeof(RulesVertex) == 28);

constexpr UINT kRulesSize = 8;

// COLORWRITEENABLE bits.
constexpr DWORD kRulesWriteRed = 1, kRulesWriteGreen = 2, kRulesWriteBlue = 4, kRulesWriteAlpha = 8;

// One character of a picture and the colour it stands for.
struct RulesKey {
    char key;
    D3DCOLOR color;
};

// A picture: one string of kRulesSize characters per row.
using RulesPicture = std::vector<std::string>;

// The picture of a rectangle [x0, x1) x [y0, y1) drawn with 'in' on 'out'.
inline RulesPicture rulesRect(int x0, int y0, int x1, int y1, char in = '#', char out = '.') {
    RulesPicture p(kRulesSize, std::string(kRulesSize, out));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            p[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = in;
    }
    return p;
}

// Six vertices (two clockwise triangles: TL TR BR, TL BR BL) of an axis-aligned quad whose corners
// sit at the given screen points; u, v run from (u0, v0) at the top left to (u1, v1).
inline std::vector<RulesVertex> rulesQuad(float x0, float y0, float x1, float y1, D3DCOLOR color,
                                          float z = 0.0f, float u0 = 0.0f, float v0 = 0.0f,
                                          float u1 = 1.0f, float v1 = 1.0f) {
    const RulesVertex tl{x0, y0, z, 1.0f, color, u0, v0};
    const RulesVertex tr{x1, y0, z, 1.0f, color, u1, v0};
    const RulesVertex br{x1, y1, z, 1.0f, color, u1, v1};
    const RulesVertex bl{x0, y1, z, 1.0f, color, u0, v1};
    return {tl, tr, br, tl, br, bl};
}

// The quad covering pixels [x0, x1) x [y0, y1): corners shifted by -0.5, as the 2D path draws.
inline std::vector<RulesVertex> rulesPixelQuad(int x0, int y0, int x1, int y1, D3DCOLOR color,
                                               float z = 0.0f) {
    return rulesQuad(static_cast<float>(x0) - 0.5f, static_cast<float>(y0) - 0.5f,
                     static_cast<float>(x1) - 0.5f, static_cast<float>(y1) - 0.5f, color, z);
}

inline void rulesAppend(std::vector<RulesVertex>& to, const std::vector<RulesVertex>& more) {
    for (const RulesVertex& v : more) to.push_back(v);
}

class RasterRulesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        d3d->script().rasterize = true;
        D3DPRESENT_PARAMETERS p = windowedParams(kRulesSize, kRulesSize);
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &p, &device),
                  D3D_OK);
        ASSERT_EQ(device->CreateRenderTarget(kRulesSize, kRulesSize, D3DFMT_A8R8G8B8,
                                             D3DMULTISAMPLE_NONE, 0, 1, &target, nullptr),
                  D3D_OK);
        ASSERT_EQ(device->CreateDepthStencilSurface(kRulesSize, kRulesSize, D3DFMT_D24S8,
                                                    D3DMULTISAMPLE_NONE, 0, 0, &depth, nullptr),
                  D3D_OK);
        ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
        ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
            {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
            {0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
            D3DDECL_END(),
        };
        ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        ASSERT_EQ(device->SetVertexDeclaration(declaration), D3D_OK);

        // Every state the rules read is set here, whatever the device's defaults.
        const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
            {D3DRS_FILLMODE, D3DFILL_SOLID},
            {D3DRS_LIGHTING, 0},
            {D3DRS_ZENABLE, D3DZB_FALSE},
            {D3DRS_ZWRITEENABLE, 0},
            {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
            {D3DRS_CULLMODE, D3DCULL_NONE},
            {D3DRS_ALPHABLENDENABLE, 0},
            {D3DRS_SRCBLEND, D3DBLEND_ONE},
            {D3DRS_DESTBLEND, D3DBLEND_ZERO},
            {D3DRS_BLENDOP, D3DBLENDOP_ADD},
            {D3DRS_SEPARATEALPHABLENDENABLE, 0},
            {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
            {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
            {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
            {D3DRS_ALPHATESTENABLE, 0},
            {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
            {D3DRS_ALPHAREF, 0},
            {D3DRS_STENCILENABLE, 0},
            {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
            {D3DRS_STENCILREF, 0},
            {D3DRS_STENCILMASK, 0xFFFFFFFFu},
            {D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu},
            {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
            {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
            {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
            {D3DRS_COLORWRITEENABLE, 0xF},
            {D3DRS_SCISSORTESTENABLE, 0},
            {D3DRS_LASTPIXEL, 1},
            {D3DRS_SRGBWRITEENABLE, 0},
        };
        for (const auto& [state, value] : states)
            ASSERT_EQ(device->SetRenderState(state, value), D3D_OK);
        useDiffuse();
        ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE), D3D_OK);
        setSampler(D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
        ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE), D3D_OK);
        ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }

    void TearDown() override {
        if (device) {
            if (device->inScene()) {
                EXPECT_EQ(device->EndScene(), D3D_OK);
            }
            for (IUnknown* o : owned) o->Release();
            if (declaration) declaration->Release();
            if (depth) depth->Release();
            if (target) target->Release();
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
    }

    void setState(D3DRENDERSTATETYPE state, DWORD value) {
        ASSERT_EQ(device->SetRenderState(state, value), D3D_OK);
    }

    // Stage 0 passes the diffuse colour on.
    void useDiffuse() {
        stage(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
        ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    }
    // Stage 0 multiplies the texture by the diffuse colour, as the 2D batches draw.
    void useTexture(IDirect3DBaseTexture9* texture) {
        stage(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    }
    void stage(DWORD op, DWORD arg1, DWORD arg2) {
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, op), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG1, arg1), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG2, arg2), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAOP, op), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAARG1, arg1), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAARG2, arg2), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0), D3D_OK);
    }
    void setSampler(DWORD filter, DWORD addressU, DWORD addressV) {
        ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MINFILTER, filter), D3D_OK);
        ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter), D3D_OK);
        ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_ADDRESSU, addressU), D3D_OK);
        ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_ADDRESSV, addressV), D3D_OK);
    }

    // Clears the whole colour target, depth and stencil (viewport and scissor as they stand).
    void clear(D3DCOLOR color, float z = 1.0f / 128.0f, DWORD stencil = 0) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                                color, z, stencil),
                  D3D_OK);
    }

    // Puts the vertices in a fresh vertex buffer on stream 0 (the device keeps it bound).
    void bindVertices(const std::vector<RulesVertex>& vertices) {
        const UINT bytes = static_cast<UINT>(vertices.size() * sizeof(RulesVertex));
        IDirect3DVertexBuffer9* vb = nullptr;
        ASSERT_EQ(
            device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr),
            D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, vertices.data(), bytes);
        ASSERT_EQ(vb->Unlock(), D3D_OK);
        ASSERT_EQ(device->SetStreamSource(0, vb, 0, sizeof(RulesVertex)), D3D_OK);
        vb->Release();
    }

    void draw(D3DPRIMITIVETYPE type, const std::vector<RulesVertex>& vertices, UINT primitives) {
        bindVertices(vertices);
        ASSERT_EQ(device->DrawPrimitive(type, 0, primitives), D3D_OK);
    }
    // Triangle lists: one triangle per three vertices.
    void drawTriangles(const std::vector<RulesVertex>& vertices) {
        draw(D3DPT_TRIANGLELIST, vertices, static_cast<UINT>(vertices.size() / 3));
    }

    // A texture of one level, kept until the fixture ends; rows are 'rowBytes' bytes each (rows
    // of blocks for block formats), written at the locked pitch.
    IDirect3DTexture9* makeTexture(UINT width, UINT height, D3DFORMAT format,
                                   const std::vector<std::uint8_t>& bytes, UINT rowBytes) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(
            device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr),
            D3D_OK);
        if (!texture) return nullptr;
        owned.push_back(texture);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        if (!locked.pBits) return texture;
        const std::size_t rows = bytes.size() / rowBytes;
        for (std::size_t r = 0; r < rows; ++r) {
            std::memcpy(static_cast<std::uint8_t*>(locked.pBits) +
                            r * static_cast<std::size_t>(locked.Pitch),
                        bytes.data() + r * rowBytes, rowBytes);
        }
        EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        return texture;
    }

    D3DCOLOR pixel(IDirect3DSurface9* s, UINT x, UINT y) {
        std::uint32_t v;
        std::memcpy(&v, s->bytes() + y * s->pitch() + x * 4, 4);
        return v;
    }
    D3DCOLOR pixel(UINT x, UINT y) { return pixel(target, x, y); }
    // The D24S8 word at (x, y): depth << 8 | stencil.
    std::uint32_t depthWord(UINT x, UINT y) { return pixel(depth, x, y); }
    std::uint32_t stencil(UINT x, UINT y) { return depthWord(x, y) & 0xFFu; }

    // Compares the target with a picture; a failure shows both pictures and the first
    // differing pixels with their values.
    void expectPicture(const RulesPicture& expected, const std::vector<RulesKey>& legend,
                       IDirect3DSurface9* surface = nullptr) {
        if (!surface) surface = target;
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(kRulesSize));
        std::string want, got, diffs;
        int mismatches = 0;
        for (UINT y = 0; y < kRulesSize; ++y) {
            ASSERT_EQ(expected[y].size(), static_cast<std::size_t>(kRulesSize)) << "row " << y;
            for (UINT x = 0; x < kRulesSize; ++x) {
                const char key = expected[y][x];
                const D3DCOLOR actual = pixel(surface, x, y);
                const RulesKey* wantKey = nullptr;
                char gotKey = '?';
                for (const RulesKey& k : legend) {
                    if (k.key == key) wantKey = &k;
                    if (k.color == actual && gotKey == '?') gotKey = k.key;
                }
                ASSERT_NE(wantKey, nullptr) << "no colour for '" << key << "'";
                got += gotKey;
                if (wantKey->color != actual) {
                    if (++mismatches <= 8) {
                        char line[96];
                        std::snprintf(line, sizeof line, "  (%u,%u) want %08X got %08X\n", x, y,
                                      wantKey->color, actual);
                        diffs += line;
                    }
                }
            }
            want += "  " + expected[y] + "\n";
            got += '\n';
        }
        if (mismatches) {
            std::string gotIndented;
            for (std::size_t i = 0, row = 0; row < kRulesSize; ++row, i += kRulesSize + 1) {
                gotIndented += "  " + got.substr(i, kRulesSize + 1);
            }
            ADD_FAILURE() << mismatches << " pixels differ\nexpected:\n"
                          << want << "actual ('?' = not in legend):\n"
                          << gotIndented << diffs;
        }
    }

    // Every pixel of the target equals the colour.
    void expectAll(D3DCOLOR color) {
        expectPicture(RulesPicture(kRulesSize, std::string(kRulesSize, '#')), {{'#', color}});
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* depth = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    std::vector<IUnknown*> owned;
};

}  // namespace d3d9::testing
