// The shader object: one loaded shader file with its selected state-table entries, variation and
// technique, the constant maps of its compiled shaders, its own and external parameter blocks,
// its texture slots and sampler routing.
//
// A shader lives in one allocation (object, own block, constant-map arrays, variation keys) made
// by createShader and freed when its count reaches zero. Status bits record what changed; commit
// does the work in a fixed order. Used by the drawing thread only; the device and state manager
// references are taken and dropped under the system lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "gfx/shader/shader_file.h"
#include "gfx/shader/shader_parameter_block.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CDX9TexContext;
class CShaderStateManager;
struct S_DX9_GD_TEXTURE;

// One entry of a half of the sampler binding table.
struct SShaderSamplerRoute {
    std::int32_t samplerRegister;  // 16: none
    std::int32_t coordinateSlot;   // 8: none
    std::int32_t routedRecord;
    const char* name;
};

// Two halves of 64 entries, indexed by binding code (see shaderBindingIndex).
struct SShaderSamplerBindingTable {
    static constexpr std::uint32_t kEntries = 64;
    SShaderSamplerRoute halves[2][kEntries];
    std::uint16_t highestSlot;  // highest coordinate slot used, plus one
    std::uint8_t routingNeeded;

    void reset();
};

// Entry of a half for a binding code: codes 0..55 and 128..135; -1 for any other code.
inline std::int32_t shaderBindingIndex(std::uint32_t code) {
    if (code <= 55) return static_cast<std::int32_t>(code);
    if (code >= 128 && code <= 135) return static_cast<std::int32_t>(code - 128 + 56);
    return -1;
}

// A parameter request of setParameters: the caller's record with a handle hint and a name.
struct SShaderParamRequest {
    std::uint16_t handle;  // hint in, resolved handle out (0xFFFF: not found)
    std::uint16_t reserved;
    std::uint32_t callerWord;
    const char* name;
    const void* callerData;
};
static_assert(sizeof(SShaderParamRequest) == 24);

// What a shader is made from.
struct SShaderCreateInfo {
    CDX9GraphicsDevice* device = nullptr;
    IMemoryAllocator* allocator = nullptr;  // null: the system's
    CShaderFile* data = nullptr;
    const SShaderParamTable* ownTable = nullptr;  // null: no own block
    std::uint32_t externalCount = 0;
    CShaderParameterBlock* const* externals = nullptr;
    CShaderStateManager* stateManager = nullptr;  // null: the shared one
};

class CShader : public CResource {
public:
    enum Status : std::uint32_t {
        ITEM_MAJOR = 0x1,
        DEPTH_STAGES = 0x2,
        RESOLVE_AT_ONCE = 0x4,
        MAPS_NEEDED = 0x8,
        TECHNIQUES_STALE = 0x10,
        VARIATION_PENDING = 0x20,
        STAGE_TEXTURES_STALE = 0x40,
        STAGE_LAYOUT_CHANGED = 0x80,
        BINDINGS_CHANGED = 0x100,
        COORDINATES_DIRTY = 0x200,
        SHADOW_TEXTURES = 0x400,
        IN_DECORATED_COMMIT = 0x800,
        PREVIOUS_MATRICES = 0x1000,
    };
    static constexpr std::uint32_t kTextureSlots = 16;
    static constexpr std::uint32_t kExternalBlocks = 4;
    static constexpr std::uint32_t kLayoutBytes = 200;
    static constexpr std::int32_t kNoSampler = 16;
    static constexpr std::int32_t kNoCoordinate = 8;

    // The texture-slot marker that leaves a stage alone.
    static const S_DX9_GD_TEXTURE* unmanaged();

    struct Selection {
        std::int32_t index;  // -1: the table is empty
        bool exact;
    };

    CShader();
    ~CShader() override;
    void onFinalRelease() override { destroy(); }

    bool initialize(CDX9GraphicsDevice* device, IMemoryAllocator* allocator, CShaderFile* data,
                    void* ownMemory, const SShaderParamTable* ownTable, std::uint32_t externalCount,
                    CShaderParameterBlock* const* externals, SShaderConstantMap** vertexMaps,
                    SShaderConstantMap** pixelMaps, std::uint8_t* keyMemory,
                    CShaderStateManager* stateManager);
    bool createAllConstantTables();

