// GLSL pixel bodies: every pixel program of programs.h, the fixed-function texture stages and
// the table fog, written to do what shadePixel and shadeFog do (shading.cpp, shading_lit.cpp)
// in the same order, with the program's register and sampler numbers as constants in the source.
//
// What cannot match the software bit for bit (besides sampling, glsl_sample.cpp): GLSL 3.30 has
// no `precise`, so a driver may fuse a multiply and an add, divide through a reciprocal (the
// depth and shadow divisions, linear fog) and take exp from exp2 (fog); each such step is within
// a few units in the last place of the software's float, which moves a byte only at a rounding
// edge. Comparisons are written as the software writes them, so NaNs take its branches.
#include <cstddef>
#include <string>

#include "platform/d3d9/programs.h"
#include "platform/d3d9/raster.h"
#include "platform/gl/glsl_interface.h"
#include "platform/gl/glsl_pixel_parts.h"

namespace gl {
namespace {

using d3d9::DWORD;
using d3d9::kNoRegister;
using detail::pixelFloat;
using detail::PixelSamples;

// The text stops inside the open function: pixelBody appends the statements and the closing brace.
// The z64p_ functions it calls have to be defined ahead of it in the shader.
constexpr const char* kPixelOpen =
    R"(bool z64_pixel(vec4 c0, vec4 c1, vec4 t0, vec4 t1, vec2 dtx0, vec2 dty0, vec2 dtx1,
               vec2 dty1, bool front, out vec4 color) {
    // The software's rates are finite or 0.
    dtx0 = z64p_finite(dtx0);
    dty0 = z64p_finite(dty0);
    dtx1 = z64p_finite(dtx1);
    dty1 = z64p_finite(dty1);
)";

std::string pixelF(DWORD r) { return "psF[" + std::to_string(r) + "]"; }
// The outer parentheses also serve as those of the GLSL if that kPixel2D writes around this test.
std::string pixelBool(DWORD r) { return "(psB[" + std::to_string(r) + "] != 0)"; }

// ---------------------------------------------------------------------------------------------
// Programs (words checked by knowsPixelProgram)

// kPixelTapSum: the taps unrolled, offsets from the vertex file.
std::string pixelTapSum(const DWORD* words, PixelSamples& samples) {
    // In order: sampler, first offset register, first weight register or kNoRegister, number of
    // taps (of pairs when mirrored), scale register or kNoRegister.
    const DWORD s = words[1], o = words[2], w = words[3], n = words[4], m = words[5];
    const bool mirror = words[6] != 0;
    // Mirroring adds a centre tap and takes each offset with both signs, so n = 2 makes 5 taps and
    // an equal weight of 1/5.
    const DWORD taps = mirror ? 2 * n + 1 : n;
    // One level of detail, taken from the unshifted coordinate, serves all the taps.
    std::string b = "    float lod = " + samples.lod(s, 0) + ";\n";
    b += "    float scale = " + (m != kNoRegister ? pixelF(m) + ".x" : std::string("1.0")) + ";\n";
    b += "    color = vec4(0.0);\n";
    const auto add = [&](const std::string& offset, DWORD weightIndex) {
        // A weight register holds one weight per channel; without registers the taps share the
        // literal 1 / taps, so n must not be 0 here.
        const std::string weight = w == kNoRegister
                                       ? "vec4(" + pixelFloat(1.0f / static_cast<float>(taps)) + ")"
                                       : pixelF(w + weightIndex);
        return "    color += " + samples.withLod(s, "t0.xy + " + offset, "lod") + " * (" + weight +
               " * scale);\n";
    };
    // The centre takes weight 0, which is why the pairs below count their weights from 1.
    if (mirror) b += add("vec2(0.0)", 0);
    for (DWORD i = 0; i < n; ++i) {
        // Two offsets share a register: with o = 20, taps 0, 1 and 2 read vsF[20].xy, vsF[20].zw
        // and vsF[21].xy.
        const std::string pair = "vsF[" + std::to_string(o + i / 2) + "]";
        const std::string offset = pair + (i % 2 ? ".zw" : ".xy");
        if (mirror) {
            b += add(offset, 1 + i);
            b += add("-" + offset, 1 + i);
        } else {
            b += add(offset, i);
        }
    }
    return b + "    return true;\n";
}

// kPixelLitTexture and kPixelLitTextureShadow.
std::string pixelLit(const DWORD* words, PixelSamples& samples) {
    // The text built here uses v, which pixelProgram has already declared. Both the texture s and
    // the fog colour f may be kNoRegister.
    const DWORD s = words[1], f = words[2];
    std::string b;
    if (words[0] == d3d9::kPixelLitTextureShadow) {
        const DWORD m = words[3], bias = words[4];
        // In shadow the directional light (colour 1) leaves the lit colour.
        b += "    bool shadow = false;\n";
        // A w that is zero, negative or NaN fails this test, so the division is skipped and the
        // pixel stays lit.
        b += "    if (t1.w > 0.0) {\n";
        b += "        float su = t1.x / t1.w;\n";
        b += "        float sv = t1.y / t1.w;\n";
        b += "        if (su >= 0.0 && su <= 1.0 && sv >= 0.0 && sv <= 1.0) {\n";
        b += "            vec4 caster = " + samples.level0(m, "vec2(su, sv)") + ";\n";
        // The comparison is strict, so equal depths are lit. With t1.z = 1, t1.w = 2 and a bias of
        // 0.02, 0.48 is compared: a caster at 0.47 shadows the pixel, one at 0.48 does not.
        b += "            shadow = t1.z / t1.w - " + pixelF(bias) + ".x > caster.r;\n";
        b += "        }\n";
        b += "    }\n";
        b += "    if (shadow) v.rgb = z64p_clamp01(v - c1).rgb;\n";
    }
    b += "    vec4 t = " + (s != kNoRegister ? samples.at(s, 0) : "vec4(1.0)") + ";\n";
    b += "    color = v * t;\n";
    if (f != kNoRegister) {
        // Colour 1's alpha is the fog amount: 0 keeps the colour, 1 gives the register's rgb. The
        // pixel's own alpha is left alone.
        b += "    float a = z64p_clamp01(c1.a);\n";
        b += "    color.rgb = color.rgb + (" + pixelF(f) + ".rgb - color.rgb) * a;\n";
    }
    return b + "    return true;\n";
}

// Returns the statements of z64_pixel up to its return. The words are read without a length check
// and the last return takes whatever id is left as a lit program, so knowsPixelProgram must have
// accepted them first.
std::string pixelProgram(const DWORD* words, PixelSamples& samples) {
    const DWORD id = words[0];
    std::string b = "    vec4 v = z64p_clamp01(c0);\n";
    if (id == d3d9::kPixelColor) return b + "    color = v;\n    return true;\n";
    if (id == d3d9::kPixelTextureColor)
        return b + "    color = " + samples.at(words[1], 0) + " * v;\n    return true;\n";
    if (id == d3d9::kPixelTextureAlphaColor)
        return b + "    color = vec4(v.rgb, " + samples.at(words[1], 0) +
               ".a * v.a);\n    return true;\n";
    if (id == d3d9::kPixelCopy)
        return b + "    color = " + samples.at(words[1], 0) + ";\n    return true;\n";
    if (id == d3d9::kPixel2D) {
        b += "    vec4 material = " + pixelF(words[1]) + ";\n";
        // This flag drops the vertex colour, alpha included; the one below whitens only the
        // texel's rgb, so the texture's alpha still shapes the result.
        b += "    if " + pixelBool(words[3]) + " v = vec4(1.0);\n";
        b += "    vec4 t = " + (words[4] != kNoRegister ? samples.at(words[4], 0) : "vec4(1.0)") +
             ";\n";
        b += "    if " + pixelBool(words[2]) + " t.rgb = vec3(1.0);\n";
        return b + "    color = t * v * material;\n    return true;\n";
    }
    if (id == d3d9::kPixelTextureAlphaRate) {
        b += "    color = " + samples.at(words[1], 0) + " * v;\n";
        // The rate may exceed 1, hence the clamp: alpha 0.5 at rate 1.7 gives 0.85, alpha 0.8
        // gives 1.
        b += "    color.a = z64p_clamp01(color.a * " + pixelF(words[2]) + ".x);\n";
        return b + "    return true;\n";
    }
    if (id == d3d9::kPixelBlendRate) {
        b += "    vec4 from = " + pixelF(words[1]) + ";\n";
        // Only the result is clamped, not the registers: from -0.2 to 1.4 at rate 0.35 gives 0.36.
        b += "    color = z64p_clamp01(from + (" + pixelF(words[2]) + " - from) * " +
             pixelF(words[3]) + ".x);\n";
        return b + "    return true;\n";
    }
    if (id == d3d9::kPixelDepthGrey) {
        b += "    float d = z64p_clamp01(t1.y != 0.0 ? t1.x / t1.y : 0.0);\n";
        b += "    vec4 t = " +
             (words[1] != kNoRegister ? samples.at(words[1], 0) : "vec4(0.0, 0.0, 0.0, 1.0)") +
             ";\n";
        return b + "    color = vec4(d, d, d, t.a);\n    return true;\n";
    }
    // The text gathered in b is dropped here, as the tap sum does not use the vertex colour.
    if (id == d3d9::kPixelTapSum) return pixelTapSum(words, samples);
    return b + pixelLit(words, samples);  // kPixelLitTexture, kPixelLitTextureShadow
}

// ---------------------------------------------------------------------------------------------
// Fixed-function stages

bool pixelKnownOperation(DWORD op) {
    // knowsStageOperation also accepts DISABLE, which is a valid alpha operation, so it has to be
    // ruled out separately for a stage that runs.
    return op != d3d9::D3DTOP_DISABLE && d3d9::raster::knowsStageOperation(op);
}

// A stage argument with its modifiers (replicate, then complement), as a vec4.
std::string pixelArgument(DWORD arg) {
    std::string src;
    switch (arg & d3d9::D3DTA_SELECTMASK) {
        case d3d9::D3DTA_DIFFUSE:
            src = "diffuse";
            break;
        case d3d9::D3DTA_CURRENT:
            src = "current";
            break;
        case d3d9::D3DTA_TEXTURE:
            src = "texel";
            break;
        case d3d9::D3DTA_TFACTOR:
            src = "factor";
            break;
        case d3d9::D3DTA_SPECULAR:
            src = "specular";
            break;
        default:
            src = "vec4(0.0)";
            break;
    }
    // The order matters when both modifiers are set: the result is 1 - alpha in every channel. The
    // parentheses let the caller append .rgb or .a to the whole expression.
    if (arg & d3d9::D3DTA_ALPHAREPLICATE) src = "vec4((" + src + ").a)";
    if (arg & d3d9::D3DTA_COMPLEMENT) src = "(vec4(1.0) - " + src + ")";
    return src;
}

// One operation on arguments a, b (LERP's weight w) of the given swizzle, clamped to 0..1.
std::string pixelOperate(DWORD op, const std::string& a, const std::string& b, const std::string& w,
                         const char* one) {
    // The 1 in the type of the swizzle, vec3(1.0) or 1.0. The arguments go in without further
    // parentheses, which holds because pixelArgument returns a name, a call or a parenthesised
    // expression.
    const std::string o = one;
    std::string e;
    switch (op) {
        case d3d9::D3DTOP_SELECTARG1:
            e = a;
            break;
        case d3d9::D3DTOP_SELECTARG2:
            e = b;
            break;
        case d3d9::D3DTOP_MODULATE:
            e = a + " * " + b;
            break;
        case d3d9::D3DTOP_MODULATE2X:
            e = a + " * " + b + " * 2.0";
            break;
        case d3d9::D3DTOP_MODULATE4X:
            e = a + " * " + b + " * 4.0";
            break;
        case d3d9::D3DTOP_ADD:
            e = a + " + " + b;
            break;
        case d3d9::D3DTOP_ADDSIGNED:
            e = a + " + " + b + " - 0.5";
            break;
        case d3d9::D3DTOP_SUBTRACT:
            e = a + " - " + b;
            break;
        case d3d9::D3DTOP_BLENDDIFFUSEALPHA:
            e = a + " * diffuse.a + " + b + " * (1.0 - diffuse.a)";
            break;
        case d3d9::D3DTOP_BLENDTEXTUREALPHA:
            e = a + " * texel.a + " + b + " * (1.0 - texel.a)";
            break;
        // The caller must have refused unknown operations, since anything else would be written as
        // LERP; w is empty for the other operations.
        default:  // d3d9::D3DTOP_LERP
            e = w + " * " + a + " + (" + o + " - " + w + ") * " + b;
            break;
    }
    return "z64p_clamp01(" + e + ")";
}

// Counts arguments 1 and 2 even where the operation ignores them, as SELECTARG1 does argument 2;
// argument 0 counts only for LERP. pixelStages and pixelSamplersUsed share this answer, so the
// samplers reported match those the stages sample.
bool pixelStageUsesTexture(const d3d9::raster::Stage& stage) {
    const auto uses = [](DWORD arg) {
        return (arg & d3d9::D3DTA_SELECTMASK) == d3d9::D3DTA_TEXTURE;
    };
    const bool lerp0 = (stage.colorOp == d3d9::D3DTOP_LERP && uses(stage.colorArg0)) ||
                       (stage.alphaOp == d3d9::D3DTOP_LERP && uses(stage.alphaArg0));
    return uses(stage.colorArg1) || uses(stage.colorArg2) || uses(stage.alphaArg1) ||
           uses(stage.alphaArg2) || lerp0 || stage.colorOp == d3d9::D3DTOP_BLENDTEXTUREALPHA ||
           stage.alphaOp == d3d9::D3DTOP_BLENDTEXTUREALPHA;
}

// The stages from 0 up to the first whose colour operation is DISABLE; false when a running
// stage names an operation the software does not know (the device draws nothing then).
bool pixelStages(const d3d9::raster::Shading& shading, PixelSamples& samples, std::string& b) {
    b += "    vec4 diffuse = z64p_clamp01(c0);\n";
    b += "    vec4 specular = z64p_clamp01(c1);\n";
    b += "    vec4 factor = u_textureFactor;\n";
    // With stage 0 disabled no stage replaces this, and the pixel is the diffuse colour.
    b += "    vec4 current = diffuse;\n";
    b += "    vec4 texel;\n";
    for (DWORD i = 0; i < d3d9::raster::kStages; ++i) {
        const d3d9::raster::Stage& stage = shading.stages[i];
        // Tested before the operations are checked, so an unknown operation behind a disabled
        // stage does no harm.
        if (stage.colorOp == d3d9::D3DTOP_DISABLE) break;
        if (!pixelKnownOperation(stage.colorOp)) return false;
        if (!d3d9::raster::knowsStageOperation(stage.alphaOp)) return false;
        b += "    // stage " + std::to_string(i) + "\n";
        // Set anew for each stage, so a stage without a texture reads zeros and not the texel of
        // the stage before. The low 16 bits of texCoordIndex choose the coordinate set.
        b += "    texel = " +
             (pixelStageUsesTexture(stage) ? samples.at(i, stage.texCoordIndex & 0xFFFFu)
                                           : std::string("vec4(0.0)")) +
             ";\n";
        b += "    {\n";
        // Starting from a copy keeps the current alpha when the alpha operation is DISABLE, and
        // both operations read the colour as it entered the stage.
        b += "        vec4 next = current;\n";
        const bool colorLerp = stage.colorOp == d3d9::D3DTOP_LERP;
        b += "        next.rgb = " +
             pixelOperate(stage.colorOp, pixelArgument(stage.colorArg1) + ".rgb",
                          pixelArgument(stage.colorArg2) + ".rgb",
                          colorLerp ? pixelArgument(stage.colorArg0) + ".rgb" : "", "vec3(1.0)") +
             ";\n";
        if (stage.alphaOp != d3d9::D3DTOP_DISABLE) {
            const bool alphaLerp = stage.alphaOp == d3d9::D3DTOP_LERP;
            b += "        next.a = " +
                 pixelOperate(stage.alphaOp, pixelArgument(stage.alphaArg1) + ".a",
                              pixelArgument(stage.alphaArg2) + ".a",
                              alphaLerp ? pixelArgument(stage.alphaArg0) + ".a" : "", "1.0") +
                 ";\n";
        }
        b += "        current = next;\n";
        b += "    }\n";
    }
    b += "    color = current;\n    return true;\n";
    return true;
}

// ---------------------------------------------------------------------------------------------
// Table fog

std::string pixelFog(const d3d9::raster::Fog& fog) {
    std::string b = "vec4 z64_fog(vec4 color, float viewDepth) {\n";
    // The function is defined even without fog, and then hands the colour back unchanged.
    if (!fog.active()) return b + "    return color;\n}\n";
    b += "    float d = viewDepth;\n";
    b += "    float f;\n";
    if (fog.tableMode == d3d9::D3DFOG_EXP) {
        b += "    f = exp(-(u_fog.z * d));\n";
    } else if (fog.tableMode == d3d9::D3DFOG_EXP2) {
        b += "    float x = u_fog.z * d;\n";
        b += "    f = exp(-(x * x));\n";
    } else {  // linear; an empty range fogs from its end on
        b += "    float range = u_fog.y - u_fog.x;\n";
        // f is the share of the colour that stays: for a range of 0.2 to 0.8, depth 0.35 gives
        // 0.75. Depths outside the range give values beyond 0..1, which the clamp below cuts off.
        b += "    f = range != 0.0 ? (u_fog.y - d) / range : (d < u_fog.y ? 1.0 : 0.0);\n";
    }
    b += "    f = z64p_clamp01(f);\n";
    b += "    vec4 c = u_fogColor;\n";
    // Built whole: on llvmpipe a swizzled write to the parameter came back unfogged.
    b += "    color = vec4(f * color.rgb + (1.0 - f) * c.rgb, color.a);\n";
    return b + "    return color;\n}\n";
}

}  // namespace

