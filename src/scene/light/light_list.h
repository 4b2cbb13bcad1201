// A scene's lights as its description gives them: one ambient colour, two directional lights
// and eight named point lights, each point light with an enable switch.
//
// Every setter refreshes the bound scene context (if any) with the lights of its kind; point
// lights reach the context only while enabled, packed one after another. Slots keep their
// place in the list. An index at or past a kind's capacity, or an append when the kind is full,
// writes nothing. The context is not owned. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/model/gfx_math.h"
#include "gfx/scene/scene_context.h"

namespace vantor {

struct VNDirectionalLight {
    Vector4 direction;
    Vector4 color;
};
static_assert(sizeof(VNDirectionalLight) == mgfx::kDirectionalLightFloats * sizeof(float));

struct VNPointLight {
    Vector4 position;
    Vector4 color;
    Vector4 color2;
    // att0, att1, a derived factor the game computes, range squared
    Vector4 attenuation;
};
static_assert(sizeof(VNPointLight) == mgfx::kPointLightFloats * sizeof(float));

// What names point light n and switches it.
struct VNPointLightName {
    std::int32_t id = 0;
    std::string name = "none";
    bool enabled = true;
};

class VNLightList {
public:
    static constexpr std::int32_t kAmbientCapacity = 1;
    static constexpr std::int32_t kDirectionalCapacity = 2;
    static constexpr std::int32_t kPointCapacity = 8;

    VNLightList() = default;
    explicit VNLightList(mgfx::CSceneContext* context) : m_context(context) {}
    // Points the list at another context (null: none) for the setters that follow; neither
    // context is written now.
    void bindContext(mgfx::CSceneContext* context) { m_context = context; }

    void resetCounts();

    // index >= 0 stores in that slot (the count stays); a negative index appends and counts.
    void setAmbientLight(const Vector4& color, std::int32_t index);
    void setDirectionalLight(const VNDirectionalLight& light, std::int32_t index);
    void setPointLight(const VNPointLight& light, std::int32_t index);
    // The angles (degrees, as their reader gave them) kept beside directional light n; an index
    // outside the kind writes nothing. They do not reach the context.
    void setDirectionalAngles(std::int32_t index, const Vector4& angles);

    // Sets the switch of every counted point light whose name contains 'text'.
    void enablePointLightsByName(const char* text, bool enable);

    // The two counted point lights (enabled or not) whose key - the distance from 'position'
    // (x, y, z) less the light's range, truncated toward zero - is smallest; equal keys keep
    // list order. An out value stays as it was when there is no such light.
    void findNearestPointLights(const Vector4& position, const VNPointLight*& nearest,
                                const VNPointLight*& second) const;

    mgfx::CSceneContext* sceneContext() const { return m_context; }
    std::int32_t ambientCount() const { return m_ambientCount; }
    std::int32_t directionalCount() const { return m_directionalCount; }
    std::int32_t pointCount() const { return m_pointCount; }
    const Vector4& ambientLight() const { return m_ambient; }
    // Slot records; null for an index outside 0..capacity-1.
    const VNDirectionalLight* directionalLight(std::int32_t index) const;
    const VNPointLight* pointLight(std::int32_t index) const;
    // Zero for a slot nobody set and for an index outside the kind.
    Vector4 directionalAngles(std::int32_t index) const;
    // The name record of point light n, for the scene loader to fill; null out of range.
    VNPointLightName* pointLightName(std::int32_t index);
    const VNPointLightName* pointLightName(std::int32_t index) const;

private:
    void copyDirectionalLights();
    void copyPointLights();

    mgfx::CSceneContext* m_context = nullptr;
    Vector4 m_ambient{};
    VNDirectionalLight m_directional[kDirectionalCapacity]{};
    Vector4 m_directionalAngles[kDirectionalCapacity]{};
    VNPointLight m_point[kPointCapacity]{};
    VNPointLightName m_pointNames[kPointCapacity];
    std::int32_t m_ambientCount = 0;
    std::int32_t m_directionalCount = 0;
    std::int32_t m_pointCount = 0;
};

}  // namespace vantor