    // ---- Virtual operations ----------------------------------------------------------------
    virtual bool queryResource() const { return false; }
    virtual void destroy();
    virtual void releaseConstantTables();
    virtual Selection selectStateSet0(const S_SHADER_STATE0& key);
    virtual Selection selectStateSet1(std::uint32_t key);
    virtual Selection selectStateSet2(const S_SHADER_STATE2& key);
    virtual Selection selectStateSet3(const S_SHADER_STATE3& key);
    virtual Selection selectStateSet4(const S_SHADER_STATE4& key);
    virtual Selection selectStateSet5(const S_SHADER_STATE5& key);
    virtual bool activate();
    virtual void detachTextureSet();
    virtual std::uint32_t getTechniqueCount() const;
    virtual void endItem() {}
    virtual bool setTechnique(std::int32_t t);
    virtual void clearTechnique() { m_technique = -1; }
    virtual bool commit();
    virtual bool setItemParameter(std::int32_t /*handle*/, const void* /*data*/,
                                  const char* /*name*/) {
        return false;
    }
    virtual bool wantsPreviousMatrices() const { return (m_status & PREVIOUS_MATRICES) != 0; }
    virtual bool query() const { return false; }
    // The accessory of this name in the shader's chain, or null.
    virtual void* findAccessory(const char* /*name*/) { return nullptr; }
    virtual std::uint32_t getListItemCount(const std::uint8_t* record) const;
    virtual std::uint32_t getListItem(char* dst, std::size_t dstSize, const std::uint8_t* record,
                                      std::uint32_t n) const;
    virtual const char* getName() const;
    virtual void setParameters(std::uint32_t count, SShaderParamRequest* requests);
    virtual void onSetParameter(std::uint32_t /*id*/, const void* /*value*/, void* /*resource*/) {}
    virtual void notifySetParameter(std::uint32_t id, const void* value, void* resource) {
        onSetParameter(id, value, resource);
    }
    virtual bool isReady() { return true; }
    virtual void bindTechniqueParameters(SShaderSamplerBindingTable& table);
    virtual void onNoVariation() {}
    virtual bool acceptVariation(const std::uint8_t* /*record*/, const std::uint8_t* /*pending*/) {
        return true;
    }
    virtual bool applyStateSet0(std::uint32_t n);
    virtual bool applyStateSet1(std::uint32_t n);
    virtual bool applyStateSet2(std::uint32_t n);
    virtual bool applyStateSet3(std::uint32_t n);
    virtual bool applyStateSet4(std::uint32_t n);
    virtual bool applyStateSet5(std::uint32_t n);
    virtual bool selectVariation(std::uint32_t n);

    // ---- Selection by index ----------------------------------------------------------------
    // False without data or for an index not below the count; true at once for the selected one.
    bool selectStateSetIndex(std::uint32_t table, std::uint32_t index);
    bool selectVariationIndex(std::uint32_t index);
    void selectBestVariation();
    // Pending variation keys (null without variations); setting them takes requestVariation.
    std::uint8_t* pendingKeys() { return m_pendingKeys; }
    const std::uint8_t* currentKeys() const { return m_currentKeys; }
    void requestVariation() { m_status |= VARIATION_PENDING; }

    // ---- Variation keys: 32-bit words, key 0 first ---------------------------------------------
    // Key k of a key record of this shader's data; 0 past the record or without one.
    std::uint32_t keyOf(const std::uint8_t* record, std::uint32_t k) const;
    std::uint32_t currentKey(std::uint32_t k) const { return keyOf(m_currentKeys, k); }
    std::uint32_t pendingKey(std::uint32_t k) const { return keyOf(m_pendingKeys, k); }
    // Writes pending key k (nothing past the record); a change asks for a new variation and
    // answers true.
    bool setPendingKey(std::uint32_t k, std::uint32_t value);
    // The best variation when the keys changed, then the technique row of the selection.
    void settleVariation();

