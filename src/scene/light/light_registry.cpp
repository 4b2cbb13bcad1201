// The scene's fog parameter sets and their fog block.
#include "scene/light/light_registry.h"

#include "scene/light/hsv.h"

namespace vantor {

// Keeps numbered parameter sets in a map and mirrors each change into one fog block. The full and
// field setters store first and then run applyScattering, which leaves m_fog.color alone;
// setLightVector fills that colour and leaves the scattering terms alone. The block can therefore
// mix two sets: type, start and end come from the latest call, the rest from the latest call of
// its own form. HSV colours are converted only on the way into the block.
VNLightRegistry::VNLightRegistry() : m_fog{} {}

VNLightParam& VNLightRegistry::storedOrNew(std::int32_t id) {
    // try_emplace builds a default set only when the id is absent. Map nodes do not move on later
    // inserts, so the reference stays valid.
    return m_params.try_emplace(id).first->second;
}

void VNLightRegistry::applyScattering(const VNLightParam& param, bool hsv) {
    const Vector4& mie = param.mieColor;
    const Vector4& rayleigh = param.rayleighColor;
    // A set carries no mark of its colour space, so the caller's flag must match how its colours
    // were given.
    const Vector4 mieRgb = hsv ? hsvToRgb(mie.x, mie.y, mie.z, mie.w) : mie;
    const Vector4 rayleighRgb =
        hsv ? hsvToRgb(rayleigh.x, rayleigh.y, rayleigh.z, rayleigh.w) : rayleigh;
    // Written whatever param.kind holds; the stored kind is left as it is.
    m_fog.type = 4;
    m_fog.start = param.start;
    m_fog.end = param.end;
    m_fog.sunIntensity = param.ambient;
    m_fog.rayleigh[0] = rayleighRgb.x;
    m_fog.rayleigh[1] = rayleighRgb.y;
    m_fog.rayleigh[2] = rayleighRgb.z;
    m_fog.distanceScale = param.rayleighPow;
    m_fog.mie[0] = mieRgb.x;
    m_fog.mie[1] = mieRgb.y;
    m_fog.mie[2] = mieRgb.z;
    m_fog.mieG = param.mieG;
}

void VNLightRegistry::setLight(std::int32_t id, const VNLightParam& param) {
    storedOrNew(id) = param;
    applyScattering(param, false);
}

void VNLightRegistry::setLightHsv(std::int32_t id, const VNLightParam& param) {
    storedOrNew(id) = param;
    applyScattering(param, true);
}

void VNLightRegistry::storeFields(std::int32_t id, float start, float end, const Vector4& mieColor,
                                  const Vector4& rayleighColor, float mieG, float rayleighPow,
                                  float ambient, bool hsv) {
    VNLightParam& stored = storedOrNew(id);
    stored.start = start;
    stored.end = end;
    stored.mieColor = mieColor;
    stored.rayleighColor = rayleighColor;
    stored.mieG = mieG;
    stored.rayleighPow = rayleighPow;
    stored.ambient = ambient;
    // Runs after the last field is assigned, because it reads the whole stored set.
    applyScattering(stored, hsv);
}

void VNLightRegistry::setLightFields(std::int32_t id, float start, float end,
                                     const Vector4& mieColor, const Vector4& rayleighColor,
                                     float mieG, float rayleighPow, float ambient) {
    storeFields(id, start, end, mieColor, rayleighColor, mieG, rayleighPow, ambient, false);
}

void VNLightRegistry::setLightFieldsHsv(std::int32_t id, float start, float end,
                                        const Vector4& mieColor, const Vector4& rayleighColor,
                                        float mieG, float rayleighPow, float ambient) {
    storeFields(id, start, end, mieColor, rayleighColor, mieG, rayleighPow, ambient, true);
}

void VNLightRegistry::setLightVector(std::int32_t id, std::int32_t kind, float valueA, float valueB,
                                     const Vector4& vector) {
    VNLightParam& stored = storedOrNew(id);
    stored.kind = kind;
    stored.start = valueA;
    stored.end = valueB;
    stored.vector = vector;
    m_fog.color[0] = vector.x;
    m_fog.color[1] = vector.y;
    m_fog.color[2] = vector.z;
    m_fog.color[3] = vector.w;
    m_fog.type = kind;
    m_fog.start = valueA;
    m_fog.end = valueB;
}

const VNLightParam* VNLightRegistry::findLight(std::int32_t id) const {
    const auto it = m_params.find(id);
    // Points into the map, so a later setter for the same id changes what the caller sees through
    // it.
    return it != m_params.end() ? &it->second : nullptr;
}

}  // namespace vantor