// An empty string means that there is no body for this shading. A pixel program, when set, takes
// the place of the stages.
std::string pixelBody(const d3d9::raster::Shading& shading, const BodyOptions& options) {
    std::string main;
    PixelSamples samples(shading, options);
    if (shading.pixelProgram) {
        if (!d3d9::raster::knowsPixelProgram(shading.pixelProgram, shading.pixelProgramWords))
            return {};
        main = pixelProgram(shading.pixelProgram, samples);
    } else if (!pixelStages(shading, samples, main)) {
        return {};
    }
    // helpers() knows only the samples asked for so far, so it must be called after main is built,
    // though its text goes first.
    return samples.helpers() + kPixelOpen + main + "}\n" + pixelFog(shading.fog);
}

unsigned detail::pixelSamplersUsed(const d3d9::raster::Shading& shading) {
    // kNoRegister lies past the samplers and gives no bit, which also keeps the shift in range.
    const auto bit = [](DWORD s) { return s < d3d9::raster::kSamplers ? 1u << s : 0u; };
    const DWORD* words = shading.pixelProgram;
    if (words != nullptr) {
        if (!d3d9::raster::knowsPixelProgram(words, shading.pixelProgramWords)) return 0;
        // The word positions here must stay in step with those pixelProgram samples from; a
        // program that reads no sampler falls to the default.
        switch (words[0]) {
            case d3d9::kPixelTextureColor:
            case d3d9::kPixelTextureAlphaColor:
            case d3d9::kPixelCopy:
            case d3d9::kPixelTextureAlphaRate:
            case d3d9::kPixelDepthGrey:
            case d3d9::kPixelTapSum:
            case d3d9::kPixelLitTexture:
                return bit(words[1]);
            case d3d9::kPixel2D:
                return bit(words[4]);
            case d3d9::kPixelLitTextureShadow:
                return bit(words[1]) | bit(words[3]);
            default:
                return 0;
        }
    }
    unsigned used = 0;
    for (DWORD i = 0; i < d3d9::raster::kStages; ++i) {
        const d3d9::raster::Stage& stage = shading.stages[i];
        // False for DISABLE as well as for an unknown operation, so the walk ends where
        // pixelStages stops running stages.
        if (!pixelKnownOperation(stage.colorOp)) break;
        if (pixelStageUsesTexture(stage)) used |= bit(i);
    }
    return used;
}

}  // namespace gl
