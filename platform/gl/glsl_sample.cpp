// GLSL texture sampling of the pixel bodies: the software's sampleTexture (shading.cpp), its
// level choice and level of detail, written per sampler for the states the draw has, so that no
// sample pays for addressing, filters or decoding it does not use.
//
// Native and emulated:
// - A sampler whose magnification and minification filters are both point or both linear
//   (anisotropic reads as linear) is read by GL's textureLod through the sampler object the
//   executor binds: wrap as REPEAT (as is any mode the software does not know, mirror-once
//   among them), mirror as MIRRORED_REPEAT, clamp as CLAMP_TO_EDGE, border as CLAMP_TO_BORDER
//   with the border colour; NEAREST or LINEAR within one level, the level chosen here as the
//   software chooses it and passed as an exact level of detail. A sampler decoding sRGB is read
//   so through an SRGB8_ALPHA8 view of its texture where the executor has views
//   (BodyOptions::srgbViews): GL decodes each texel, and the border colour given encoded,
//   before filtering, as the software does (llvmpipe decodes the border of sRGB views too). A
//   level 0 sample at level of detail 0 (the shadow caster's) is read so whatever the filters:
//   it always magnifies.
// - Emulated over texelFetch, in the software's order: filters that switch between point and
//   linear with the level of detail; sRGB without views; the border of an X8R8G8B8 texture
//   (GL's alpha swizzle would turn the border colour's alpha to 1).
// - An absent texture reads (0, 0, 0, 1) as a constant.
//
// What cannot match the software bit for bit:
// - The software scales a coordinate to texels in double (u * width); GLSL 3.30 has only float.
//   For power-of-two sizes the product is exact either way; for other sizes a coordinate within
//   half a float step of a texel edge may take the neighbouring texel, and linear weights may
//   differ in their last bit. GL's own linear filter may weigh in less precision still (8-bit
//   weights are common): a blend can come a step off.
// - Texels are read as GL converts bytes to floats (within a unit in the last place of
//   byte / 255); sRGB decodes are GL's (views) or a float pow (emulation), not the software's
//   table in double: within a small fraction of a byte. Border colours come from the executor
//   decoded exactly as the software decodes them.
// - A point sample exactly on a texel edge takes the upper texel, as the software's exact
//   interpolation does; GL's interpolated coordinates land a little either side of the edge, so
//   a point sample is taken 1/1024 texel up and right.
// - A coordinate that is not finite reads texel 0 in the emulation (as the software does) but
//   whatever GL reads natively.
// - The level of detail comes from the rates z64_pixel is given: the executor's dFdx and dFdy
//   are differences across a 2 x 2 block, where the software differentiates the perspective
//   interpolation at the pixel. On affine (screen-aligned) draws the two agree; under
//   perspective a pixel whose level of detail lies near a level boundary may take the other
//   level. log2 and sqrt are the driver's, within a few units in the last place.
// - A driver may fuse the bilinear blend's multiplies and adds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/texels.h"
#include "platform/gl/glsl_pixel_parts.h"

namespace gl::detail {

using d3d9::DWORD;

namespace {

// The helpers every body has.
constexpr const char* kSampleCommon =
    R"(float z64p_clamp01(float x) { return x > 0.0 ? min(x, 1.0) : 0.0; }
vec3 z64p_clamp01(vec3 c) {
    return vec3(z64p_clamp01(c.x), z64p_clamp01(c.y), z64p_clamp01(c.z));
}
vec4 z64p_clamp01(vec4 c) {
    return vec4(z64p_clamp01(c.x), z64p_clamp01(c.y), z64p_clamp01(c.z), z64p_clamp01(c.w));
}
float z64p_finite(float x) { return isnan(x) || isinf(x) ? 0.0 : x; }
vec2 z64p_finite(vec2 x) { return vec2(z64p_finite(x.x), z64p_finite(x.y)); }
)";

// The emulation's helpers, and the level choice of both paths.
constexpr const char* kSampleEmulated = R"(// floor(x) as a texel index, NaN 0, kept within +-2^30.
int z64p_floorIndex(float x) {
    return x == x ? int(clamp(floor(x), -1073741824.0, 1073741824.0)) : 0;
}
float z64p_upperWeight(float x) { return isnan(x) || isinf(x) ? 0.0 : x - floor(x); }
// i modulo n in 0..n-1 (GLSL's % is undefined for negative operands).
int z64p_modulo(int i, int n) { return i >= 0 ? i % n : n - 1 - (-(i + 1)) % n; }
int z64p_mirror(int i, int n) {
    int m = z64p_modulo(i, 2 * n);
    return m < n ? m : 2 * n - 1 - m;
}
)";

