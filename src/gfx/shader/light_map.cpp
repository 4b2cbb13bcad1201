// The light-map parameter, its shared block, the current parameter and the light-map and
// emissive accessories with their creators.
#include "gfx/shader/light_map.h"

#include <cmath>
#include <new>

#include "gfx/device/device_resources.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_parameter_block.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace {

CShaderParameterBlock* g_lightMapBlock = nullptr;  // holds one reference while set
// Counts the parameters made by createLightMapParameter and not yet destroyed. It decides whether
// the shared block may be kept: the destructor that brings it to 0 also drops the block.
std::uint32_t g_lightMapLive = 0;

constexpr std::uint8_t kP = SHADER_PARAM_PIXEL;
constexpr std::uint8_t kV = SHADER_PARAM_VERTEX;
// The row order is the slot order, so it must agree with the LM_ constants. The seven diffuse,
// three specular and one shadow scaler must stay adjacent, because apply writes them as one run
// from LM_DIFFUSE0.
const SShaderParamDesc kLightMapParams[] = {
    {"bIgnoreAlbedo", kP, SHADER_PARAM_BOOL, 0},
    {"lmDiffuseScaler0", kP, SHADER_PARAM_FLOAT3, 0},
    {"lmDiffuseScaler1", kP, SHADER_PARAM_FLOAT3, 0},
    {"lmDiffuseScaler2", kP, SHADER_PARAM_FLOAT3, 0},
    {"lmDiffuseScaler3", kP, SHADER_PARAM_FLOAT3, 0},
    {"lmDiffuseScaler4", kP, SHADER_PARAM_FLOAT3, 0},
    {"lmDiffuseScaler5", kP, SHADER_PARAM_FLOAT3, 0},
    {"lmDiffuseScaler6", kP, SHADER_PARAM_FLOAT3, 0},
    {"lmSpecularScaler0", kP, SHADER_PARAM_FLOAT3, 0},
    {"lmSpecularScaler1", kP, SHADER_PARAM_FLOAT3, 0},
    {"lmSpecularScaler2", kP, SHADER_PARAM_FLOAT3, 0},
    {"lmShadowScaler", kP, SHADER_PARAM_FLOAT3, 0},
    {"lmStageSize", kV, SHADER_PARAM_FLOAT2, 0},
    {"lmOwnAmbient", kP, SHADER_PARAM_FLOAT3, 0},
    {"bSwapLMR2A", kP, SHADER_PARAM_BOOL, 0},
    {"fMaxOcclusion", kV | kP, SHADER_PARAM_FLOAT, 0},
};
// Catches a row added or removed on one side only. Two rows swapped would still pass.
static_assert(sizeof(kLightMapParams) / sizeof(kLightMapParams[0]) == LM_SLOT_COUNT);
const SShaderParamTable kLightMapTable{nullptr, 0, LM_SLOT_COUNT, kLightMapParams};

// Holds the system lock for a scope. Without a system it does nothing. The pointer is kept so that
// the unlock reaches the same system that was locked.
class LightMapSystemLock {
public:
    LightMapSystemLock() : m_system(getSystem()) {
        if (m_system) m_system->lockSystem();
    }
    ~LightMapSystemLock() {
        if (m_system) m_system->unlockSystem();
    }
    // A copy would unlock a second time for a single lock.
    LightMapSystemLock(const LightMapSystemLock&) = delete;
    LightMapSystemLock& operator=(const LightMapSystemLock&) = delete;

private:
    CDX9System* m_system;
};

// The slots hold three floats, so w is dropped.
void writeLightMapVector3(CShaderParameterBlock* block, std::uint32_t slot, const Vector4& v) {
    const float xyz[3] = {v.x, v.y, v.z};
    block->setValue(slot, SHADER_PARAM_FLOAT3, xyz);
}

void writeLightMapBool(CShaderParameterBlock* block, std::uint32_t slot, bool on) {
    const std::int32_t value = on ? 1 : 0;
    block->setValue(slot, SHADER_PARAM_BOOL, &value);
}

constexpr Vector4 kZeroScaler{0, 0, 0, 0};
constexpr Vector4 kUnitScaler{1, 1, 1, 1};

// ---- Creators ---------------------------------------------------------------------------------

