// Particle emitters: the messages of class 0x91 (enable, reset, shape placement, burst, emission
// at a place, parameters and texture sources).
#include <bit>
#include <cstring>

#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/emission_shape.h"
#include "gfx/effect/particle/particle_emitter.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_spawner.h"

namespace mgfx {

namespace {

// Carries out one numbered message on an emitter record at once, without waiting for the next
// step. onMessage picks the case from the code's low byte, then changes flags, live shape,
// parameters or node slots, or asks the links for births. A burst goes through emit and shares its
// carry, while births at a given place call the links directly and leave the carry alone. Changes
// to the live rate and parameters last until reset restores the initial ones.
constexpr float kEmitterMessageIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

enum : std::uint32_t {
    EMITTER_MESSAGE_ENABLE = 0,
    EMITTER_MESSAGE_RESET = 1,
    EMITTER_MESSAGE_POSITION = 2,
    EMITTER_MESSAGE_MATRIX = 3,
    EMITTER_MESSAGE_BURST = 4,
    EMITTER_MESSAGE_EMIT_AT = 5,
    EMITTER_MESSAGE_PARAMETER = 6,
    EMITTER_MESSAGE_TEXTURE_SOURCE = 11,
};

// p3, p1, p0, p2 (parameter types 3..6 and 22..25), in type order.
constexpr int kEmitterFirstParams[4] = {3, 1, 0, 2};

// 4 floats (a row vector) times a 4x4 matrix.
Vector4 emitterTransform(const float* p, const float* m) {
    return {p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + p[3] * m[12],
            p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + p[3] * m[13],
            p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + p[3] * m[14],
            p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + p[3] * m[15]};
}

float emitterReadFloat(S_EFFECT_VALUE* value, float current) {
    float f = current;
    readEffectValueFloat(value, &f);
    return f;
}

// Runs one birth request per link, count times; stops after a round that every link's group
// refused (a full group stays full for the rest of the request).
template <class Spawn>
void emitterEachLink(S_PARTICLE_EMITTER* emitter, std::uint32_t count, Spawn spawn) {
    const std::uint32_t links = emitter->linkCount;
    if (links == 0) return;
    // Each round asks each link once: a count of 3 with two links makes up to six requests. One
    // link that still accepts keeps the rounds going for the others.
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint32_t refused = 0;
        for (std::uint32_t i = 0; i < links; ++i) {
            if (!spawn(emitter->link(i))) ++refused;
        }
        if (refused == links) return;
    }
}

void emitterEmitAt(S_PARTICLE_EMITTER* e, const S_EMIT_REQUEST& q) {
    constexpr std::uint32_t kPlaceBits = EMIT_REQUEST_POSITION | EMIT_REQUEST_MATRIX |
                                         EMIT_REQUEST_DIRECTION | EMIT_REQUEST_SECOND_MATRIX;
    // With no place given, the count goes through emit and its shape points. A carry of 0.6 and a
    // count of 3 make a total of 3.6: three births, and 0.6 is still carried. The zero dt keeps
    // these births out of the sub-frame placement.
    if ((q.flags & kPlaceBits) == 0) {
        e->emit(static_cast<float>(q.count), 0.0f);
        return;
    }
    const float* inverse = e->node.inverse;
    float p[16];
    std::memcpy(p, kEmitterMessageIdentity, sizeof p);
    Vector4 position{0.0f, 0.0f, 0.0f, 1.0f};
    // A matrix wins when both place bits are set. It is brought into the node's space and its
    // fourth row gives the position; with a position alone p stays the identity. A null pointer
    // for the chosen place ends the request without births.
    if ((q.flags & EMIT_REQUEST_MATRIX) != 0) {
        if (q.first == nullptr) return;
        multiplyMatrix(p, q.first, inverse);
        position = {p[12], p[13], p[14], p[15]};
    } else if ((q.flags & EMIT_REQUEST_POSITION) != 0) {
        if (q.first == nullptr) return;
        position = emitterTransform(q.first, inverse);
    }
    const bool second = (q.flags & (EMIT_REQUEST_DIRECTION | EMIT_REQUEST_SECOND_MATRIX)) != 0;
    if (second && q.second == nullptr) return;
    float pInverse[16];
    std::memcpy(pInverse, kEmitterMessageIdentity, sizeof pInverse);
    if (second) invertAffine(pInverse, p);

    if ((q.flags & EMIT_REQUEST_DIRECTION) != 0) {
        const float* d = q.second;
        // A direction has no place, so the translation row of pInverse is left out; its fourth
        // float passes through unchanged.
        const Vector4 direction{d[0] * pInverse[0] + d[1] * pInverse[4] + d[2] * pInverse[8],
                                d[0] * pInverse[1] + d[1] * pInverse[5] + d[2] * pInverse[9],
                                d[0] * pInverse[2] + d[1] * pInverse[6] + d[2] * pInverse[10],
                                d[3]};
        emitterEachLink(e, q.count, [&](S_PARTICLE_SPAWNER* s) {
            return s->spawnWithDirection(p, direction, e);
        });
    } else if ((q.flags & EMIT_REQUEST_SECOND_MATRIX) != 0) {
        float m[16];
        multiplyMatrix(m, q.second, pInverse);
        emitterEachLink(e, q.count,
                        [&](S_PARTICLE_SPAWNER* s) { return s->spawnWithMatrix(p, m, e); });
    } else if ((q.flags & EMIT_REQUEST_MATRIX) != 0) {
        emitterEachLink(e, q.count, [&](S_PARTICLE_SPAWNER* s) {
            Vector4 velocity{0.0f, 0.0f, 0.0f, 0.0f};
            CParticleGroup* group = s->targetGroup();
            // "Or", as the emission at a place has it (the link hand-off asks for both).
            const bool keptInEmitterSpace =
                group != nullptr && (group->flags() & PARTICLE_GROUP_NO_MOTION) != 0;
            // Only a group kept in emitter space whose spawner lacks INHERIT_VELOCITY is left with
            // zero velocity here; a null group counts as not kept.
            if (!keptInEmitterSpace || (s->flags() & S_PARTICLE_SPAWNER::INHERIT_VELOCITY) != 0) {
                e->velocityAt(&velocity, position);
                const float k = s->real(S_PARTICLE_SPAWNER::INHERIT_FACTOR);
                velocity.x *= k;
                velocity.y *= k;
                velocity.z *= k;
            }
            return s->spawn(p, position, velocity, e, &e->node, 0.0f);
        });
    } else {
        // A position alone takes the same link hand-off as an ordinary birth, so the spawner's
        // orientation mode and velocity rule apply; drawn point and birth point are the same and
        // the time offset is 0.
        emitterEachLink(e, q.count, [&](S_PARTICLE_SPAWNER* s) {
            return s->spawnFromEmitter(position, position, e, p, 0.0f);
        });
    }
}

void emitterSetParameter(S_PARTICLE_EMITTER* e, S_EFFECT_VALUE* value) {
    const std::uint32_t type = value->id;
    if (type == 0) {
        float v[4];
        // The present row is loaded first, so floats the read does not store keep their state.
        // Only the live shape changes: a reset with a pristine copy overwrites it.
        std::memcpy(v, e->liveShape()->matrix + 12, sizeof v);
        readEffectValueVector(value, v);
        std::memcpy(e->liveShape()->matrix + 12, v, sizeof v);
    } else if (type == 1) {
        float m[16];
        std::memcpy(m, e->liveShape()->matrix, sizeof m);
        readEffectValueMatrix(value, m);
        std::memcpy(e->liveShape()->matrix, m, sizeof m);
    } else if (type == 2) {
        e->rate = emitterReadFloat(value, e->rate);
    } else if (type >= 3 && type <= 6) {
        // Types 3, 4, 5 and 6 reach params[3], [1], [0] and [2]; types 7 to 14 below run in order,
        // 7 to params[4] and 14 to params[11].
        float& p = e->params[kEmitterFirstParams[type - 3]];
        p = emitterReadFloat(value, p);
    } else if (type >= 7 && type <= 14) {
        float& p = e->params[type - 3];
        p = emitterReadFloat(value, p);
    } else if (type >= 17 && type <= 20) {
        std::int32_t* slots[4] = {&e->node.source1Slot, &e->node.source1Node, &e->node.source2Slot,
                                  &e->node.source2Node};
        std::int32_t* slot = slots[type - 17];
        std::int32_t v = *slot;
        readEffectValueInt(value, &v);
        *slot = v;
        // Bound again at once, so the new slot value need not wait for the next step; without an
        // attachment it is only stored.
        if (e->attachment != 0) {
            if (CEffectContainer* container = e->attachmentContainer()) e->node.rebind(*container);
        }
    } else if (type == 21) {
        // Types 21 to 33 set the initial rate and parameters, which replace the live ones at the
        // next reset and not before.
        e->initialRate = emitterReadFloat(value, e->initialRate);
    } else if (type >= 22 && type <= 25) {
        float& p = e->initialParams[kEmitterFirstParams[type - 22]];
        p = emitterReadFloat(value, p);
    } else if (type >= 26 && type <= 33) {
        float& p = e->initialParams[type - 22];
        p = emitterReadFloat(value, p);
    }
}

void emitterBindTextureSource(S_EMISSION_SHAPE* shape, const S_TEXTURE_SOURCE_MESSAGE& m) {
    shape->bindTextureSources(m.primary, m.secondary, m.integer, m.channelMode, m.rect,
                              m.sourceArea, m.option0 != 0, m.option1 != 0);
}

}  // namespace

