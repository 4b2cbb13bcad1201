// A built post effect: its techniques (the ordered functors of their passes), texture list and
// shader; and the parameter container that holds one object's values and private render
// textures for an effect.
//
// The effect, its technique table, texture list, techniques and functors share one allocation
// made by CPostEffectSystem::createPostEffect. Names are matched by hashPostEffectName only.
// Render thread only.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CDX9Texture;
class CPostEffectFunctor;
class CPostEffectShader;
class CPostEffectTextureList;
class IMemoryAllocator;
struct S_DX9_GD_TEXTURE;

class CPostEffectParamContainer;

class CPostEffectTechnique : public CResource {
public:
    // Functor slots follow the object.
    CPostEffectTechnique(IMemoryAllocator* allocator, std::uint32_t index, std::uint32_t count,
                         CPostEffectFunctor** table);
    void onFinalRelease() override;

    // Puts the functor (counted) into the first empty slot; false when none is left.
    bool attach(CPostEffectFunctor* functor);
    // Runs every functor with the depth state off and the changed states restored after.
    bool render(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                CPostEffectShader* shader);

    IMemoryAllocator* allocator = nullptr;  // null inside an effect's block
    std::uint32_t index = 0x7FFFFFFF;
    std::uint32_t functorCount = 0;
    CPostEffectFunctor** functors = nullptr;

protected:
    ~CPostEffectTechnique() override;
};

class CPostEffect : public CResource {
public:
    void onFinalRelease() override;

    // A container (tag 25) with one reference, or null.
    CPostEffectParamContainer* createParamContainer(std::uint32_t extraBytes);
    // Runs technique index; true on success (false for an index outside the techniques).
    bool render(CDX9Texture* input, std::uint32_t technique, CPostEffectParamContainer* container);

    CPostEffectShader* getShader() const { return shader; }
    CPostEffectTextureList* getTextureList() const { return textureList; }
    CDX9GraphicsDevice* getDevice() const { return device; }
    CPostEffectTechnique* getTechnique(std::uint32_t i) const {
        return i < techniqueCount ? techniques[i] : nullptr;
    }

    IMemoryAllocator* allocator = nullptr;
    CDX9GraphicsDevice* device = nullptr;  // counted
    CPostEffectShader* shader = nullptr;   // counted
    std::uint32_t techniqueCount = 0;
    std::uint32_t lastTechnique = 0x7FFFFFFF;
    CPostEffectTechnique** techniques = nullptr;
    CPostEffectTextureList* textureList = nullptr;  // counted

protected:
    friend class CPostEffectSystem;
    CPostEffect() = default;
    ~CPostEffect() override;
};

// One parameter (or texture) node; the value follows the node.
struct SPostEffectParamNode {
    std::uint32_t nameHash;
    std::uint32_t semanticHash;
    std::uint32_t index;  // parameter record index (texture record index for texture nodes)
    std::uint32_t typeCode;
    std::uint32_t elementCount;
    std::uint8_t dirty;
    SPostEffectParamNode* next;
    std::uint32_t valueSize;

    void* value() { return this + 1; }
    const void* value() const { return this + 1; }
};

class CPostEffectParamContainer : public CResource {
public:
    struct RenderTexture {
        std::uint32_t recordIndex;
        CDX9Texture* texture;  // counted
        const char* name;
        const char* semantic;
    };

    void onFinalRelease() override;

    std::int32_t findParameter(const char* name) const;
    std::int32_t findParameterBySemantic(const char* semantic) const;
    bool setParameterByIndex(std::int32_t position, const void* data, std::uint32_t size);
    bool setParameterByName(const char* name, const void* data, std::uint32_t size);
    bool setParameterBySemantic(const char* semantic, const void* data, std::uint32_t size);
    bool setValue(SPostEffectParamNode* node, const void* data, std::uint32_t size);
    bool setTextureByIndex(std::int32_t position, const S_DX9_GD_TEXTURE* texture);
    bool setTextureByName(const char* name, const S_DX9_GD_TEXTURE* texture);
    bool setTextureBySemantic(const char* semantic, const S_DX9_GD_TEXTURE* texture);
    // The node's value, or null with type 0x7FFFFFFF and size 0 (outs may be null).
    const void* getParameter(const char* name, std::uint32_t* size, std::uint32_t* type,
                             std::uint32_t* elements) const;
    const void* getParameterBySemantic(const char* semantic, std::uint32_t* size,
                                       std::uint32_t* type, std::uint32_t* elements) const;
    const void* getParameterByIndex(std::int32_t position, std::uint32_t* size, std::uint32_t* type,
                                    std::uint32_t* elements) const;

    SPostEffectParamNode* getNode(std::int32_t position) const;
    SPostEffectParamNode* firstNode() const { return m_first; }
    std::uint32_t getNodeCount() const { return m_nodeCount; }
    std::uint32_t getRenderTextureCount() const { return m_renderTextureCount; }
    const RenderTexture* getRenderTexture(std::uint32_t i) const {
        return i < m_renderTextureCount ? &m_renderTextures[i] : nullptr;
    }
    CPostEffect* getEffect() const { return m_effect; }

private:
    friend class CPostEffect;
    CPostEffectParamContainer() = default;
    ~CPostEffectParamContainer() override;

    SPostEffectParamNode* addNode(std::uint32_t valueSize);
    SPostEffectParamNode* findByHash(std::uint32_t hash, bool semantic,
                                     std::int32_t* position) const;
    const void* answer(const SPostEffectParamNode* node, std::uint32_t* size, std::uint32_t* type,
                       std::uint32_t* elements) const;

    IMemoryAllocator* m_allocator = nullptr;
    std::uint8_t* m_area = nullptr;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_nodeCount = 0;
    std::uint32_t m_used = 0;
    SPostEffectParamNode* m_first = nullptr;
    SPostEffectParamNode* m_last = nullptr;
    RenderTexture* m_renderTextures = nullptr;
    std::uint32_t m_renderTextureCount = 0;
    CPostEffect* m_effect = nullptr;  // counted
};

}  // namespace mgfx
