// A loaded post-effect shader stream (".zps"): its tables, the per-pass binding lists, the
// bound compiled shaders and the pass operations every functor uses at draw time.
//
// load() reads the data part of the stream and checks every count, offset and index against
// the bytes it has; the compiled shaders that follow are bound by
// CPostEffectSystem::loadCompiledShaders. Lookups by index are bounds-checked (null, false or
// -1 outside). The default-value block is the live value storage of the parameters. Render
// thread only.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CDX9HLPixelShader;
class CDX9Texture;
class CPostEffectFunctor;
class CPostEffectParamContainer;
class CPostEffectTextureList;
class CPostEffectVertexShader;
class IInputStream;
class IMemoryAllocator;
struct S_DX9_GD_BOUNDS;
struct S_DX9_GD_TEXTURE;

constexpr std::uint32_t kPostEffectHeaderSize = 100;
constexpr std::uint32_t kPostEffectVersion3100 = 0x30303133;
constexpr std::uint32_t kPostEffectVersion4100 = 0x30303134;
constexpr std::uint32_t kPostEffectTextureType = 85;
constexpr std::uint16_t kPostEffectNoKey = 0xFFFF;
constexpr std::uint32_t kPostEffectNone = 0x7FFFFFFF;

struct SPostEffectParamDesc {
    const char* name;      // null when none
    const char* semantic;  // null when none
    std::uint32_t nameHash;
    std::uint32_t semanticHash;  // hash of the semantic (0 without one)
    std::uint32_t typeCode;
    std::uint32_t elementCount;
    std::uint8_t inContainer;
    std::uint8_t inContainer2;
    std::uint32_t annotation;  // 0xFFFF none
    std::uint32_t valueSize;
    std::uint32_t valueOffset;
};

struct SPostEffectTextureDesc {
    const char* name;
    const char* semantic;
    std::uint32_t nameHash;
    std::uint32_t semanticHash;
    std::uint32_t kind;
    std::uint32_t formatIndex;  // 0xFFFF none
};

struct SPostEffectFormatDesc {
    std::int32_t format;
    std::uint32_t fixedWidth;
    std::uint32_t fixedHeight;
    float widthScale;
    float heightScale;
    std::uint8_t flags[3];
};

struct SPostEffectTechniqueDesc {
    const char* name;
    std::uint32_t nameHash;
    std::uint32_t firstPass;
    std::uint32_t passCount;
};

struct SPostEffectPassSetup {
    const char* functorName;  // null: the pass has no functor
    float arguments[4];
    std::uint16_t outputKey;  // 0xFFFF none
    std::uint16_t inputKey;   // 0xFFFF none
    std::uint32_t clearColor;
    std::uint8_t clear;
    std::uint8_t clearOnce;
    std::int16_t targetMarginX, targetMarginY, sourceMarginX, sourceMarginY;
    std::uint32_t sampleOffsetParam;  // 0x7FFFFFFF none
    std::uint8_t links[4];            // 255 none
};

struct SPostEffectParamBinding {
    std::uint16_t parameter;
    std::uint16_t elements;
    std::uint32_t typeCode;
    std::uintptr_t pixelHandle;   // 0 when the pixel shader lacks the name
    std::uintptr_t vertexHandle;  // 0 when the vertex shader lacks the name
};

struct SPostEffectSamplerBinding {
    std::uint16_t sampler;
    std::uint16_t found;
    std::uint32_t samplerRegister;
};

struct SPostEffectRuntimePass {
    std::uint32_t unused[2];
    CDX9HLPixelShader* pixelShader;  // counted
    std::uint32_t parameterCount;
    std::uint32_t samplerCount;
    SPostEffectParamBinding* parameters;
    SPostEffectSamplerBinding* samplers;
    CPostEffectVertexShader* vertexShader;  // counted
};

class CPostEffectShader : public CResource {
public:
    static constexpr std::uint32_t kMaxOutputs = 4;
    static constexpr std::uint32_t kMaxPasses = 96;
    static constexpr std::uint32_t kMaxPasses3100 = 32;

    // An empty shader with one reference (tag 25), or null; a null allocator means the
    // graphics system's. The device gains a reference.
    static CPostEffectShader* create(IMemoryAllocator* allocator, CDX9GraphicsDevice* device);
    void onFinalRelease() override;

    // Reads and resolves the data part; false on any fault of the stream.
    bool load(IInputStream* stream);

    void setBaseSize(std::uint32_t width, std::uint32_t height);
    bool getBaseSize(std::uint32_t* width, std::uint32_t* height) const;