void S_PARTICLE_EMITTER::onMessage(std::uint32_t code, std::uintptr_t argument, std::uintptr_t) {
    switch (code & 0xFF) {
        case EMITTER_MESSAGE_ENABLE:
            // Only the flag changes, so elapsed time and carry resume where they stood. Since emit
            // does not test it, burst and placed births work on a disabled emitter too.
            if (argument != 0)
                flags |= ENABLED;
            else
                flags &= ~ENABLED;
            return;
        case EMITTER_MESSAGE_RESET:
            reset();
            return;
        case EMITTER_MESSAGE_POSITION:
            if (argument != 0)
                std::memcpy(liveShape()->matrix + 12, reinterpret_cast<const float*>(argument),
                            4 * sizeof(float));
            return;
        case EMITTER_MESSAGE_MATRIX:
            if (argument != 0)
                std::memcpy(liveShape()->matrix, reinterpret_cast<const float*>(argument),
                            16 * sizeof(float));
            return;
        case EMITTER_MESSAGE_BURST:
            // The low 32 bits are the float's own bit pattern, not a number to convert: 0x40200000
            // stands for 2.5, which with no carry gives two births and leaves 0.5.
            emit(std::bit_cast<float>(static_cast<std::uint32_t>(argument)), 0.0f);
            return;
        case EMITTER_MESSAGE_EMIT_AT:
            if (argument != 0)
                emitterEmitAt(this, *reinterpret_cast<const S_EMIT_REQUEST*>(argument));
            return;
        case EMITTER_MESSAGE_PARAMETER:
            if (argument != 0)
                emitterSetParameter(this, reinterpret_cast<S_EFFECT_VALUE*>(argument));
            return;
        case EMITTER_MESSAGE_TEXTURE_SOURCE: {
            S_EMISSION_SHAPE* live = liveShape();
            if (argument == 0 || live->kind != EMISSION_TEXTURE_POINT) return;
            const auto& m = *reinterpret_cast<const S_TEXTURE_SOURCE_MESSAGE*>(argument);
            emitterBindTextureSource(live, m);
            S_EMISSION_SHAPE* copy = pristine();
            // The pristine copy gets the same sources, or the next reset would bring the former
            // ones back over the live shape.
            if (copy != nullptr && copy != live) emitterBindTextureSource(copy, m);
            return;
        }
        default:
            return;
    }
}

}  // namespace mgfx
