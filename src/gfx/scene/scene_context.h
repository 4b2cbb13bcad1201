// A scene's block of lights: directional, point, spot and hemisphere lights and one ambient colour,
// each kind with a fixed capacity chosen at creation. The records go to the shaders unchanged
// ("DirLit", "PointLit", "SpotLit", "HemiLit" with their counts), as arrays of float4: directional
// 2 (direction, colour), point 4 (position, colour, second colour, attenuation), spot 6,
// hemisphere 3; the ambient colour is one float4.
//
// Capacity word: bits 0-3 directional, 4-7 point, 8-11 spot, 12-14 hemisphere, bit 15 an ambient
// slot; higher bits are ignored. Count word: the same fields with the numbers in use (bit 15: the
// ambient colour is set), bits 25-31 the mode (0 replacing, 1 additive). Setters copy at most the
// capacity of their kind and store the number copied. Game thread only; the reference count is the
// resource's.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class IMemoryAllocator;

// Floats per record of each light kind.
constexpr std::uint32_t kDirectionalLightFloats = 8;
constexpr std::uint32_t kPointLightFloats = 16;
constexpr std::uint32_t kSpotLightFloats = 24;
constexpr std::uint32_t kHemisphereLightFloats = 12;

// The engine's scenes: two directional lights, eight point lights, an ambient colour.
constexpr std::uint32_t kEngineSceneContextCapacity = 0x8082;

// The lights a context shows to the shader state manager.
struct SLightHeader {
    std::uint32_t counts[4];  // directional, point, spot, hemisphere
    const float* lights[4];   // the context's records of each kind (null for a kind it lacks)
    float ambient[4];         // zero when no ambient colour is set
};

class CSceneContext : public CResource {
public:
    enum Mode : std::uint32_t { MODE_REPLACE = 0, MODE_ADDITIVE = 1 };

    std::uint32_t capacityWord() const { return m_capacity; }
    std::uint32_t countWord() const { return m_counts; }
    Mode mode() const { return static_cast<Mode>(m_counts >> 25); }
    void setMode(Mode mode);

    // Each copies min(count, capacity of the kind) records and stores that number (null records:
    // none). The mode bits are kept.
    void setDirectionalLights(std::uint32_t count, const float* records);
    void setPointLights(std::uint32_t count, const float* records);
    void setSpotLights(std::uint32_t count, const float* records);
    void setHemisphereLights(std::uint32_t count, const float* records);
    // With an ambient slot: stores the colour and sets bit 15 of the count word; else nothing.
    void setAmbientLight(const float color[4]);

    // Counts in use of kind k (0 directional .. 3 hemisphere) and the start of its records.
    std::uint32_t count(std::uint32_t kind) const;
    std::uint32_t capacity(std::uint32_t kind) const;
    const float* records(std::uint32_t kind) const;
    bool hasAmbient() const { return (m_counts & 0x8000u) != 0; }
    const float* ambient() const { return m_ambient; }
    void getLightHeader(SLightHeader& header) const;

    void onFinalRelease() override;

private:
    friend CSceneContext* createSceneContext(std::uint32_t capacityWord,
                                             IMemoryAllocator* allocator);
    CSceneContext() = default;
    ~CSceneContext() override = default;
    void setKind(std::uint32_t kind, std::uint32_t count, const float* records);

    IMemoryAllocator* m_allocator = nullptr;
    float* m_data = nullptr;     // the records of every kind, then the ambient colour
    float* m_kinds[4] = {};      // start of each kind's records inside m_data
    float* m_ambient = nullptr;  // null without an ambient slot
    std::uint32_t m_capacity = 0;
    std::uint32_t m_counts = 0;
};

// One block with allocation tag 7 holding the light data and the object, from the allocator or
// the library's (null when neither exists or the allocation fails). Reference count 1, counts 0,
// mode 0.
CSceneContext* createSceneContext(std::uint32_t capacityWord, IMemoryAllocator* allocator);

}  // namespace mgfx