class LightMapCreator final : public CShaderAccessoryCreator {
public:
    LightMapCreator() : CShaderAccessoryCreator("LightMap") {}
    // Must be the size of the type built in createAccessory, which constructs into memory supplied
    // by its caller and allocates none itself.
    std::size_t getAccessorySize(const std::uint8_t* /*record*/) const override {
        return sizeof(CLightMapAccessory);
    }
    CShaderAccessory* createAccessory(void* memory, const std::uint8_t* /*record*/) override {
        return new (memory) CLightMapAccessory();
    }
};

constexpr std::uint32_t kEmissiveNames = 5;
// These are positions within the accessory's own rows. m_table.base has to be added to get a slot
// of the shader's block.
enum : std::uint32_t { kEmScale, kEmFrequency, kEmRange, kEmStart, kEmGlobalScale };
// Only emScl carries a shader stage flag. The other four are inputs from which onCommit computes
// it.
const SShaderParamDesc kEmissiveParams[kEmissiveNames] = {
    {"emScl", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT, 0},
    {"emFrq", 0, SHADER_PARAM_FLOAT, 0},
    {"emRange", 0, SHADER_PARAM_FLOAT2, 0},
    {"emStart", 0, SHADER_PARAM_FLOAT, 0},
    {"emGScl", 0, SHADER_PARAM_FLOAT, 0},
};

class EmissiveMapCreator final : public CShaderAccessoryCreator {
public:
    EmissiveMapCreator() : CShaderAccessoryCreator("EmiMap") {}
    // Must equal the number of rows that linkParameterNames adds to the chain, so both use
    // kEmissiveNames.
    std::uint32_t getParameterCount(const std::uint8_t* /*record*/) const override {
        return kEmissiveNames;
    }
    std::size_t getAccessorySize(const std::uint8_t* /*record*/) const override {
        return sizeof(CEmissiveMapAccessory);
    }
    CShaderAccessory* createAccessory(void* memory, const std::uint8_t* /*record*/) override {
        return new (memory) CEmissiveMapAccessory();
    }
};

}  // namespace

// ---- Parameter ----------------------------------------------------------------------------------

void CLightMapParameter::setDiffuseScaler(const Vector4& value, std::uint32_t index) {
    // An index past the end is ignored without a report, and reading one back gives a zero vector.
    if (index < kDiffuseScalers) m_diffuse[index] = value;
}

void CLightMapParameter::setSpecularScaler(const Vector4& value, std::uint32_t index) {
    if (index < kSpecularScalers) m_specular[index] = value;
}

void CLightMapParameter::setDiffuseScalers(const Vector4 (&values)[kDiffuseScalers]) {
    for (std::uint32_t i = 0; i < kDiffuseScalers; ++i) m_diffuse[i] = values[i];
}

// Sets the first four scalers only. Those from index 4 up keep their values.
void CLightMapParameter::setDiffuseScalers(const Vector4 (&values)[4]) {
    for (std::uint32_t i = 0; i < 4; ++i) m_diffuse[i] = values[i];
}

void CLightMapParameter::setSpecularScalers(const Vector4 (&values)[kSpecularScalers]) {
    for (std::uint32_t i = 0; i < kSpecularScalers; ++i) m_specular[i] = values[i];
}

Vector4 CLightMapParameter::diffuseScaler(std::uint32_t index) const {
    return index < kDiffuseScalers ? m_diffuse[index] : kZeroScaler;
}

Vector4 CLightMapParameter::specularScaler(std::uint32_t index) const {
    return index < kSpecularScalers ? m_specular[index] : kZeroScaler;
}

bool CLightMapParameter::applyPreset(std::uint32_t preset) {
    // Each value is the x, y and z of a scaler whose w is 1.
    static constexpr float kPresets[4][kDiffuseScalers + kSpecularScalers] = {
        {0, 1, 0, 0, 0, 0, 0, 0, 1, 0},
        {1, 0, 0, 0, 0, 0, 0, 1, 0, 0},
        {0, 1, 0, 1, 0, 0, 0, 0, 1, 0},
        {0, 1, 0, 0, 1, 1, 1, 0, 1, 0},
    };
    // Presets are numbered from 1. Any other number returns false and leaves the scalers as they
    // were.
    if (preset < 1 || preset > 4) return false;
    // Preset 1 reads row 0, which sets diffuse 1 and specular 1 to one and the remaining diffuse
    // and specular scalers to zero. The shadow scaler is not part of a preset.
    const float* p = kPresets[preset - 1];
    for (std::uint32_t i = 0; i < kDiffuseScalers; ++i) m_diffuse[i] = {p[i], p[i], p[i], 1};
    for (std::uint32_t i = 0; i < kSpecularScalers; ++i) {
        const float v = p[kDiffuseScalers + i];
        m_specular[i] = {v, v, v, 1};
    }
    return true;
}

