// The span path against the per-pixel path: randomised 2D batches (every blend factor and
// operation, stage operation and argument, program, sampler filter and address mode, texture
// format, alpha test and write mask the 2D and UI draws can set) drawn both ways must give the
// same bytes, and both span fills must have drawn.
#include "platform/d3d9/raster_span.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/d3d9/programs.h"
#include "platform/d3d9/raster.h"
#if defined(__SSE2__)
#include "platform/d3d9/raster_span_wide.h"
#endif

namespace d3d9::raster {
namespace {

// A fixed-seed generator, so that every run draws the same batches.
class SpanDiffRandom {
public:
    explicit SpanDiffRandom(std::uint32_t seed) : state_(seed) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    std::uint32_t below(std::uint32_t n) { return next() % n; }
    bool chance(std::uint32_t percent) { return below(100) < percent; }
    float unit() { return static_cast<float>(next() >> 8) / 16777216.0f; }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    template <class T, std::size_t N>
    T pick(const T (&values)[N]) {
        return values[below(N)];
    }

private:
    std::uint32_t state_;
};

// Pre-transformed vertex: position, rhw, two colours and two coordinate sets.
struct SpanDiffVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse, specular;
    float u0, v0, u1, v1;
};
static_assert(sizeof(SpanDiffVertex) == 40);

constexpr UINT kSpanDiffWidth = 40, kSpanDiffHeight = 28;

struct SpanDiffTexture {
    Texture texture;
    std::vector<std::vector<std::uint8_t>> levels;
};

// A texture of the format with random bytes, and mip levels down to 1 x 1 when asked.
void spanDiffMakeTexture(SpanDiffRandom& random, D3DFORMAT format, UINT width, UINT height,
                         bool mips, SpanDiffTexture& out) {
    out.texture = Texture{};
    out.texture.format = format;
    out.levels.clear();
    for (UINT level = 0; level < kMaxLevels; ++level) {
        const UINT w = width >> level > 0 ? width >> level : 1;
        const UINT h = height >> level > 0 ? height >> level : 1;
        UINT pitch, rows;
        if (isBlockCompressed(format)) {
            pitch = (w + 3) / 4 * (format == D3DFMT_DXT1 ? 8 : 16);
            rows = (h + 3) / 4;
        } else {
            pitch = w * formatBits(format) / 8;
            rows = h;
        }
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pitch) * rows);
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random.next());
        // Some fully opaque and fully clear texels, as UI images have.
        if (format == D3DFMT_A8R8G8B8)
            for (std::size_t i = 3; i < bytes.size(); i += 4)
                if (random.chance(40)) bytes[i] = random.chance(50) ? 0 : 255;
        out.levels.push_back(std::move(bytes));
        out.texture.levels[level] = TextureLevel{nullptr, pitch, w, h};
        out.texture.levelCount = level + 1;
        if (!mips || (w == 1 && h == 1)) break;
    }
    for (UINT level = 0; level < out.texture.levelCount; ++level)
        out.texture.levels[level].bits = out.levels[level].data();
}

// One randomised batch: its states, its geometry and its target's first bytes.
struct SpanDiffCase {
    std::vector<DWORD> states = std::vector<DWORD>(D3DRS_COUNT);
    DrawState state;
    DrawCall call;
    std::vector<SpanDiffVertex> vertices;
    std::vector<std::uint8_t> target;
    D3DFORMAT targetFormat = D3DFMT_A8R8G8B8;
    std::vector<DWORD> program;
    std::vector<float> pixelF = std::vector<float>(1024 * 4);
    std::vector<BOOL> pixelB = std::vector<BOOL>(32);
    std::vector<float> vertexF = std::vector<float>(1024 * 4);
    SpanDiffTexture textures[2];
    std::string what;
};

const D3DVERTEXELEMENT9 kSpanDiffElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    {0, 20, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 1},
    {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1},
};

constexpr DWORD kSpanDiffBlends[] = {
    D3DBLEND_ZERO,      D3DBLEND_ONE,          D3DBLEND_SRCCOLOR,    D3DBLEND_INVSRCCOLOR,
    D3DBLEND_SRCALPHA,  D3DBLEND_INVSRCALPHA,  D3DBLEND_DESTALPHA,   D3DBLEND_INVDESTALPHA,
    D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCALPHASAT, 99};
constexpr DWORD kSpanDiffBlendOps[] = {D3DBLENDOP_ADD, D3DBLENDOP_SUBTRACT, D3DBLENDOP_REVSUBTRACT,
                                       D3DBLENDOP_MIN, D3DBLENDOP_MAX,      77};
