// The tone-map accessory, its creator, the parameter object and the shared constant block.
#include "gfx/shader/tone_map.h"

#include <cmath>
#include <new>

#include "gfx/device/device_resources.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_file.h"
#include "gfx/shader/shader_parameter_block.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace {

// -1 means that no accessory has fixed the setting yet. The creator fixes each one once for all
// tone-map shaders, and while the type is negative no constants are written.
std::int32_t g_toneMapType = -1;
std::int32_t g_toneMapExposure = -1;
// One block shared by all tone-map accessories, made on first request and released when the last
// parameter object dies.
CShaderParameterBlock* g_toneMapBlock = nullptr;
// Number of living parameter objects: raised in createToneMapParameter, lowered in the destructor,
// both under the system lock.
std::uint32_t g_toneMapLive = 0;
// The parameter object whose values are in use. setCurrentToneMapParameter holds a reference on
// it.
CToneMapParameter* g_toneMapCurrent = nullptr;

constexpr std::uint8_t kToneMapUse = SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL;
const SShaderParamDesc kToneMapParams[] = {
    {"vToneMapParams", kToneMapUse, SHADER_PARAM_FLOAT4, 0},
    {"vExposureParams", kToneMapUse, SHADER_PARAM_FLOAT4, 0},
    {"vExposureRange", kToneMapUse, SHADER_PARAM_FLOAT4, 0},
};
const SShaderParamTable kToneMapTable{nullptr, 0, 3, kToneMapParams};
// These are positions in kToneMapParams, so the two have to be changed together.
enum : std::uint32_t { kToneMapSlot = 0, kExposureSlot = 1, kRangeSlot = 2 };

// Holds the system lock for a scope. Without a system it does nothing; the pointer is kept so that
// the unlock goes to the same system as the lock. A copy would unlock twice, hence no copying.
class ToneMapSystemLock {
public:
    ToneMapSystemLock() : m_system(getSystem()) {
        if (m_system) m_system->lockSystem();
    }
    ~ToneMapSystemLock() {
        if (m_system) m_system->unlockSystem();
    }
    ToneMapSystemLock(const ToneMapSystemLock&) = delete;
    ToneMapSystemLock& operator=(const ToneMapSystemLock&) = delete;

private:
    CDX9System* m_system;
};

// 1 / x, infinity for 0 (no division by zero).
float toneMapReciprocal(float x) {
    // Negative zero compares equal to 0 and gives positive infinity too; 4 gives 0.25.
    return x == 0.0f ? std::numeric_limits<float>::infinity() : 1.0f / x;
}

void toneMapCapture(SToneMapCapture& capture, const void* value, void* resource) {
    auto* texture = static_cast<CResource*>(resource);
    // The new reference is taken before the old one is dropped, so capturing the texture already
    // held can't destroy it in between.
    if (texture) texture->addRef();
    if (capture.texture) capture.texture->release();
    capture.texture = texture;
    // The record is kept by pointer, not copied, so it has to stay valid until the next capture or
    // drop.
    capture.record = static_cast<const S_DX9_GD_TEXTURE*>(value);
}

void toneMapDrop(SToneMapCapture& capture) {
    if (capture.texture) capture.texture->release();
    capture = {};
}

// The register of an entry of the binding table's first half, or -1.
std::int32_t toneMapRegister(const CShader* shader, std::uint32_t entry) {
    const std::int32_t r = shader->samplerBindings().halves[0][entry].samplerRegister;
    // The sign is tested before the value is used as an index; an entry without a register gives
    // -1, and toneMapBind then does nothing.
    return r >= 0 && r < static_cast<std::int32_t>(CShader::kTextureSlots) ? r : -1;
}

// Sets the slot of the entry's register to the captured record, else to the texture's record;
// with neither the slot is left alone.
void toneMapBind(CShader* shader, std::uint32_t entry, const SToneMapCapture& capture,
                 const CDX9Texture* fallback) {
    const std::int32_t reg = toneMapRegister(shader, entry);
    if (reg < 0) return;
    if (capture.record)
        shader->setTextureSlot(static_cast<std::uint32_t>(reg), capture.record);
    else if (fallback)
        shader->setTextureSlot(static_cast<std::uint32_t>(reg), &fallback->m_record);
}

// Relies on the block being there; updateToneMapParameter checks that before its first write.
void toneMapWrite(std::uint32_t slot, const float (&v)[4]) {
    g_toneMapBlock->setValue(slot, SHADER_PARAM_FLOAT4, v);
}

