// GLSL texture sampling of the pixel bodies: the software's sampleTexture (shading.cpp) over
// texelFetch, with its addressing, border, sRGB decode, point and linear filters, level choice
// and level of detail, in the software's order.
//
// What cannot match the software bit for bit:
// - The software scales a coordinate to texels in double (u * width); GLSL 3.30 has only float.
//   For power-of-two sizes the product is exact either way; for other sizes a coordinate within
//   half a float step of a texel edge may take the neighbouring texel, and linear weights may
//   differ in their last bit.
// - The level of detail comes from the rates z64_pixel is given: the executor's dFdx and dFdy
//   are differences across a 2 x 2 block, where the software differentiates the perspective
//   interpolation at the pixel. On affine (screen-aligned) draws the two agree; under
//   perspective a pixel whose level of detail lies near a level boundary may take the other
//   level. log2 and sqrt are the driver's, within a few units in the last place.
// - A driver may fuse the bilinear blend's multiplies and adds.
// Texels arrive as RGBA8 bytes; they are turned back into bytes and decoded through the same
// tables the software uses (plain byte / 255 and sRGB to linear), so decoding itself is exact.
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/d3d9/d3d9.h"
#include "platform/gl/glsl_pixel_parts.h"

namespace gl::detail {
namespace {

std::string sampleTable(const char* name, bool srgb) {
    std::string s = std::string("const float ") + name + "[256] = float[256](";
    for (int i = 0; i < 256; ++i) {
        float value;
        if (srgb) {
            // As shading.cpp's table: computed in double, stored as float.
            const double c = i / 255.0;
            value =
                static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        } else {
            value = static_cast<float>(i) / 255.0f;
        }
        if (i) s += i % 4 ? ", " : ",\n    ";
        s += pixelFloat(value);
    }
    return s + ");\n";
}

std::string sampleConstant(const char* name, long value) {
    return std::string("const int ") + name + " = " + std::to_string(value) + ";\n";
}

// The helpers' code; the constants name the states as the prelude's u_samp* carry them.
constexpr const char* kSampleCode = R"(float z64p_clamp01(float x) {
    if (!(x > 0.0)) return 0.0;
    return x < 1.0 ? x : 1.0;
}
vec3 z64p_clamp01(vec3 c) {
    return vec3(z64p_clamp01(c.x), z64p_clamp01(c.y), z64p_clamp01(c.z));
}
vec4 z64p_clamp01(vec4 c) {
    return vec4(z64p_clamp01(c.x), z64p_clamp01(c.y), z64p_clamp01(c.z), z64p_clamp01(c.w));
}
float z64p_finite(float x) { return isnan(x) || isinf(x) ? 0.0 : x; }
vec2 z64p_finite(vec2 x) { return vec2(z64p_finite(x.x), z64p_finite(x.y)); }
// A value of 0..1 that came from a byte (texel, border, colour uniform) back as the byte.
ivec4 z64p_bytes(vec4 c) { return ivec4(clamp(c, 0.0, 1.0) * 255.0 + 0.5); }
vec4 z64p_decode(ivec4 b, bool srgb) {
    if (srgb) return vec4(z64p_srgb[b.r], z64p_srgb[b.g], z64p_srgb[b.b], z64p_plain[b.a]);
    return vec4(z64p_plain[b.r], z64p_plain[b.g], z64p_plain[b.b], z64p_plain[b.a]);
}
// A D3DCOLOR uniform (r, g, b, a in 0..1) as the software unpacks it.
vec4 z64p_unpack(vec4 c) { return z64p_decode(z64p_bytes(c), false); }
// floor(x) as a texel index, NaN 0, kept within +-2^30.
int z64p_floorIndex(float x) {
    if (!(x == x)) return 0;
    x = floor(x);
    if (x > 1073741824.0) x = 1073741824.0;
    if (x < -1073741824.0) x = -1073741824.0;
    return int(x);
}
// i modulo n in 0..n-1 (GLSL's % is undefined for negative operands).
int z64p_modulo(int i, int n) { return i >= 0 ? i % n : n - 1 - (-(i + 1)) % n; }
// An address mode on a texel index along an axis of n texels; -1 for the border.
int z64p_address(int i, int n, int mode) {
    if (mode == Z64P_MIRROR) {
        int m = z64p_modulo(i, 2 * n);
        return m < n ? m : 2 * n - 1 - m;
    }
    if (mode == Z64P_CLAMP) return i < 0 ? 0 : (i >= n ? n - 1 : i);
    if (mode == Z64P_BORDER) return i < 0 || i >= n ? -1 : i;
    return z64p_modulo(i, n);  // WRAP, and any unknown mode
}
vec4 z64p_fetch(sampler2D tex, int unit, int level, ivec2 size, int x, int y) {
    int ax = z64p_address(x, size.x, u_sampA[unit].x);
    int ay = z64p_address(y, size.y, u_sampA[unit].y);
    ivec4 b = ax < 0 || ay < 0 ? z64p_bytes(u_border[unit])
                               : z64p_bytes(texelFetch(tex, ivec2(ax, ay), level));
    return z64p_decode(b, u_sampB[unit].z != 0);
}
float z64p_upperWeight(float x) {
    if (isnan(x) || isinf(x)) return 0.0;
    return x - floor(x);
}
// The level read: the nearest to lod when mipmapping (halves away from zero), never more
// detailed than maxMipLevel (level0: 0), never past the last level.
int z64p_level(int unit, int count, float lod, bool level0) {
    int last = count - 1;
    int maxMip = level0 ? 0 : u_sampB[unit].y;
    int first = maxMip >= 0 && maxMip < last ? maxMip : last;
    if (u_sampB[unit].x == Z64P_MIP_NONE) return first;
    if (!(lod > float(first))) return first;
    if (lod >= float(last)) return last;
    float whole = floor(lod);
    int nearest = int(whole) + (lod - whole >= 0.5 ? 1 : 0);
    return clamp(nearest, first, last);
}
vec4 z64p_sample(sampler2D tex, int unit, vec2 uv, float lod, bool level0) {
    int count = u_sampB[unit].w;
    if (count <= 0) return vec4(0.0, 0.0, 0.0, 1.0);
    int level = z64p_level(unit, count, lod, level0);
    ivec2 size = textureSize(tex, level);
    if (size.x <= 0 || size.y <= 0) return vec4(0.0, 0.0, 0.0, 1.0);
    int chosen = lod <= 0.0 ? u_sampA[unit].z : u_sampA[unit].w;
    float x = uv.x * float(size.x);
    float y = uv.y * float(size.y);
    // Point: the texel under (x, y), weights 0 (t00 * 1 + t10 * 0 is t00 exactly). Linear:
    // between the four texel centres around (x, y); centres sit at i + 0.5.
    // A point sample exactly on a texel edge takes the upper texel, as the software's exact
    // interpolation does; GL's interpolated coordinates land a little either side of the edge,
    // so the point index is taken 1/1024 texel up.
    bool linear = chosen == Z64P_LINEAR || chosen == Z64P_ANISOTROPIC;
    float fx = linear ? x - 0.5 : x + 1.0 / 1024.0;
    float fy = linear ? y - 0.5 : y + 1.0 / 1024.0;
    int x0 = z64p_floorIndex(fx);
    int y0 = z64p_floorIndex(fy);
    float wx = linear ? z64p_upperWeight(fx) : 0.0;
    float wy = linear ? z64p_upperWeight(fy) : 0.0;
    vec4 t00 = z64p_fetch(tex, unit, level, size, x0, y0);
    vec4 t10 = z64p_fetch(tex, unit, level, size, x0 + 1, y0);
    vec4 t01 = z64p_fetch(tex, unit, level, size, x0, y0 + 1);
    vec4 t11 = z64p_fetch(tex, unit, level, size, x0 + 1, y0 + 1);
    vec4 top = t00 * (1.0 - wx) + t10 * wx;
    vec4 bottom = t01 * (1.0 - wx) + t11 * wx;
    return top * (1.0 - wy) + bottom * wy;
}
// log2 of level 0's texels per pixel, from a coordinate set's rates (Euclidean lengths); no
// texture 0, a zero rate far below any level (the software's -infinity: it magnifies).
float z64p_lod(sampler2D tex, int unit, vec2 dx, vec2 dy) {
    if (u_sampB[unit].w <= 0) return 0.0;
    vec2 size = vec2(textureSize(tex, 0));
    float xu = dx.x * size.x;
    float xv = dx.y * size.y;
    float yu = dy.x * size.x;
    float yv = dy.y * size.y;
    float lx = sqrt(xu * xu + xv * xv);
    float ly = sqrt(yu * yu + yv * yv);
    float m = lx < ly ? ly : lx;
    if (m == 0.0) return -1.0e30;
    return log2(m);
}
)";

}  // namespace

