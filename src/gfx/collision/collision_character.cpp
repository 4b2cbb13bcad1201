// Character bodies: a capsule proxy and a pending move.
#include "gfx/collision/collision_character.h"

namespace mgfx {

CCollisionCharacter::~CCollisionCharacter() { safeRelease(m_proxy); }

void CCollisionCharacter::onFinalRelease() { delete this; }

void CCollisionCharacter::translate(const Vector4& motion) {
    m_pending.x += motion.x;
    m_pending.y += motion.y;
    m_pending.z += motion.z;
}

void CCollisionCharacter::step(float /*time*/) {
    Vector4 p = m_proxy->getPosition();
    p.x += m_pending.x;
    p.y += m_pending.y;
    p.z += m_pending.z;
    m_proxy->setPosition(p);
    m_pending = Vector4{0, 0, 0, 0};
}

}  // namespace mgfx