// Writes this parameter's whole state to the shared block, so the last parameter applied is the
// one its readers see. If the block cannot be created, nothing is written.
void CLightMapParameter::apply(bool enabled, bool shadowed) {
    CShaderParameterBlock* block = acquireLightMapBlock(m_allocator);
    if (!block) return;
    // The process keeps the block while this parameter lives.
    block->release();
    // The sense is turned round: an albedo setting of 0 switches bIgnoreAlbedo on.
    writeLightMapBool(block, LM_IGNORE_ALBEDO, m_albedo == 0);
    writeLightMapBool(block, LM_SWAP, m_swap != 0);
    block->setValue(LM_STAGE_SIZE, SHADER_PARAM_FLOAT2, m_stageSize);

    // Works on a copy, so the overrides below do not reach the stored scalers and a later call
    // with enabled set finds them unchanged.
    Vector4 scalers[kDiffuseScalers + kSpecularScalers + 1];
    for (std::uint32_t i = 0; i < kDiffuseScalers; ++i) scalers[i] = m_diffuse[i];
    for (std::uint32_t i = 0; i < kSpecularScalers; ++i)
        scalers[kDiffuseScalers + i] = m_specular[i];
    scalers[kDiffuseScalers + kSpecularScalers] = m_shadow;
    // Only bit 0 of the mask can count, since enabled contributes 1 or 0. With a mask of 2 the
    // light map stays off even when enabled is true.
    if (((enabled ? 1u : 0u) & m_enableMask) == 0) {
        for (Vector4& s : scalers) s = kZeroScaler;
        scalers[2] = kUnitScaler;                    // diffuse 2
        scalers[kDiffuseScalers + 2] = kUnitScaler;  // specular 2
    }
    // Comes after the enable test and holds in both cases: without a shadow mapper the shadow
    // scaler is zero whatever the parameter stores.
    if (!shadowed) scalers[kDiffuseScalers + kSpecularScalers] = kZeroScaler;
    for (std::uint32_t i = 0; i < kDiffuseScalers + kSpecularScalers + 1; ++i)
        writeLightMapVector3(block, LM_DIFFUSE0 + i, scalers[i]);
    writeLightMapVector3(block, LM_OWN_AMBIENT, m_ownAmbient);
    block->setValue(LM_MAX_OCCLUSION, SHADER_PARAM_FLOAT, &m_maxOcclusion);
}

CLightMapParameter::~CLightMapParameter() {
    CShaderParameterBlock* drop = nullptr;
    {
        LightMapSystemLock lock;
        // The test for more than 0 keeps the unsigned count from wrapping round.
        if (g_lightMapLive > 0 && --g_lightMapLive == 0) {
            drop = g_lightMapBlock;
            g_lightMapBlock = nullptr;
        }
    }
    // Released after the lock's scope has ended, so that a final release does not run under the
    // system lock.
    if (drop) drop->release();
}

void CLightMapParameter::onFinalRelease() {
    // Copied out first, because the member no longer exists once the destructor has run, and the
    // memory must go back to the allocator it came from.
    IMemoryAllocator* allocator = m_allocator;
    this->~CLightMapParameter();
    allocator->free(this);
}

// A null allocator means the system's own. The result is null if there is neither, or if the
// allocation fails.
CLightMapParameter* createLightMapParameter(IMemoryAllocator* allocator) {
    if (!allocator) {
        CDX9System* system = getSystem();
        allocator = system ? system->getAllocator() : nullptr;
    }
    if (!allocator) return nullptr;
    const S_ALLOCATION_INFO info{6, 0};
    void* memory = allocator->allocate(sizeof(CLightMapParameter), &info);
    if (!memory) return nullptr;
    auto* p = new (memory) CLightMapParameter();
    p->m_allocator = allocator;
    // The caller receives this one reference and gives it back with release.
    p->addRef();
    LightMapSystemLock lock;
    // Counted only once the object exists, so the failing paths above leave the count as it was.
    ++g_lightMapLive;
    return p;
}

// ---- Shared block -------------------------------------------------------------------------------