constexpr DWORD kSpanDiffStageOps[] = {
    D3DTOP_SELECTARG1,        D3DTOP_SELECTARG2, D3DTOP_MODULATE,
    D3DTOP_MODULATE2X,        D3DTOP_MODULATE4X, D3DTOP_ADD,
    D3DTOP_ADDSIGNED,         D3DTOP_SUBTRACT,   D3DTOP_BLENDDIFFUSEALPHA,
    D3DTOP_BLENDTEXTUREALPHA, D3DTOP_DISABLE,    40};
constexpr DWORD kSpanDiffArgs[] = {D3DTA_DIFFUSE, D3DTA_CURRENT,  D3DTA_TEXTURE,
                                   D3DTA_TFACTOR, D3DTA_SPECULAR, 9};
constexpr D3DFORMAT kSpanDiffFormats[] = {
    D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8,   D3DFMT_L8,   D3DFMT_A8L8, D3DFMT_A4R4G4B4,
    D3DFMT_R5G6B5,   D3DFMT_A1R5G5B5, D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5, D3DFMT_R32F};
constexpr DWORD kSpanDiffAddress[] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP,
                                      D3DTADDRESS_BORDER};
constexpr DWORD kSpanDiffFilters[] = {D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC};

// A triangle list over the case's vertices, drawn into a target of random bytes.
void spanDiffFinishTriangles(SpanDiffCase& c, SpanDiffRandom& random) {
    c.call.type = D3DPT_TRIANGLELIST;
    c.call.primitiveCount = static_cast<UINT>(c.vertices.size() / 3);
    c.target.resize(static_cast<std::size_t>(kSpanDiffWidth) * kSpanDiffHeight * 4);
    for (std::uint8_t& b : c.target) b = static_cast<std::uint8_t>(random.next());
    c.state.renderStates = c.states.data();
    c.state.viewport = D3DVIEWPORT9{0, 0, kSpanDiffWidth, kSpanDiffHeight, 0.0f, 1.0f};
    c.state.elements = kSpanDiffElements;
    c.state.elementCount = std::size(kSpanDiffElements);
}

