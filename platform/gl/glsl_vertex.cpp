// GLSL vertex bodies: the fixed-function vertex stage and every vertex program of programs.h,
// written to do what shadeVertex does (shading.cpp, shading_lit.cpp) in the same order, with the
// program's register numbers as constants in the source.
//
// What cannot match the software bit for bit: GLSL 3.30 has no `precise`, so the driver may fuse
// a multiply and an add into one rounding or divide through a reciprocal, a few units in the
// last place of a float each time. Products and sums are still written out in the software's
// order (no dot() or matrix products, whose order is the driver's), and the comparisons as the
// software writes them (`!(x > 0.0)`), so that a NaN takes the software's branch unless the
// driver folds the comparison. On llvmpipe the vertex programs' pictures come within 1/255 of the
// software's on every channel, with under 1% of pixels one step off.
#include <cstddef>
#include <string>

#include "platform/d3d9/programs.h"
#include "platform/d3d9/raster.h"
#include "platform/gl/glsl_interface.h"

namespace gl {
namespace {

using d3d9::DWORD;
using d3d9::kNoRegister;

// Helpers every program body starts with; named z64v_ so that they never meet the prelude's.
constexpr const char* kVertexHelpers = R"(float z64v_dot4(vec4 a, vec4 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
float z64v_dot3(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float z64v_clamp01(float x) {
    if (!(x > 0.0)) return 0.0;
    return x < 1.0 ? x : 1.0;
}
float z64v_positive(float x) { return x > 0.0 ? x : 0.0; }
)";

// The row vector p times the matrix M (GLSL column i = the matrix's row i), summed from row 0 up
// as the software sums.
constexpr const char* kVertexRowTimes = R"(vec4 z64v_rowTimes(vec4 p, mat4 m) {
    return p.x * m[0] + p.y * m[1] + p.z * m[2] + p.w * m[3];
}
)";

// One point light's share at world position q (shading_lit.cpp's litPoint).
constexpr const char* kVertexPointLight =
    R"(void z64v_point(vec3 n, vec3 q, vec4 position, vec4 colour,
                vec4 attenuation, inout vec3 sum) {
    vec3 l = position.xyz - q;
    float squared = z64v_dot3(l, l);
    float d = sqrt(squared);
    if (!(d > 0.0) || !(squared <= attenuation.w)) return;
    float falloff = attenuation.x + attenuation.y * d;
    if (!(falloff > 0.0)) return;
    vec3 unit = l / d;
    float facing = z64v_positive(z64v_dot3(n, unit));
    sum += colour.rgb * facing / falloff;
}
)";

constexpr const char* kVertexOpen =
    R"(void z64_vertex(out vec4 clip, out vec4 c0, out vec4 c1, out vec4 t0, out vec4 t1,
                out float viewDepth) {
    c0 = a_color0;
    c1 = a_color1;
    t0 = a_tex0;
    t1 = a_tex1;
    viewDepth = 0.0;
)";

std::string vertexRegister(DWORD r) { return "vsF[" + std::to_string(r) + "]"; }

// The row vector `p` times the 4 x 4 matrix whose columns sit in c[m..m+3].
std::string vertexTimesColumns(const char* p, DWORD m) {
    std::string s = "vec4(";
    for (DWORD k = 0; k < 4; ++k) {
        if (k) s += ", ";
        s += std::string("z64v_dot4(") + p + ", " + vertexRegister(m + k) + ")";
    }
    return s + ")";
}

std::string vertexFixedFunction() {
    std::string s = kVertexRowTimes;
    s += kVertexOpen;
    s += R"(    vec4 world = z64v_rowTimes(a_position, u_world);
    vec4 view = z64v_rowTimes(world, u_view);
    viewDepth = view.z;
    clip = z64v_rowTimes(view, u_projection);
}
)";
    return s;
}