CShaderParameterBlock* acquireLightMapBlock(IMemoryAllocator* allocator) {
    // Held across both the test and the creation, so that two threads cannot each create a block
    // and store it.
    LightMapSystemLock lock;
    if (g_lightMapBlock) {
        // The caller gets a reference of its own, on this path and for a new block alike, and has
        // to release it.
        g_lightMapBlock->addRef();
        return g_lightMapBlock;
    }
    CShaderParameterBlock* block = createParameterBlock(allocator, &kLightMapTable, 0);
    // Kept for the process only while a parameter lives: without one nothing would ever let
    // it go, and its memory may belong to a heap that goes first.
    if (block && g_lightMapLive > 0) {
        // The reference from creation goes to the caller and this second one belongs to the global
        // pointer.
        block->addRef();
        g_lightMapBlock = block;
    }
    return block;
}

// Drops the global reference only. Accessories that hold the block keep it, and the next acquire
// creates another.
void releaseLightMapBlock() { setLightMapBlock(nullptr); }

void setLightMapBlock(CShaderParameterBlock* block) {
    CShaderParameterBlock* drop = nullptr;
    {
        LightMapSystemLock lock;
        // Taken before the old reference is dropped, so that setting the block that is already set
        // does not destroy it.
        if (block) block->addRef();
        drop = g_lightMapBlock;
        g_lightMapBlock = block;
    }
    if (drop) drop->release();
}

// Adds no reference, so the caller must not release the result. It is null until a block has been
// kept or set.
CShaderParameterBlock* existingLightMapBlock() { return g_lightMapBlock; }
std::uint32_t liveLightMapParameters() { return g_lightMapLive; }

// ---- Light-map accessory ------------------------------------------------------------------------

CLightMapAccessory::~CLightMapAccessory() {
    if (m_owner) m_owner->release();
    if (m_block) m_block->release();
}

// Acquires the block once and returns the same one on later calls. The reference stays with the
// accessory, whose destructor releases it.
CShaderParameterBlock* CLightMapAccessory::createParameterBlock(IMemoryAllocator* allocator) {
    if (!m_block) m_block = acquireLightMapBlock(allocator);
    return m_block;
}

void CLightMapAccessory::onSetParameter(std::uint32_t id, const void* value, void* resource,
                                        CShader* /*shader*/) {
    if (id != kLightMapTextureId) return;
    auto* owner = static_cast<CResource*>(resource);
    // The owner is referenced because m_texture is a bare pointer. Adding before releasing lets
    // the same owner be set twice.
    if (owner) owner->addRef();
    if (m_owner) m_owner->release();
    m_owner = owner;
    m_texture = static_cast<const S_DX9_GD_TEXTURE*>(value);
}

// Chooses between the texture given by parameter and the material's own light map, then passes the
// outcome to the current light-map parameter. A texture given by parameter takes precedence, as
// the material is looked at only without one.
void CLightMapAccessory::onCommit(CShader* shader) {
    bool enabled = m_texture != nullptr;
    const std::int32_t stage = shader->stageOfKind(kLightMapTextureId);
    bool ownMap = false;
    if (!enabled && stage != CShader::kNoSampler) {
        // The technique binds a light map: the material's entry of that kind must name a texture
        // of the set.
        const CShader::SMaterialTexture own = shader->materialTexture(kLightMapTextureId);
        const CDX9TexContext* set = shader->textureSet();
        // The index is tested for being negative before the cast to unsigned. In a set of 4
        // textures, indices 0 to 3 pass and 4 does not.
        ownMap = own.record >= 0 && set && own.index >= 0 &&
                 static_cast<std::uint32_t>(own.index) < set->m_count;
        enabled = ownMap;
    }
    // With the material's own map the slot is left alone. Otherwise it is written even when
    // m_texture is null, which clears a texture left there earlier.
    if (!ownMap && stage != CShader::kNoSampler)
        shader->setTextureSlot(static_cast<std::uint32_t>(stage), m_texture);
    CLightMapParameter* current = vantor::getShaderConstantTable();
    if (!current) return;
    const CShaderStateManager* manager = shader->stateManager();
    const SViewRecord* view = manager ? manager->view() : nullptr;
    // The shadow scaler takes effect only when the manager has a view and that view has a shadow
    // mapper.
    current->apply(enabled, view && view->shadowMapper);
}

// ---- Emissive accessory -------------------------------------------------------------------------