    // ---- The material record ----------------------------------------------------------------
    // The stage layout a draw hands over is the material record: its routed records (from the
    // stage count to the record count) are the material's texture entries, each of a texture
    // kind (its binding code A or B), with its texture index (the entry's value) and its
    // texture type (the record's operation word); the layout's word at +6 holds the flags.
    // Only bit 8 of the option flags is read, so it travels in bit 15 of the same word.
    enum MaterialFlags : std::uint32_t {
        MATERIAL_HAS_OPTIONS = 0x100,
        MATERIAL_SWITCH_BY_TEXTURES = 0x2000,
        MATERIAL_OPTION_BIT8 = 0x8000,
    };
    struct SMaterialTexture {
        std::int32_t record;              // the layout record, -1: the material has none
        std::int32_t index;               // its texture index (signed), the entry's value
        std::uint32_t type;               // its texture type
        const S_DX9_GD_TEXTURE* texture;  // from the texture set; null when none
    };
    std::uint32_t materialFlags() const;
    bool materialSwitchesByTextures() const {
        return (materialFlags() & MATERIAL_SWITCH_BY_TEXTURES) != 0;
    }
    // Option flags present with bit 8 set (a material without options counts as not set).
    bool materialOptionBit8() const {
        const std::uint32_t f = materialFlags();
        return (f & MATERIAL_HAS_OPTIONS) && (f & MATERIAL_OPTION_BIT8);
    }
    // The first texture entry of the kind; record -1 (and the rest zero) when there is none.
    SMaterialTexture materialTexture(std::uint32_t kind) const;
    // The value an entry is compared with: 0 for a material without records, else the texture
    // index of record 0.
    std::int32_t materialReferenceValue() const;
    // The sampler stage the current technique gives a texture kind (first half of the binding
    // table); kNoSampler when it uses none.
    std::int32_t stageOfKind(std::uint32_t kind) const;
    // The first stage after the material's own, its sphere map, shadow and listed samplers.
    std::uint32_t firstExtraStage() const { return m_totalSamplers; }

    // ---- Techniques --------------------------------------------------------------------------
    void resolveTechniqueTable();
    void selectTechniqueBindings(std::int32_t t);
    bool bindTechniqueShaders(std::int32_t t);
    bool bindConstantTables();

    // ---- Draw-time state ---------------------------------------------------------------------
    // A 200-byte texture-stage layout with its texture set (one reference taken) and an offset
    // added to every record's texture index; answers matchStageLayout's answer or true.
    bool applySceneState(const std::uint8_t* layout, CDX9TexContext* textureSet,
                         std::int32_t textureOffset);
    bool matchStageLayout(const std::uint8_t* layout, CDX9TexContext* textureSet);
    // material: diffuse, ambient, specular, emissive (four floats each); may be null.
    bool applyDrawStateWord(std::uint32_t word, const float* material);
    bool applyModeState(std::uint32_t weights, std::uint32_t bones, std::uint32_t requestFlags,
                        std::uint32_t fourth);
    void setWantsPreviousMatrices(bool on) {
        if (on)
            m_status |= PREVIOUS_MATRICES;
        else
            m_status &= ~std::uint32_t{PREVIOUS_MATRICES};
    }
    // The two halves of the base commit: the material step (stage textures, technique row,
    // routing, shadow textures, coordinates, then every managed texture slot to the device)
    // and the constant step (missing maps, lights, the state manager's upload; its answer).
    void bindMaterialState();
    bool commitConstants();
    // The stage steps of commit.
    std::uint32_t layoutStages();
    std::uint32_t layoutDepthStages();
    void routeLayoutStages();
    void bindShadowTextures();
    void uploadStageCoordinates();
    const std::uint8_t* stageLayout() const { return m_layout; }
    float stageCoordinate(std::uint32_t i) const { return i < 16 ? m_stageCoordinates[i] : 0.0f; }
    std::uint32_t stageResult() const { return m_stageResult; }

