// The scene's light block: creation in one allocation, the light setters and the light header.
#include "gfx/scene/scene_context.h"

#include <cstring>
#include <new>

#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace {

constexpr std::int32_t kSceneContextTag = 7;
constexpr std::uint32_t kAmbientBit = 0x8000u;
constexpr std::uint32_t kModeShift = 25;
constexpr std::uint32_t kModeMask = 0x7Fu << kModeShift;
constexpr std::uint32_t kAmbientFloats = 4;

// Field of each kind in the capacity and count words.
constexpr std::uint32_t kSceneContextShift[4] = {0, 4, 8, 12};
// The hemisphere field is one bit narrower, at most 7 lights, because bit 15 belongs to the
// ambient colour.
constexpr std::uint32_t kSceneContextFieldMask[4] = {0xF, 0xF, 0xF, 0x7};
constexpr std::uint32_t kSceneContextRecordFloats[4] = {kDirectionalLightFloats, kPointLightFloats,
                                                        kSpotLightFloats, kHemisphereLightFloats};

// For 0x8082 and kind 1 the word shifted by 4 is 0x808, and the mask 0xF leaves 8 point lights.
// The kind must be below 4, which the public readers check first.
std::uint32_t sceneContextField(std::uint32_t word, std::uint32_t kind) {
    return (word >> kSceneContextShift[kind]) & kSceneContextFieldMask[kind];
}

}  // namespace

CSceneContext* createSceneContext(std::uint32_t capacityWord, IMemoryAllocator* allocator) {
    // Only the light fields and the ambient bit describe capacity.
    capacityWord &= 0xFFFFu;
    if (allocator == nullptr) {
        CDX9System* system = getSystem();
        allocator = system ? system->getAllocator() : nullptr;
    }
    if (allocator == nullptr) return nullptr;

    // For 0x8082 this adds 2 * 8 + 8 * 16 = 144 floats, and the ambient colour makes it 148.
    std::size_t floats = 0;
    for (std::uint32_t k = 0; k < 4; ++k)
        floats += std::size_t{sceneContextField(capacityWord, k)} * kSceneContextRecordFloats[k];
    if (capacityWord & kAmbientBit) floats += kAmbientFloats;
    // Every record is a multiple of 16 bytes, so the object behind the data stays aligned.
    const std::size_t dataBytes = floats * sizeof(float);
    static_assert(alignof(CSceneContext) <= 16);

    const S_ALLOCATION_INFO info{kSceneContextTag, 0};
    auto* block = static_cast<unsigned char*>(
        allocator->allocateAligned(dataBytes + sizeof(CSceneContext), 16, &info));
    if (block == nullptr) return nullptr;
    // Records and ambient colour read as zero until a setter fills them.
    std::memset(block, 0, dataBytes);

    auto* context = new (block + dataBytes) CSceneContext();
    context->m_allocator = allocator;
    context->m_data = reinterpret_cast<float*>(block);
    context->m_capacity = capacityWord;
    context->m_counts = 0;
    float* next = context->m_data;
    // The kinds lie one behind the other in kind order, with no gaps. A kind without capacity gets
    // a null pointer and does not move next, so after the loop next stands at the ambient slot.
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::uint32_t n = sceneContextField(capacityWord, k);
        context->m_kinds[k] = n != 0 ? next : nullptr;
        next += std::size_t{n} * kSceneContextRecordFloats[k];
    }
    context->m_ambient = (capacityWord & kAmbientBit) ? next : nullptr;
    context->addRef();
    return context;
}

// The block starts at the light data, not at the object, so m_data is what must be freed. Both
// pointers are read before the destructor ends the object's life.
void CSceneContext::onFinalRelease() {
    IMemoryAllocator* owner = m_allocator;
    void* block = m_data;
    this->~CSceneContext();
    owner->free(block);
}

// Only bits 25-31 change. The shift and mask drop higher mode bits, so 0x1FF is stored as 0x7F.
void CSceneContext::setMode(Mode mode) {
    m_counts =
        (m_counts & ~kModeMask) | ((static_cast<std::uint32_t>(mode) << kModeShift) & kModeMask);
}

std::uint32_t CSceneContext::count(std::uint32_t kind) const {
    return kind < 4 ? sceneContextField(m_counts, kind) : 0;
}

std::uint32_t CSceneContext::capacity(std::uint32_t kind) const {
    return kind < 4 ? sceneContextField(m_capacity, kind) : 0;
}

const float* CSceneContext::records(std::uint32_t kind) const {
    return kind < 4 ? m_kinds[kind] : nullptr;
}

// A kind without capacity always ends with n = 0, so its null pointer is never copied to. Since n
// cannot exceed the capacity, it fits its field: 9 point lights against a capacity of 8 store 8,
// which puts 0x80 in the count word. Records past n keep their old floats.
void CSceneContext::setKind(std::uint32_t kind, std::uint32_t count, const float* records) {
    std::uint32_t n = count < capacity(kind) ? count : capacity(kind);
    if (records == nullptr) n = 0;
    if (n != 0)
        std::memcpy(m_kinds[kind], records,
                    std::size_t{n} * kSceneContextRecordFloats[kind] * sizeof(float));
    const std::uint32_t field = kSceneContextFieldMask[kind] << kSceneContextShift[kind];
    m_counts = (m_counts & ~field) | (n << kSceneContextShift[kind]);
}

void CSceneContext::setDirectionalLights(std::uint32_t count, const float* records) {
    setKind(0, count, records);
}

void CSceneContext::setPointLights(std::uint32_t count, const float* records) {
    setKind(1, count, records);
}

void CSceneContext::setSpotLights(std::uint32_t count, const float* records) {
    setKind(2, count, records);
}

void CSceneContext::setHemisphereLights(std::uint32_t count, const float* records) {
    setKind(3, count, records);
}

void CSceneContext::setAmbientLight(const float color[4]) {
    if (m_ambient == nullptr || color == nullptr) return;
    std::memcpy(m_ambient, color, kAmbientFloats * sizeof(float));
    // No setter clears this bit again, so a later colour only replaces the floats.
    m_counts |= kAmbientBit;
}

// The pointers lead into this context's block, so the header is usable only while the context
// lives. A kind with capacity shows its pointer even at count 0, so readers must go by the count.
void CSceneContext::getLightHeader(SLightHeader& header) const {
    for (std::uint32_t k = 0; k < 4; ++k) {
        header.counts[k] = count(k);
        header.lights[k] = m_kinds[k];
    }
    if (hasAmbient()) {
        std::memcpy(header.ambient, m_ambient, sizeof header.ambient);
    } else {
        for (float& f : header.ambient) f = 0.0f;
    }
}

}  // namespace mgfx