// The 2D path's states most of the time (A8R8G8B8 textures read linear and clamped, alpha
// blending, a flat colour); anything the enumerations above allow the rest of the time.
void spanDiffMakeCase(SpanDiffRandom& random, int index, SpanDiffCase& c) {
    c.what = "case " + std::to_string(index);
    defaultRenderStates(c.states.data());
    c.states[D3DRS_CULLMODE] = D3DCULL_NONE;
    const bool common = random.chance(55);

    // Blending and tests.
    if (common) {
        c.states[D3DRS_ALPHABLENDENABLE] = random.chance(85);
        c.states[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
        c.states[D3DRS_DESTBLEND] = random.chance(75) ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE;
    } else {
        c.states[D3DRS_ALPHABLENDENABLE] = random.chance(80);
        c.states[D3DRS_SRCBLEND] = random.pick(kSpanDiffBlends);
        c.states[D3DRS_DESTBLEND] = random.pick(kSpanDiffBlends);
        c.states[D3DRS_BLENDOP] = random.pick(kSpanDiffBlendOps);
        c.states[D3DRS_SEPARATEALPHABLENDENABLE] = random.chance(50);
        c.states[D3DRS_SRCBLENDALPHA] = random.pick(kSpanDiffBlends);
        c.states[D3DRS_DESTBLENDALPHA] = random.pick(kSpanDiffBlends);
        c.states[D3DRS_BLENDOPALPHA] = random.pick(kSpanDiffBlendOps);
    }
    c.states[D3DRS_ALPHATESTENABLE] = random.chance(30);
    c.states[D3DRS_ALPHAFUNC] = D3DCMP_NEVER + random.below(9);  // one past ALWAYS too
    c.states[D3DRS_ALPHAREF] = random.below(256) | (random.chance(10) ? 0x100 : 0);
    static constexpr DWORD kMasks[] = {0xF, 0xF, 0x7, 0x8, 0x5, 0x3};
    c.states[D3DRS_COLORWRITEENABLE] = random.pick(kMasks);
    c.targetFormat = random.chance(80) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    c.states[D3DRS_TEXTUREFACTOR] = random.next();

    // The pixel stage.
    Shading& sh = c.state.shading;
    for (float& f : c.pixelF) f = random.range(0.0f, 1.2f);
    for (BOOL& b : c.pixelB) b = random.chance(50);
    sh.pixelF = c.pixelF.data();
    sh.pixelB = c.pixelB.data();
    const int kind = static_cast<int>(random.below(9));
    const DWORD sampler = random.chance(70) ? 0 : random.below(3);
    if (kind <= 2) {
        // Fixed function: the modulate stage of the 2D batches, or random stages.
        const bool modulate = kind <= 1;
        const int stages = modulate ? 1 : 1 + static_cast<int>(random.below(3));
        for (int i = 0; i < stages; ++i) {
            Stage& st = sh.stages[i];
            st.colorOp = modulate ? D3DTOP_MODULATE : random.pick(kSpanDiffStageOps);
            st.alphaOp = modulate ? D3DTOP_MODULATE : random.pick(kSpanDiffStageOps);
            const auto arg = [&random, modulate](DWORD fixed) {
                if (modulate) return fixed;
                DWORD a = random.pick(kSpanDiffArgs);
                if (random.chance(15)) a |= D3DTA_COMPLEMENT;
                if (random.chance(15)) a |= D3DTA_ALPHAREPLICATE;
                return a;
            };
            const bool swap = random.chance(50);
            st.colorArg1 = arg(swap ? D3DTA_DIFFUSE : D3DTA_TEXTURE);
            st.colorArg2 = arg(swap ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
            st.alphaArg1 = arg(D3DTA_TEXTURE);
            st.alphaArg2 = arg(D3DTA_DIFFUSE);
            st.texCoordIndex = modulate || random.chance(60) ? 0 : random.below(3);
        }
        sh.stages[stages].colorOp = D3DTOP_DISABLE;
        c.what += " fixed x" + std::to_string(stages);
    } else if (kind == 8) {
        // One tap of a tap sum, at no offset (the 2D program's fast form) or off the centre.
        const DWORD o = random.below(1024);
        if (random.chance(30)) {
            c.vertexF[o * 4] = random.range(-0.2f, 0.2f);
            c.vertexF[o * 4 + 1] = random.range(-0.2f, 0.2f);
        }
        sh.vertexF = c.vertexF.data();
        c.program = {kPixelTapSum,
                     sampler,
                     o,
                     random.chance(80) ? random.below(1024) : kNoRegister,
                     1,
                     random.chance(60) ? random.below(1024) : kNoRegister,
                     0};
        sh.pixelProgram = c.program.data();
        sh.pixelProgramWords = c.program.size();
        c.what += " tap sum";
    } else {
        static constexpr DWORD kPrograms[] = {kPixelColor, kPixelCopy, kPixelTextureColor,
                                              kPixelTextureAlphaColor, kPixel2D};
        const DWORD id = kind >= 6 ? kPixel2D : kPrograms[kind - 3];
        c.program = {id};
        if (id == kPixelCopy || id == kPixelTextureColor || id == kPixelTextureAlphaColor)
            c.program.push_back(sampler);
        if (id == kPixel2D)
            c.program.insert(c.program.end(),
                             {random.below(1024), random.below(32), random.below(32),
                              random.chance(80) ? sampler : kNoRegister});
        sh.pixelProgram = c.program.data();
        sh.pixelProgramWords = c.program.size();
        c.what += " program " + std::to_string(id & 0xFF);
    }

    // Samplers and textures (stages 0 and 1 read samplers 0 and 1; programs their own).
    for (DWORD s = 0; s < 3; ++s) {
        Sampler& sa = sh.samplers[s];
        const bool linear = common || random.chance(50);
        sa.magFilter = linear ? D3DTEXF_LINEAR : random.pick(kSpanDiffFilters);
        sa.minFilter = random.chance(80) ? sa.magFilter : random.pick(kSpanDiffFilters);
        sa.addressU = common ? D3DTADDRESS_CLAMP : random.pick(kSpanDiffAddress);
        sa.addressV = common ? D3DTADDRESS_CLAMP : random.pick(kSpanDiffAddress);
        sa.border = random.next();
        sa.srgb = !common && random.chance(20);
        sa.mipFilter = random.chance(15) ? D3DTEXF_POINT : D3DTEXF_NONE;
        sa.maxMipLevel = random.chance(80) ? 0 : random.below(3);
    }
    for (int t = 0; t < 2; ++t) {
        if (random.chance(8)) continue;  // no texture bound
        const D3DFORMAT format = common ? D3DFMT_A8R8G8B8 : random.pick(kSpanDiffFormats);
        static constexpr UINT kSizes[] = {1, 3, 4, 5, 8, 16, 32, 64};
        const UINT w = random.pick(kSizes), h = random.pick(kSizes);
        spanDiffMakeTexture(random, format, w, h, sh.samplers[t].mipFilter != D3DTEXF_NONE,
                            c.textures[t]);
        const DWORD slot = t == 0 ? sampler : 1 - (sampler & 1);
        sh.textures[slot] = &c.textures[t].texture;
    }

    // Geometry: pixel-aligned quads as the 2D path draws them, or turned and sloping triangles;
    // w = 1, or one w for the batch (as a camera gives 2D draws), or varying (perspective).
    const bool perspective = !common && random.chance(20);
    const float batchRhw = random.chance(50) ? 1.0f : random.range(0.0005f, 2.0f);
    const bool flat = common ? random.chance(80) : random.chance(40);
    static constexpr float kSpans[] = {1.0f, 2.5f, -3.0f, 1e7f};
    const float uvSpan = common ? 1.0f : random.pick(kSpans);
    const int quads = 1 + static_cast<int>(random.below(4));
    for (int q = 0; q < quads; ++q) {
        const std::uint32_t colour = random.next();
        const auto vertexColour = [&] { return flat ? colour : random.next(); };
        const std::uint32_t specular = random.next();
        const float x0 = static_cast<float>(random.below(kSpanDiffWidth + 8)) - 6.5f;
        const float y0 = static_cast<float>(random.below(kSpanDiffHeight + 8)) - 6.5f;
        const float w = static_cast<float>(1 + random.below(30));
        const float h = static_cast<float>(1 + random.below(24));
        const float u0 = random.chance(60) ? 0.0f : random.range(-1.0f, 1.0f);
        const float v0 = random.chance(60) ? 0.0f : random.range(-1.0f, 1.0f);
        float corners[4][2] = {{x0, y0}, {x0 + w, y0}, {x0, y0 + h}, {x0 + w, y0 + h}};
        if (random.chance(30)) {
            // Turned about its centre, off the pixel grid.
            const float angle = random.range(0.0f, 6.2831853f);
            const float cs = std::cos(angle), sn = std::sin(angle);
            const float cx = x0 + w / 2, cy = y0 + h / 2;
            for (auto& p : corners) {
                const float dx = p[0] - cx, dy = p[1] - cy;
                p[0] = cx + dx * cs - dy * sn;
                p[1] = cy + dx * sn + dy * cs;
            }
        }
        const float uv[4][2] = {
            {u0, v0}, {u0 + uvSpan, v0}, {u0, v0 + uvSpan}, {u0 + uvSpan, v0 + uvSpan}};
        SpanDiffVertex v[4];
        for (int i = 0; i < 4; ++i) {
            const float rhw = perspective ? random.range(0.2f, 3.0f) : batchRhw;
            v[i] = SpanDiffVertex{corners[i][0], corners[i][1], 0.5f,     rhw,      vertexColour(),
                                  specular,      uv[i][0],      uv[i][1], uv[i][1], uv[i][0]};
        }
        for (int i : {0, 1, 2, 2, 1, 3}) c.vertices.push_back(v[i]);
    }
    spanDiffFinishTriangles(c, random);
}

// The case's target after drawing it with the span path on or off.
std::vector<std::uint8_t> spanDiffDraw(SpanDiffCase& c, bool spans) {
    std::vector<std::uint8_t> target = c.target;
    DrawState state = c.state;
    state.colour[0] =
        Image{target.data(), kSpanDiffWidth * 4, kSpanDiffWidth, kSpanDiffHeight, c.targetFormat};
    state.streams[0] =
        Stream{reinterpret_cast<const std::uint8_t*>(c.vertices.data()),
               c.vertices.size() * sizeof(SpanDiffVertex), 0, sizeof(SpanDiffVertex)};
    setSpanPath(spans);
    draw(state, c.call);
    setSpanPath(true);
    return target;
}

// The 2D path's stage set-up: texture times the vertex colour on stage 0, bilinear and
// clamped.
void spanDiffUseTextureTimesColour(Shading& sh) {
    sh.stages[0] = Stage{D3DTOP_MODULATE,
                         D3DTA_TEXTURE,
                         D3DTA_DIFFUSE,
                         D3DTOP_MODULATE,
                         D3DTA_TEXTURE,
                         D3DTA_DIFFUSE,
                         0};
    sh.stages[1].colorOp = D3DTOP_DISABLE;
    sh.samplers[0].magFilter = sh.samplers[0].minFilter = D3DTEXF_LINEAR;
    sh.samplers[0].addressU = sh.samplers[0].addressV = D3DTADDRESS_CLAMP;
}

// A randomised textured quad case of the 2D path: blending and the alpha test on in the given
// percentages, a random alpha reference and target format, texture times colour.
void spanDiffQuadStates(SpanDiffCase& c, SpanDiffRandom& random, int blendPercent,
                        int alphaTestPercent) {
    defaultRenderStates(c.states.data());
    c.states[D3DRS_CULLMODE] = D3DCULL_NONE;
    c.states[D3DRS_ALPHABLENDENABLE] = random.chance(blendPercent);
    c.states[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
    c.states[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
    c.states[D3DRS_ALPHATESTENABLE] = random.chance(alphaTestPercent);
    c.states[D3DRS_ALPHAFUNC] = D3DCMP_GREATER;
    c.states[D3DRS_ALPHAREF] = random.below(256);
    c.targetFormat = random.chance(80) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    spanDiffUseTextureTimesColour(c.state.shading);
}

// Draws the case both ways and reports the first byte where they differ; whether the reference
// drawing changed the target.
bool spanDiffCompare(SpanDiffCase& c) {
    const std::vector<std::uint8_t> reference = spanDiffDraw(c, false);
    const std::vector<std::uint8_t> spans = spanDiffDraw(c, true);
    if (reference != spans) {
        std::size_t at = 0;
        while (reference[at] == spans[at]) ++at;
        ADD_FAILURE() << c.what << ": byte " << at << " (pixel " << at / 4 % kSpanDiffWidth << ", "
                      << at / 4 / kSpanDiffWidth << ") is " << int{spans[at]}
                      << ", the per-pixel path gives " << int{reference[at]};
    }
    return reference != c.target;
}

TEST(RasterSpanPath, RandomBatchesMatchThePerPixelPathByteForByte) {
    const detail::RasterSpanCounts before = detail::rasterSpanCounts();
    SpanDiffRandom random(0x5EED2D64u);
    int drawn = 0;
    for (int i = 0; i < 240; ++i) {
        SpanDiffCase c;
        spanDiffMakeCase(random, i, c);
        drawn += spanDiffCompare(c);
    }
    const detail::RasterSpanCounts after = detail::rasterSpanCounts();
    // The batches drew, and through both span fills.
    EXPECT_GT(drawn, 160);
    EXPECT_GT(after.quick - before.quick, 160u);
    EXPECT_GT(after.general - before.general, 80u);
}

// The span fills' row walk (edge values stepped from row to row, bounds as quotient and
// remainder) against the per-row divisions of the per-pixel path, over small, thin, axis-aligned,
// off-screen and guard-band-sized triangles, at windows of rows from their top, middle and
// bottom.
TEST(RasterSpanPath, RowWalkMatchesThePerRowDivisions) {
    struct Case {
        std::int64_t x[3], y[3];  // 1/256 pixel
    };
    constexpr std::int64_t kBig = std::int64_t{1} << 29;  // the guard band, in 1/256 pixel
    std::vector<Case> cases = {
        {{0, 2560, 0}, {0, 0, 2560}},                         // a right angle
        {{-128, 2432, 2432}, {-128, -128, 2432}},             // the other half, off the grid
        {{100, 90000, 300}, {50, 700, 1800}},                 // a sliver
        {{0, 256, 0}, {0, 0, 9000}},                          // one pixel wide
        {{-5000, 4000, -1234}, {-7000, -6000, 3000}},         // above and left of the origin
        {{-kBig, kBig, -kBig}, {-kBig, -kBig, kBig}},         // guard-band sized
        {{kBig, -kBig, kBig - 77}, {-kBig + 3, kBig, kBig}},  // the same, sloping
    };
    // Anywhere, and on half pixels as the 2D path puts corners (where a bound's remainder
    // often comes out at exactly the step).
    SpanDiffRandom random(77);
    for (int i = 0; i < 120; ++i) {
        Case c;
        for (int k = 0; k < 3; ++k) {
            if (i % 2 == 0) {
                c.x[k] = static_cast<std::int64_t>(random.below(40000)) - 20000;
                c.y[k] = static_cast<std::int64_t>(random.below(40000)) - 20000;
            } else {
                c.x[k] = (static_cast<std::int64_t>(random.below(80)) - 20) * 128;
                c.y[k] = (static_cast<std::int64_t>(random.below(80)) - 20) * 128;
            }
        }
        cases.push_back(c);
    }
    int rowsCompared = 0;
    for (Case c : cases) {
        std::int64_t area =
            (c.x[1] - c.x[0]) * (c.y[2] - c.y[0]) - (c.y[1] - c.y[0]) * (c.x[2] - c.x[0]);
        if (area == 0) continue;
        if (area < 0) {  // clockwise, as set-up leaves triangles
            std::swap(c.x[1], c.x[2]);
            std::swap(c.y[1], c.y[2]);
        }
        detail::RasterItem t;
        for (int k = 0; k < 3; ++k) {
            t.x[k] = c.x[k];
            t.y[k] = c.y[k];
        }
        const auto [minX, maxX] = std::minmax({c.x[0], c.x[1], c.x[2]});
        const auto [minY, maxY] = std::minmax({c.y[0], c.y[1], c.y[2]});
        t.minX = static_cast<int>(detail::rasterCeilDiv(minX, detail::kSub));
        t.maxX = static_cast<int>(detail::rasterFloorDiv(maxX, detail::kSub));
        t.minY = static_cast<int>(detail::rasterCeilDiv(minY, detail::kSub));
        t.maxY = static_cast<int>(detail::rasterFloorDiv(maxY, detail::kSub));
        const detail::RasterEdges edges = detail::rasterTriangleEdges(t);
        const int middle = t.minY + (t.maxY - t.minY) / 2;
        SCOPED_TRACE(::testing::Message()
                     << "triangle (" << c.x[0] << ", " << c.y[0] << ") (" << c.x[1] << ", "
                     << c.y[1] << ") (" << c.x[2] << ", " << c.y[2] << ")");
        for (int start : {t.minY, middle, t.maxY - 63}) {
            if (start < t.minY) start = t.minY;
            detail::RasterSpanRows rows(t, edges, start);
            for (int py = start; py <= t.maxY && py < start + 64; ++py) {
                std::int64_t e[3], lo, hi, eRef[3], loRef, hiRef;
                rows.next(e, lo, hi);
                detail::rasterTriangleRow(t, edges, py, eRef, loRef, hiRef);
                for (int k = 0; k < 3; ++k) ASSERT_EQ(e[k], eRef[k]) << "row " << py;
                ASSERT_EQ(lo > hi, loRef > hiRef) << "row " << py;
                if (lo <= hi) {
                    ASSERT_EQ(lo, loRef) << "row " << py;
                    ASSERT_EQ(hi, hiRef) << "row " << py;
                }
                ++rowsCompared;
            }
        }
    }
    EXPECT_GT(rowsCompared, 3000);
}

// The 2D path's quads through the quick fill's four-pixel groups: rows of every length modulo
// four (a row's last group is short), quads clipped at the target's edges and ending on its last
// byte, and parallelograms whose texture u changes down each column (their rows check u against
// the columns worked out once), flat and shaded, with a w of 1 or one w for the batch.
TEST(RasterSpanPath, QuickGroupsMatchThePerPixelPathOnShortRowsAndShearedQuads) {
    const detail::RasterSpanCounts before = detail::rasterSpanCounts();
    SpanDiffRandom random(0x64C0FFEEu);
    int drawn = 0, triangles = 0;
    for (int i = 0; i < 48; ++i) {
        SpanDiffCase c;
        c.what = "quad case " + std::to_string(i);
        spanDiffQuadStates(c, random, 80, 20);
        Shading& sh = c.state.shading;
        static constexpr UINT kSizes[] = {1, 3, 4, 5, 8, 16, 32, 64};
        spanDiffMakeTexture(random, random.chance(80) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8,
                            random.pick(kSizes), random.pick(kSizes), false, c.textures[0]);
        sh.textures[0] = &c.textures[0].texture;
        const float rhw = random.chance(60) ? 1.0f : random.range(0.25f, 2.0f);
        const bool flat = random.chance(70);
        const int quads = 2 + static_cast<int>(random.below(5));
        for (int q = 0; q < quads; ++q) {
            const std::uint32_t colour = random.next();
            const auto vertexColour = [&] { return flat ? colour : random.next(); };
            const float w = static_cast<float>(1 + random.below(11));
            const float h = static_cast<float>(2 + random.below(11));
            // The first quad ends on the target's last pixel; the others anywhere, some clipped.
            float x0 = static_cast<float>(kSpanDiffWidth) - w - 0.5f;
            float y0 = static_cast<float>(kSpanDiffHeight) - h - 0.5f;
            if (q > 0) {
                x0 = static_cast<float>(random.below(kSpanDiffWidth + 6)) - 3.5f;
                y0 = static_cast<float>(random.below(kSpanDiffHeight + 4)) - 2.5f;
            }
            const float shear = q > 0 && random.chance(50) ? random.range(-6.0f, 6.0f) : 0.0f;
            const float corners[4][2] = {
                {x0, y0}, {x0 + w, y0}, {x0 + shear, y0 + h}, {x0 + w + shear, y0 + h}};
            const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
            SpanDiffVertex v[4];
            for (int k = 0; k < 4; ++k)
                v[k] = SpanDiffVertex{
                    corners[k][0], corners[k][1], 0.5f,     rhw,     vertexColour(), 0,
                    uv[k][0],      uv[k][1],      uv[k][0], uv[k][1]};
            for (int k : {0, 1, 2, 2, 1, 3}) c.vertices.push_back(v[k]);
            triangles += 2;
        }
        spanDiffFinishTriangles(c, random);

        drawn += spanDiffCompare(c);
    }
    const detail::RasterSpanCounts after = detail::rasterSpanCounts();
    EXPECT_GT(drawn, 40);
    // Nearly every triangle went through the quick fill (a sheared one may miss the target).
    EXPECT_GT(after.quick - before.quick, static_cast<std::uint64_t>(triangles) * 3 / 4);
}

// Axis-aligned quads scaled up (several rows to a texel row) or near one texel per pixel, with v
// running down or up: consecutive rows read the same texel rows, which the quick fill blends
// across the columns once and reads back where they serve enough rows, and samples directly
// otherwise. Textures small and large (unpacked or read in place), quads clipped and whole,
// rows growing to either side, flat and shaded, with and without blending and the alpha test.
TEST(RasterSpanPath, QuickRowBlendsMatchThePerPixelPathOnScaledQuads) {
    const detail::RasterSpanCounts before = detail::rasterSpanCounts();
    SpanDiffRandom random(0x0B1E4D5Eu);
    int drawn = 0;
    for (int i = 0; i < 40; ++i) {
        SpanDiffCase c;
        c.what = "scaled quad case " + std::to_string(i);
        spanDiffQuadStates(c, random, 75, 15);
        Shading& sh = c.state.shading;
        static constexpr UINT kSizes[] = {2, 4, 8, 16, 32, 64};
        spanDiffMakeTexture(random, random.chance(70) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8,
                            random.pick(kSizes), random.pick(kSizes), false, c.textures[0]);
        sh.textures[0] = &c.textures[0].texture;
        const float texHeight = static_cast<float>(c.textures[0].texture.levels[0].height);
        const bool flat = random.chance(60);
        const int quads = 1 + static_cast<int>(random.below(3));
        for (int q = 0; q < quads; ++q) {
            const std::uint32_t colour = random.next();
            const auto vertexColour = [&] { return flat ? colour : random.next(); };
            const float w = static_cast<float>(4 + random.below(37));
            const float h = static_cast<float>(4 + random.below(25));
            const float x0 = static_cast<float>(random.below(kSpanDiffWidth + 8)) - 8.5f;
            const float y0 = static_cast<float>(random.below(kSpanDiffHeight + 8)) - 8.5f;
            // The texel rows the quad spans: a sixth to under half a texel a row (the rows read
            // blends) or half to one and a half, some past the texture's edges (clamped), down or
            // up.
            const float rate =
                random.chance(50) ? random.range(0.15f, 0.45f) : random.range(0.5f, 1.5f);
            const float span = h * rate / texHeight;
            float v0 = random.range(-0.2f, 0.6f), v1 = v0 + span;
            if (random.chance(40)) std::swap(v0, v1);
            // Some quads read one texel column (u the same at every corner): both triangles then
            // take u from the columns, the second with rows that grow to the left.
            const bool column = random.chance(30);
            const float u0 = column ? random.range(0.0f, 1.0f) : 0.0f, u1 = column ? u0 : 1.0f;
            const float corners[4][2] = {{x0, y0}, {x0 + w, y0}, {x0, y0 + h}, {x0 + w, y0 + h}};
            const float uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
            SpanDiffVertex v[4];
            for (int k = 0; k < 4; ++k)
                v[k] = SpanDiffVertex{
                    corners[k][0], corners[k][1], 0.5f,     1.0f,    vertexColour(), 0,
                    uv[k][0],      uv[k][1],      uv[k][0], uv[k][1]};
            for (int k : {0, 1, 2, 2, 1, 3}) c.vertices.push_back(v[k]);
        }
        spanDiffFinishTriangles(c, random);
        drawn += spanDiffCompare(c);
    }
    const detail::RasterSpanCounts after = detail::rasterSpanCounts();
    EXPECT_GT(drawn, 34);
    EXPECT_GT(after.quick - before.quick, 40u);
}

#if defined(__SSE2__)
// The four-pixel fill turns target bytes into channels without a division: every byte must give
// the float quotient byte / 255 the per-pixel path divides out.
TEST(RasterSpanPath, FourPixelUnpackGivesEveryByteOver255Exactly) {
    for (int b = 0; b < 256; b += 4) {
        alignas(16) float got[4];
        _mm_store_ps(got, detail::quickWideUnit(_mm_setr_epi32(b, b + 1, b + 2, b + 3)));
        for (int k = 0; k < 4; ++k) {
            const float expected = static_cast<float>(b + k) / 255.0f;
            EXPECT_EQ(std::memcmp(&got[k], &expected, 4), 0) << "byte " << b + k;
        }
    }
}
#endif

// A batch large enough for the worker threads gives the same bytes through the span path on
// them as on one thread and as the per-pixel path; its quads cross the bands' edges.
TEST(RasterSpanPath, LargeBatchesOnTheWorkersMatchOneThread) {
    constexpr UINT kWidth = 192, kHeight = 128;
    SpanDiffRandom random(4242);
    SpanDiffCase c;
    spanDiffMakeCase(random, 0, c);
    // The 2D path's states: a modulate stage, a clamped linear texture, alpha blending.
    defaultRenderStates(c.states.data());
    c.states[D3DRS_CULLMODE] = D3DCULL_NONE;
    c.states[D3DRS_ALPHABLENDENABLE] = 1;
    c.states[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
    c.states[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
    Shading& sh = c.state.shading;
    sh = Shading{};
    spanDiffUseTextureTimesColour(sh);
    spanDiffMakeTexture(random, D3DFMT_A8R8G8B8, 32, 32, false, c.textures[0]);
    sh.textures[0] = &c.textures[0].texture;
    c.vertices.clear();
    // About 70,000 pixels: the span path hands that many to the workers.
    for (int q = 0; q < 220; ++q) {
        const float x0 = static_cast<float>(random.below(kWidth - 30)) - 0.5f;
        const float y0 = static_cast<float>(random.below(kHeight - 30)) - 0.5f;
        const float s = static_cast<float>(10 + random.below(17));
        const std::uint32_t colour = random.next() | 0x40000000u;
        const SpanDiffVertex v[4] = {{x0, y0, 0.5f, 1, colour, 0, 0, 0, 0, 0},
                                     {x0 + s, y0, 0.5f, 1, colour, 0, 1, 0, 0, 0},
                                     {x0, y0 + s, 0.5f, 1, colour, 0, 0, 1, 0, 0},
                                     {x0 + s, y0 + s, 0.5f, 1, colour, 0, 1, 1, 0, 0}};
        for (int i : {0, 1, 2, 2, 1, 3}) c.vertices.push_back(v[i]);
    }
    c.call.primitiveCount = static_cast<UINT>(c.vertices.size() / 3);
    c.target.assign(std::size_t{kWidth} * kHeight * 4, 0);
    for (std::uint8_t& b : c.target) b = static_cast<std::uint8_t>(random.next());
    c.state.viewport = D3DVIEWPORT9{0, 0, kWidth, kHeight, 0.0f, 1.0f};

    const auto drawn = [&](bool spans, bool workers) {
        std::vector<std::uint8_t> target = c.target;
        DrawState state = c.state;
        state.colour[0] = Image{target.data(), kWidth * 4, kWidth, kHeight, D3DFMT_A8R8G8B8};
        state.streams[0] =
            Stream{reinterpret_cast<const std::uint8_t*>(c.vertices.data()),
                   c.vertices.size() * sizeof(SpanDiffVertex), 0, sizeof(SpanDiffVertex)};
        setSpanPath(spans);
        setWorkerThreads(workers);
        draw(state, c.call);
        setSpanPath(true);
        setWorkerThreads(true);
        return target;
    };
    const std::vector<std::uint8_t> oneThread = drawn(true, false);
    EXPECT_NE(oneThread, c.target);
    EXPECT_TRUE(drawn(true, true) == oneThread);
    // The reference: the per-pixel path on one thread.
    EXPECT_TRUE(drawn(false, false) == oneThread);
}

}  // namespace
}  // namespace d3d9::raster