const SShaderParamTable* CEmissiveMapAccessory::linkParameterNames(const SShaderParamTable* head) {
    // The new rows start where the chain ends: after a head with base 5 and count 4 they take
    // slots 9 to 13. The returned table is a member, so the accessory must outlive its use.
    m_table = {head, head ? head->base + head->count : 0, kEmissiveNames, kEmissiveParams};
    return &m_table;
}

// The defaults are neutral: with both ends of the range at 1 and a global scale of 1, onCommit
// gives a scale of 1. A shader without a block is still ready.
bool CEmissiveMapAccessory::isReady(CShader* shader) {
    CShaderParameterBlock* block = shader->ownBlock();
    if (!block) return true;
    const float one = 1.0f, zero = 0.0f;
    const float range[2] = {1.0f, 1.0f};
    block->setValue(m_table.base + kEmScale, SHADER_PARAM_FLOAT, &one);
    block->setValue(m_table.base + kEmFrequency, SHADER_PARAM_FLOAT, &one);
    block->setValue(m_table.base + kEmRange, SHADER_PARAM_FLOAT2, range);
    block->setValue(m_table.base + kEmStart, SHADER_PARAM_FLOAT, &zero);
    block->setValue(m_table.base + kEmGlobalScale, SHADER_PARAM_FLOAT, &one);
    return true;
}

void CEmissiveMapAccessory::onCommit(CShader* shader) {
    CShaderParameterBlock* block = shader->ownBlock();
    // The global scale is the last of the five rows, so its slot being present stands for the four
    // before it, which are then read unchecked.
    if (!block || !block->slot(m_table.base + kEmGlobalScale)) return;
    const auto value = [&](std::uint32_t k, std::uint32_t i) {
        return block->slot(m_table.base + k)->value.f[i];
    };
    const float lo = value(kEmRange, 0), hi = value(kEmRange, 1);
    float v = lo;
    // With equal ends the wave would give the same value at each phase, so the timer is not read.
    if (lo != hi) {
        float t[3] = {};  // x, z, y of "vTimer"
        // Without a manager the three terms stay 0 and the phase comes from emStart alone.
        if (const CShaderStateManager* manager = shader->stateManager()) manager->frameTimeTerms(t);
        const float frequency = value(kEmFrequency, 0);
        float whole = 0;
        // The whole cycles of the large product are removed before the small terms are added,
        // which keeps more of the fraction's precision. If the product is 100.75, t[0] * frequency
        // is 0.5 and the start is 0, p1 is 0.75 and the phase 0.25.
        const float p1 = std::modf(t[1] * t[2] * frequency, &whole);
        const float phase = std::modf(t[0] * frequency + p1 + value(kEmStart, 0), &whole);
        const float c = fastCos(phase * 6.2831855f);
        // Maps the cosine from -1..1 to 0..1. Phase 0 gives hi, phase 0.5 gives lo, and phase 0.25
        // gives the middle: 0.6 for a range of 0.2 to 1.
        const float w = (c + 1.0f) * 0.5f;
        v = (1.0f - w) * lo + w * hi;
    }
    const float scale = value(kEmGlobalScale, 0) * v;
    block->setValue(m_table.base + kEmScale, SHADER_PARAM_FLOAT, &scale);
}

void registerLightMapAccessory() {
    // Leaves the registry at program end.
    static LightMapCreator creator;
}

// The static is built on the first call, so calling again does not create a second creator.
void registerEmissiveAccessory() { static EmissiveMapCreator creator; }

}  // namespace mgfx

namespace vantor {
namespace lightmap_current {
mgfx::CLightMapParameter* g_current = nullptr;  // holds one reference while set
}  // namespace lightmap_current

// The pointer is borrowed: no reference is added, and it is null while no parameter is set.
mgfx::CLightMapParameter* getShaderConstantTable() { return lightmap_current::g_current; }

void setShaderConstantTable(mgfx::CLightMapParameter* parameter) {
    if (parameter) {
        // Puts the light-map-off state into the shared block at once, so that values from the
        // previous parameter do not last until the next commit.
        parameter->apply(false, false);
        // Taken before the previous one is released, so that setting the current parameter again
        // does not destroy it.
        parameter->addRef();
    }
    mgfx::CLightMapParameter* previous = lightmap_current::g_current;
    // Replaced before the release, so that the global does not point at a parameter being
    // destroyed.
    lightmap_current::g_current = parameter;
    if (previous) previous->release();
}

}  // namespace vantor
