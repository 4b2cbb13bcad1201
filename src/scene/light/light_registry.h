// A scene's numbered fog and scattering parameter sets, and the fog block the last set writes.
//
// Every setter stores its set under the id (a new id is inserted) and writes it into the fog
// block at once: the full setters in the scattering form (kind 4), setLightVector in the simple
// form (vector, kind and two values). Bytes of the block past the two colours are never written.
// Colours given as hue, saturation and value are kept that way and written converted.
// Game thread only.
#pragma once

#include <cstdint>
#include <map>

#include "gfx/model/gfx_math.h"
#include "gfx/shader/shader_state_manager.h"

namespace vantor {

struct VNLightParam {
    std::int32_t kind = 0;
    float start = 0.0f;
    float end = 0.0f;
    float ambient = 0.0f;
    float mieG = 0.0f;
    float rayleighPow = 0.0f;
    Vector4 mieColor{0.0f, 0.0f, 0.0f, 0.0f};       // colour 1
    Vector4 rayleighColor{0.0f, 0.0f, 0.0f, 0.0f};  // colour 2
    Vector4 vector{0.0f, 0.0f, 0.0f, 1.0f};
};

class VNLightRegistry {
public:
    // The fog block starts all zero.
    VNLightRegistry();

    void setLight(std::int32_t id, const VNLightParam& param);
    // Both colours of 'param' are hue, saturation, value, alpha.
    void setLightHsv(std::int32_t id, const VNLightParam& param);
    // A new id gets kind 0 and vector (0, 0, 0, 1); an existing one keeps its kind and vector.
    void setLightFields(std::int32_t id, float start, float end, const Vector4& mieColor,
                        const Vector4& rayleighColor, float mieG, float rayleighPow, float ambient);
    // The same with both colours as hue, saturation, value, alpha.
    void setLightFieldsHsv(std::int32_t id, float start, float end, const Vector4& mieColor,
                           const Vector4& rayleighColor, float mieG, float rayleighPow,
                           float ambient);
    // Stores kind, the two values (as start and end) and the vector; writes the simple form.
    void setLightVector(std::int32_t id, std::int32_t kind, float valueA, float valueB,
                        const Vector4& vector);

    // Writes the set into the fog block in the scattering form without storing it (a tint of a
    // stored set).
    void applyLight(const VNLightParam& param) { applyScattering(param, false); }

    // The set stored under the id as it was given; null when there is none.
    const VNLightParam* findLight(std::int32_t id) const;
    // True while no set has been stored under any id.
    bool empty() const { return m_params.empty(); }
    const mgfx::SFogRecord& fogBlock() const { return m_fog; }

private:
    VNLightParam& storedOrNew(std::int32_t id);
    void storeFields(std::int32_t id, float start, float end, const Vector4& mieColor,
                     const Vector4& rayleighColor, float mieG, float rayleighPow, float ambient,
                     bool hsv);
    void applyScattering(const VNLightParam& param, bool hsv);

    mgfx::SFogRecord m_fog;
    std::map<std::int32_t, VNLightParam> m_params;
};

}  // namespace vantor
