// The standard post-effect functor and the simple kinds built on it: once, texture switch,
// multiple targets, depth-of-field merge, brightness-and-contrast and image-based colour
// correction; plus the pure computations they use, open for tests.
//
// Functors are built by the registry's creators inside an effect's block. Render thread only.
#pragma once

#include <cstdint>
#include <new>

#include "gfx/posteffect/posteffect_functor.h"

namespace mgfx {

class CDX9Texture;

// A float argument as an integer by truncation; NaN and values outside int32 give 0x7FFFFFFF.
std::int32_t postEffectArgumentToInt(float value);

class CPostEffectFunctorDefault : public CPostEffectFunctor {
public:
    // preRender, render, postRender; stops at the first false and answers the last result.
    bool execute(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                 CPostEffectShader* shader) override;
    // The standard pass.
    virtual bool render(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                        CPostEffectShader* shader);
    virtual bool preRender(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                           CPostEffectShader* shader);
    virtual bool postRender(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                            CPostEffectShader* shader);

protected:
    using ExtraStep = void (*)(CPostEffectParamContainer* container);
    // After a successful begin: sample offsets for the output size, parameters, textures,
    // rectangles, the extra step (may be null), constants, the quad and the end of the pass.
    bool finishPass(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                    CPostEffectShader* shader, ExtraStep extra);
    // beginPass and finishPass.
    bool standardPass(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                      CPostEffectShader* shader, ExtraStep extra);
};

// Renders once, then not again until reset.
class CPostEffectFunctorOnce : public CPostEffectFunctorDefault {
public:
    void reset() override { done = 0; }
    bool preRender(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                   CPostEffectShader* shader) override;
    bool postRender(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                    CPostEffectShader* shader) override;

    std::uint8_t done = 0;
};

// After each run swaps the record indices of the container's private render textures of
// keys A and B (ping-pong between frames).
class CPostEffectFunctorSwitchTex : public CPostEffectFunctorDefault {
public:
    void reset() override { toggle = 0; }
    void setArguments(const float* arguments) override;
    bool postRender(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                    CPostEffectShader* shader) override;

    std::uint8_t toggle = 0;
    std::uint32_t keyA = kUnset;
    std::uint32_t keyB = kUnset;
};

// Up to four simultaneous targets: the pass output and the textures of the extra keys. Targets
// 1..n-1 take target 0's colour-write flags for the pass.
class CPostEffectFunctorMRT : public CPostEffectFunctorDefault {
public:
    static constexpr std::uint32_t kMaxTargets = 4;

    void setArguments(const float* arguments) override;
    bool render(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                CPostEffectShader* shader) override;
    bool preRender(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                   CPostEffectShader* shader) override;
    bool postRender(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                    CPostEffectShader* shader) override;

    std::uint32_t targetCount = 0;
    std::uint32_t extraKeys[3] = {kUnset, kUnset, kUnset};
    std::uint8_t savedColorWrite[kMaxTargets][2] = {};  // colour, alpha
};

// What the merge weights are computed from.
struct SDofMergeInputs {
    float focusDistance;  // D
    float fieldOfView;    // vertical, radians
    float aperture;       // A
    float nearZ;          // N
    float farZ;           // F
    float screenHeight;   // H
    float minZ;           // viewport depth range
    float maxZ;
};

// The view depth texel i of n stands for (in double precision: near the far plane the terms
// nearly cancel).
double dofMergeDepth(const SDofMergeInputs& in, std::uint32_t i, std::uint32_t n);
// The weight byte of texel i of n: 127 sharp, lower in front of the focus plane, higher behind.
// A texel whose computation meets a NaN or an infinity is sharp.
std::uint8_t dofMergeWeight(const SDofMergeInputs& in, std::uint32_t i, std::uint32_t n);
// The texture format the weight textures are made with for a record's format code.
std::int32_t dofMergeWeightFormat(std::int32_t recordFormat);

// Writes a blur weight into the alpha channel of the input image.
class CPostEffectFunctorDOFMerge : public CPostEffectFunctorDefault {
public:
    ~CPostEffectFunctorDOFMerge() override;
    bool execute(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                 CPostEffectShader* shader) override;
    bool prepare(CPostEffect* effect, CPostEffectShader* shader, IPostEffectTextureCreator* creator,
                 CDX9GraphicsDevice* device) override;

    std::uint32_t current = 0;                     // 0 or 1
    CDX9Texture* weights[2] = {nullptr, nullptr};  // counted
    std::uint8_t savedColorWrite[2] = {};          // target 0: colour, alpha
    std::uint8_t colorWriteSaved = 0;              // this run changed target 0's flags

private:
    bool computeWeights(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                        CPostEffectShader* shader);
};

// Scale and offset of one channel for brightness b, contrast c and average a.
void brightnessContrastChannel(float b, float c, float a, float* scale, float* offset);
// The "z2w" vector for a near and a far plane.
void imageColorCorrectZ2W(float nearZ, float farZ, float out[4]);

class CBrightnessAndContrastFunctor : public CPostEffectFunctorDefault {
public:
    bool render(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                CPostEffectShader* shader) override;
};

class CImageBasedColorCorrectFunctor : public CPostEffectFunctorDefault {
public:
    bool render(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                CPostEffectShader* shader) override;
};

// A registry creator: its functor name, the name's hash and the system's chain link.
class CPostEffectFunctorCreatorBase : public IPostEffectFunctorCreator {
public:
    explicit CPostEffectFunctorCreatorBase(const char* functorName);
    IPostEffectFunctorCreator* getNext() override { return next; }
    void setNext(IPostEffectFunctorCreator* creator) override { next = creator; }

    const char* name;
    std::uint32_t nameHash;
    IPostEffectFunctorCreator* next = nullptr;
};

// Builds T in the given memory when asked by its name's hash.
template <class T>
class CPostEffectFunctorCreator final : public CPostEffectFunctorCreatorBase {
public:
    using CPostEffectFunctorCreatorBase::CPostEffectFunctorCreatorBase;
    CPostEffectFunctor* create(void* memory, std::uint32_t hash) override {
        if (hash != nameHash || memory == nullptr) return nullptr;
        return new (memory) T();
    }
    std::uint32_t getSize(std::uint32_t hash) override {
        return hash == nameHash ? static_cast<std::uint32_t>(sizeof(T)) : 0;
    }
};

}  // namespace mgfx
