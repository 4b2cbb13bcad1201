// A character body of the least collision library: an upright capsule proxy with a float
// parameter, a slope limit and a pending move. step applies the pending move as it is (this
// library resolves no contacts; a caller that must stop at walls asks the space's sweep first).
// Reference counted, from CCollisionWorld::createCharacter; one thread at a time.
#pragma once

#include <cstdint>

#include "gfx/collision/world/collision_proxy.h"
#include "gfx/model/gfx_math.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CCollisionCharacter : public CResource {
public:
    // The capsule; the character holds one reference on it.
    CCollisionProxy* proxy() const { return m_proxy; }

    void setGroup(std::uint32_t group) { m_proxy->setGroup(group); }
    void setMask(std::uint32_t mask) { m_proxy->setMask(mask); }
    std::uint32_t getGroup() const { return m_proxy->getGroup(); }
    std::uint32_t getMask() const { return m_proxy->getMask(); }
    // The capsule's centre.
    void setPosition(const Vector4& position) { m_proxy->setPosition(position); }
    Vector4 getPosition() const { return m_proxy->getPosition(); }
    // Adds to the pending move.
    void translate(const Vector4& motion);
    const Vector4& pendingMove() const { return m_pending; }
    // Moves the capsule by the pending move and clears it; the time is not used here.
    void step(float time);

    float parameter = 0.0f;
    float slopeLimit = 0.0f;  // degrees

    void onFinalRelease() override;

private:
    friend class CCollisionWorld;
    explicit CCollisionCharacter(CCollisionProxy* proxy) : m_proxy(proxy) {}
    ~CCollisionCharacter() override;
    CCollisionProxy* m_proxy;
    Vector4 m_pending{0, 0, 0, 0};
};

}  // namespace mgfx
