// The vertex shaders every post-effect pass draws the shared quad through: a half-pixel
// position offset, a texture-coordinate rectangle and, for the sampling family, a table of
// texture-coordinate offsets for multi-tap filters.
//
// Sampling index 0..8 picks the family member (cached and shared by the system per bank);
// 256 is a user shader made for one pass. Render thread only.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CDX9HLVertexShader;
class CDX9VertexDeclaration;
class CDX9VertexStream;
class IMemoryAllocator;

class CPostEffectVertexShader : public CResource {
public:
    static constexpr std::uint32_t kUserSampling = 256;
    static constexpr std::uint32_t kSamplingCount = 9;
    static constexpr std::uint32_t kQuadStride = 24;

    // Releases the compiled shader, stream and declaration, then frees through the allocator.
    void onFinalRelease() override;

    // Sets the compiled shader, the declaration (when it differs) and the quad on stream 0.
    virtual void bind(CDX9GraphicsDevice* device);
    // count float4 values; the caller passes at most getOffsetRegisterCount().
    virtual void setSampleOffsets(const float* /*offsets*/, std::uint32_t /*count*/) {}
    // "g_vPosOffset" and "g_vTexParam" when the shader has them (sampling classes add theirs).
    virtual void setConstants(CDX9GraphicsDevice* device);
    virtual bool findOffsetsConstant() { return true; }
    // The M offset registers of the sampling classes; 0 for the others.
    virtual std::uint32_t getOffsetRegisterCount() const { return 0; }

    void setTexParam(float uScale, float vScale, float uOffset, float vOffset) {
        texParam[0] = uScale;
        texParam[1] = vScale;
        texParam[2] = uOffset;
        texParam[3] = vOffset;
    }

    IMemoryAllocator* allocator = nullptr;
    CDX9HLVertexShader* shader = nullptr;          // counted
    CDX9VertexStream* stream = nullptr;            // counted
    CDX9VertexDeclaration* declaration = nullptr;  // counted
    float texParam[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    float pixelOffsetX = 0.0f;
    float pixelOffsetY = 0.0f;
    std::uint32_t samplingIndex = 0;
    std::uint32_t vertexCount = 4;
    std::uintptr_t posOffsetHandle = 0;
    std::uintptr_t texParamHandle = 0;

protected:
    ~CPostEffectVertexShader() override = default;
};

template <std::uint32_t N, std::uint32_t M>
class CPostEffectVertexShaderSampling : public CPostEffectVertexShader {
public:
    static constexpr std::uint32_t kSamples = N;
    static constexpr std::uint32_t kRegisters = M;

    void setSampleOffsets(const float* values, std::uint32_t count) override {
        if (!values) return;
        if (count > M) count = M;
        for (std::uint32_t i = 0; i < count * 4; ++i) offsets[i] = values[i];
    }
    void setConstants(CDX9GraphicsDevice* device) override;
    bool findOffsetsConstant() override;
    std::uint32_t getOffsetRegisterCount() const override { return M; }

    std::uintptr_t offsetsHandle = 0;
    float offsets[M * 4] = {};
};

class CPostEffectVertexShaderSampling_1 : public CPostEffectVertexShader {};
class CPostEffectVertexShaderSampling_4 : public CPostEffectVertexShaderSampling<4, 2> {};
class CPostEffectVertexShaderSampling_8 : public CPostEffectVertexShaderSampling<8, 4> {};
class CPostEffectVertexShaderSampling_16 : public CPostEffectVertexShaderSampling<16, 8> {};
class CPostEffectVertexShaderSampling_5 : public CPostEffectVertexShaderSampling<5, 3> {};
class CPostEffectVertexShaderSampling_7 : public CPostEffectVertexShaderSampling<7, 4> {};
class CPostEffectVertexShaderSampling_9 : public CPostEffectVertexShaderSampling<9, 5> {};
class CPostEffectVertexShaderSampling_11 : public CPostEffectVertexShaderSampling<11, 6> {};
class CPostEffectVertexShaderSampling_13 : public CPostEffectVertexShaderSampling<13, 7> {};
class CPostEffectVertexShaderUser : public CPostEffectVertexShader {};

// Allocates (tag 25) and builds the family member of the sampling index (0..8 or 256) over the
// code; the quad stream and declaration gain a reference each. Null for any other index, a
// failed allocation or a failed shader creation. Missing constants leave their handles 0.
CPostEffectVertexShader* createPostEffectVertexShader(
    IMemoryAllocator* allocator, CDX9GraphicsDevice* device, std::uint32_t samplingIndex,
    const std::uint32_t* code, std::uint32_t codeBytes, CDX9VertexStream* quad,
    CDX9VertexDeclaration* declaration);

}  // namespace mgfx