constexpr const char* kSampleLevels =
    R"(// The level a sample reads: never more detailed than maxMipLevel, never past the last level;
// with mipmapping the nearest to lod (halves away from zero) within those.
int z64p_firstLevel(int unit) {
    int last = u_sampB[unit].w - 1;
    int maxMip = u_sampB[unit].y;
    return maxMip >= 0 && maxMip < last ? maxMip : last;
}
int z64p_mipLevel(int unit, float lod) {
    int last = u_sampB[unit].w - 1;
    int first = z64p_firstLevel(unit);
    float whole = floor(lod);
    int nearest = int(clamp(whole, -1.0, 64.0)) + (lod - whole >= 0.5 ? 1 : 0);
    int level = clamp(nearest, first, last);
    return !(lod > float(first)) ? first : (lod >= float(last) ? last : level);
}
)";

std::string sampleAddress(DWORD mode, const char* i, const char* n) {
    const std::string a = i, b = n;
    switch (mode) {
        case d3d9::D3DTADDRESS_MIRROR:
            return "z64p_mirror(" + a + ", " + b + ")";
        case d3d9::D3DTADDRESS_CLAMP:
            return "clamp(" + a + ", 0, " + b + " - 1)";
        case d3d9::D3DTADDRESS_BORDER:
            return "(" + a + " < 0 || " + a + " >= " + b + " ? -1 : " + a + ")";
        default:  // WRAP, and any unknown mode
            return "z64p_modulo(" + a + ", " + b + ")";
    }
}

bool sampleBorder(const SampleState& st) {
    return st.addressU == d3d9::D3DTADDRESS_BORDER || st.addressV == d3d9::D3DTADDRESS_BORDER;
}

// z64p_fetchN: the texel at index (x, y) of a level, addressed, as the software decodes it.
std::string sampleFetch(const std::string& n, const SampleState& st) {
    std::string s = "vec4 z64p_fetch" + n + "(int level, ivec2 size, int x, int y) {\n";
    s += "    int ax = " + sampleAddress(st.addressU, "x", "size.x") + ";\n";
    s += "    int ay = " + sampleAddress(st.addressV, "y", "size.y") + ";\n";
    std::string texel = "texelFetch(s_tex" + n + ", ivec2(max(ax, 0), max(ay, 0)), level)";
    if (st.srgb) texel = "z64p_srgbDecode(" + texel + ")";
    // The border colour comes decoded (sRGB too) as the software decodes it.
    if (sampleBorder(st))
        return s + "    return ax < 0 || ay < 0 ? u_border[" + n + "] : " + texel + ";\n}\n";
    return s + "    return " + texel + ";\n}\n";
}

// The level expression of a sample at lod of sampler n.
std::string sampleLevel(const std::string& n, const SampleState& st, bool level0) {
    if (level0) return "0";
    return st.mip ? "z64p_mipLevel(" + n + ", lod)" : "z64p_firstLevel(" + n + ")";
}