void updateToneMapParameter(CToneMapParameter* p, std::int32_t type, std::int32_t mode) {
    // Without the block the values stay pending (changed) until it exists.
    if (!p || type < 0 || !p->changed || !g_toneMapBlock) return;
    // The type selects x and y. For w = 4: type 0 gives (4, 4), types 1 and 4 give (0.25, 4), type
    // 3 gives (1/16, 8). For type 2, w = 1 gives about (1, 2), since log10(2) is about 0.30103.
    const float w = p->curve;
    float x = w, y = w;
    if (type == 1 || type == 4)
        x = 1.0f / w;
    else if (type == 2)
        x = 0.30103f / std::log10(w + 1.0f);
    else if (type == 3)
        x = 1.0f / (w * w);
    if (type == 2)
        y = w + 1.0f;
    else if (type == 3)
        y = w * w * 0.5f;
    // z and w of this slot aren't computed here, so they are read back and written again
    // unchanged.
    if (const SShaderParamSlot* s = g_toneMapBlock->slot(kToneMapSlot)) {
        const float held[4] = {x, y, s->value.f[2], s->value.f[3]};
        toneMapWrite(kToneMapSlot, held);
    }
    // Mode 1 takes the fixed exposure, other modes divide the key by the average luminance. The
    // small addend keeps a zero average from dividing by zero: key 0.18 then gives 18000, which
    // the clamp below cuts to maxExposure.
    float e = mode == 1 ? p->fixedExposure : p->key / (p->averageLuminance + 0.00001f);
    if (e >= p->maxExposure)
        e = p->maxExposure;
    else if (e <= p->minExposure)
        e = p->minExposure;
    // Reciprocals travel with the values; a zero minimum exposure, for example, becomes infinity
    // in the range vector.
    const float exposure[4] = {p->key, e, toneMapReciprocal(p->key), toneMapReciprocal(e)};
    toneMapWrite(kExposureSlot, exposure);
    const float range[4] = {p->minExposure, p->maxExposure, toneMapReciprocal(p->minExposure),
                            toneMapReciprocal(p->maxExposure)};
    toneMapWrite(kRangeSlot, range);
    // Cleared only after all slots are written. It is set again by a new curve value or when
    // another parameter object becomes current.
    p->changed = false;
}

// ---- The creator ----------------------------------------------------------------------------

// A setting's value by name, or false when the record lacks it.
bool toneMapSetting(const std::uint8_t* record, const char* name, std::int32_t& value) {
    // Settings are found by the hash of their name. The little-endian count is at byte 8, and
    // entries of 8 bytes (hash, value) start at byte 12, so entry 1 is at byte 20. The first match
    // wins; without one, 'value' is left untouched.
    const std::uint32_t hash = hashAccessoryName(name);
    const std::uint32_t count = std::uint32_t{record[8]} | std::uint32_t{record[9]} << 8 |
                                std::uint32_t{record[10]} << 16 | std::uint32_t{record[11]} << 24;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = record + 12 + 8 * std::size_t{i};
        const std::uint32_t h = std::uint32_t{e[0]} | std::uint32_t{e[1]} << 8 |
                                std::uint32_t{e[2]} << 16 | std::uint32_t{e[3]} << 24;
        if (h != hash) continue;
        const std::uint32_t v = std::uint32_t{e[4]} | std::uint32_t{e[5]} << 8 |
                                std::uint32_t{e[6]} << 16 | std::uint32_t{e[7]} << 24;
        value = static_cast<std::int32_t>(v);
        return true;
    }
    return false;
}

class ToneMapCreator final : public CShaderAccessoryCreator {
public:
    ToneMapCreator() : CShaderAccessoryCreator("ToneMap") {}
    std::size_t getAccessorySize(const std::uint8_t* /*record*/) const override {
        return sizeof(CToneMapAccessory);
    }
    CShaderAccessory* createAccessory(void* memory, const std::uint8_t* record) override {
        std::int32_t type = 0, exposure = 0;
        if (!record || !toneMapSetting(record, "Type", type) ||
            !toneMapSetting(record, "Exposure", exposure))
            return nullptr;
        // Type 0 neither fixes the shared type nor conflicts with it: after a shader of type 2,
        // one of type 0 is accepted and one of type 3 is refused with null.
        if (type != 0) {
            if (g_toneMapType < 0)
                g_toneMapType = type;
            else if (g_toneMapType != type)
                return nullptr;
        }
        // Unlike the type, an exposure mode of 0 counts as a setting, so a later shader with mode
        // 1 is refused.
        if (g_toneMapExposure < 0)
            g_toneMapExposure = exposure;
        else if (g_toneMapExposure != exposure)
            return nullptr;
        return new (memory) CToneMapAccessory();
    }
};

}  // namespace

// ---- Parameter ------------------------------------------------------------------------------

void CToneMapParameter::setTexture(CDX9Texture*& slot, CDX9Texture* texture) {
    // Reference first, release second, so that assigning the texture already in the slot is
    // harmless. Null just empties the slot.
    if (texture) texture->addRef();
    if (slot) slot->release();
    slot = texture;
}

void CToneMapParameter::setValue(float value) {
    // An equal value leaves 'changed' alone and so avoids rewriting the constants.
    if (curve == value) return;
    curve = value;
    changed = true;
}

CToneMapParameter::~CToneMapParameter() {
    setTexture(textureA, nullptr);
    setTexture(textureB, nullptr);
    setTexture(luminance3, nullptr);
    setTexture(luminance4, nullptr);
    // The block is taken out of the global under the lock but released after it, so its release
    // doesn't run while the system lock is held.
    CShaderParameterBlock* drop = nullptr;
    {
        ToneMapSystemLock lock;
        if (g_toneMapLive > 0 && --g_toneMapLive == 0) {
            drop = g_toneMapBlock;
            g_toneMapBlock = nullptr;
        }
    }
    if (drop) drop->release();
}

