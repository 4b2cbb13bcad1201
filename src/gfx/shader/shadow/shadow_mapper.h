// The shadow mappers: a counted object with a parameter block placed after it, which renders one
// light's shadow map. Four kinds: the base mapper, the light-space perspective mapper, the cube
// mapper (its table adds one parameter to "sbias") and the cascaded mapper.
//
// Per frame the scene hands a mapper the viewer and the light, appends caster boxes to boxArray
// and fits it (fitToBoxes), runs the per-object callbacks over its objects and closes the fit
// (finishFit); then it draws each pass between beginShadowPass and endShadowPass, and receivers
// get applyToReceiver. A mapper made by a creator lives in one allocation with its block and
// goes back to its allocator with the last reference; one built elsewhere (no allocator) frees
// nothing. Drawing thread only, except the per-object callbacks, which callers serialise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/model/camera.h"
#include "gfx/model/gfx_math.h"
#include "gfx/shader/shadow/shadow_geometry.h"
#include "gfx/shader/shader_parameter_block.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CDX9Surface;
class CDX9Texture;
class CShader;
struct S_DX9_GD_SAMPLER;
struct S_DX9_GD_TEXTURE;

// An oriented caster box, the matrix the per-object callbacks take: rows 0-2 are the box axes
// scaled by the half extents, row 3 the centre with w = 1.
using SShadowCasterBox = Matrix4;

// Builds a box from its corners: with a matrix, its rows 0-2 scaled by the half extents and
// the centre transformed by it (w = 1); without one, axis-aligned rows and the centre with w
// halfway between the corners' w.
void makeShadowCasterBox(SShadowCasterBox& out, const float minCorner[4], const float maxCorner[4],
                         const float* matrix);

// A filling view over a box array (the mapper's boxArray while the scene appends to it).
struct SShadowCasterBounds {
    std::uint32_t count = 0;
    std::uint32_t capacity = 0;
    SShadowCasterBox* boxes = nullptr;
    // The space the boxes are given in (a terrain sets it to its list's matrix).
    Matrix4 matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

    // Appends a copy; false (nothing written) when the array is full.
    bool add(const SShadowCasterBox& box);
};

// A bump cursor over a block of 32-bit words (the scene's per-frame work buffer).
struct SShadowWorkBuffer {
    std::uint32_t* position = nullptr;
    std::uint32_t used = 0;
    std::uint32_t capacity = 0;

    // Takes room for bytes aligned to align bytes; null (nothing taken) when it does not fit.
    void* take(std::size_t bytes, std::size_t align);
};

