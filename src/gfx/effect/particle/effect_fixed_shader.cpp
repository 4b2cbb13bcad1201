// The fixed-function effect shader: begin and end of a frame, the per-technique stage set-ups
// and the per-command draw functions.
#include "gfx/effect/particle/effect_fixed_shader.h"

#include <bit>
#include <cfloat>
#include <cmath>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader_state_manager.h"
#include "platform/d3d9/d3d9.h"

namespace mgfx {
namespace {

// Drives the fixed-function Direct3D 9 pipeline through the device's cached state setters. begin
// prepares transforms, alpha test and fog for the frame, then selectTechnique sets the texture
// stages and stores the draw function that commands go through until the next selection. The draw
// functions read passWord to learn which stage takes the texture, so a technique must be selected
// before drawing. Technique 1 is the one set-up that leaves stages needing repair; the repair runs
// when another technique is selected or when end closes the frame.
constexpr std::uint32_t kFixedAlphaGreaterEqual = 6;  // the device's comparison-table index
constexpr std::uint32_t kFixedIndexedVertexBlend = 167;
constexpr float kFixedIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Clamps before the cast because converting an out-of-range float to an integer is undefined. The
// fraction is truncated, not rounded: 0.5 gives 127.5 and so 127.
std::uint32_t fixedFogByte(float v) {
    if (!(v > 0.0f)) return 0;  // NaN too
    if (v >= 1.0f) return 255;
    return static_cast<std::uint32_t>(v * 255.0f);
}

// Technique 1 moves the texture to stage 1 and changes stage 0's arguments; any other
// set-up, and the end of the frame, puts those stages back first.
void leaveFixedAddStages(CDX9GraphicsDevice* device, CDX9FixedFuncEffectShader& shader) {
    // passWord doubles as the marker that technique 1's stages are in place, so a second call does
    // nothing. Stage 0's operations are not reset here; a technique that draws writes its own.
    if (shader.passWord != 1) return;
    device->setTextureStageStateCached(0, d3d9::D3DTSS_COLORARG1, d3d9::D3DTA_TEXTURE);
    device->setTextureStageStateCached(0, d3d9::D3DTSS_COLORARG2, d3d9::D3DTA_CURRENT);
    device->setTextureStageStateCached(0, d3d9::D3DTSS_ALPHAARG1, d3d9::D3DTA_TEXTURE);
    device->setTextureStageStateCached(0, d3d9::D3DTSS_ALPHAARG2, d3d9::D3DTA_CURRENT);
    device->setTextureStageStateCached(1, d3d9::D3DTSS_COLOROP, d3d9::D3DTOP_DISABLE);
    device->setTextureStageStateCached(1, d3d9::D3DTSS_ALPHAOP, d3d9::D3DTOP_DISABLE);
    device->setTextureStage(1, nullptr);
    shader.passWord = 0;
}

// Texture, blend word and alpha test of one command.
void fixedCommandState(const CDX9FixedFuncEffectShader& shader, S_EFFECT_SHADER_CONTEXT& context,
                       const S_EFFECT_COMMAND& command) {
    CDX9GraphicsDevice* device = context.device;
    // passWord is 0 for the ordinary set-ups and 1 under technique 1, whose stage 0 uses no
    // texture.
    device->setTextureStage(shader.passWord,
                            effectSetTexture(context, command.textureSet(), command.texture()));
    // Without a blend table the device keeps whatever blend mode it already has.
    if (context.blendWords != nullptr) device->setBlendMode(context.blendWords[command.layer()]);
    const std::uint8_t reference = command.alphaReference();
    device->setAlphaTest(kFixedAlphaGreaterEqual, reference);
    // A reference of 0 would let every pixel pass "greater or equal", so the test is switched off
    // instead.
    device->setAlphaTestEnable(reference != 0);
}

}  // namespace

// Exponential fog leaves e^(-density * distance) of the scene colour. With density = ln 20 /
// range, about 2.9957 / range, 5% is left at a distance equal to the range.
float fixedFogDensityScale() {
    static const float scale = static_cast<float>(-std::log(0.05));
    return scale;
}

bool CDX9FixedFuncEffectShader::begin(S_EFFECT_SHADER_CONTEXT& context,
                                      const S_EFFECT_SHADER_BEGIN& frame) {
    CDX9GraphicsDevice* device = context.device;
    if (device == nullptr) return false;
    device->setPixelShader(nullptr);
    device->setVertexShader(nullptr);
    device->setAlphaTest(kFixedAlphaGreaterEqual, 0);
    device->setAlphaTestEnable(false);

    instanceMode = frame.instanceWord;
    // Since -2m - 1 equals ~(2m), this keeps the bits of m whose next lower bit is clear, that is
    // the lowest bit of each run of ones: 6 (110) gives 2 (010), while 5 (101) stays 5.
    instanceState = instanceMode & (0u - 2u * instanceMode - 1u);
    // With lighting off, the vertices' own diffuse and specular colours reach the texture stages
    // unchanged.
    device->setRenderStateCached(d3d9::D3DRS_LIGHTING, 0);
    device->setRenderStateCached(d3d9::D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
    device->setRenderStateCached(kFixedIndexedVertexBlend, 0);
    device->setRenderStateCached(d3d9::D3DRS_VERTEXBLEND, 0);
    device->setTransform(d3d9::D3DTS_VIEW, frame.view);
    device->setTransform(d3d9::D3DTS_PROJECTION, frame.projection);
    // The identity world matrix means vertex positions are taken as world coordinates already.
    device->setTransform(d3d9::D3DTS_WORLD, kFixedIdentity);

    std::uint32_t tableMode = d3d9::D3DFOG_NONE;
    const SFogRecord* fog = frame.sceneParameters;
    if (fog != nullptr && fog->type != 0) {
        fogColour = fixedFogByte(fog->color[3]) << 24 | fixedFogByte(fog->color[0]) << 16 |
                    fixedFogByte(fog->color[1]) << 8 | fixedFogByte(fog->color[2]);
        device->setRenderStateCached(d3d9::D3DRS_FOGCOLOR, fogColour);
        // A range from 10 to 110 gives 2.9957 / 100, about 0.03. An empty or reversed range takes
        // FLT_MAX, which avoids dividing by zero or getting a negative density.
        const float density =
            fog->start < fog->end ? fixedFogDensityScale() / (fog->end - fog->start) : FLT_MAX;
        switch (fog->type) {
            case 1:
                // Render states are 32-bit integers, so float settings are passed as their bit
                // pattern; a numeric conversion would turn 0.5 into 0.
                device->setRenderStateCached(d3d9::D3DRS_FOGSTART,
                                             std::bit_cast<std::uint32_t>(fog->start));
                device->setRenderStateCached(d3d9::D3DRS_FOGEND,
                                             std::bit_cast<std::uint32_t>(fog->end));
                tableMode = d3d9::D3DFOG_LINEAR;
                break;
            case 2:
                device->setRenderStateCached(d3d9::D3DRS_FOGDENSITY,
                                             std::bit_cast<std::uint32_t>(density));
                tableMode = d3d9::D3DFOG_EXP;
                break;
            case 3:
                device->setRenderStateCached(d3d9::D3DRS_FOGDENSITY,
                                             std::bit_cast<std::uint32_t>(density));
                tableMode = d3d9::D3DFOG_EXP2;
                break;
            // An unknown fog type leaves tableMode at D3DFOG_NONE, so fog ends up disabled below.
            default:
                break;
        }
    }

    device->setVertexDeclaration(context.declarationA);
    device->setPixelShader(nullptr);
    device->setVertexShader(nullptr);
    device->setRenderStateCached(d3d9::D3DRS_FOGENABLE, tableMode != d3d9::D3DFOG_NONE ? 1 : 0);
    device->setRenderStateCached(d3d9::D3DRS_FOGTABLEMODE, tableMode);
    passWord = 0;
    return true;
}

void CDX9FixedFuncEffectShader::end(S_EFFECT_SHADER_CONTEXT& context) {
    CDX9GraphicsDevice* device = context.device;
    if (device == nullptr) return;
    // begin resets passWord without touching the stages, so a frame that used technique 1 must be
    // closed here or its stage settings would stay on the device unmarked.
    leaveFixedAddStages(device, *this);
    device->setVertexDeclaration(context.declarationB);
    device->setRenderStateCached(d3d9::D3DRS_FOGENABLE, 0);
    device->setRenderStateCached(d3d9::D3DRS_FOGTABLEMODE, d3d9::D3DFOG_NONE);
}

bool CDX9FixedFuncEffectShader::selectTechnique(S_EFFECT_SHADER_CONTEXT& context,
                                                std::uint32_t technique) {
    CDX9GraphicsDevice* device = context.device;
    if (device == nullptr) {
        // Replacing the draw function on failure too keeps the previous technique's function from
        // staying selected.
        drawFunction = &drawNothing;
        return false;
    }
    // Must run before the switch: the cases below write only some stage 0 arguments and count on
    // the colour arguments being texture and current.
    if (technique != 1) leaveFixedAddStages(device, *this);
    drawFunction = instanceMode != 0 ? &drawInstanced : &drawPlain;
    bool drawn = true;
    switch (technique) {
        case 0:
        case 7:
            // At stage 0 "current" is the diffuse colour, so the result is texture times vertex
            // colour, with alpha from the vertex alone.
            device->setTextureStageStateCached(0, d3d9::D3DTSS_COLOROP, d3d9::D3DTOP_MODULATE);
            device->setTextureStageStateCached(0, d3d9::D3DTSS_ALPHAOP, d3d9::D3DTOP_SELECTARG1);
            device->setTextureStageStateCached(0, d3d9::D3DTSS_ALPHAARG1, d3d9::D3DTA_CURRENT);
            break;
        case 1:
            // Stage 0 adds the specular to the diffuse colour and keeps the diffuse alpha; stage 1
            // then multiplies colour and alpha by the texture.
            device->setTextureStageStateCached(0, d3d9::D3DTSS_COLOROP, d3d9::D3DTOP_ADD);
            device->setTextureStageStateCached(0, d3d9::D3DTSS_COLORARG1, d3d9::D3DTA_SPECULAR);
            device->setTextureStageStateCached(0, d3d9::D3DTSS_COLORARG2, d3d9::D3DTA_CURRENT);
            device->setTextureStageStateCached(0, d3d9::D3DTSS_ALPHAOP, d3d9::D3DTOP_SELECTARG2);
            device->setTextureStageStateCached(0, d3d9::D3DTSS_ALPHAARG1, d3d9::D3DTA_SPECULAR);
            device->setTextureStageStateCached(0, d3d9::D3DTSS_ALPHAARG2, d3d9::D3DTA_CURRENT);
            device->setTextureStageStateCached(1, d3d9::D3DTSS_COLOROP, d3d9::D3DTOP_MODULATE);
            device->setTextureStageStateCached(1, d3d9::D3DTSS_COLORARG1, d3d9::D3DTA_TEXTURE);
            device->setTextureStageStateCached(1, d3d9::D3DTSS_COLORARG2, d3d9::D3DTA_CURRENT);
            device->setTextureStageStateCached(1, d3d9::D3DTSS_ALPHAOP, d3d9::D3DTOP_MODULATE);
            device->setTextureStageStateCached(1, d3d9::D3DTSS_ALPHAARG1, d3d9::D3DTA_TEXTURE);
            device->setTextureStageStateCached(1, d3d9::D3DTSS_ALPHAARG2, d3d9::D3DTA_CURRENT);
            // Stage 1 would otherwise default to the second coordinate set; index 0 makes it read
            // the first.
            device->setTextureStageStateCached(1, d3d9::D3DTSS_TEXCOORDINDEX, 0);
            device->setTextureStageStateCached(2, d3d9::D3DTSS_COLOROP, d3d9::D3DTOP_DISABLE);
            device->setTextureStage(0, nullptr);
            device->setTextureStage(2, nullptr);
            passWord = 1;
            device->setRenderStateCached(d3d9::D3DRS_FOGCOLOR, fogColour);
            return true;
        case 6:
        case 8:
            // LERP computes arg0 * arg1 + (1 - arg0) * arg2, here with the vertex colour c as
            // weight and the texture t as arg1: c * t + (1 - c) * c. For c = 0.5 and t = 1 that is
            // 0.75. Alpha comes from the texture.
            device->setTextureStageStateCached(0, d3d9::D3DTSS_COLOROP, d3d9::D3DTOP_LERP);
            device->setTextureStageStateCached(0, d3d9::D3DTSS_COLORARG0, d3d9::D3DTA_CURRENT);
            device->setTextureStageStateCached(0, d3d9::D3DTSS_ALPHAOP, d3d9::D3DTOP_SELECTARG2);
            device->setTextureStageStateCached(0, d3d9::D3DTSS_ALPHAARG2, d3d9::D3DTA_TEXTURE);
            break;
        default:
            drawFunction = &drawNothing;
            drawn = false;
            break;
    }
    // Techniques 7 and 8 share the stages of 0 and 6 but fade to black in fog. Writing the colour
    // on each selection also brings the frame's fog colour back after them.
    device->setRenderStateCached(d3d9::D3DRS_FOGCOLOR,
                                 technique == 7 || technique == 8 ? 0 : fogColour);
    return drawn;
}

void CDX9FixedFuncEffectShader::endTechnique(S_EFFECT_SHADER_CONTEXT& context) {
    CDX9GraphicsDevice* device = context.device;
    if (device == nullptr || instanceMode == 0) return;
    device->setStencilEnable(false);
    // A frequency of 1 is the non-instanced default, restored on both streams so that later draws
    // are not repeated per instance.
    device->setStreamSourceFreq(0, 1);
    device->setStreamSourceFreq(1, 1);
}

void CDX9FixedFuncEffectShader::drawPlain(IEffectShader& shader, S_EFFECT_SHADER_CONTEXT& context,
                                          const S_EFFECT_COMMAND& command) {
    if (context.device == nullptr) return;
    // The downcast is unchecked, so this function may be called only with a shader of this class.
    fixedCommandState(static_cast<CDX9FixedFuncEffectShader&>(shader), context, command);
    context.device->drawPrimitive(command.primitive(), command.firstVertex(),
                                  command.vertexCount());
}

// Our commands carry no draw routine of their own: an instanced command is drawn as a plain one
// and the running instance state is kept as it is.
void CDX9FixedFuncEffectShader::drawInstanced(IEffectShader& shader,
                                              S_EFFECT_SHADER_CONTEXT& context,
                                              const S_EFFECT_COMMAND& command) {
    drawPlain(shader, context, command);
}

}  // namespace mgfx