// kVertexTransform, kVertexTransformDepth, kVertexTransformScroll.
std::string vertexTransform(const DWORD* words) {
    const DWORD m = words[1], w = words[2];
    std::string s = kVertexOpen;
    s += "    vec4 p = a_position;\n";
    if (w != kNoRegister) {
        s += "    p = vec4(";
        for (DWORD k = 0; k < 3; ++k) s += "z64v_dot4(p, " + vertexRegister(w + k) + "), ";
        s += "1.0);\n";
    }
    s += "    clip = " + vertexTimesColumns("p", m) + ";\n";
    if (words[0] == d3d9::kVertexTransformScroll) {
        const std::string c = vertexRegister(words[3]);
        s += "    t0.x = t0.x + " + c + ".x;\n";
        s += "    t0.y = t0.y + " + c + ".y;\n";
    }
    if (words[0] == d3d9::kVertexTransformDepth) s += "    t1 = vec4(clip.z, clip.w, 0.0, 1.0);\n";
    return s + "}\n";
}

std::string vertexScreenQuad(const DWORD* words) {
    const DWORD o = words[1], t = words[2];
    std::string s = kVertexOpen;
    s += "    vec4 offset = " + vertexRegister(o) + ";\n";
    s +=
        R"(    clip = vec4(2.0 * (a_position.x + offset.x) - 1.0, 1.0 - 2.0 * (a_position.y + offset.y),
                a_position.z, a_position.w);
)";
    if (t != kNoRegister) {
        s += "    vec4 rect = " + vertexRegister(t) + ";\n";
        s += "    t0.x = a_tex0.x * rect.x + rect.z;\n";
        s += "    t0.y = a_tex0.y * rect.y + rect.w;\n";
    }
    return s + "}\n";
}

std::string vertexPassThrough() {
    std::string s = kVertexOpen;
    return s + "    clip = a_position;\n}\n";
}

// kVertexInstancedMesh: the record's words are read as unsigned 16-bit values (SHORT4 gives them
// signed); int -> uint keeps the bits.
std::string vertexInstancedMesh(const DWORD* words) {
    std::string s = kVertexOpen;
    s += R"(    vec4 p = vec4(a_position.xyz, 1.0);
    vec4 q = vec4(z64v_dot4(p, a_instance0), z64v_dot4(p, a_instance1), z64v_dot4(p, a_instance2),
                  1.0);
)";
    s += "    clip = " + vertexTimesColumns("q", words[1]) + ";\n";
    s += R"(    uvec4 colour = uvec4(ivec4(a_color1)) & 0xFFFFu;
    c0 = vec4(colour & 0xFFu) / 255.0;
    c1 = vec4(0.0);
    uvec4 rect = uvec4(ivec4(a_instance3)) & 0xFFFFu;
    t0.x = (float(rect.x) + a_tex0.x * float(rect.z)) / 4096.0;
    t0.y = (float(rect.y) + a_tex0.y * float(rect.w)) / 4096.0;
}
)";
    return s;
}

// The blended (or rigid) world position q and, for the lit program, the world normal n of
// kVertexSkinned, kVertexSkinnedDepth and kVertexLit (shading_lit.cpp's LitSkin).
std::string vertexSkin(DWORD palette, bool blended, bool withNormal) {
    std::string s = R"(    vec4 p = vec4(a_position.xyz, 1.0);
    vec3 q = vec3(0.0);
    vec3 n = vec3(0.0);
)";
    // Adds one bone's rows (row k's text from `row`) at `weight`.
    const auto add = [&](const auto& row, const char* weight, const char* indent) {
        std::string a;
        const char* axis[3] = {"x", "y", "z"};
        for (DWORD k = 0; k < 3; ++k) {
            a += std::string(indent) + "q." + axis[k] + " += " + weight + " * z64v_dot4(p, " +
                 row(k) + ");\n";
            if (withNormal)
                a += std::string(indent) + "n." + axis[k] + " += " + weight + " * z64v_dot3(" +
                     row(k) + ".xyz, a_normal.xyz);\n";
        }
        return a;
    };
    if (!blended)
        return s + add([&](DWORD k) { return vertexRegister(palette + k); }, "1.0", "    ");
    // No weight element: one influence, the bone of index 0, at weight 1. A negative index, or a
    // bone whose three rows leave c0..c1023, adds nothing (and is never read).
    s += R"(    int count = a_weightCount > 0.0 ? min(int(a_weightCount), 4) : 1;
    for (int j = 0; j < 4; ++j) {
        if (j >= count) break;
        float weight = a_weightCount > 0.0 ? a_blendWeights[j] : 1.0;
        float index = trunc(a_blendIndices[j]);
        if (!(index >= 0.0) || index >= 1024.0) continue;
)";
    s += "        int base = " + std::to_string(palette) + " + 3 * int(index);\n";
    s += "        if (base > 1021) continue;\n";
    const auto boneRow = [](DWORD k) {
        return k ? "vsF[base + " + std::to_string(k) + "]" : std::string("vsF[base]");
    };
    s += add(boneRow, "weight", "        ");
    return s + "    }\n";
}