// A sample function of sampler n: z64p_sampleN(vec2 uv, float lod), or at level 0 and lod 0
// z64p_sample0_N(vec2 uv).
std::string sampleFunction(const std::string& n, const SampleState& st, bool level0) {
    std::string s = level0 ? "vec4 z64p_sample0_" + n + "(vec2 uv) {\n"
                           : "vec4 z64p_sample" + n + "(vec2 uv, float lod) {\n";
    s += "    int level = " + sampleLevel(n, st, level0) + ";\n";
    // lod <= 0 magnifies; a level 0 sample at lod 0 always does.
    const bool same = level0 || st.magLinear == st.minLinear;
    const bool linear = level0 ? st.magLinear : st.minLinear;
    if (sampleNative(st, level0)) {
        if (!linear) {
            s += "    uv += vec2(1.0 / 1024.0) / vec2(textureSize(s_tex" + n + ", level));\n";
        }
        return s + "    return textureLod(s_tex" + n + ", uv, float(level));\n}\n";
    }
    s += "    ivec2 size = textureSize(s_tex" + n + ", level);\n";
    s += "    float x = uv.x * float(size.x);\n";
    s += "    float y = uv.y * float(size.y);\n";
    const std::string fetch = "z64p_fetch" + n + "(level, size, ";
    if (same && !linear)
        return s + "    return " + fetch +
               "z64p_floorIndex(x + 1.0 / 1024.0), z64p_floorIndex(y + 1.0 / 1024.0));\n}\n";
    // Linear: between the four texel centres around (x, y); centres sit at i + 0.5. Point
    // (where the filter changes with lod): the texel under (x, y) at weights 0, so that
    // t00 * 1 + t10 * 0 is t00 exactly.
    if (same) {
        s += "    float fx = x - 0.5;\n    float fy = y - 0.5;\n";
        s += "    float wx = z64p_upperWeight(fx);\n    float wy = z64p_upperWeight(fy);\n";
    } else {
        s += std::string("    bool linear = ") + (st.magLinear ? "lod <= 0.0" : "!(lod <= 0.0)") +
             ";\n";
        s += "    float fx = linear ? x - 0.5 : x + 1.0 / 1024.0;\n";
        s += "    float fy = linear ? y - 0.5 : y + 1.0 / 1024.0;\n";
        s += "    float wx = linear ? z64p_upperWeight(fx) : 0.0;\n";
        s += "    float wy = linear ? z64p_upperWeight(fy) : 0.0;\n";
    }
    s += "    int x0 = z64p_floorIndex(fx);\n    int y0 = z64p_floorIndex(fy);\n";
    s += "    vec4 t00 = " + fetch + "x0, y0);\n";
    s += "    vec4 t10 = " + fetch + "x0 + 1, y0);\n";
    s += "    vec4 t01 = " + fetch + "x0, y0 + 1);\n";
    s += "    vec4 t11 = " + fetch + "x0 + 1, y0 + 1);\n";
    s += "    vec4 top = t00 * (1.0 - wx) + t10 * wx;\n";
    s += "    vec4 bottom = t01 * (1.0 - wx) + t11 * wx;\n";
    return s + "    return top * (1.0 - wy) + bottom * wy;\n}\n";
}

// z64p_lodN: log2 of level 0's texels per pixel, from a coordinate set's rates (Euclidean
// lengths); a zero rate far below any level (the software's -infinity: it magnifies).
std::string sampleLodFunction(const std::string& n) {
    std::string s = "float z64p_lod" + n + "(vec2 dx, vec2 dy) {\n";
    s += "    vec2 size = vec2(textureSize(s_tex" + n + ", 0));\n";
    s += R"(    float xu = dx.x * size.x;
    float xv = dx.y * size.y;
    float yu = dy.x * size.x;
    float yv = dy.y * size.y;
    float lx = sqrt(xu * xu + xv * xv);
    float ly = sqrt(yu * yu + yv * yv);
    float m = lx < ly ? ly : lx;
    return m == 0.0 ? -1.0e30 : log2(m);
}
)";
    return s;
}

constexpr const char* kAbsent = "vec4(0.0, 0.0, 0.0, 1.0)";

// sRGB to linear, the formula of the software's table (in float, within the driver's pow).
constexpr const char* kSampleSrgb = R"(vec4 z64p_srgbDecode(vec4 c) {
    vec3 low = c.rgb / 12.92;
    vec3 high = pow((c.rgb + 0.055) / 1.055, vec3(2.4));
    return vec4(mix(high, low, lessThanEqual(c.rgb, vec3(0.04045))), c.a);
}
)";

}  // namespace

bool samplePresent(const d3d9::raster::Texture* t) {
    return t != nullptr && d3d9::canDecodeTexels(t->format) &&
           std::min(t->levelCount, d3d9::raster::kMaxLevels) > 0 && t->levels[0].bits != nullptr &&
           t->levels[0].width != 0 && t->levels[0].height != 0;
}

bool sampleLinear(DWORD filter) {
    return filter == d3d9::D3DTEXF_LINEAR || filter == d3d9::D3DTEXF_ANISOTROPIC;
}

SampleState sampleState(const d3d9::raster::Shading& shading, DWORD s, const BodyOptions& options) {
    SampleState st;
    if (s >= d3d9::raster::kSamplers || !samplePresent(shading.textures[s])) return st;
    const d3d9::raster::Sampler& smp = shading.samplers[s];
    const auto address = [](DWORD mode) {
        return mode == d3d9::D3DTADDRESS_MIRROR || mode == d3d9::D3DTADDRESS_CLAMP ||
                       mode == d3d9::D3DTADDRESS_BORDER
                   ? mode
                   : static_cast<DWORD>(d3d9::D3DTADDRESS_WRAP);
    };
    st.present = true;
    st.magLinear = sampleLinear(smp.magFilter);
    st.minLinear = sampleLinear(smp.minFilter);
    st.mip = smp.mipFilter != d3d9::D3DTEXF_NONE;
    st.srgb = smp.srgb != 0;
    st.addressU = address(smp.addressU);
    st.addressV = address(smp.addressV);
    st.alphaSwizzled = shading.textures[s]->format == d3d9::D3DFMT_X8R8G8B8;
    st.srgbViews = options.srgbViews;
    return st;
}

