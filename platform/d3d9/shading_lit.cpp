// The skinned and lit programs of programs.h: bone blending, the per-vertex lights and fog, and
// the lit pixel programs with their shadow test. The arithmetic runs in the order written, so
// that every build gives the same bytes.
#include "platform/d3d9/shading_lit.h"

#include <cmath>

#include "platform/d3d9/programs.h"

namespace d3d9::raster::detail {
namespace {

constexpr DWORD kLitFloatRegisters = 1024;
constexpr DWORD kLitSamplers = kSamplers;

bool litRange(DWORD first, DWORD count) {
    return first < kLitFloatRegisters && count <= kLitFloatRegisters - first;
}

bool litOptionalRange(DWORD first, DWORD count) {
    return first == kNoRegister || litRange(first, count);
}

bool litSampler(DWORD s) { return s < kLitSamplers; }

float litClamp01(float x) {
    if (!(x > 0.0f)) return 0.0f;  // NaN too
    return x < 1.0f ? x : 1.0f;
}

float litPositive(float x) { return x > 0.0f ? x : 0.0f; }

// A register file read in place; no file reads as zeros.
struct LitFile {
    const float* f;
    const float* at(DWORD r) const {
        static const float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        return f ? f + std::size_t{r} * 4 : kZero;
    }
};

float litDot4(const float p[4], const float c[4]) {
    return p[0] * c[0] + p[1] * c[1] + p[2] * c[2] + p[3] * c[3];
}

float litDot3(const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The world position q and (when asked) the unnormalised world normal n of a vertex, blended over
// its bones (blended) or from palette entry 0 alone at weight 1.
class LitSkin {
public:
    LitSkin(const LitFile& file, DWORD palette, bool withNormal, const VertexInput& in)
        : file_(file), palette_(palette), withNormal_(withNormal), in_(in) {}

    void run(bool blended, float q[3], float n[3]) {
        for (int k = 0; k < 3; ++k) q[k] = n[k] = 0.0f;
        if (!blended) {
            add(palette_, 1.0f, q, n);
            return;
        }
        // No weight element: one influence, the bone of index 0, at weight 1.
        const int count = in_.weightCount > 0 ? in_.weightCount : 1;
        for (int j = 0; j < count; ++j) {
            const float weight = in_.weightCount > 0 ? in_.blendWeights[j] : 1.0f;
            const float index = std::trunc(in_.blendIndices[j]);
            if (!(index >= 0.0f) || index >= static_cast<float>(kLitFloatRegisters)) continue;
            const DWORD base = palette_ + 3 * static_cast<DWORD>(index);
            if (!litRange(base, 3)) continue;  // the bone's rows leave the file
            add(base, weight, q, n);
        }
    }

private:
    void add(DWORD base, float weight, float q[3], float n[3]) const {
        const float p[4] = {in_.position[0], in_.position[1], in_.position[2], 1.0f};
        for (DWORD k = 0; k < 3; ++k) {
            const float* row = file_.at(base + k);
            q[k] += weight * litDot4(p, row);
            if (withNormal_) n[k] += weight * litDot3(row, in_.normal);
        }
    }

    const LitFile& file_;
    DWORD palette_;
    bool withNormal_;
    const VertexInput& in_;
};

void litNormalise(float n[3]) {
    const float length = std::sqrt(litDot3(n, n));
    if (!(length > 0.0f)) return;  // a zero normal stays zero
    for (int k = 0; k < 3; ++k) n[k] = n[k] / length;
}

// The directional light's share: max(0, -dot(N, normalize(direction))) * colour.
void litDirectional(const float n[3], const float* direction, const float* colour, float out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = 0.0f;
    const float length = std::sqrt(litDot3(direction, direction));
    if (!(length > 0.0f)) return;
    const float unit[3] = {direction[0] / length, direction[1] / length, direction[2] / length};
    const float facing = litPositive(-litDot3(n, unit));
    for (int k = 0; k < 3; ++k) out[k] = facing * colour[k];
}

// Adds one point light's share at world position q.
void litPoint(const float n[3], const float q[3], const float* position, const float* colour,
              const float* attenuation, float sum[3]) {
    const float l[3] = {position[0] - q[0], position[1] - q[1], position[2] - q[2]};
    const float squared = litDot3(l, l);
    const float d = std::sqrt(squared);
    if (!(d > 0.0f) || !(squared <= attenuation[3])) return;
    const float falloff = attenuation[0] + attenuation[1] * d;
    if (!(falloff > 0.0f)) return;
    const float unit[3] = {l[0] / d, l[1] / d, l[2] / d};
    const float facing = litPositive(litDot3(n, unit));
    for (int k = 0; k < 3; ++k) sum[k] += colour[k] * facing / falloff;
}

// (q, 1) times the 4 x 4 matrix whose columns sit in c[m..m+3].
void litTransform(const LitFile& file, DWORD m, const float q[3], float out[4]) {
    const float p[4] = {q[0], q[1], q[2], 1.0f};
    for (DWORD k = 0; k < 4; ++k) out[k] = litDot4(p, file.at(m + k));
}

// kVertexLit after the skinning: lights, colours, fog and the shadow coordinates.
void litLight(const LitFile& c, const DWORD* words, const float q[3], const float n[3],
              VertexOutput& out) {
    const DWORD dir = words[4], pos = words[5], col = words[6], att = words[7], amb = words[8],
                diff = words[9], fog = words[10], s = words[11];
    float direct[3], point[3] = {0.0f, 0.0f, 0.0f};
    litDirectional(n, c.at(dir), c.at(col), direct);
    for (DWORD i = 0; i < 4; ++i)
        litPoint(n, q, c.at(pos + i), c.at(col + 1 + i), c.at(att + i), point);
    const float* ambient = c.at(amb);
    const float* material = c.at(diff);
    float k[4];
    for (int i = 0; i < 4; ++i) k[i] = out.varyings[kColor0 + i] * material[i];
    for (int i = 0; i < 3; ++i) {
        out.varyings[kColor0 + i] = (ambient[i] + direct[i] + point[i]) * k[i];
        out.varyings[kColor1 + i] = direct[i] * k[i];
    }
    out.varyings[kColor0 + 3] = k[3];
    float amount = 0.0f;
    if (fog != kNoRegister) {
        const float* f = c.at(fog);
        amount = litClamp01(out.position[3] * f[0] + f[1]);
    }
    out.varyings[kColor1 + 3] = amount;
    if (s != kNoRegister) litTransform(c, s, q, out.varyings + kTex1);
}

// kPixelLitTextureShadow's test: whether the pixel's point of the shadow map (sampler m, bias
// c[b].x) lies behind the caster's depth.
bool litInShadow(const Shading& shading, const PixelInput& in, DWORD m, DWORD b) {
    const float x = in.varyings[kTex1], y = in.varyings[kTex1 + 1], z = in.varyings[kTex1 + 2],
                w = in.varyings[kTex1 + 3];
    if (!(w > 0.0f)) return false;
    const float u = x / w, v = y / w;
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f)) return false;
    Sampler level0 = shading.samplers[m];
    level0.maxMipLevel = 0;
    float caster[4];
    sampleTexture(shading.textures[m], level0, u, v, 0.0f, caster);
    const float bias = LitFile{shading.pixelF}.at(b)[0];
    return z / w - bias > caster[0];
}

}  // namespace