// kVertexLit after the skin: the normal made unit, the directional and four point lights, the
// colours, the fog amount and the shadow coordinates (shading_lit.cpp's litLight).
std::string vertexLight(const DWORD* words) {
    const DWORD dir = words[4], pos = words[5], col = words[6], att = words[7], amb = words[8],
                diff = words[9], fog = words[10], shadow = words[11];
    std::string s = R"(    float normalLength = sqrt(z64v_dot3(n, n));
    if (normalLength > 0.0) n = n / normalLength;
)";
    s += "    vec3 direction = " + vertexRegister(dir) + ".xyz;\n";
    s += R"(    float directionLength = sqrt(z64v_dot3(direction, direction));
    vec3 direct = vec3(0.0);
    if (directionLength > 0.0) {
        vec3 unit = direction / directionLength;
)";
    s += "        direct = z64v_positive(-z64v_dot3(n, unit)) * " + vertexRegister(col) + ".rgb;\n";
    s += "    }\n    vec3 point = vec3(0.0);\n";
    for (DWORD i = 0; i < 4; ++i)
        s += "    z64v_point(n, q, " + vertexRegister(pos + i) + ", " +
             vertexRegister(col + 1 + i) + ", " + vertexRegister(att + i) + ", point);\n";
    s += "    vec4 k = c0 * " + vertexRegister(diff) + ";\n";
    s += "    c0 = vec4((" + vertexRegister(amb) + ".rgb + direct + point) * k.rgb, k.a);\n";
    s += "    c1 = vec4(direct * k.rgb, 0.0);\n";
    if (fog != kNoRegister) {
        const std::string f = vertexRegister(fog);
        s += "    c1.a = z64v_clamp01(clip.w * " + f + ".x + " + f + ".y);\n";
    }
    if (shadow != kNoRegister) s += "    t1 = " + vertexTimesColumns("world", shadow) + ";\n";
    return s;
}

std::string vertexSkinnedOrLit(const DWORD* words) {
    const bool lit = words[0] == d3d9::kVertexLit;
    const bool blended = !lit || words[3] == 1;
    std::string s;
    if (lit) s += kVertexPointLight;
    s += kVertexOpen;
    s += vertexSkin(words[2], blended, lit);
    s += "    vec4 world = vec4(q, 1.0);\n";
    s += "    clip = " + vertexTimesColumns("world", words[1]) + ";\n";
    if (words[0] == d3d9::kVertexSkinnedDepth) s += "    t1 = vec4(clip.z, clip.w, 0.0, 1.0);\n";
    if (lit) s += vertexLight(words);
    return s + "}\n";
}

}  // namespace

std::string vertexBody(const d3d9::raster::Shading& shading) {
    if (!shading.vertexProgram) return vertexFixedFunction();
    const DWORD* words = shading.vertexProgram;
    if (!d3d9::raster::knowsVertexProgram(words, shading.vertexProgramWords)) return {};
    std::string body = kVertexHelpers;
    switch (words[0]) {
        case d3d9::kVertexTransform:
        case d3d9::kVertexTransformDepth:
        case d3d9::kVertexTransformScroll:
            return body + vertexTransform(words);
        case d3d9::kVertexScreenQuad:
            return body + vertexScreenQuad(words);
        case d3d9::kVertexPassThrough:
            return body + vertexPassThrough();
        case d3d9::kVertexInstancedMesh:
            return body + vertexInstancedMesh(words);
        case d3d9::kVertexSkinned:
        case d3d9::kVertexSkinnedDepth:
        case d3d9::kVertexLit:
            return body + vertexSkinnedOrLit(words);
        default:
            return {};  // a program the software knows but this generator does not
    }
}

}  // namespace gl