    // ---- Tables --------------------------------------------------------------------------------
    std::uint32_t getVersion() const { return m_version; }
    std::uint32_t getParameterCount() const { return m_paramCount; }
    std::uint32_t getTextureCount() const { return m_textureCount; }
    std::uint32_t getFormatCount() const { return m_formatCount; }
    std::uint32_t getSamplerCount() const { return m_samplerCount; }
    std::uint32_t getPassCount() const { return m_passCount; }
    std::uint32_t getTechniqueCount() const { return m_techniqueCount; }
    std::uint32_t getVertexShaderCount() const { return m_vertexShaderCount; }
    std::uint32_t getPixelShaderCount() const { return m_pixelShaderCount; }
    std::uint32_t getLargestShaderSize() const { return m_largestShader; }

    // The string at a string offset; null unless it ends inside the string area.
    const char* getString(std::uint32_t offset) const;
    bool getParameterDesc(std::uint32_t index, SPostEffectParamDesc* out) const;
    // The live value of parameter index (its value size bytes), or null.
    const void* getParameterValue(std::uint32_t index) const;
    void* getParameterValue(std::uint32_t index);
    // Parameter record index by name or semantic hash, or -1.
    std::int32_t findParameter(const char* name) const;
    std::int32_t findParameterBySemantic(const char* semantic) const;
    bool getTextureDesc(std::uint32_t index, SPostEffectTextureDesc* out) const;
    bool getFormatDesc(std::uint32_t index, SPostEffectFormatDesc* out) const;
    bool getTechniqueDesc(std::uint32_t index, SPostEffectTechniqueDesc* out) const;
    // Technique index by name hash, or -1.
    std::int32_t findTechnique(const char* name) const;
    // Pass-setup record of runtime pass k (technique's first pass + pass number).
    bool getPassSetup(std::uint32_t k, SPostEffectPassSetup* out) const;
    bool getPassSetup(std::uint32_t technique, std::uint32_t pass, SPostEffectPassSetup* out) const;
    // The three mask words of the usage entry (technique, parameter / sampler).
    bool getParameterMask(std::uint32_t technique, std::uint32_t parameter,
                          std::uint32_t out[3]) const;
    bool getSamplerMask(std::uint32_t technique, std::uint32_t sampler, std::uint32_t out[3]) const;
    // The runtime pass record k, or null.
    const SPostEffectRuntimePass* getRuntimePass(std::uint32_t k) const;
    // Runtime index of (technique, pass), or -1.
    std::int32_t getPassIndex(std::uint32_t technique, std::uint32_t pass) const;
    // The output texture key of the pass's setup, or -1.
    std::int32_t getOutputKey(std::uint32_t technique, std::uint32_t pass) const;
    // The texture key (output key) of the technique's pass that link l of the pass names, or -1.
    std::int32_t getLinkedOutputKey(std::uint32_t technique, std::uint32_t pass,
                                    std::uint32_t link) const;
    // The four linked-pass bytes a pass's functor receives (255 none, or a link outside the
    // technique's passes).
    bool getPassLinks(std::uint32_t technique, std::uint32_t pass, std::uint8_t out[4]) const;
    // The record indices of a pass's vertex and pixel shaders (4 bytes each).
    bool getPassShaderIndices(std::uint32_t k, std::uint32_t* vertex, std::uint32_t* pixel) const;
    // The texture record of the texture-pointer array entry i (null when none).
    const S_DX9_GD_TEXTURE* getTexturePointer(std::uint32_t i) const;

    // ---- Pass operations ---------------------------------------------------------------------
    bool beginPass(CPostEffectFunctor* functor, std::uint32_t technique, std::uint32_t pass);
    // targets: up to four output textures (count of them), or null for the caller's target.
    bool beginPassToTarget(CPostEffectFunctor* functor, std::uint32_t technique, std::uint32_t pass,
                           CDX9Texture* const* targets, std::uint32_t count, bool clearAllowed);
    void setParameters(CPostEffectParamContainer* container);
    void bindTextures(CPostEffectTextureList* list);
    // Puts a texture record into texture-pointer entry i (entries past the count are ignored).
    void setTexturePointer(std::uint32_t i, const S_DX9_GD_TEXTURE* record);
    void commitRects(const S_DX9_GD_BOUNDS* source, const S_DX9_GD_BOUNDS* target);
    void setTexCoordRect(float uL, float vT, float uR, float vB);
    // A size not above 0 stands for the standard size (output, base-size override, screen).
    void setSampleOffsets(float width, float height);
    void applyConstants();
    void drawQuad();
    bool endPass();
    void setBlendOverride(std::uint8_t alphaBlendEnable, std::uint32_t blendWord);
    void setAlphaTestOverride(std::uint8_t enable, std::uint8_t reference,
                              std::uint32_t comparison);
    bool setValueByName(const char* name, const void* data, std::uint32_t size);
    bool setValueBySemantic(const char* semantic, const void* data, std::uint32_t size);