    // ---- Parameters --------------------------------------------------------------------------
    bool setParameterByName(const char* name, std::int32_t type, std::uint32_t count,
                            const void* data);
    bool setParameter(std::int32_t handle, std::int32_t type, std::uint32_t count, const void* data,
                      const char* name);
    // The index of a name in the own parameter block's table; -1 without an own block or name.
    std::int32_t ownParameterIndex(const char* name) const;
    bool addParameterBlock(CShaderParameterBlock* block);
    CShaderParameterBlock* findParameterBlockOf(const SShaderParamTable* description) const;

    // ---- Plain getters -------------------------------------------------------------------------
    CShaderFile* data() const { return m_data; }
    CDX9GraphicsDevice* device() const { return m_device; }
    CShaderStateManager* stateManager() const { return m_stateManager; }
    CShaderParameterBlock* ownBlock() const { return m_ownBlock; }
    // The handle tables of the file's vertex and pixel shaders (in the shader's allocation).
    SShaderConstantMap* const* vertexMapTable() const { return m_vertexMaps; }
    SShaderConstantMap* const* pixelMapTable() const { return m_pixelMaps; }
    CShaderParameterBlock* externalBlock(std::uint32_t i) const {
        return i < kExternalBlocks ? m_external[i] : nullptr;
    }
    std::uint32_t status() const { return m_status; }
    void setStatus(std::uint32_t bits) { m_status |= bits; }
    void clearStatus(std::uint32_t bits) { m_status &= ~bits; }
    std::uint32_t presence() const { return m_presence; }
    bool hasTable(std::uint32_t k) const { return (m_presence >> (2 * k)) & 1; }
    bool hasSeveral(std::uint32_t k) const { return (m_presence >> (2 * k + 1)) & 1; }
    std::int32_t technique() const { return m_technique; }
    std::uint32_t selectedIndex(std::uint32_t k) const { return k < 7 ? m_selected[k] : 0; }
    const S_SHADER_STATE0& state0() const { return m_state0; }
    std::uint32_t state1() const { return m_state1; }
    const S_SHADER_STATE2& state2() const { return m_state2; }
    const S_SHADER_STATE3& state3() const { return m_state3; }
    const S_SHADER_STATE4& state4() const { return m_state4; }
    const S_SHADER_STATE5& state5() const { return m_state5; }
    const SShaderConstantMap* vertexMap(std::uint32_t n) const;
    const SShaderConstantMap* pixelMap(std::uint32_t n) const;
    const S_DX9_GD_TEXTURE* textureSlot(std::uint32_t i) const {
        return i < kTextureSlots ? m_textures[i] : nullptr;
    }
    void setTextureSlot(std::uint32_t i, const S_DX9_GD_TEXTURE* t) {
        if (i < kTextureSlots) m_textures[i] = t;
    }
    // Empties the texture slots that hold a texture of the set (before the shader lets it go,
    // so that no slot outlives the set).
    void clearSlotsOf(const CDX9TexContext* set);
    const char* samplerName(std::uint32_t i) const {
        return i < kTextureSlots ? m_samplerNames[i] : nullptr;
    }
    const SShaderSamplerBindingTable& samplerBindings() const { return m_bindings; }
    std::uint32_t bindingList() const { return m_bindingList; }
    std::uint32_t stageSamplerCount() const { return m_stageSamplers; }
    std::int32_t firstShadowSampler() const { return m_firstShadow; }
    std::uint32_t shadowSamplerCount() const { return m_shadowCount; }
    std::uint32_t totalSamplerCount() const { return m_totalSamplers; }
    const std::uint8_t* techniqueTable() const { return m_techniqueTable; }
    CDX9TexContext* textureSet() const { return m_textureSet; }

protected:
    void buildSamplerNames();
    void applyEntry(std::uint32_t k, std::uint32_t n);