std::string pixelFloat(float x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9e", static_cast<double>(x));
    return text;
}

std::string pixelSampleHelpers() {
    std::string s;
    s += sampleConstant("Z64P_MIRROR", d3d9::D3DTADDRESS_MIRROR);
    s += sampleConstant("Z64P_CLAMP", d3d9::D3DTADDRESS_CLAMP);
    s += sampleConstant("Z64P_BORDER", d3d9::D3DTADDRESS_BORDER);
    s += sampleConstant("Z64P_MIP_NONE", d3d9::D3DTEXF_NONE);
    s += sampleConstant("Z64P_LINEAR", d3d9::D3DTEXF_LINEAR);
    s += sampleConstant("Z64P_ANISOTROPIC", d3d9::D3DTEXF_ANISOTROPIC);
    s += sampleTable("z64p_plain", false);
    s += sampleTable("z64p_srgb", true);
    return s + kSampleCode;
}

std::string pixelSampleAt(d3d9::DWORD s, d3d9::DWORD set) {
    const std::string tex = "s_tex" + std::to_string(s), unit = std::to_string(s);
    if (set >= 2) return "z64p_sample(" + tex + ", " + unit + ", vec2(0.0), 0.0, false)";
    const std::string n = std::to_string(set);
    return "z64p_sample(" + tex + ", " + unit + ", t" + n + ".xy, z64p_lod(" + tex + ", " + unit +
           ", dtx" + n + ", dty" + n + "), false)";
}

}  // namespace gl::detail