bool sampleNative(const SampleState& st, bool level0) {
    // An sRGB sampler reads its view for both kinds of sample (or the texels for both).
    if (st.srgb && !(st.srgbViews && st.magLinear == st.minLinear)) return false;
    return st.present && !(st.alphaSwizzled && sampleBorder(st)) &&
           (level0 || st.magLinear == st.minLinear);
}

void sampleKey(std::string& key, const SampleState& st) {
    if (!st.present) {
        key += '-';
        return;
    }
    key += st.magLinear ? 'L' : 'P';
    key += st.minLinear ? 'L' : 'P';
    key += st.mip ? 'M' : 'N';
    if (sampleNative(st, false) && sampleNative(st, true)) return;
    // The emulation's text also depends on these.
    key += st.srgb ? 'S' : 'R';
    if (st.alphaSwizzled && sampleBorder(st)) key += 'X';
    key += static_cast<char>('0' + st.addressU);
    key += static_cast<char>('0' + st.addressV);
}

PixelSamples::PixelSamples(const d3d9::raster::Shading& shading, const BodyOptions& options) {
    for (DWORD s = 0; s < d3d9::raster::kSamplers; ++s)
        states_[s] = sampleState(shading, s, options);
}

std::string PixelSamples::at(DWORD s, DWORD set) {
    if (set >= 2) return withLod(s, "vec2(0.0)", "0.0");
    const std::string n = std::to_string(set);
    return withLod(s, "t" + n + ".xy", lod(s, set));
}

std::string PixelSamples::lod(DWORD s, DWORD set) {
    const SampleState& st = states_[s];
    // Only the filter choice and the mip level read it.
    if (!st.present || set >= 2 || (!st.mip && st.magLinear == st.minLinear)) return "0.0";
    lod_ |= 1u << s;
    const std::string n = std::to_string(set);
    return "z64p_lod" + std::to_string(s) + "(dtx" + n + ", dty" + n + ")";
}

std::string PixelSamples::withLod(DWORD s, const std::string& uv, const std::string& lod) {
    if (!states_[s].present) return kAbsent;
    general_ |= 1u << s;
    return "z64p_sample" + std::to_string(s) + "(" + uv + ", " + lod + ")";
}

std::string PixelSamples::level0(DWORD s, const std::string& uv) {
    if (!states_[s].present) return kAbsent;
    atLevel0_ |= 1u << s;
    return "z64p_sample0_" + std::to_string(s) + "(" + uv + ")";
}

std::string PixelSamples::helpers() const {
    std::string s;
    bool emulated = false, srgb = false;
    for (DWORD u = 0; u < d3d9::raster::kSamplers; ++u) {
        const SampleState& st = states_[u];
        if (((general_ >> u) & 1) != 0 && !sampleNative(st, false)) {
            emulated = true;
            srgb = srgb || st.srgb;
        }
        if (((atLevel0_ >> u) & 1) != 0 && !sampleNative(st, true)) {
            emulated = true;
            srgb = srgb || st.srgb;
        }
    }
    if (srgb) s += kSampleSrgb;
    s += kSampleCommon;
    if (emulated) s += kSampleEmulated;
    if ((general_ | atLevel0_) != 0) s += kSampleLevels;
    for (DWORD u = 0; u < d3d9::raster::kSamplers; ++u) {
        const SampleState& st = states_[u];
        const std::string n = std::to_string(u);
        const bool general = ((general_ >> u) & 1) != 0, at0 = ((atLevel0_ >> u) & 1) != 0;
        if ((general && !sampleNative(st, false)) || (at0 && !sampleNative(st, true)))
            s += sampleFetch(n, st);
        if (general) s += sampleFunction(n, st, false);
        if (at0) s += sampleFunction(n, st, true);
        if (((lod_ >> u) & 1) != 0) s += sampleLodFunction(n);
    }
    return s;
}

float sampleDecode(unsigned byte, bool srgb) {
    if (!srgb) return static_cast<float>(byte & 0xFFu) / 255.0f;
    // As shading.cpp's table: computed in double, stored as float.
    const double c = (byte & 0xFFu) / 255.0;
    return static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

std::string pixelFloat(float x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9e", static_cast<double>(x));
    return text;
}

}  // namespace gl::detail