    std::int32_t getCurrentPass() const { return m_currentPass; }
    CPostEffectFunctor* getCurrentFunctor() const { return m_currentFunctor; }
    std::uint32_t getOutputCount() const { return m_outputCount; }
    CDX9Texture* getOutput(std::uint32_t i) const {
        return i < m_outputCount ? m_outputs[i] : nullptr;
    }
    CDX9GraphicsDevice* getDevice() const { return m_device; }
    IMemoryAllocator* getAllocator() const { return m_allocator; }

    // Used by the system while binding the compiled shaders.
    SPostEffectRuntimePass* runtimePass(std::uint32_t k);
    std::uint32_t getSamplerNameOffset(std::uint32_t sampler) const;
    // The texture record index of a sampler's sampler-state record, or -1.
    std::int32_t getSamplerTexture(std::uint32_t sampler) const;

private:
    CPostEffectShader() = default;
    ~CPostEffectShader() override;
    friend class CPostEffectSystem;

    bool parseTables(std::uint32_t bodySize);
    bool buildRuntime();
    bool setValueByHash(std::uint32_t hash, bool semantic, const void* data, std::uint32_t size);
    const std::uint8_t* record(const std::uint8_t* base, std::uint32_t count, std::uint32_t size,
                               std::uint32_t index) const;
    std::uint32_t maskWord(const std::uint8_t* table, std::uint32_t columns,
                           std::uint32_t technique, std::uint32_t column, std::uint32_t word) const;
    void releaseOutputs();

    IMemoryAllocator* m_allocator = nullptr;
    CDX9GraphicsDevice* m_device = nullptr;  // counted
    std::uint8_t* m_data = nullptr;          // the body (tag 25)
    std::uint8_t* m_runtime = nullptr;       // pointers, runtime passes, bindings (tag 25)
    std::uint8_t m_header[kPostEffectHeaderSize] = {};
    std::uint32_t m_version = 0;
    std::uint32_t m_stringSize = 0;
    const std::uint8_t* m_strings = nullptr;
    std::uint32_t m_paramCount = 0;
    std::uint8_t* m_params = nullptr;
    std::uint32_t m_annotationCount = 0;
    std::uint8_t* m_annotations = nullptr;
    std::uint32_t m_defaultSize = 0;
    std::uint8_t* m_defaults = nullptr;
    std::uint32_t m_textureCount = 0;
    std::uint8_t* m_textures = nullptr;
    std::uint32_t m_formatCount = 0;
    std::uint8_t* m_formats = nullptr;
    std::uint32_t m_samplerCount = 0;
    std::uint8_t* m_samplers = nullptr;
    std::uint8_t* m_samplerStates = nullptr;
    const S_DX9_GD_TEXTURE** m_texturePointers = nullptr;
    std::uint32_t m_passCount = 0;
    SPostEffectRuntimePass* m_runtimePasses = nullptr;
    std::uint8_t* m_passes = nullptr;
    std::uint8_t* m_passSetups = nullptr;
    std::uint8_t* m_renderStates = nullptr;
    std::uint32_t m_techniqueCount = 0;
    std::uint8_t* m_techniques = nullptr;
    std::uint8_t* m_paramMasks = nullptr;
    std::uint8_t* m_samplerMasks = nullptr;
    std::uint32_t m_maskEntrySize = 16;
    std::uint32_t m_vertexShaderCount = 0;
    std::uint32_t m_pixelShaderCount = 0;
    std::uint32_t m_largestShader = 0;
    std::int32_t m_currentPass = -1;
    CDX9Texture* m_outputs[kMaxOutputs] = {};  // counted
    std::uint32_t m_outputCount = 0;
    CPostEffectFunctor* m_currentFunctor = nullptr;  // counted
    std::uint8_t m_scissor = 0;
    std::uint8_t m_hasBaseSize = 0;
    std::uint32_t m_baseWidth = 0;
    std::uint32_t m_baseHeight = 0;
    std::uint8_t m_blendOverride = 0;
    std::uint8_t m_blendEnable = 0;
    std::uint32_t m_blendWord = 0x554400;
    std::uint8_t m_alphaTestOverride = 0;
    std::uint8_t m_alphaTestEnable = 0;
    std::uint8_t m_alphaReference = 0;
    std::uint32_t m_alphaComparison = 0;
};

}  // namespace mgfx
