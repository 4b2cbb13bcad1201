// The effect collision handler: finds the particle and group of a pair or contact and applies
// the group's response (kill, bounce with restitution and friction, push out).
#include <cmath>
#include <cstring>

#include "gfx/effect/particle/effect_collision.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {
namespace {

// Answers the pairs and contacts of a collision space for particles. Both entry points use
// handlerFind to get from the two proxies to the particle record and its group; a pair is passed
// on to the group's scene, while a touching contact is answered by the response the group selects.
// The responses edit the raw particle record through attribute offsets, where a missing attribute
// means that its part of the step is skipped or counts as zero. When a response moves the
// particle, it moves the proxy as well, so the two stay in the same place.
constexpr float kHandlerTiny = 1.1920929e-05f;
// Particle attributes the response reads.
constexpr std::uint32_t kHandlerOrientationA = 7;
constexpr std::uint32_t kHandlerOrientationB = 8;
constexpr std::uint32_t kHandlerVelocity = 10;
constexpr std::uint32_t kHandlerAngularVelocity = 11;
constexpr std::uint32_t kHandlerInertia = 16;
constexpr std::uint32_t kHandlerMass = 28;
// createParticleProxy fills these two attributes from the group's collision settings when the
// particle gets its proxy.
constexpr std::uint32_t kHandlerRestitution = 59;
constexpr std::uint32_t kHandlerFriction = 60;

struct HV {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
HV operator+(HV a, HV b) { return HV{a.x + b.x, a.y + b.y, a.z + b.z}; }
HV operator-(HV a, HV b) { return HV{a.x - b.x, a.y - b.y, a.z - b.z}; }
HV operator*(HV a, float s) { return HV{a.x * s, a.y * s, a.z * s}; }
float handlerDot(HV a, HV b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
HV handlerCross(HV a, HV b) {
    return HV{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float handlerLength(HV a) { return std::sqrt(handlerDot(a, a)); }
HV handlerXyz(const Vector4& v) { return HV{v.x, v.y, v.z}; }

// The particle's field k, or null when it has none.
std::uint8_t* handlerField(const CParticleGroup* group, std::uint8_t* particle, std::uint32_t k) {
    const std::int32_t at = group->fieldOffset(k);
    return at < 0 ? nullptr : particle + at;
}
HV handlerReadV(const std::uint8_t* at) {
    float f[3];
    std::memcpy(f, at, sizeof f);
    return HV{f[0], f[1], f[2]};
}
void handlerWriteV(std::uint8_t* at, HV v) {
    const float f[3] = {v.x, v.y, v.z};
    std::memcpy(at, f, sizeof f);
}
float handlerReadF(const std::uint8_t* at) {
    float f;
    std::memcpy(&f, at, sizeof f);
    return f;
}

// The world inertia T = (B diag(inertia)) A over the 3 x 3 parts (4 x 4 storage) and its inverse.
struct HandlerInertia {
    // Row-major: element (i, j) is at 4 * i + j. Both matrices start at zero.
    float t[16] = {};
    float inverse[16] = {};
    // x T: the vector as a row.
    HV rowTimes(HV x) const {
        return HV{x.x * t[0] + x.y * t[4] + x.z * t[8], x.x * t[1] + x.y * t[5] + x.z * t[9],
                  x.x * t[2] + x.y * t[6] + x.z * t[10]};
    }
    // T^-1 x: the vector as a column.
    HV inverseTimes(HV x) const {
        return HV{inverse[0] * x.x + inverse[1] * x.y + inverse[2] * x.z,
                  inverse[4] * x.x + inverse[5] * x.y + inverse[6] * x.z,
                  inverse[8] * x.x + inverse[9] * x.y + inverse[10] * x.z};
    }
};

HandlerInertia handlerWorldInertia(const std::uint8_t* a, const std::uint8_t* b,
                                   const std::uint8_t* inertia) {
    float ma[16], mb[16], d[3];
    // Attributes 7 and 8 must each hold sixteen floats and the inertia three, since that many
    // bytes are copied whatever the group declares.
    std::memcpy(ma, a, sizeof ma);
    std::memcpy(mb, b, sizeof mb);
    std::memcpy(d, inertia, sizeof d);
    HandlerInertia out;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k) sum += mb[4 * i + k] * d[k] * ma[4 * k + j];
            out.t[4 * i + j] = sum;
        }
    }
    // The loops fill only the 3 x 3 part; the corner is set to one so that the 4 x 4 matrix is not
    // singular through its last row.
    out.t[15] = 1.0f;
    invertRotation(out.inverse, out.t);  // a singular T leaves the inverse zero
    return out;
}

struct HandlerContact {
    CParticleGroup* group;
    std::uint8_t* particle;
    CCollisionProxy* proxy;  // the particle's
    int side;                // 0: the first proxy of the pair
};

// The particle's side, particle and group, or a null group.
HandlerContact handlerFind(CCollisionProxy* first, CCollisionProxy* second,
                           const CEffectParticleManagerTable* table) {
    HandlerContact c{nullptr, nullptr, nullptr, 0};
    if (table == nullptr || first == nullptr || second == nullptr) return c;
    // If both proxies belong to particles the first one wins, so one call answers for one particle
    // only.
    c.side = first->inClass(kEffectCollisionGroup) ? 0 : 1;
    c.proxy = c.side == 0 ? first : second;
    c.particle = static_cast<std::uint8_t*>(c.proxy->getUser());
    if (c.particle != nullptr) c.group = table->groupOfParticle(c.particle);
    return c;
}

// Shifts the particle by the gap from its own contact point to the other body's: with own (0,
// -0.2, 0) and other (0, 0, 0), a particle at y = 0.8 goes to y = 1. Velocity stays as it is, and
// the flags are set even when there is no position attribute.
void handlerPushOut(const HandlerContact& c, const S_CE_BNP_OUTPUT& output) {
    const HV own = handlerXyz(c.side == 0 ? output.pointA : output.pointB);
    const HV other = handlerXyz(c.side == 0 ? output.pointB : output.pointA);
    if (std::uint8_t* at = handlerField(c.group, c.particle, PARTICLE_FIELD_COLLISION_POSITION)) {
        const HV moved = handlerReadV(at) + (other - own);
        handlerWriteV(at, moved);
        c.proxy->setPosition(Vector4{moved.x, moved.y, moved.z, 0.0f});
    }
    c.particle[kParticleFlagByte] |= PARTICLE_SKIP_SOURCE | PARTICLE_DROP_COLLISION;
}

void handlerBounce(const HandlerContact& c, const S_CE_BNP_OUTPUT& output) {
    CParticleGroup* g = c.group;
    std::uint8_t* p = c.particle;
    const HV own = handlerXyz(c.side == 0 ? output.pointA : output.pointB);
    const HV other = handlerXyz(c.side == 0 ? output.pointB : output.pointA);
    const HV centre = handlerXyz(c.proxy->getPosition());
    // Lever arm from the proxy's centre to the contact point, taken before the particle is moved
    // out; spin and torque below both use it.
    const HV r = own - centre;
    HV n = other - own;
    const float depth = handlerLength(n);
    // Written as a negation so that a NaN length counts as degenerate too.
    const bool degenerate = !(depth > kHandlerTiny);
    if (degenerate) {
        // With the two points practically together their difference gives no direction, so the
        // contact's normal is used, turned round when the particle is the first proxy.
        n = HV{output.normal[0], output.normal[1], output.normal[2]};
        if (c.side == 0) n = n * -1.0f;
    }

    std::uint8_t* velocityAt = handlerField(g, p, kHandlerVelocity);
    const HV v = velocityAt != nullptr ? handlerReadV(velocityAt) : HV{};
    // n points the way out, so a positive product means the particle is already leaving, and
    // another impulse would add speed. The return also skips the position change; onContact still
    // runs the group's callback.
    if (velocityAt != nullptr && handlerDot(v, n) > 0.0f) return;  // moving apart

    if (!degenerate) {
        if (std::uint8_t* at = handlerField(g, p, PARTICLE_FIELD_COLLISION_POSITION)) {
            const HV moved = handlerReadV(at) + n;
            handlerWriteV(at, moved);
            c.proxy->setPosition(Vector4{moved.x, moved.y, moved.z, 0.0f});
        }
        // Only now is n a unit vector; the position step above needed its full length, the depth.
        n = n * (1.0f / depth);
    }

    std::uint8_t* spinAt = handlerField(g, p, kHandlerAngularVelocity);
    const HV omega = spinAt != nullptr ? handlerReadV(spinAt) : HV{};
    // Velocity of the contact point itself: the particle's own velocity plus what its spin adds at
    // r.
    const HV u = v + handlerCross(omega, r);
    const std::uint8_t* massAt = handlerField(g, p, kHandlerMass);
    const float mass = massAt != nullptr ? handlerReadF(massAt) : 0.0f;
    // Without a mass the inverse is zero, as for an immovable body, and the velocity gets no
    // impulse below.
    const float inverseMass = massAt != nullptr ? 1.0f / mass : 0.0f;

    const std::uint8_t* a = handlerField(g, p, kHandlerOrientationA);
    const std::uint8_t* b = handlerField(g, p, kHandlerOrientationB);
    const std::uint8_t* inertiaAt = handlerField(g, p, kHandlerInertia);
    const bool rotational = a != nullptr && b != nullptr && inertiaAt != nullptr;
    HandlerInertia inertia;
    float k = inverseMass;
    if (rotational) {
        inertia = handlerWorldInertia(a, b, inertiaAt);
        // Adds the ease of turning to the inverse mass. With mass 2, r = (1, 0, 0), n = (0, 1, 0)
        // and an inertia of 4 about z, k = 0.5 + 0.25 = 0.75.
        k += handlerDot(n, handlerCross(inertia.inverseTimes(handlerCross(r, n)), r));
    }

    const std::uint8_t* restitutionAt = handlerField(g, p, kHandlerRestitution);
    const float restitution = restitutionAt != nullptr ? handlerReadF(restitutionAt) : 0.0f;
    // With u = (0, -4, 0), n = (0, 1, 0), mass 2, no rotation and restitution 0.5, the factor is
    // -1.5 / 0.5 = -3, so j = (0, 12, 0) and jn = 12. The velocity changes by 12 / 2 = 6, from -4
    // to 2, half the speed it came in with. A zero k gives no impulse instead of a division by
    // zero.
    const HV j = k != 0.0f ? u * (-(restitution + 1.0f) / k) : HV{};
    const float jn = handlerDot(n, j);

    // For a unit n this is the part of u along the surface, the sliding direction. It is
    // normalised only when long enough to divide by.
    HV tangent = handlerCross(handlerCross(n, u), n);
    const float tangentLength = handlerLength(tangent);
    if (tangentLength > kHandlerTiny) tangent = tangent * (1.0f / tangentLength);
    const std::uint8_t* frictionAt = handlerField(g, p, kHandlerFriction);
    const float mu = frictionAt != nullptr ? handlerReadF(frictionAt) : 0.0f;
    // Friction limit: with a normal speed of 4 and a coefficient of 0.5 the limit is 2, so a
    // sliding speed of 1.5 sticks and one of 3 slides.
    const bool sticking = std::fabs(handlerDot(n, u)) * mu >= std::fabs(handlerDot(tangent, u));

    const bool moves = velocityAt != nullptr && massAt != nullptr;
    const bool spins = spinAt != nullptr && rotational;
    HV newV = v;
    HV newOmega = omega;
    if (!sticking) {
        // The normal push less friction against the sliding direction; jn = 12 and mu = 0.5 give a
        // friction part of 0.5 * 0.5 * 12 = 3.
        const HV impulse = n * jn - tangent * (0.5f * mu * jn);
        if (moves) newV = newV + impulse * (1.0f / mass);
        if (spins) newOmega = newOmega + inertia.inverseTimes(handlerCross(r, impulse));
    } else {
        if (moves && spins) {
            // Sliding turns into rolling; both changes come from the values before this step.
            HV dOmega, dV;
            if (handlerLength(omega) > kHandlerTiny) {
                const float l = handlerLength(inertia.rowTimes(omega));
                const float s = handlerLength(handlerCross(omega, r));
                // For a positive mass h lies between -1 and 0, so spin is only reduced: l = 2, s =
                // 3 and mass 2 give 2 / 8 - 1 = -0.75, leaving a quarter of it. A spin that does
                // not move the contact point has s = 0 and keeps its full rate.
                const float h = l / (s * mass + l) - 1.0f;
                dOmega = dOmega + omega * h;
                dV = dV + handlerCross(omega * h, r);
            }
            HV axis = handlerCross(n, v);
            const float axisLength = handlerLength(axis);
            if (axisLength > kHandlerTiny) {
                axis = axis * (1.0f / axisLength);
                const HV along = v - n * handlerDot(n, v);
                // Spin rate gained from the speed along the surface. For v = (4, 0, 0), n = (0, 1,
                // 0), r = (0, -1, 0), mass 2 and inertia 2, q = 8 / (2 + 2) = 2; the speed falls
                // to 2 and the spin cancels it at the contact point, which is rolling.
                const float q = handlerLength(along) * mass /
                                (handlerLength(handlerCross(axis, r)) * mass +
                                 handlerLength(inertia.rowTimes(axis)));
                dOmega = dOmega + axis * q;
                dV = dV + handlerCross(axis * q, r);
            }
            newOmega = newOmega + dOmega;
            newV = newV + dV;
        }
        // The rolling step changes only motion along the surface and spin, so the normal impulse
        // is still added here, as it is for a particle that cannot spin.
        if (moves) newV = newV + n * (jn / mass);
        if (spins) newOmega = newOmega + inertia.inverseTimes(handlerCross(r, n * jn));
    }
    if (velocityAt != nullptr) handlerWriteV(velocityAt, newV);
    if (spinAt != nullptr) handlerWriteV(spinAt, newOmega);
}

}  // namespace

unsigned int CEffectCollisionHandler::onPair(CCollisionBpPair* pair,
                                             CEffectParticleManagerTable* table) {
    if (pair == nullptr) return 0;
    const HandlerContact c = handlerFind(pair->a, pair->b, table);
    if (c.group == nullptr) return 0;
    if (IEffectCollisionScene* scene = particleGroupScene(c.group))
        scene->reportPair(CCollisionBpPair{pair->a, pair->b, 0, 1});
    return 0;
}

unsigned int CEffectCollisionHandler::onContact(S_CE_BNP_INPUT* input, S_CE_BNP_OUTPUT* output,
                                                CEffectParticleManagerTable* table) {
    // Tested before the input, so a contact without a touch answers 1 even when the input is null.
    if (output == nullptr || output->hit == 0) return 1;
    if (input == nullptr) return 0;
    const HandlerContact c = handlerFind(input->a, input->b, table);
    if (c.group == nullptr) return 0;
    // Despite its name this value selects the response; the collision group bits of the proxies
    // come from the group's COLLISION_GROUP word.
    switch (opsOf(c.group).getCollisionGroup(c.group)) {
        case 0:
            break;
        case 1: {
            const std::uint16_t dead = 0;
            // Clears the two bytes from the flag byte on and nothing else: the record stays in its
            // list and keeps its proxy until dropParticleProxy runs.
            std::memcpy(c.particle + kParticleFlagByte, &dead, sizeof dead);
            break;
        }
        case 2:
            handlerBounce(c, *output);
            break;
        case 3:
            handlerPushOut(c, *output);
            break;
        default:
            return 0;
    }
    // Reached for modes 0 to 3, so a group with no response of its own can still react here. The
    // callback sees the particle after the response, with its flags already cleared in mode 1, and
    // runs on the thread that reported the contact.
    if (ParticleContactCallback callback = particleContactCallback(c.group))
        callback(c.group, c.particle, input, output);
    return 1;
}

}  // namespace mgfx
