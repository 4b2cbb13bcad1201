// The programmable effect shader: a shader-file shader that draws the batches of an effect
// display-list frame through IEffectShader. The base part keeps the technique caches, the depth
// texture and the copies of what begin was given; the full shader adds the scene texture with
// its copies of the render target, the effect constants and the per-technique draw functions.
//
// Per frame: begin, then per run of one technique selectTechnique (endTechnique before it
// changes) and the draw function per batch, then end. Constructed disabled: selectTechnique
// refuses every technique until setEnabled(true). Textures are held with one reference each.
// Drawing thread only, as CShader.
#pragma once

#include <cstdint>

#include "gfx/device/device_resources.h"
#include "gfx/model/camera.h"
#include "gfx/shader/effect_shader_interface.h"
#include "gfx/shader/general_shader.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

class CMGFXEffectShaderBase : public IEffectShader, public CGeneralShader {
public:
    enum Flags : std::uint32_t {
        SCENE_COPIED = 0x1,        // the scene texture holds this frame's copy
        DEPTH_FULL_TEXTURE = 0x2,  // constant 5 over the whole depth texture
        DEPTH_RANGE_SCALED = 0x4,  // the depth decode follows the viewport's depth range
        SCENE_FULL_TEXTURE = 0x8,  // the scene copy and constant 6 over the whole rectangle
        ENABLED = 0x10,
        NO_LIGHT_CONTEXT = 0x10000,  // begin found no light context: no lights
    };
    // Techniques the caches know; higher ones are never selected.
    static constexpr std::uint32_t kCachedTechniques = 128;

    CMGFXEffectShaderBase() = default;
    ~CMGFXEffectShaderBase() override;

    // Takes the light context (the frame's, else the state manager's current one, else none),
    // copies the scene parameters and the camera and makes the copy the current view, activates
    // the shader, writes the render context's palette table (zeros without one) and the
    // world-to-projection matrix, binds the constant tables and clears the per-frame caches.
    // False when the activation fails (the view is given back).
    bool begin(S_EFFECT_SHADER_CONTEXT& context, const S_EFFECT_SHADER_BEGIN& frame) override;
    // Ends the shader part's run, gives the view back and unbinds the render context's stream
    // and the programs.
    void end(S_EFFECT_SHADER_CONTEXT& context) override;
    std::int32_t addRef() override { return CGeneralShader::addRef(); }
    std::int32_t release() override { return CGeneralShader::release(); }

    // Refused for a technique the caches do not hold (disabled shader, no vertex or pixel
    // program, past kCachedTechniques) and where the base refuses.
    bool setTechnique(std::int32_t t) override;
    bool applyStateSet0(std::uint32_t n) override;
    bool applyStateSet5(std::uint32_t n) override;

    // The depth texture (one reference; null holds none), how it encodes depth (1..8), its
    // rectangle in texels (null: the whole texture; without texture 1 x 1) and the two flags.
    void setDepthTexture(CDX9Texture* texture, std::uint32_t encoding, const S_DX9_GD_RECT* rect,
                         bool fullTexture, bool rangeScaled);
    // On: refreshes the technique caches; off: empties them, so nothing is drawn.
    void setEnabled(bool on);

    bool enabled() const { return (m_flags & ENABLED) != 0; }
    std::uint32_t effectFlags() const { return m_flags; }
    CDX9Texture* depthTexture() const { return m_depthTexture; }
    std::uint32_t depthEncoding() const { return m_depthEncoding; }
    const S_DX9_GD_RECT& depthRect() const { return m_depthRect; }
    // 0: the depth bias constant is (n + f) / (f - n), else f / (f - n). 2 at construction.
    std::uint32_t projectionKind() const { return m_projectionKind; }
    void setProjectionKind(std::uint32_t kind) { m_projectionKind = kind; }
    // The technique has a vertex and a pixel program and the shader is enabled.
    bool techniqueUsable(std::uint32_t t) const;
    std::int32_t currentTechnique() const { return m_currentTechnique; }
    const S_CAMERA& cameraCopy() const { return m_camera; }
    const SFogRecord& sceneParameters() const { return m_sceneParameters; }
    const SViewRecord& lightContext() const { return m_lights; }

protected:
    // The sets of techniques with a vertex and with a pixel program, from the technique table
    // now selected (empty while disabled); the per-frame sets are emptied as well.
    void refreshTechniqueCaches();
    void clearFrameCaches();
    bool techniqueBoundThisFrame(std::uint32_t t) const;
    void markTechniqueBound(std::uint32_t t);
    // Gives the state manager its view back after begin made the copy current.
    void restoreView();

    // Words 0-1 vertex programs, 2-3 pixel programs (the first 32 bytes); words 4-7 the
    // techniques whose programs were bound in this frame.
    std::uint64_t m_techniqueCache[8] = {};
    std::int32_t m_currentTechnique = -1;
    std::uint32_t m_depthEncoding = 1;
    std::uint32_t m_projectionKind = 2;
    CDX9Texture* m_depthTexture = nullptr;
    const CDX9Texture* m_defaultTexture = nullptr;  // the render context's; not held
    const S_EFFECT_MESH* m_boundMesh = nullptr;
    S_DX9_GD_RECT m_depthRect{0, 0, 1, 1};
    std::uint32_t m_flags = 0;
    SViewRecord m_lights{};
    const SViewRecord* m_savedView = nullptr;  // the view begin replaced
    SFogRecord m_sceneParameters{};
    S_CAMERA m_camera{};
};

