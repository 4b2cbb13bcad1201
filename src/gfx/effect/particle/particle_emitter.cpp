// Particle emitters: reset, the step's two calls, the emission with its carry and sub-frame
// placement, and the birth hand-off to one spawner link.
#include "gfx/effect/particle/particle_emitter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "gfx/effect/particle/effect_record.h"
#include "gfx/effect/particle/emission_frame.h"
#include "gfx/effect/particle/emission_shape.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_operator.h"
#include "gfx/effect/particle/particle_spawner.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {

namespace {

// Turns an emission rate into whole births and hands each birth to the spawner links. In a step,
// update lets the operators work on the record, derives an amount from the rate and passes it to
// emit, which adds the carry, draws one shape point per birth and offers it to the links in turn.
// preUpdate keeps the node on the attachment's container, and emit uses that node's velocity to
// place births back in time. Carry and elapsed time stay in the record between steps and start
// over in reset.
constexpr float kEmitterNearZero = 1.1920929e-05f;
constexpr float kEmitterActiveRate = 0.0011920929f;
constexpr std::uint32_t kEmitterAttachmentScale = 52;
constexpr std::uint32_t kEmitterAttachmentEffect = 56;
constexpr float kEmitterIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The most births of one emission: the records one particle block holds. Links whose requests
// create nothing never refuse, so without a bound a huge amount would loop for minutes.
constexpr std::int64_t kEmitterMaxBirths = 0xFFFF;

std::uint8_t* emitterField(void* field) { return static_cast<std::uint8_t*>(field); }

float emitterDot3(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

bool emitterKeptInEmitterSpace(S_PARTICLE_SPAWNER* spawner) {
    CParticleGroup* group = spawner->targetGroup();
    return group != nullptr && (group->flags() & PARTICLE_GROUP_NO_MOTION) != 0;
}

// The whole part of an emission total: NaN gives 0, totals past the 32-bit range saturate.
std::int64_t emitterCount(float total) {
    // The NaN test has to come first: NaN fails both range tests below and would reach the cast,
    // whose result is then undefined.
    if (!(total == total)) return 0;
    if (total >= 2147483647.0f) return 2147483647;
    if (total <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<std::int64_t>(total);
}

// The fraction the emission carries: total less its whole part, 0 for a non-finite total.
float emitterCarry(float total) {
    // Infinity less its whole part is NaN, and without this test a NaN carry would spoil each
    // later total until a reset.
    if (!std::isfinite(total)) return 0.0f;
    return total - std::trunc(total);
}

// rebind with the container, or with none: then both sources are dropped.
bool emitterRebind(S_EFFECT_TRANSFORM& node, CEffectContainer* container) {
    if (container != nullptr) return node.rebind(*container);
    static const std::uint8_t kNone[8] = {};
    if (std::memcmp(node.source1Bytes, kNone, 8) == 0 &&
        std::memcmp(node.source2Bytes, kNone, 8) == 0)
        return false;
    node.setSource1Pointer(nullptr);
    node.setSource2Pointer(nullptr);
    // The node is brought up to date without its sources here, because the answer true makes
    // preUpdate skip its own update.
    node.update(0.0f);
    return true;
}

}  // namespace

S_EMISSION_SHAPE* S_PARTICLE_EMITTER::liveShape() {
    return reinterpret_cast<S_EMISSION_SHAPE*>(resolveReference(emitterField(&shape)));
}

S_EMISSION_SHAPE* S_PARTICLE_EMITTER::pristine() {
    return reinterpret_cast<S_EMISSION_SHAPE*>(resolveReference(emitterField(&pristineShape)));
}

// Follows two self-relative steps: the table field leads to the table, and entry i leads on from
// its own address. Entry 2 lies at table + 8, so a value of 40 there leads to table + 48. An index
// past linkCount gives null.
S_PARTICLE_SPAWNER* S_PARTICLE_EMITTER::link(std::uint32_t i) {
    if (i >= linkCount) return nullptr;
    std::uint8_t* table = resolveReference(emitterField(&linkTable));
    if (table == nullptr) return nullptr;
    std::uint8_t* target = resolveReference(table + 4 * std::size_t{i});
    return target != nullptr ? S_PARTICLE_SPAWNER::at(target) : nullptr;
}

std::uint8_t* S_PARTICLE_EMITTER::attachmentRecord() {
    return resolveReference(emitterField(&attachment));
}

CEffectContainer* S_PARTICLE_EMITTER::attachmentContainer() {
    const std::uint8_t* record = attachmentRecord();
    if (record == nullptr) return nullptr;
    const CParticleEffect* effect =
        recordPointer<CParticleEffect>(record, kEmitterAttachmentEffect);
    return effect != nullptr ? effect->owner() : nullptr;
}

void S_PARTICLE_EMITTER::reset() {
    node.distance = 0.0f;
    node.unused8 = 1;
    node.setSource1Pointer(nullptr);
    node.setSource2Pointer(nullptr);
    flags |= RESET_ONCE;

    S_EMISSION_SHAPE* live = liveShape();
    S_EMISSION_SHAPE* copy = pristine();
    if (copy != nullptr && copy != live) {
        // The live record's kind is a checked one whether or not its row is bound yet.
        emissionShapeOps(live->kind).dropReferences(live);
        // The old references are dropped before this copy overwrites the live record. The copy
        // replaces the bound row too, so the live shape is bound again, and it then takes
        // references of its own for what it now shares with the pristine one.
        std::memmove(live, copy, copy->size);
        live->bindOperations();
        live->operations()->addReferences(live);
        copy->bindOperations();
    }
    live->bindOperations();
    beginOperators(operators(), operatorCount, nullptr);

    std::memcpy(params, initialParams, sizeof params);
    rate = initialRate;
    // Exactly 0 marks an emitter not yet updated, which isEmitting reports as emitting.
    elapsed = 0.0f;
    carry = 0.0f;
    if (attachment != 0) {
        if (CEffectContainer* container = attachmentContainer()) node.rebind(*container);
    }
}

void S_PARTICLE_EMITTER::preUpdate(float dt) {
    if (!emitterRebind(node, attachmentContainer())) node.update(dt);
}

std::uint8_t* S_PARTICLE_EMITTER::operators() {
    return resolveReference(reinterpret_cast<std::uint8_t*>(&operatorTable));
}

void S_PARTICLE_EMITTER::update(float dt, std::uint8_t* block) {
    // A disabled emitter keeps its elapsed time and carry as they are; emit called directly does
    // not look at this flag.
    if ((flags & ENABLED) == 0) return;
    auto* self = reinterpret_cast<std::uint8_t*>(this);
    applyOperators(operators(), operatorCount, self, self, dt, S_OPERATOR_SCOPE{block, size, size});
    // Read only after the operators have run on this record, so a rate they write counts in the
    // same step.
    float amount = rate;
    switch (flags & RATE_MODE_MASK) {
        case RATE_PER_SECOND:
            // With a rate of 30 and steps of 0.02 each amount is 0.6: the first step bears nothing
            // and carries 0.6, the second reaches 1.2, bears one and carries 0.2.
            amount = rate * dt;
            break;
        case RATE_PER_MEASURE: {
            S_EMISSION_SHAPE* live = liveShape();
            amount = rate * dt * emissionShapeOps(live->kind).measure(live);
            break;
        }
        default:
            break;
    }
    if ((flags & ATTACHMENT_SCALE) != 0) {
        if (const std::uint8_t* record = attachmentRecord())
            amount *= recordFloat(record, kEmitterAttachmentScale);
    }
    emit(amount, dt);
    elapsed += dt;
}

void S_PARTICLE_EMITTER::emit(float amount, float dt) {
    const float total = amount + carry;
    // The bound cuts the births but not the carry: a total of 70000.25 gives 65535 births and
    // carries 0.25, and the rest is dropped.
    const std::int64_t n = std::min(emitterCount(total), kEmitterMaxBirths);
    carry = emitterCarry(total);
    if (n < 1) return;

    S_EMISSION_SHAPE* live = liveShape();
    const S_EMISSION_SHAPE_OPS& ops = emissionShapeOps(live->kind);
    float frame[16];
    std::memcpy(frame, kEmitterIdentity, sizeof frame);
    if ((flags & SHAPE_FRAME) != 0) {
        std::memcpy(frame, live->matrix, sizeof frame);
        // Takes the shape's scale out of the axes: a row 0, 2, 0, 0 becomes 0, 1, 0, 0. The fourth
        // row, the translation, stays as it is.
        for (int row = 0; row < 3; ++row) {
            float* r = frame + 4 * row;
            const float l = std::sqrt(emitterDot3(r, r));
            for (int c = 0; c < 4; ++c) r[c] /= l;
        }
    }
    const float base = (flags & ADD_FRAME_TIME) != 0 ? dt : 0.0f;
    // A group that refused a particle stays full for the rest of the emission: the emission
    // ends after a birth that every link's group refused. Without links the points are still
    // drawn, as the generator's sequence expects.
    const auto everyLinkRefused = [&](std::uint32_t refused) {
        return linkCount != 0 && refused == linkCount;
    };

    if ((flags & SUB_FRAME) != 0 && dt > 0.0f) {
        // Births lie e apart in time, and f is the age of the latest, from the carry just stored.
        // Amount 2.5, dt 0.1 and no earlier carry give two births with e 0.04 and f 0.02, so ages
        // 0.06 and 0.02. The next such step bears three, aged 0.08, 0.04 and 0, which keeps the
        // spacing even across steps.
        const float e = amount > 0.0f ? dt / amount : 0.0f;
        const float f = e * carry;
        for (std::int64_t k = n - 1; k >= 0; --k) {
            const float tau = static_cast<float>(k) * e + f;
            Vector4 g{};
            ops.samplePoint(live, &g);
            std::uint32_t refused = 0;
            for (std::uint32_t i = 0; i < linkCount; ++i) {
                S_PARTICLE_SPAWNER* spawner = link(i);
                Vector4 birth = g;
                // Each link starts from the same drawn point. Unless its group is kept in emitter
                // space, the point is moved back by velocity times age: at 10 units per second and
                // age 0.06 that is 0.6 units.
                if (!emitterKeptInEmitterSpace(spawner)) {
                    Vector4 v{};
                    velocityAt(&v, g);
                    birth = {g.x - v.x * tau, g.y - v.y * tau, g.z - v.z * tau, g.w - v.w * tau};
                }
                if (!spawner->spawnFromEmitter(birth, g, this, frame, tau + base)) ++refused;
            }
            if (everyLinkRefused(refused)) return;
        }
        return;
    }
    for (std::int64_t k = 0; k < n; ++k) {
        Vector4 g{};
        ops.samplePoint(live, &g);
        std::uint32_t refused = 0;
        for (std::uint32_t i = 0; i < linkCount; ++i) {
            if (!link(i)->spawnFromEmitter(g, g, this, frame, base)) ++refused;
        }
        if (everyLinkRefused(refused)) return;
    }
}

bool S_PARTICLE_EMITTER::isEmitting(const std::uint8_t* block) {
    const float epsilon =
        (flags & RATE_MODE_MASK) == RATE_PER_SECOND ? kEmitterActiveRate : kEmitterNearZero;
    // ENABLED is not looked at: a disabled emitter with a rate above the threshold still counts as
    // emitting.
    if (rate > epsilon) return true;
    if (elapsed == 0.0f) return true;  // not updated since the reset
    const auto* self = reinterpret_cast<const std::uint8_t*>(this);
    constexpr auto rateAt = static_cast<std::int32_t>(offsetof(S_PARTICLE_EMITTER, rate));
    // The operators only read the block here.
    const S_OPERATOR_SCOPE scope{const_cast<std::uint8_t*>(block), size, size};
    return anyOperatorActive(operators(), operatorCount, rateAt, rateAt + 1, self, self, scope);
}

void S_PARTICLE_EMITTER::velocityAt(Vector4* out, const Vector4& point) const {
    const float* v = node.velocity;
    *out = {point.x * v[0] + point.y * v[4] + point.z * v[8] + point.w * v[12],
            point.x * v[1] + point.y * v[5] + point.z * v[9] + point.w * v[13],
            point.x * v[2] + point.y * v[6] + point.z * v[10] + point.w * v[14],
            point.x * v[3] + point.y * v[7] + point.z * v[11] + point.w * v[15]};
}

S_EXPR_CONTEXT S_PARTICLE_EMITTER::programContext() const {
    // The record's pointer slots (the node's sources) lead to attachments, not to records a
    // program may read: nothing is followed.
    return {reinterpret_cast<const std::uint8_t*>(this), size, nullptr};
}

void S_PARTICLE_EMITTER::initDefault(void* record) {
    // The 416 bytes cleared reach past the 400 of the struct, so the buffer must hold
    // kDefaultBytes. Zero counts and references leave the record without links, operators, shape
    // or attachment.
    std::memset(record, 0, kDefaultBytes);
    auto* e = static_cast<S_PARTICLE_EMITTER*>(record);
    e->size = kDefaultBytes;
    e->flags = RATE_PER_SECOND | RESET_ONCE | ENABLED;
    for (float& p : e->params) p = 1.0f;
    for (int i = 0; i < 8; ++i) e->initialParams[i] = 1.0f;
    e->initialParams[11] = 1.0f;
}

bool S_PARTICLE_SPAWNER::spawnFromEmitter(const Vector4& birthPoint, const Vector4& generated,
                                          S_PARTICLE_EMITTER* emitter, const float* frame,
                                          float timeOffset) {
    float oriented[16];
    std::memcpy(oriented, frame, sizeof oriented);
    const std::uint32_t mode = flags() & ORIENTATION_MASK;
    if (mode != 0) {
        const float point[4] = {generated.x, generated.y, generated.z, generated.w};
        buildEmissionFrame(oriented, frame, emitter->liveShape()->matrix + 12, point, mode,
                           EmissionFrameForm::LINK);
    }

    Vector4 velocity{0.0f, 0.0f, 0.0f, 0.0f};
    // Velocity is taken at the drawn point, not at the birth point moved back in time, and the
    // factor scales x, y and z but leaves w.
    if ((flags() & INHERIT_VELOCITY) != 0 && !emitterKeptInEmitterSpace(this)) {
        emitter->velocityAt(&velocity, generated);
        const float k = real(INHERIT_FACTOR);
        velocity.x *= k;
        velocity.y *= k;
        velocity.z *= k;
    }
    setReal(SPAWN_SCALE, emitter->params[5]);
    return spawn(oriented, birthPoint, velocity, emitter, &emitter->node, timeOffset);
}

}  // namespace mgfx
