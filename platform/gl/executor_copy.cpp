// The draw executor's copy draws: a draw that only moves one texel per pixel from a texture into
// its target (a post pass's quad over the target, the half-pixel shift included) is done as a
// copy of the texels, which gives the software's bytes exactly and costs the driver a fraction
// of the draw.
//
// The draw must be one of two triangles that cover an axis-aligned rectangle of the screen (no
// edge through a pixel centre after the software's snapping, no depth, w or guard-band
// clipping, neither culled), whose texture coordinates put every pixel centre within 1/1000
// texel of one texel centre at one texel per pixel, inside the texture; its pixel stage must
// give that texel as it is (kPixelCopy, or stage 0 selecting the texture for colour and alpha
// with stage 1 disabled); the texture one level of A8R8G8B8 without sRGB decoding, drawn into
// an A8R8G8B8 target whose four channels are written, with nothing else bound or tested: no
// depth test, stencil, blending, alpha test, sRGB write or fog. Filters and address modes
// then make no difference: a linear weight within 1/1000 moves no byte.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/d3d9/programs.h"
#include "platform/gl/executor.h"
#include "platform/gl/executor_impl.h"

namespace gl::detail {

using d3d9::DWORD;
using d3d9::UINT;
using d3d9::raster::DrawCall;
using d3d9::raster::DrawState;
using d3d9::raster::Image;
using d3d9::raster::Texture;

namespace {

constexpr double kCopyTexelSlack = 1.0 / 1000.0;
constexpr double kCopySub = 256.0;  // the software's sub-pixel grid

// The sampler and coordinate set whose texel the pixel stage gives unchanged (false: none).
bool copySource(const d3d9::raster::Shading& sh, UINT& sampler, UINT& set) {
    if (sh.pixelProgram != nullptr) {
        if (sh.pixelProgramWords != 2 || sh.pixelProgram[0] != d3d9::kPixelCopy ||
            sh.pixelProgram[1] >= d3d9::raster::kSamplers)
            return false;
        sampler = sh.pixelProgram[1];
        set = 0;
        return true;
    }
    const d3d9::raster::Stage& s0 = sh.stages[0];
    const auto selectsTexture = [](DWORD op, DWORD arg1, DWORD arg2) {
        return (op == d3d9::D3DTOP_SELECTARG1 && arg1 == d3d9::D3DTA_TEXTURE) ||
               (op == d3d9::D3DTOP_SELECTARG2 && arg2 == d3d9::D3DTA_TEXTURE);
    };
    if (!selectsTexture(s0.colorOp, s0.colorArg1, s0.colorArg2) ||
        !selectsTexture(s0.alphaOp, s0.alphaArg1, s0.alphaArg2) ||
        sh.stages[1].colorOp != d3d9::D3DTOP_DISABLE || s0.texCoordIndex > 1)
        return false;
    sampler = 0;
    set = s0.texCoordIndex;
    return true;
}

// A vertex after the vertex stage, in the software's screen space (pixel centres at integers).
struct CopyVertex {
    double x, y, u, v, w;
};

bool copyScreen(const DrawState& state, bool pretransformed, UINT set,
                const d3d9::raster::VertexInput& in, CopyVertex& out) {
    d3d9::raster::VertexOutput o;
    if (pretransformed) {
        std::copy(in.position, in.position + 4, o.position);
        std::copy(in.varyings, in.varyings + d3d9::raster::kVaryings, o.varyings);
    } else {
        d3d9::raster::shadeVertex(state.shading, in, o);
    }
    for (float c : o.position)
        if (!std::isfinite(c)) return false;
    const int t = d3d9::raster::kTex0 + 4 * static_cast<int>(set);
    out.u = o.varyings[t];
    out.v = o.varyings[t + 1];
    if (!std::isfinite(out.u) || !std::isfinite(out.v)) return false;
    if (pretransformed) {
        out.x = o.position[0];
        out.y = o.position[1];
        out.w = o.position[3];  // interpolated as 1 / w; equal ones keep the mapping affine
        return true;
    }
    const double w = o.position[3], z = o.position[2];
    // Inside the near, far and w planes: nothing clipped.
    if (!(w >= 1e-20) || !(z >= 0.0) || !(z <= w)) return false;
    // The software's division and viewport mapping, in its order.
    const d3d9::D3DVIEWPORT9& vp = state.viewport;
    const double invW = 1.0 / w;
    out.x = vp.X + (1.0 + o.position[0] * invW) * (vp.Width * 0.5);
    out.y = vp.Y + (1.0 - o.position[1] * invW) * (vp.Height * 0.5);
    out.w = w;
    return true;
}

// The software's snapped position, in 1/256 pixel.
double copySnap(double v) { return std::floor(v * kCopySub + 0.5); }

bool copyInsideGuard(double v) { return std::fabs(v) < 16384.0; }

}  // namespace

bool execCopyDraw(Executor::Impl& m, const DrawState& state, const DrawCall& call,
                  bool pretransformed, const d3d9::RECT& drawn) {
    using namespace d3d9;
    if (!m.resident || !m.copyImage || call.primitiveCount != 2) return false;
    if (call.type != D3DPT_TRIANGLESTRIP && call.type != D3DPT_TRIANGLELIST &&
        call.type != D3DPT_TRIANGLEFAN)
        return false;
    DWORD defaults[D3DRS_COUNT];
    if (state.renderStates == nullptr) d3d9::raster::defaultRenderStates(defaults);
    const DWORD* rs = state.renderStates != nullptr ? state.renderStates : defaults;
    // One A8R8G8B8 target, every channel written, nothing tested or blended.
    const Image& target = state.colour[0];
    if (target.bits == nullptr || target.format != D3DFMT_A8R8G8B8 || target.width == 0 ||
        target.height == 0 || target.pitch / 4 < target.width ||
        (rs[D3DRS_COLORWRITEENABLE] & 0xF) != 0xF)
        return false;
    for (int t = 1; t < 4; ++t)
        if (state.colour[t].bits != nullptr) return false;
    const bool depthBound =
        state.depth.bits != nullptr && state.depth.width != 0 && state.depth.height != 0;
    if (depthBound && (rs[D3DRS_ZENABLE] != D3DZB_FALSE || rs[D3DRS_STENCILENABLE] != 0))
        return false;
    if (rs[D3DRS_ALPHABLENDENABLE] != 0 || rs[D3DRS_SRGBWRITEENABLE] != 0) return false;
    const DWORD alphaFunc = rs[D3DRS_ALPHATESTENABLE] != 0 ? rs[D3DRS_ALPHAFUNC] : 0;
    if (alphaFunc >= 1 && alphaFunc <= 7) return false;
    const d3d9::raster::Shading& sh = state.shading;
    if (sh.fog.active() && !pretransformed && sh.vertexProgram == nullptr &&
        sh.pixelProgram == nullptr)
        return false;
    UINT s = 0, set = 0;
    if (!copySource(sh, s, set)) return false;
    const Texture* tex = sh.textures[s];
    if (tex == nullptr || tex->format != D3DFMT_A8R8G8B8 || tex->levelCount != 1 ||
        sh.samplers[s].srgb != 0)
        return false;
    const d3d9::raster::TextureLevel& level = tex->levels[0];
    if (level.bits == nullptr || level.width == 0 || level.height == 0 || level.bits == target.bits)
        return false;

    // The two triangles, after the vertex stage.
    d3d9::raster::assembleVertices(state, call, m.assembled);
    const auto& vs = m.assembled.vertices;
    if (m.assembled.kind != d3d9::raster::PrimitiveKind::kTriangles || vs.size() != 6) return false;
    CopyVertex c[6];
    for (int i = 0; i < 6; ++i)
        if (!copyScreen(state, pretransformed, set, vs[i], c[i]) || !copyInsideGuard(c[i].x) ||
            !copyInsideGuard(c[i].y) || c[i].w != c[0].w)
            return false;
    // Four corners of an axis-aligned rectangle, u a function of x alone and v of y alone.
    double xs[2] = {c[0].x, c[0].x}, ys[2] = {c[0].y, c[0].y};
    for (const CopyVertex& v : c) {
        xs[0] = std::min(xs[0], v.x), xs[1] = std::max(xs[1], v.x);
        ys[0] = std::min(ys[0], v.y), ys[1] = std::max(ys[1], v.y);
    }
    double us[2] = {0, 0}, vs2[2] = {0, 0};
    bool seenU[2] = {}, seenV[2] = {};
    for (const CopyVertex& v : c) {
        const int ix = v.x == xs[0] ? 0 : v.x == xs[1] ? 1 : -1;
        const int iy = v.y == ys[0] ? 0 : v.y == ys[1] ? 1 : -1;
        if (ix < 0 || iy < 0) return false;
        if (seenU[ix] && us[ix] != v.u) return false;
        if (seenV[iy] && vs2[iy] != v.v) return false;
        us[ix] = v.u, seenU[ix] = true;
        vs2[iy] = v.v, seenV[iy] = true;
    }
    // Each triangle three distinct corners, drawn (not culled), the two sharing a diagonal.
    int corners[2] = {};  // bit (2 iy + ix) per triangle
    for (int t = 0; t < 2; ++t) {
        const CopyVertex* p = &c[3 * t];
        const double area =
            (copySnap(p[1].x) - copySnap(p[0].x)) * (copySnap(p[2].y) - copySnap(p[0].y)) -
            (copySnap(p[1].y) - copySnap(p[0].y)) * (copySnap(p[2].x) - copySnap(p[0].x));
        if (area == 0) return false;
        if ((rs[D3DRS_CULLMODE] == D3DCULL_CW && area > 0) ||
            (rs[D3DRS_CULLMODE] == D3DCULL_CCW && area < 0))
            return false;
        for (int i = 0; i < 3; ++i) corners[t] |= 1 << (2 * (p[i].y == ys[1]) + (p[i].x == xs[1]));
    }
    const int shared = corners[0] & corners[1];
    if ((corners[0] | corners[1]) != 0xF || (shared != 0x9 && shared != 0x6)) return false;
    // The pixels covered: centres strictly inside the snapped edges, none on one.
    const double sx0 = copySnap(xs[0]), sx1 = copySnap(xs[1]);
    const double sy0 = copySnap(ys[0]), sy1 = copySnap(ys[1]);
    for (double e : {sx0, sx1, sy0, sy1})
        if (std::fmod(e, kCopySub) == 0.0) return false;
    const std::int64_t left = std::max<std::int64_t>(
        static_cast<std::int64_t>(std::floor(sx0 / kCopySub)) + 1, drawn.left);
    const std::int64_t right =
        std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(sx1 / kCopySub)), drawn.right);
    const std::int64_t top = std::max<std::int64_t>(
        static_cast<std::int64_t>(std::floor(sy0 / kCopySub)) + 1, drawn.top);
    const std::int64_t bottom =
        std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(sy1 / kCopySub)), drawn.bottom);
    if (left >= right || top >= bottom) {
        ++m.copyDraws;
        return true;  // the rectangle covers no pixel it may draw
    }
    // Texel centre (i + d) + 0.5 at every pixel centre i, inside the texture (the coordinates
    // run between the snapped edges, as the software interpolates them).
    const auto offset = [](double a0, double a1, double e0, double e1, UINT size,
                           std::int64_t first, std::int64_t last, std::int64_t& d) {
        const auto texel = [&](double i) {
            return (a0 + (a1 - a0) * (i - e0) / (e1 - e0)) * size - 0.5;
        };
        d = static_cast<std::int64_t>(std::llround(texel(static_cast<double>(first)))) - first;
        for (std::int64_t i : {first, last})
            if (!(std::fabs(texel(static_cast<double>(i)) - static_cast<double>(i + d)) <=
                  kCopyTexelSlack))
                return false;
        return first + d >= 0 && last + d < static_cast<std::int64_t>(size);
    };
    std::int64_t dx = 0, dy = 0;
    if (!offset(us[0], us[1], sx0 / kCopySub, sx1 / kCopySub, level.width, left, right - 1, dx) ||
        !offset(vs2[0], vs2[1], sy0 / kCopySub, sy1 / kCopySub, level.height, top, bottom - 1, dy))
        return false;

    // The texels' copy (made or refreshed as a draw would) into the target's.
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    glActiveTexture(GL_TEXTURE0 + s);
    const GLuint attached[4] = {};
    const ExecBound from = execTextureFor(m, s, *tex, attached);
    // The unit holds the texture, as after a draw (an absent one binds nothing).
    if (from.levels == 1) {
        glBindTexture(GL_TEXTURE_2D, from.name);
        m.unitTexture[s] = from.name;
    }
    glActiveTexture(GL_TEXTURE0);
    if (from.levels != 1) return false;
    const bool whole = left == 0 && top == 0 && right == std::int64_t{target.width} &&
                       bottom == std::int64_t{target.height};
    const GLuint to = execResident(m, target, !whole);
    ResidentCopy& copy = *execFindResident(m, target);
    if (whole)
        copy.clear.held = false;
    else
        execSettleClear(m, copy);
    glCopyImageSubData(from.name, GL_TEXTURE_2D, 0, static_cast<GLint>(left + dx),
                       static_cast<GLint>(top + dy), 0, to, GL_TEXTURE_2D, 0,
                       static_cast<GLint>(left), static_cast<GLint>(top), 0,
                       static_cast<GLsizei>(right - left), static_cast<GLsizei>(bottom - top), 1);
    ++m.copyDraws;
    return true;
}

}  // namespace gl::detail
