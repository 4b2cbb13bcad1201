// The post-effect system: the process-wide singleton that owns the functor registry, the
// shared full-screen quad, the sampling vertex-shader cache and the link to the render-texture
// creator; it builds post effects from ".zps" streams and sizes their render textures. Also the
// texture list that maps an effect's texture slots to real textures.
//
// Render thread only; the system's own count is plain.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CDX9HLPixelShader;
class CDX9Texture;
class CDX9VertexDeclaration;
class CDX9VertexStream;
class CPostEffect;
class CPostEffectFunctor;
class CPostEffectShader;
class CPostEffectVertexShader;
class IInputStream;
class IMemoryAllocator;
class IPostEffectFunctorCreator;
class IPostEffectTextureCreator;

class CPostEffectTextureList : public CResource {
public:
    static constexpr std::int32_t kFreeKey = 0x7FFFFFFF;

    struct Entry {
        std::int32_t key;  // texture record index; kFreeKey when free
        const char* name;
        const char* semantic;
        std::uint32_t nameHash;
        std::uint32_t semanticHash;
        CDX9Texture* texture;  // counted
    };

    // Entries follow the object in the same block (capacity of them).
    CPostEffectTextureList(IMemoryAllocator* allocator, std::uint32_t capacity, Entry* entries);
    void onFinalRelease() override;

    // Replaces the entry of key, else fills the next free one; false when the list is full.
    bool setTexture(std::int32_t key, CDX9Texture* texture, const char* name, const char* semantic);
    Entry* find(std::int32_t key) const;
    Entry* findBySemanticHash(std::uint32_t hash) const;
    Entry* findByNameHash(std::uint32_t hash) const;
    // The texture of key, no reference added; null when none.
    CDX9Texture* getTexture(std::int32_t key) const;

    std::uint32_t getCapacity() const { return m_capacity; }
    std::uint32_t getCount() const { return m_count; }
    const Entry* entry(std::uint32_t i) const { return i < m_count ? &m_entries[i] : nullptr; }

protected:
    ~CPostEffectTextureList() override;

private:
    IMemoryAllocator* m_allocator = nullptr;  // null inside an effect's block
    std::uint32_t m_capacity = 0;
    std::uint32_t m_count = 0;
    Entry* m_entries = nullptr;
};

class CPostEffectSystem : public CResource {
public:
    static constexpr std::uint32_t kQuadVertexBytes = 24;

    // The singleton; made on first use (null allocator: the graphics system's). Null when the
    // quad cannot be built.
    static CPostEffectSystem* create(IMemoryAllocator* allocator, CDX9GraphicsDevice* device);
    static CPostEffectSystem* getInstance();

    void onFinalRelease() override;  // destroy

    void setTextureCreator(IPostEffectTextureCreator* creator);
    IPostEffectTextureCreator* getTextureCreator() const { return m_textureCreator; }

    // Builds the functor of name in memory (one reference); size gets the creator's size answer.
    CPostEffectFunctor* createFunctor(void* memory, const char* name, std::uint32_t* size);
    std::uint32_t getFunctorSize(const char* name) const;
    IPostEffectFunctorCreator* getFirstCreator() const { return m_creators; }

    // A new effect with one reference from the stream, or null. baseSize: {width, height} or null.
    CPostEffect* createPostEffect(IInputStream* stream, const std::uint32_t* baseSize);
    // The render texture of texture record index of the effect's shader (one reference), or null.
    CDX9Texture* createRenderTexture(CPostEffect* effect, std::uint32_t index);
    // Sizing rule of render textures: width and height of a record with its scales and fixed
    // sizes on a base size.
    static void renderTextureSize(std::uint32_t baseWidth, std::uint32_t baseHeight,
                                  float widthScale, float heightScale, std::uint32_t fixedWidth,
                                  std::uint32_t fixedHeight, std::uint32_t* width,
                                  std::uint32_t* height);

    // The cached sampling shader of (kind, index) with one more reference, a new user shader
    // (index 256), or null.
    CPostEffectVertexShader* getVertexShader(std::uint32_t kind, std::uint32_t samplingIndex,
                                             const std::uint32_t* code, std::uint32_t codeBytes);
    // The cached shader of (kind, index), no reference added; null when none.
    CPostEffectVertexShader* findCachedVertexShader(std::uint32_t kind,
                                                    std::uint32_t samplingIndex) const;
    // Reads the compiled shaders after the data and binds them to the passes. scratch holds
    // scratchBytes; the arrays hold the shader's vertex and pixel shader counts.
    bool loadCompiledShaders(CPostEffectShader* shader, IInputStream* stream, std::uint8_t* scratch,
                             std::uint32_t scratchBytes, CPostEffectVertexShader** vertexShaders,
                             CDX9HLPixelShader** pixelShaders);

    IMemoryAllocator* getAllocator() const { return m_allocator; }
    CDX9GraphicsDevice* getDevice() const { return m_device; }
    CDX9VertexStream* getQuadStream() const { return m_quad; }
    CDX9VertexDeclaration* getQuadDeclaration() const { return m_declaration; }

private:
    CPostEffectSystem() = default;
    ~CPostEffectSystem() override;
    bool initialize();
    bool prepareEffect(CPostEffect* effect);

    IMemoryAllocator* m_allocator = nullptr;
    CDX9GraphicsDevice* m_device = nullptr;                 // counted
    IPostEffectTextureCreator* m_textureCreator = nullptr;  // counted
    IPostEffectFunctorCreator* m_creators = nullptr;
    CPostEffectVertexShader* m_bankA[9] = {};  // kind 4
    CPostEffectVertexShader* m_bankB[9] = {};  // kinds 0..3
    CDX9VertexStream* m_quad = nullptr;
    CDX9VertexDeclaration* m_declaration = nullptr;
};

}  // namespace mgfx