bool shadeKnowsLitVertex(const DWORD* words, std::size_t count) {
    if (words[0] == kVertexSkinned || words[0] == kVertexSkinnedDepth)
        return count == 3 && litRange(words[1], 4) && litRange(words[2], 3);
    if (words[0] != kVertexLit || count != 12) return false;
    return litRange(words[1], 4) && litRange(words[2], 3) && words[3] <= 1 &&
           litRange(words[4], 1) && litRange(words[5], 4) && litRange(words[6], 5) &&
           litRange(words[7], 4) && litRange(words[8], 1) && litRange(words[9], 1) &&
           litOptionalRange(words[10], 1) && litOptionalRange(words[11], 4);
}

bool shadeKnowsLitPixel(const DWORD* words, std::size_t count) {
    const bool common = count >= 3 && (words[1] == kNoRegister || litSampler(words[1])) &&
                        litOptionalRange(words[2], 1);
    if (words[0] == kPixelLitTexture) return count == 3 && common;
    return words[0] == kPixelLitTextureShadow && count == 5 && common && litSampler(words[3]) &&
           litRange(words[4], 1);
}

void shadeLitVertex(const Shading& shading, const VertexInput& in, VertexOutput& out) {
    const DWORD* words = shading.vertexProgram;
    const LitFile c{shading.vertexF};
    const bool lit = words[0] == kVertexLit;
    const bool blended = !lit || words[3] == 1;
    float q[3], n[3];
    LitSkin(c, words[2], lit, in).run(blended, q, n);
    litTransform(c, words[1], q, out.position);
    if (words[0] == kVertexSkinnedDepth) {
        out.varyings[kTex1] = out.position[2];
        out.varyings[kTex1 + 1] = out.position[3];
        out.varyings[kTex1 + 2] = 0.0f;
        out.varyings[kTex1 + 3] = 1.0f;
    }
    if (!lit) return;
    litNormalise(n);
    litLight(c, words, q, n, out);
}

void shadeLitPixel(const Shading& shading, const PixelInput& in, float color[4]) {
    const DWORD* words = shading.pixelProgram;
    float v[4];
    for (int k = 0; k < 4; ++k) v[k] = litClamp01(in.varyings[kColor0 + k]);
    // In shadow the directional light (colour 1) leaves the lit colour.
    if (words[0] == kPixelLitTextureShadow && litInShadow(shading, in, words[3], words[4]))
        for (int k = 0; k < 3; ++k) v[k] = litClamp01(v[k] - in.varyings[kColor1 + k]);
    float t[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (words[1] != kNoRegister) shadeSampleAt(shading, in, words[1], 0, t);
    for (int k = 0; k < 4; ++k) color[k] = v[k] * t[k];
    if (words[2] == kNoRegister) return;
    const float* fog = LitFile{shading.pixelF}.at(words[2]);
    const float a = litClamp01(in.varyings[kColor1 + 3]);
    for (int k = 0; k < 3; ++k) color[k] = color[k] + (fog[k] - color[k]) * a;
}

}  // namespace d3d9::raster::detail