// The effect shader's ten own parameters ("mV2W" to "vColorScale"); tables of derived classes
// chain after it.
extern const SShaderParamTable kEffectShaderParameterTable;

class CMGFXEffectShader : public CMGFXEffectShaderBase {
public:
    // Own parameters, in this order (the effect constants 0..9).
    enum EffectConstant : std::uint32_t {
        C_VIEW_TO_WORLD,  // "mV2W": the camera's world matrix
        C_ENV_SCALE,
        C_DEPTH_DECODE,    // "vDDot"
        C_DEPTH_BIAS,      // "zbias"
        C_REVERSED_DEPTH,  // "bZReverse"
        C_DEPTH_PORT,      // "vDPort": viewport to depth texture coordinates
        C_SCENE_PORT,      // "vSPort": viewport to scene texture coordinates
        C_DOF,
        C_SHADING_CORRECTION,  // the stencil option byte
        C_COLOR_SCALE,
        EFFECT_CONSTANT_COUNT,
    };
    // Shader data older than this version word never becomes ready.
    static constexpr std::uint32_t kMinimumVersion = 0x30303334;
    static constexpr std::uint32_t kTechniqueCount = 93;  // 0..54 sprites, 55..92 meshes
    static const SShaderParamTable* ownParameterTable();

    CMGFXEffectShader() = default;
    ~CMGFXEffectShader() override;

    // Device alpha states, the base begin, the stencil mask and first reference, then the
    // effect constants. False without a render target (nothing of the frame is drawn).
    bool begin(S_EFFECT_SHADER_CONTEXT& context, const S_EFFECT_SHADER_BEGIN& frame) override;
    void end(S_EFFECT_SHADER_CONTEXT& context) override;
    // Binds the technique and sets the draw function of its batches (the empty one when it is
    // refused, for 59 and from 93 on); the scene-texture techniques first refresh the scene copy.
    bool selectTechnique(S_EFFECT_SHADER_CONTEXT& context, std::uint32_t technique) override;
    void endTechnique(S_EFFECT_SHADER_CONTEXT& context) override;
    // Mode 2: the next scene-texture technique copies the scene again.
    void resetBatchState(S_EFFECT_SHADER_CONTEXT& context) override;

    // The depth texture (or the default texture) and the scene texture at their samplers for
    // the techniques that sample them, then the base commit.
    bool commit() override;
    // Id kTextureParameter: value is the texture's record, resource the texture, which becomes
    // the scene texture. Other ids go to the base.
    void onSetParameter(std::uint32_t id, const void* value, void* resource) override;
    bool isReady() override;

    static constexpr std::uint32_t kTextureParameter = 6;

    // The scene texture (one reference; null holds none), its copy mode (0 never copied, 1 once
    // per frame, 2 also after every restart batch, 3 at every selection of a scene-texture
    // technique), its rectangle in texels (null: the whole texture) and the flag.
    void setSceneTexture(CDX9Texture* texture, std::uint32_t mode, const S_DX9_GD_RECT* rect,
                         bool fullTexture);
    CDX9Texture* sceneTexture() const { return m_sceneTexture; }
    std::uint32_t sceneMode() const { return m_sceneMode; }
    const S_DX9_GD_RECT& sceneRect() const { return m_sceneRect; }
    // Copies of the render target made so far.
    std::uint32_t sceneCopyCount() const { return m_sceneCopies; }
    // The stencil mask begin was given (0: no stencil drawing) and the next reference.
    std::uint32_t stencilMask() const { return m_beginFlags; }
    std::uint32_t stencilReference() const { return m_stencilReference; }
    const void* textureParameter() const { return m_textureParameter; }

    // Samplers of the current technique: the depth texture's (its shader texture 0 binding,
    // else 1), the scene texture's after it, the second texture's (its shader texture 1
    // binding, else after the scene texture's) and the third texture's, two above the scene's.
    std::uint32_t depthSampler() const;
    std::uint32_t sceneSampler() const { return depthSampler() + 1; }
    std::uint32_t secondSampler() const;
    std::uint32_t thirdSampler() const { return sceneSampler() + 2; }

private:
    friend struct EffectShaderDraw;

    void refreshSceneCopy();
    void writeCameraWorld();
    void writeDepthConstants();
    // False without a colour target to draw into.
    bool writeViewportConstants();

    std::uint32_t m_beginFlags = 0;
    std::uint32_t m_stencilReference = 0;
    CDX9Texture* m_sceneTexture = nullptr;
    std::uint32_t m_sceneMode = 0;
    std::uint32_t m_sceneCopies = 0;
    const void* m_textureParameter = nullptr;
    S_DX9_GD_RECT m_sceneRect{0, 0, 1, 1};
    std::uint8_t m_stencilOption = 0;
    float m_colorScale[4] = {1, 1, 1, 1};
    float m_cameraWorld[16] = {};  // "mV2W"'s storage
};

}  // namespace mgfx
