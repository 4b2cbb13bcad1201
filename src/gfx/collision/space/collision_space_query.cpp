// Collision spaces: rays and height probes through the broad phase's grid, and the character
// body's sweep and contact collection over the members.
#include <cmath>

#include "gfx/collision/shape/collision_shape.h"
#include "gfx/collision/space/collision_character.h"
#include "gfx/collision/space/collision_space.h"

namespace mgfx {
namespace {

constexpr float kSpaceNoHeight = 3.4028235e38f;

}  // namespace

bool CCollisionSpace::castRay(SCollisionBpRayQuery& query) {
    query.hitProxy = nullptr;
    if (m_broadPhase == nullptr) return false;
    return m_broadPhase->castRay(query);
}

CCollisionProxy* CCollisionSpace::castRay(Vector4& point, Vector4& normal, const SCollisionRay& ray,
                                          float maxDistance) {
    SCollisionBpRayQuery query;
    query.origin = ray.origin;
    query.direction = ray.direction;
    query.maxDistance = maxDistance;
    query.groupMask = 0;
    query.predicate = nullptr;
    if (!castRay(query) || query.hitProxy == nullptr) return nullptr;
    point = query.hitPoint;
    normal = query.hitNormal;
    return query.hitProxy;
}

float CCollisionSpace::probeHeight(float x, float z, std::uint32_t mask, float bottom, float top,
                                   std::uint8_t filterMode) {
    const float length = top - bottom;
    if (!(length > 0.0f)) return kSpaceNoHeight;
    SCollisionBpRayQuery query;
    query.origin = Vector4{x, top, z, 0.0f};
    query.direction = Vector4{0.0f, -1.0f, 0.0f, 0.0f};
    query.maxDistance = length;
    query.groupMask = mask;
    query.filterMode = filterMode;
    return castRay(query) ? query.hitPoint.y : kSpaceNoHeight;
}

void CCollisionSpace::sweepCharacter(float& fraction, CCollisionCharacter* character,
                                     std::uint32_t parameter) {
    static_cast<void>(parameter);
    fraction = 1.0f;
    if (character == nullptr) return;
    for (std::uint32_t i = 0; i < m_proxies.size(); ++i) {
        const float t = character->sweepAgainst(m_proxies[i]);
        if (t < fraction) fraction = t;
    }
}

void CCollisionSpace::collectCharacterContacts(CCollisionCharacter* character,
                                               std::uint32_t parameter) {
    static_cast<void>(parameter);
    if (character == nullptr) return;
    for (std::uint32_t i = 0; i < m_proxies.size(); ++i) character->collectContacts(m_proxies[i]);
}

}  // namespace mgfx