    IMemoryAllocator* m_allocator = nullptr;
    CDX9GraphicsDevice* m_device = nullptr;
    CShaderFile* m_data = nullptr;
    CShaderStateManager* m_stateManager = nullptr;
    CShaderParameterBlock* m_ownBlock = nullptr;
    CShaderParameterBlock* m_external[kExternalBlocks] = {};
    SShaderConstantMap** m_vertexMaps = nullptr;
    SShaderConstantMap** m_pixelMaps = nullptr;
    const S_DX9_GD_TEXTURE* m_textures[kTextureSlots] = {};
    const char* m_samplerNames[kTextureSlots] = {};
    SShaderSamplerBindingTable m_bindings{};
    std::uint8_t m_layout[kLayoutBytes] = {};
    float m_stageCoordinates[16] = {};
    std::uint32_t m_stageResult = 0;
    std::uint32_t m_bindingList = 0;  // offset in the data; 0: none
    CDX9TexContext* m_textureSet = nullptr;
    std::uint32_t m_presence = 0;
    S_SHADER_STATE0 m_state0{};
    std::uint32_t m_state1 = 0;
    S_SHADER_STATE2 m_state2{};
    S_SHADER_STATE3 m_state3{};
    S_SHADER_STATE4 m_state4{};
    S_SHADER_STATE5 m_state5{};
    std::uint8_t* m_currentKeys = nullptr;
    std::uint8_t* m_pendingKeys = nullptr;
    std::uint32_t m_stageSamplers = 0;
    std::int32_t m_firstShadow = -1;
    std::uint32_t m_shadowCount = 0;
    std::uint32_t m_totalSamplers = 0;
    std::uint32_t m_selected[7] = {};
    const std::uint8_t* m_techniqueTable = nullptr;
    std::int32_t m_technique = -1;
    std::uint32_t m_status = 0;

private:
    bool writeSlot(CShaderParameterBlock* block, std::int32_t handle, std::int32_t type,
                   std::uint32_t count, const void* data);
    bool fillMap(SShaderConstantMap* map, void* compiled, bool vertex);
    bool createVertexMap(std::uint32_t n);
    bool createPixelMap(std::uint32_t n);
};

namespace shader_detail {
constexpr std::size_t alignUp(std::size_t n) { return (n + 15) & ~std::size_t{15}; }
void* allocateShader(IMemoryAllocator*& allocator, std::size_t bytes);
void freeShaderMemory(IMemoryAllocator* allocator, void* memory);
}  // namespace shader_detail

// Makes a shader of class T (default-constructible, derived from CShader) in one allocation
// with its own block, constant-map arrays and key buffers, and initialises it. Count 1, or null
// (nothing kept) when memory fails or initialisation refuses.
template <class T = CShader>
T* createShader(const SShaderCreateInfo& info) {
    using shader_detail::alignUp;
    std::size_t ownBytes = info.ownTable ? CShaderParameterBlock::bytesFor(info.ownTable) : 0;
    if (info.ownTable && ownBytes == 0) return nullptr;
    const std::uint32_t vertexCount = info.data ? info.data->vertexShaderCount() : 0;
    const std::uint32_t pixelCount = info.data ? info.data->pixelShaderCount() : 0;
    const std::uint32_t keyBytes = info.data ? info.data->variationBytes() : 0;
    const std::size_t ownAt = alignUp(sizeof(T));
    const std::size_t vertexAt = ownAt + alignUp(ownBytes);
    const std::size_t pixelAt = vertexAt + sizeof(SShaderConstantMap*) * vertexCount;
    const std::size_t keyAt = alignUp(pixelAt + sizeof(SShaderConstantMap*) * pixelCount);
    const std::size_t total = keyAt + 2 * std::size_t{keyBytes};
    IMemoryAllocator* allocator = info.allocator;
    auto* memory = static_cast<unsigned char*>(shader_detail::allocateShader(allocator, total));
    if (!memory) return nullptr;
    T* shader = new (memory) T();
    shader->addRef();
    if (!shader->initialize(info.device, allocator, info.data,
                            info.ownTable ? memory + ownAt : nullptr, info.ownTable,
                            info.externalCount, info.externals,
                            reinterpret_cast<SShaderConstantMap**>(memory + vertexAt),
                            reinterpret_cast<SShaderConstantMap**>(memory + pixelAt),
                            keyBytes ? memory + keyAt : nullptr, info.stateManager)) {
        shader->release();
        return nullptr;
    }
    return shader;
}

}  // namespace mgfx
