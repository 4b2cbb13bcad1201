// The scene's light list and its copy into the scene context.
#include "scene/light/light_list.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace vantor {
namespace {

// The slot a setter writes: the index itself, or the count (raised) for an append; -1 when
// the write would fall outside the kind.
std::int32_t lightListSlot(std::int32_t index, std::int32_t& count, std::int32_t capacity) {
    // An explicit slot leaves the count alone, so a slot at or past the count can be filled
    // without being counted.
    if (index >= 0) return index < capacity ? index : -1;
    // Tested before the count is raised, so a refused append leaves it unchanged: with capacity 2
    // and count 2 the result is -1 and the count stays 2.
    if (count < 0 || count >= capacity) return -1;
    // Returns the old count as the slot: 3 lights stored gives slot 3 and leaves a count of 4.
    return count++;
}

// Truncation toward zero; NaN and values outside int give the lowest int, as the processor's
// own conversion does.
std::int32_t lightListTruncate(float value) {
    constexpr float kLimit = 2147483648.0f;  // 2^31
    // Written as a negated range test so that NaN, which fails both comparisons, takes this branch
    // too. The conversion below would be undefined for such values. -2^31 itself also comes here
    // and gets the same result the conversion would give.
    if (!(value > -kLimit && value < kLimit)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace

// Records, names, switches and angles stay, and the context is not refreshed. The next append
// takes slot 0 again, under whatever name and switch that slot still has.
void VNLightList::resetCounts() {
    m_ambientCount = 0;
    m_directionalCount = 0;
    m_pointCount = 0;
}

void VNLightList::setAmbientLight(const Vector4& color, std::int32_t index) {
    const std::int32_t slot = lightListSlot(index, m_ambientCount, kAmbientCapacity);
    if (slot < 0) return;
    m_ambient = color;
    // Sent whatever the count is, unlike the other two kinds, so a write to slot 0 with a count of
    // 0 still reaches the context.
    if (m_context) m_context->setAmbientLight(m_ambient.data());
}

void VNLightList::setDirectionalLight(const VNDirectionalLight& light, std::int32_t index) {
    const std::int32_t slot = lightListSlot(index, m_directionalCount, kDirectionalCapacity);
    if (slot < 0) return;
    m_directional[slot] = light;
    // Sends the whole kind, not just this slot, so lights stored before a context was bound go out
    // with it.
    copyDirectionalLights();
}

void VNLightList::setPointLight(const VNPointLight& light, std::int32_t index) {
    const std::int32_t slot = lightListSlot(index, m_pointCount, kPointCapacity);
    if (slot < 0) return;
    m_point[slot] = light;
    copyPointLights();
}

void VNLightList::setDirectionalAngles(std::int32_t index, const Vector4& angles) {
    if (index < 0 || index >= kDirectionalCapacity) return;
    m_directionalAngles[index] = angles;
}

Vector4 VNLightList::directionalAngles(std::int32_t index) const {
    if (index < 0 || index >= kDirectionalCapacity) return Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    return m_directionalAngles[index];
}

void VNLightList::enablePointLightsByName(const char* text, bool enable) {
    if (text == nullptr) return;
    for (std::int32_t i = 0; i < m_pointCount; ++i) {
        // Switches live beside the slots and outlast a rewrite of the light, so a light later
        // stored in a disabled slot stays out of the context.
        if (m_pointNames[i].name.find(text) != std::string::npos) m_pointNames[i].enabled = enable;
    }
    copyPointLights();
}

void VNLightList::copyDirectionalLights() {
    if (!m_context) return;
    float records[kDirectionalCapacity * mgfx::kDirectionalLightFloats];
    // Both slots are copied, counted or not, and the count passed below tells how many are valid.
    // The size check beside the struct keeps this flat copy in step with the float layout.
    std::memcpy(records, m_directional, sizeof(records));
    m_context->setDirectionalLights(static_cast<std::uint32_t>(m_directionalCount), records);
}

void VNLightList::copyPointLights() {
    if (!m_context) return;
    float records[kPointCapacity * mgfx::kPointLightFloats];
    std::uint32_t packed = 0;
    for (std::int32_t i = 0; i < m_pointCount; ++i) {
        if (!m_pointNames[i].enabled) continue;
        // The target follows the packed number, not the slot: with slots 1 and 3 of four disabled,
        // slots 0 and 2 become records 0 and 1. Entries past the packed count stay unset and are
        // not announced.
        std::memcpy(records + packed * mgfx::kPointLightFloats, &m_point[i], sizeof(VNPointLight));
        ++packed;
    }
    m_context->setPointLights(packed, records);
}

void VNLightList::findNearestPointLights(const Vector4& position, const VNPointLight*& nearest,
                                         const VNPointLight*& second) const {
    // A stable pick of the two smallest keys: a later light wins only with a smaller key.
    std::int32_t best[2] = {-1, -1};
    // These starting keys are not compared, because a negative entry in best is tested first.
    std::int32_t bestKey[2] = {0, 0};
    for (std::int32_t i = 0; i < m_pointCount; ++i) {
        const Vector4& p = m_point[i].position;
        const float dx = p.x - position.x;
        const float dy = p.y - position.y;
        const float dz = p.z - position.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The last attenuation value is the range squared, so its root gives the range back.
        // Distance 5.9 with range 2 gives 3.9 and key 3; inside the range the key can be negative.
        const std::int32_t key = lightListTruncate(distance - std::sqrt(m_point[i].attenuation.w));
        if (best[0] < 0 || key < bestKey[0]) {
            // The old nearest moves to second place before it is overwritten. Keys 3, 3, 1 run as:
            // light 0 leads, light 1 takes second since 3 is not below 3, then light 2 leads and
            // light 0 becomes second.
            best[1] = best[0];
            bestKey[1] = bestKey[0];
            best[0] = i;
            bestKey[0] = key;
        } else if (best[1] < 0 || key < bestKey[1]) {
            best[1] = i;
            bestKey[1] = key;
        }
    }
    // Points into the list's own array, so the result lasts as long as the list and shows later
    // writes to that slot.
    if (best[0] >= 0) nearest = &m_point[best[0]];
    if (best[1] >= 0) second = &m_point[best[1]];
}

const VNDirectionalLight* VNLightList::directionalLight(std::int32_t index) const {
    // Bounded by the capacity, not the count, so a slot nobody has counted still gives a record.
    return index >= 0 && index < kDirectionalCapacity ? &m_directional[index] : nullptr;
}

const VNPointLight* VNLightList::pointLight(std::int32_t index) const {
    return index >= 0 && index < kPointCapacity ? &m_point[index] : nullptr;
}

// Also open to slots not yet counted, so a name and switch can be set before the light is appended
// and is sent to the context.
VNPointLightName* VNLightList::pointLightName(std::int32_t index) {
    return index >= 0 && index < kPointCapacity ? &m_pointNames[index] : nullptr;
}

const VNPointLightName* VNLightList::pointLightName(std::int32_t index) const {
    return index >= 0 && index < kPointCapacity ? &m_pointNames[index] : nullptr;
}

}  // namespace vantor
