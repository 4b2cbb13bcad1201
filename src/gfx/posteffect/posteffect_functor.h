// Post-effect functors: the object that carries out one pass of a technique, and the creators
// that build a functor kind by the hash of its name inside an effect's block.
//
// A functor lives in its effect's allocation (allocator null) and dies with it. Render thread
// only.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CPostEffect;
class CPostEffectParamContainer;
class CPostEffectShader;
class CPostEffectTextureList;
class IMemoryAllocator;
class IPostEffectTextureCreator;

class CPostEffectFunctor : public CResource {
public:
    static constexpr std::uint32_t kUnset = 0x7FFFFFFF;
    static constexpr std::uint8_t kNoLink = 255;

    ~CPostEffectFunctor() override;

    // Runs the pass; every time the technique renders.
    virtual bool execute(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                         CPostEffectShader* shader) = 0;
    // Once per effect, after its shared render textures exist.
    virtual bool prepare(CPostEffect* effect, CPostEffectShader* shader,
                         IPostEffectTextureCreator* creator, CDX9GraphicsDevice* device);
    virtual void reset() {}
    // The four float arguments of the pass's own setup record, once when the effect is built.
    virtual void setArguments(const float* /*arguments*/) {}

    // Runs the destructor; frees through the allocator when the functor has one.
    void onFinalRelease() override;

    // Takes a reference on the list (the previous one released).
    void attach(CPostEffectTextureList* list, std::uint32_t technique, std::uint32_t pass,
                const std::uint8_t* links);

    CPostEffectTextureList* textureList = nullptr;  // counted
    std::uint32_t technique = kUnset;
    std::uint32_t pass = kUnset;  // within the technique
    std::uint8_t links[4] = {kNoLink, kNoLink, kNoLink, kNoLink};
    IMemoryAllocator* allocator = nullptr;  // null inside an effect's block
};

class IPostEffectFunctorCreator {
public:
    virtual ~IPostEffectFunctorCreator() = default;
    // Constructs the functor in memory when the hash is this creator's; null otherwise.
    virtual CPostEffectFunctor* create(void* memory, std::uint32_t nameHash) = 0;
    // The functor's object size when the hash is this creator's; 0 otherwise.
    virtual std::uint32_t getSize(std::uint32_t nameHash) = 0;
    virtual IPostEffectFunctorCreator* getNext() = 0;
    virtual void setNext(IPostEffectFunctorCreator* next) = 0;
};

// The twelve static creators in registry order (the order the system links them).
constexpr std::uint32_t kPostEffectFunctorCreators = 12;
IPostEffectFunctorCreator* const* postEffectFunctorCreators();

}  // namespace mgfx