inline constexpr SShaderParamDesc kShadowMapperParams[] = {
    {"sbias", SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kShadowMapperTable{nullptr, 0, 1, kShadowMapperParams};

// The cube mapper's table: "sbias", then the light parameter.
inline constexpr SShaderParamDesc kCubeShadowMapperParams[] = {
    {"vLit", SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kCubeShadowMapperTable{&kShadowMapperTable, 1, 1,
                                                          kCubeShadowMapperParams};

class CShadowMapper;
class CShaderStateManager;
struct SShaderGlobals;

// The per-object callbacks: called on the mapper with the object's box (rows 0-2 the half axes,
// row 3 the centre); non-zero when the object lies in the light volume.
using ShadowObjectCallback = std::uint32_t (CShadowMapper::*)(const Matrix4& box);

// The library's current-mapper slot: holds the mapper whose shadow pass is being drawn, between
// the pass's begin and end (the scene's shadow pass sets and clears it).
CShadowMapper*& currentShadowMapperSlot();

// The texture format class of a shadow target (none: kShadowFormatNone).
inline constexpr std::int32_t kShadowFormatNone = 0x7fffffff;
inline constexpr std::int32_t kShadowFormatDepth = 5;

class CShadowMapper : public CResource {
public:
    static constexpr std::uint32_t kMaxShadowTextures = 4;
    // The defaults the constructor writes into "sbias" unless the block already holds them.
    static constexpr float kDefaultBias[4] = {0.5f, 0.0f, 1.0f, 0.8f};

    // The default table: one "sbias".
    static const SShaderParamTable* defaultParameterTable() { return &kShadowMapperTable; }

    // allocator: where the object's memory came from (null: memory the mapper does not own);
    // block: the parameter block placed after the object, or null. Writes the "sbias" defaults.
    CShadowMapper(IMemoryAllocator* allocator, CShaderParameterBlock* block);
    // Releases every held texture and surface.
    ~CShadowMapper() override;

    // The last reference gives the allocation (object and block) back to its allocator.
    void onFinalRelease() override {
        IMemoryAllocator* allocator = m_allocator;
        void* memory = dynamic_cast<void*>(this);
        this->~CShadowMapper();
        if (allocator) allocator->free(memory);
    }

    CShaderParameterBlock* parameterBlock() const { return m_block; }
    IMemoryAllocator* allocator() const { return m_allocator; }
    // The creator's mapper type (0 base, 1 light-space perspective, 2 and 3 cube, 6 to 8
    // cascaded); the shadow-map shaders key their variations by it.
    std::int32_t mapperType = 0;

    // ---- Operations in slot order --------------------------------------------------------
    // Binds the shadow texture (with its sampler changed for shadow use) and the companion
    // surface (depth-stencil for a colour texture, optional colour target for a depth one);
    // resets both pass masks. True.
    virtual bool setShadowTarget(CDX9Texture* texture, CDX9Surface* companion, std::int32_t unused);
    // As setShadowTarget, keeping the pass masks.
    virtual bool replaceShadowTarget(CDX9Texture* texture, CDX9Surface* companion,
                                     std::int32_t unused);
    virtual bool reservedA(std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return false; }
    virtual bool reservedB(std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return false; }
    virtual void onDevice(CDX9GraphicsDevice*) {}
    // Fits the light camera to boxArray's boxes, then empties boxArray; false without points.
    virtual bool fitToBoxes();
    // Builds lightViewProjection from the accumulated bounds; renderMask from their hit flag.
    virtual void finishFit();
    // The per-object callbacks for light kind 1, 2 or 3 (null when that kind's bounds are not
    // armed, or for another kind). frameAllocator and count size per-frame stores.
    virtual ShadowObjectCallback getAccumulateCallback(std::int32_t kind,
                                                       SShadowWorkBuffer* frameAllocator,
                                                       std::uint32_t count);
    virtual ShadowObjectCallback getTestCallback(std::int32_t kind);
    // The callbacks those hand out, per light kind (directional, point, spot).
    std::uint32_t accumulateDirectional(const Matrix4& box);
    std::uint32_t testDirectional(const Matrix4& box);
    std::uint32_t accumulatePoint(const Matrix4& box);
    std::uint32_t testPoint(const Matrix4& box);
    std::uint32_t accumulateSpot(const Matrix4& box);
    std::uint32_t testSpot(const Matrix4& box);
    // Prepares the device for drawing casters into the pass; true when casters must be drawn.
    virtual bool beginShadowPass(CDX9GraphicsDevice* device, std::uint32_t pass);
    virtual void endShadowPass(CDX9GraphicsDevice* device);
    // Clears the bounds of the current light kind; true for kinds 1, 2 and 3.
    virtual bool resetBounds();
    virtual void onSceneBegin() {}
    virtual void onSceneEnd() {}
    // Writes the lookup parameters into a shader that receives shadows.
    virtual void applyToReceiver(CShader* receiver);

    // ---- Non-virtual ----------------------------------------------------------------------
    void setFilterRadius(float radius);
    static void makeTangentFrame(const Vector4& n, Vector4& t, Vector4& b);
    void computeDepthRows(const Matrix4& shadowMatrix);
    float getDepthScale() const { return filterRadius * 0.003f; }
    static std::int32_t getFormatClass(const S_DX9_GD_TEXTURE* texture);
    // "sbias" as the block holds it (the defaults without a block).
    Vector4 bias() const;
    // Writes "sbias", marking the block changed only when a component differs.
    void setBias(const Vector4& value);

    // ---- Fields ---------------------------------------------------------------------------
    std::uint32_t clearFlags = 63;
    std::uint32_t passCount = 1;
    std::uint32_t popFlags = 0;
    std::int32_t formatClass = kShadowFormatNone;
    Matrix4 lightViewProjection{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
    Vector4 filterOffsets[3] = {};
    Vector4 filterU{1, 0, 0, 0};
    Vector4 filterV{0, 0, 1, 0};
    Vector4 lightDirectionCopy{0, 1, 0, 0};
    float filterRadius = 1.0f;
    float filterTexels = 1.0f;
    std::int32_t sampleCount = 12;
    Vector4 depthRow0{0, 0, -1, 0};
    Vector4 depthRow1{0, 0, 0, 1};
    std::uint8_t depthRowsDirty = 0;
    ShadowObjectCallback accumulateCallback = nullptr;
    ShadowObjectCallback testCallback = nullptr;
    Matrix4* boxArray = nullptr;  // per frame, from the scene's frame allocator
    std::uint32_t boxCapacity = 0;
    std::uint32_t boxCount = 0;
    const S_DX9_GD_SAMPLER* samplers[kMaxShadowTextures] = {};
    CDX9Surface* companionSurfaces[kMaxShadowTextures] = {};  // counted
    CDX9Texture* shadowTextures[kMaxShadowTextures] = {};     // counted
    CDX9Texture* receiverTextures[kMaxShadowTextures] = {};   // counted
    std::uint32_t dirtyMask = 1;
    std::uint32_t renderMask = 0;
    // The viewer's camera and the light (1 directional: A the direction, w 0; 2 point and 3
    // spot: A the position; 3: B the axis).
    S_CAMERA viewCamera;
    std::int32_t lightKind = 1;
    Vector4 lightVectorA{0, -1, 0, 0};
    Vector4 lightVectorB{0, -1, 0, 0};
    float lightRange = 0.0f;      // point and spot lights
    float lightConeAngle = 0.0f;  // spot lights, radians
    float lastDepth = 0.0f;
    Matrix4 lightView{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    S_SHADOW_BOUNDS_DIRECTIONAL directionalBounds;
    S_SHADOW_BOUNDS_SPOT spotBounds;
    S_SHADOW_BOUNDS_POINT pointBounds;
    // Device state saved by a depth-texture pass.
    float savedSlopeScaleBias = 0.0f;
    float savedDepthBias = 0.0f;
    std::int32_t savedAlphaFunction = 0;
    std::int32_t savedAlphaReference = 0;
    bool savedDepthBiasEnable = false;
    std::uint8_t savedColorWrite = 0;
    std::uint8_t savedAlphaWrite = 0;
    bool depthTextureMode = false;
    float slopeBias = 0.0f;
    float constantBias = 0.0f;
    float biasDistance = -1.0f;
    std::int32_t fallbackWidth = 0;
    std::int32_t fallbackHeight = 0;
    CShadowMapper** currentMapperSlot = &currentShadowMapperSlot();

private:
    IMemoryAllocator* m_allocator;
    CShaderParameterBlock* m_block;
};

}  // namespace mgfx
