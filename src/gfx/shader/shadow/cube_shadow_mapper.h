// The cube shadow mapper: point and spot light shadows in the six faces of a cube texture, looked
// up by direction with a depth normalised by the light's range. Drawing thread only.
//
// Face k is pass k and has bit 1 << k: 0 looks along +x, 1 -x, 2 +y (up +z), 3 -y (up -z),
// 4 -z, 5 +z (the others with up +y). Each face is a 90-degree mirrored-x perspective from the
// light. Only light kinds 2 (point) and 3 (spot) do anything; other kinds leave it idle.
#pragma once

#include <cstdint>

#include "gfx/shader/shadow/shadow_mapper.h"

namespace mgfx {

class CDX9CubeTexture;

// The cube mapper's bounds for one frame. The focus box is the viewer's frustum clipped by the
// caster boxes, in world space; the relative box is it about the light, clamped to the range.
struct S_CUBE_SHADOW_BOUNDS {
    static constexpr std::uint32_t kFaces = 6;

    Vector4 focusMin{3.3e33f, 3.3e33f, 3.3e33f, 1.0f};
    Vector4 focusMax{-3.3e33f, -3.3e33f, -3.3e33f, 1.0f};
    Vector4 relativeMin{0, 0, 0, 1};
    Vector4 relativeMax{0, 0, 0, 1};
    float faceNear[kFaces] = {3.4028235e+38f, 3.4028235e+38f, 3.4028235e+38f,
                              3.4028235e+38f, 3.4028235e+38f, 3.4028235e+38f};
    float faceFar[kFaces] = {1.1754944e-38f, 1.1754944e-38f, 1.1754944e-38f,
                             1.1754944e-38f, 1.1754944e-38f, 1.1754944e-38f};
    float minimumNear = 0.0001f;
    float farLimit = 0.0f;
    Vector4 lightPosition{0, 0, 0, 1};
    std::uint32_t focusFaceMask = 0;  // faces the focus region reaches
    std::uint32_t accFaceMask = 0;    // faces with accumulated objects
};

class CCubeShadowMapper : public CShadowMapper {
public:
    static constexpr std::uint32_t kFaces = S_CUBE_SHADOW_BOUNDS::kFaces;
    // Focus-box face bits: the side of the light a face looks at.
    static constexpr std::uint32_t kFacePlusX = 1, kFaceMinusX = 2, kFacePlusY = 4, kFaceMinusY = 8,
                                   kFaceMinusZ = 16, kFacePlusZ = 32;

    static const SShaderParamTable* defaultParameterTable() { return &kCubeShadowMapperTable; }

    // Six passes, all to be cleared first.
    CCubeShadowMapper(IMemoryAllocator* allocator, CShaderParameterBlock* block);
    // Releases the cube texture; the base releases the rest.
    ~CCubeShadowMapper() override;

    // Binds the cube texture the faces are drawn into and the depth-stencil surface that goes
    // with it (one reference each; the previous ones are released; null unbinds) and marks every
    // face to be cleared, none to be drawn.
    void setCubeShadowTarget(CDX9CubeTexture* texture, CDX9Surface* companion);
    CDX9CubeTexture* cubeShadowTexture() const { return cubeTexture; }

    // Binds nothing: the cube texture comes through setCubeShadowTarget. False.
    bool setShadowTarget(CDX9Texture* texture, CDX9Surface* companion,
                         std::int32_t unused) override;
    bool reservedA(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
        return false;
    }
    void onDevice(CDX9GraphicsDevice*) override {}
    // The focus region (the viewer's frustum within the caster boxes) about the light and the
    // faces it reaches; empties boxArray. False for other light kinds or without points.
    bool fitToBoxes() override;
    // Each face with accumulated objects gets its matrix; the others keep theirs. Then the
    // depth scale, the lookup and lightViewProjection; renderMask = the faces hit.
    void finishFit() override;
    // Without a reached face finishFit runs at once and there is no callback.
    ShadowObjectCallback getAccumulateCallback(std::int32_t kind, SShadowWorkBuffer* frameAllocator,
                                               std::uint32_t count) override;
    ShadowObjectCallback getTestCallback(std::int32_t kind) override;
    // Pushes the face's surface (cleared once when dirty); with casters writes "sbias" (z the
    // depth offset), "vLit" and the face's view-projection. True when casters must be drawn.
    bool beginShadowPass(CDX9GraphicsDevice* device, std::uint32_t face) override;
    void endShadowPass(CDX9GraphicsDevice* device) override;
    // Resets the bounds; true only for light kinds 2 and 3.
    bool resetBounds() override;
    void onSceneBegin() override {}
    void onSceneEnd() override {}
    void applyToReceiver(CShader* receiver) override;

    // The per-object callbacks: the mask of faces whose pyramid the box reaches (0: rejected).
    // The accumulating one widens those faces' depth ranges.
    std::uint32_t accumulateObject(const Matrix4& box);
    std::uint32_t testObject(const Matrix4& box);

    // The depth scale f of the last fit.
    float depthScale() const { return lightLookup[0].w; }

    Matrix4 faceMatrices[kFaces];
    // (-light position, f), then (-f x nearest near, 0, 0, 0): "vLit" takes the first row,
    // receivers both.
    Vector4 lightLookup[2] = {};
    S_CUBE_SHADOW_BOUNDS cubeBounds;
    // The nearest forward distance per face of the last accumulated object (faces it missed
    // keep theirs); lastDepth takes the smallest of the faces it hit.
    float faceDepths[kFaces] = {};
    CDX9CubeTexture* cubeTexture = nullptr;  // counted

private:
    std::uint32_t classifyObject(const Matrix4& box, bool accumulate);
};

}  // namespace mgfx