void CToneMapParameter::onFinalRelease() {
    if (g_toneMapCurrent == this) g_toneMapCurrent = nullptr;
    // Read before the destructor runs, since the member is gone afterwards and the memory still
    // has to be freed through it.
    IMemoryAllocator* allocator = m_allocator;
    this->~CToneMapParameter();
    allocator->free(this);
}

CToneMapParameter* createToneMapParameter(IMemoryAllocator* allocator) {
    if (!allocator) {
        CDX9System* system = getSystem();
        allocator = system ? system->getAllocator() : nullptr;
    }
    if (!allocator) return nullptr;
    const S_ALLOCATION_INFO info{6, 0};
    void* memory = allocator->allocate(sizeof(CToneMapParameter), &info);
    if (!memory) return nullptr;
    auto* p = new (memory) CToneMapParameter();
    p->m_allocator = allocator;
    // The reference the caller receives and has to release.
    p->addRef();
    ToneMapSystemLock lock;
    // Counted only once the object exists, so the failed paths above leave the count balanced with
    // the destructor.
    ++g_toneMapLive;
    return p;
}

void setCurrentToneMapParameter(CToneMapParameter* parameter) {
    if (parameter) {
        // Writes the new object's values if the type and the block exist; otherwise they stay
        // pending until a later commit.
        updateToneMapParameter(parameter, g_toneMapType, g_toneMapExposure);
        parameter->addRef();
    }
    CToneMapParameter* previous = g_toneMapCurrent;
    g_toneMapCurrent = parameter;
    if (previous) {
        // The shared block now holds another object's values, so the previous one must write its
        // own again when it returns. The release comes last because it may destroy the object.
        previous->changed = true;
        previous->release();
    }
}

CToneMapParameter* currentToneMapParameter() { return g_toneMapCurrent; }

void updateToneMapConstants(std::int32_t type, std::int32_t exposureMode) {
    updateToneMapParameter(g_toneMapCurrent, type, exposureMode);
}

std::int32_t toneMapType() { return g_toneMapType; }
std::int32_t toneMapExposureMode() { return g_toneMapExposure; }

CShaderParameterBlock* toneMapConstantBlock(IMemoryAllocator* allocator) {
    ToneMapSystemLock lock;
    // Only the first call uses the allocator; later calls return the same block without taking a
    // reference for the caller.
    if (!g_toneMapBlock) g_toneMapBlock = createParameterBlock(allocator, &kToneMapTable, 0);
    return g_toneMapBlock;
}

CShaderParameterBlock* existingToneMapConstantBlock() { return g_toneMapBlock; }
std::uint32_t liveToneMapParameters() { return g_toneMapLive; }

// ---- Accessory ------------------------------------------------------------------------------

CToneMapAccessory::~CToneMapAccessory() {
    toneMapDrop(m_curveA);
    toneMapDrop(m_curveB);
    toneMapDrop(m_luminance);
}

CShaderParameterBlock* CToneMapAccessory::createParameterBlock(IMemoryAllocator* allocator) {
    return toneMapConstantBlock(allocator);
}

void CToneMapAccessory::onSetParameter(std::uint32_t id, const void* value, void* resource,
                                       CShader* /*shader*/) {
    // Only remembers the texture; the slot is set in onCommit, where a capture takes precedence
    // over the current parameter's texture.
    if (g_toneMapType == 4) {
        if (id == kCurveA) toneMapCapture(m_curveA, value, resource);
    } else if (g_toneMapExposure == 3 || g_toneMapExposure == 4) {
        if (id == kLuminance) toneMapCapture(m_luminance, value, resource);
    }
}

void CToneMapAccessory::onCommit(CShader* shader) {
    // May be null; then only captured textures are bound and the constants are left alone.
    const CToneMapParameter* p = g_toneMapCurrent;
    if (g_toneMapType == 4) {
        toneMapBind(shader, kCurveA, m_curveA, p ? p->textureA : nullptr);
        toneMapBind(shader, kCurveB, m_curveB, p ? p->textureB : nullptr);
    }
    if (g_toneMapExposure == 3 || g_toneMapExposure == 4)
        toneMapBind(shader, kLuminance, m_luminance,
                    p ? (g_toneMapExposure == 3 ? p->luminance3 : p->luminance4) : nullptr);
    // Done on each commit, but it writes only when the current parameter has changed since its
    // last write.
    updateToneMapConstants(g_toneMapType, g_toneMapExposure);
}

// The function-local static is built on the first call only, so repeated calls add no second
// creator.
void registerToneMapAccessory() {
    // Leaves the registry at program end.
    static ToneMapCreator creator;
}

namespace tone_map_testing {
// Lets the next accessory choose type and exposure anew; the block, the current parameter and the
// live count are kept.
void resetSettings() {
    g_toneMapType = -1;
    g_toneMapExposure = -1;
}
}  // namespace tone_map_testing

}  // namespace mgfx
