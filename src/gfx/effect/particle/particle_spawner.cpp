// Particle spawners: requests, their counts and per-instance frames, the values picked for the
// spawn commands, the messages of class 0x92 and the record check.
#include "gfx/effect/particle/particle_spawner.h"

#include <cmath>
#include <cstddef>

#include "gfx/effect/effect_container.h"
#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/emission_shape.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_emitter.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_spawn.h"

namespace mgfx {
namespace {

constexpr float kSpawnerAngleEpsilon = 1.1920929e-05f;
constexpr std::uint32_t kSpawnerMessageReset = 1;
constexpr std::uint32_t kSpawnerMessageEmit = 5;
constexpr std::uint32_t kSpawnerMessageValue = 6;
constexpr std::uint32_t kSpawnerValueParameter = 16;

// The reference fields of the record, and the section each program is evaluated in.
constexpr std::uint32_t kSpawnerShapeFields[] = {S_PARTICLE_SPAWNER::VELOCITY_SHAPE,
                                                 S_PARTICLE_SPAWNER::ROTATION_AXIS_SHAPE,
                                                 S_PARTICLE_SPAWNER::SPIN_AXIS_SHAPE};
constexpr std::uint32_t kSpawnerFirstValueProgram = S_PARTICLE_SPAWNER::MASS_PROGRAM;
constexpr std::uint32_t kSpawnerLastValueProgram = S_PARTICLE_SPAWNER::ALPHA_PROGRAM;
constexpr std::uint32_t kSpawnerOtherPrograms[] = {
    S_PARTICLE_SPAWNER::COUNT_PROGRAM, S_PARTICLE_SPAWNER::MATRIX_PROGRAM,
    S_PARTICLE_SPAWNER::ROTATION_ANGLE_PROGRAM, S_PARTICLE_SPAWNER::SPIN_SPEED_PROGRAM};

// spawnWithDirection's stand-in velocity shape while its request runs. The record's own
// reference is a 32-bit offset that cannot reach a shape on the stack, so the stand-in is kept
// here, innermost first, and the record itself is never changed.
struct SpawnerVelocityOverride {
    const S_PARTICLE_SPAWNER* spawner;
    const S_EMISSION_SHAPE* shape;
    const SpawnerVelocityOverride* outer;
};
thread_local const SpawnerVelocityOverride* t_spawnerVelocityOverride = nullptr;

// Installs a stand-in for the lifetime of the scope; always removed, in reverse order.
class SpawnerVelocityScope {
public:
    SpawnerVelocityScope(const S_PARTICLE_SPAWNER* spawner, const S_EMISSION_SHAPE* shape) noexcept
        : m_entry{spawner, shape, t_spawnerVelocityOverride} {
        t_spawnerVelocityOverride = &m_entry;
    }
    ~SpawnerVelocityScope() { t_spawnerVelocityOverride = m_entry.outer; }
    SpawnerVelocityScope(const SpawnerVelocityScope&) = delete;
    SpawnerVelocityScope& operator=(const SpawnerVelocityScope&) = delete;

private:
    SpawnerVelocityOverride m_entry;
};

Vector4 spawnerRow3(const float* m) { return {m[12], m[13], m[14], m[15]}; }

void spawnerIdentity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// v.xyz through the upper 3 x 3 of m.
Vector4 spawnerRotate(const Vector4& v, const float* m, float w) {
    return {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
            v.x * m[2] + v.y * m[6] + v.z * m[10], w};
}

// One request makes at most this many particles: no pool block holds more, and particles
// that die in their first step are never refused, so a larger count would only spin.
constexpr std::uint32_t kSpawnerRequestLimit = 0x10000;

// The particles of a request: c truncated toward zero, one more when its fraction exceeds u.
// NaN and counts of 0 or less give none; larger counts saturate at the request limit.
std::uint32_t spawnerRoundCount(float c, float u) {
    if (!(c > 0.0f)) return 0;
    if (c >= static_cast<float>(kSpawnerRequestLimit)) return kSpawnerRequestLimit;
    const auto n = static_cast<std::uint32_t>(c);
    return c - static_cast<float>(n) > u ? n + 1 : n;
}

// The 16-bit raw value of one step of the shared generator.
std::int32_t spawnerRawRandom() {
    effectRandomUnit();
    return static_cast<std::int32_t>(effectRandomState() >> 16);
}

S_EXPR_CONTEXT spawnerFollow(const S_EXPR_CONTEXT& self, std::uint32_t offset) {
    if (offset != S_PARTICLE_SPAWNER::CONTEXT || self.base == nullptr ||
        self.size < S_PARTICLE_SPAWNER::RECORD_BYTES) {
        return {};
    }
    const S_PARTICLE_EMITTER* emitter = nullptr;
    std::memcpy(&emitter, self.base + S_PARTICLE_SPAWNER::CONTEXT, sizeof emitter);
    return emitter != nullptr ? emitter->programContext() : S_EXPR_CONTEXT{};
}

// One particle into the group; false when the group could not take it.
bool spawnerSpawnOne(CParticleGroup* group, S_PARTICLE_SPAWNER* spawner, const float* frame,
                     const Vector4& point, S_EFFECT_TRANSFORM* node, float timeOffset) {
    bool refused = false;
    spawnParticle(group, spawner, frame, point.data(), node, timeOffset, &refused);
    return !refused;
}

const S_EMISSION_SHAPE* spawnerShape(const S_PARTICLE_SPAWNER* spawner, std::uint32_t field) {
    return reinterpret_cast<const S_EMISSION_SHAPE*>(spawner->resolve(field));
}

// The shape's sample, or the zero vector without a shape.
Vector4 spawnerSample(const S_EMISSION_SHAPE* shape) {
    Vector4 out{0.0f, 0.0f, 0.0f, 0.0f};
    if (shape != nullptr) shape->operations()->samplePoint(shape, &out);
    return out;
}

// A request whose particles start along the direction: for its length the velocity shape is a
// point at the direction (initialVelocity yields it through the frame).
bool spawnerAlong(S_PARTICLE_SPAWNER* spawner, const float* frame, const Vector4& direction,
                  S_PARTICLE_EMITTER* emitter, S_EFFECT_TRANSFORM* node) {
    S_EMISSION_SHAPE shape;  // kind 10 fills exactly the head
    initEmissionShape(&shape, EMISSION_POINT);
    std::memcpy(shape.matrix + 12, &direction, sizeof direction);

    const Vector4 position = spawnerRow3(frame);
    Vector4 inherited{0.0f, 0.0f, 0.0f, 0.0f};
    CParticleGroup* group = spawner->targetGroup();
    if ((spawner->flags() & S_PARTICLE_SPAWNER::INHERIT_VELOCITY) != 0 && emitter != nullptr &&
        group != nullptr && (group->flags() & PARTICLE_GROUP_NO_MOTION) == 0) {
        emitter->velocityAt(&inherited, position);
        const float factor = spawner->real(S_PARTICLE_SPAWNER::INHERIT_FACTOR);
        inherited.x *= factor;
        inherited.y *= factor;
        inherited.z *= factor;
    }
    const SpawnerVelocityScope scope(spawner, &shape);
    return spawner->spawn(frame, position, inherited, emitter, node, 0.0f);
}

// Message 5: count requests on a temporary emitter in its default state.
void spawnerEmitRequest(S_PARTICLE_SPAWNER* spawner, const S_EMIT_REQUEST* request) {
    if (request == nullptr) return;
    const std::uint32_t flags = request->flags;
    if ((flags & (EMIT_REQUEST_POSITION | EMIT_REQUEST_MATRIX)) == 0 || request->first == nullptr)
        return;
    const bool direction = (flags & EMIT_REQUEST_DIRECTION) != 0;
    const bool secondMatrix = !direction && (flags & EMIT_REQUEST_SECOND_MATRIX) != 0;
    if ((direction || secondMatrix) && request->second == nullptr) return;

    // Zero-filled first: the default state leaves some of the initial parameters alone.
    alignas(S_PARTICLE_EMITTER) std::uint8_t record[S_PARTICLE_EMITTER::kDefaultBytes] = {};
    S_PARTICLE_EMITTER::initDefault(record);
    auto* emitter = reinterpret_cast<S_PARTICLE_EMITTER*>(record);

    float frame[16];
    if ((flags & EMIT_REQUEST_MATRIX) != 0) {
        std::memcpy(frame, request->first, sizeof frame);
    } else {
        spawnerIdentity(frame);
        std::memcpy(frame + 12, request->first, 4 * sizeof(float));
    }
    const Vector4 position = spawnerRow3(frame);
    // The direction: the four floats given, or row 3 of the second matrix.
    Vector4 along{0.0f, 0.0f, 0.0f, 0.0f};
    if (direction) std::memcpy(&along, request->second, sizeof along);
    if (secondMatrix) std::memcpy(&along, request->second + 12, sizeof along);

    // The temporary emitter's transform node lives only as long as this call, so no particle
    // is handed it (a particle keeps its node and drops a use of it when it dies).
    for (std::uint32_t k = 0; k < request->count; ++k) {
        bool taken;
        if (direction || secondMatrix) {
            taken = spawnerAlong(spawner, frame, along, emitter, nullptr);
        } else {
            taken = spawner->spawn(frame, position, Vector4{0.0f, 0.0f, 0.0f, 0.0f}, emitter,
                                   nullptr, 0.0f);
        }
        if (!taken) return;  // the group is full: no later request could be taken either
    }
}

// Target of the self-relative field at 'field' of the record at 'at', as an offset from the
// block start; -1 when the field holds 0 or the target lies outside [0, size).
std::int64_t spawnerCheckTarget(const std::uint8_t* record, std::uint64_t at, std::uint64_t size,
                                std::uint32_t field) {
    std::int32_t offset;
    std::memcpy(&offset, record + field, sizeof offset);
    if (offset == 0) return -1;
    const std::int64_t target = static_cast<std::int64_t>(at + field) + offset;
    return target < 0 || static_cast<std::uint64_t>(target) >= size ? -1 : target;
}

}  // namespace

CParticleGroup* S_PARTICLE_SPAWNER::targetGroup() {
    std::uint8_t* record = resolve(TARGET_GROUP);
    return record != nullptr ? CParticleGroup::at(record) : nullptr;
}

S_PARTICLE_EMITTER* S_PARTICLE_SPAWNER::context() const {
    S_PARTICLE_EMITTER* emitter = nullptr;
    std::memcpy(&emitter, m_bytes + CONTEXT, sizeof emitter);
    return emitter;
}

void S_PARTICLE_SPAWNER::setContext(S_PARTICLE_EMITTER* emitter) {
    std::memcpy(m_bytes + CONTEXT, &emitter, sizeof emitter);
}

bool S_PARTICLE_SPAWNER::spawn(const float* frame, const Vector4& point, const Vector4& velocity,
                               S_PARTICLE_EMITTER* context, S_EFFECT_TRANSFORM* node,
                               float timeOffset) {
    setContext(context);
    std::memcpy(m_bytes + SPAWN_VELOCITY, &velocity, sizeof velocity);

    const float count = evaluate(COUNT_PROGRAM);
    const std::uint32_t n = spawnerRoundCount(count, effectRandomUnit());
    bool taken = true;
    if (CParticleGroup* group = targetGroup()) {
        if (const std::uint8_t* matrixProgram = resolve(MATRIX_PROGRAM)) {
            setReal(INSTANCE_COUNT, static_cast<float>(n));
            const S_EXPR_CONTEXT self = programContext();
            for (std::uint32_t i = 0; i < n && taken; ++i) {
                setReal(INSTANCE_INDEX, static_cast<float>(i));
                Matrix4 buffer;
                spawnerIdentity(buffer.m);
                const Matrix4* local = evalMatrixProgram(matrixProgram, self, &buffer);
                if (local == nullptr) local = &buffer;
                const float* l = local->m;
                const Vector4 offset = spawnerRotate({l[12], l[13], l[14], 0.0f}, frame, 0.0f);
                const Vector4 place{point.x + offset.x, point.y + offset.y, point.z + offset.z,
                                    point.w};
                float instanceFrame[16];
                multiplyMatrix(instanceFrame, l, frame);
                taken = spawnerSpawnOne(group, this, instanceFrame, place, node, timeOffset);
            }
        } else {
            for (std::uint32_t i = 0; i < n && taken; ++i)
                taken = spawnerSpawnOne(group, this, frame, point, node, timeOffset);
        }
    }
    setContext(nullptr);
    setReal(SPAWN_SCALE, 1.0f);
    return taken;
}

bool S_PARTICLE_SPAWNER::spawnWithDirection(const float* frame, const Vector4& direction,
                                            S_PARTICLE_EMITTER* emitter) {
    return spawnerAlong(this, frame, direction, emitter,
                        emitter != nullptr ? &emitter->node : nullptr);
}

bool S_PARTICLE_SPAWNER::spawnWithMatrix(const float* frame, const float* matrix,
                                         S_PARTICLE_EMITTER* emitter) {
    return spawnWithDirection(frame, spawnerRow3(matrix), emitter);
}

void S_PARTICLE_SPAWNER::reset() {
    if ((flags() & RESET_ONCE) == 0) {
        setContext(nullptr);
        std::memset(m_bytes + SPAWN_VELOCITY, 0, sizeof(Vector4));
        setWord(FLAGS, flags() | RESET_ONCE);
    }
    for (const std::uint32_t field : kSpawnerShapeFields) {
        if (std::uint8_t* shape = resolve(field))
            reinterpret_cast<S_EMISSION_SHAPE*>(shape)->bindOperations();
    }
    for (const std::uint32_t field : kSpawnerOtherPrograms) {
        if (resolve(field) != nullptr) beginProgram();
    }
    for (std::uint32_t field = kSpawnerFirstValueProgram; field <= kSpawnerLastValueProgram;
         field += 4) {
        if (resolve(field) != nullptr) beginProgram();
    }
    setReal(SPAWN_SCALE, 1.0f);
}

void S_PARTICLE_SPAWNER::onMessage(std::uint32_t number, std::uintptr_t argument) {
    if (number == kSpawnerMessageReset) {
        reset();
    } else if (number == kSpawnerMessageEmit) {
        spawnerEmitRequest(this, reinterpret_cast<const S_EMIT_REQUEST*>(argument));
    } else if (number == kSpawnerMessageValue) {
        auto* value = reinterpret_cast<S_EFFECT_VALUE*>(argument);
        if (value == nullptr || value->id != kSpawnerValueParameter) return;
        auto base = static_cast<std::int32_t>(word(BASE_VALUE));
        readEffectValueInt(value, &base);
        setWord(BASE_VALUE, static_cast<std::uint32_t>(base));
        setWord(VALUE_RANGE, 0);
    }
}

float S_PARTICLE_SPAWNER::evaluate(std::uint32_t at) {
    const std::uint8_t* program = resolve(at);
    if (program == nullptr) return 0.0f;
    const S_PARTICLE_EMITTER* emitter = context();
    return evalScalarProgram(program,
                             emitter != nullptr ? emitter->programContext() : S_EXPR_CONTEXT{});
}

std::int32_t S_PARTICLE_SPAWNER::pickValue() {
    // Wrapping sums: the three parts come from data and messages.
    std::uint32_t value = word(BASE_VALUE);
    if (const std::uint8_t* system = resolve(SYSTEM)) {
        const CParticleEffect* effect = nullptr;
        std::memcpy(&effect, system + offsetof(S_PARTICLE_SYSTEM, owner), sizeof effect);
        if (effect != nullptr && effect->owner() != nullptr)
            value += static_cast<std::uint32_t>(effect->owner()->spawnValue);
    }
    const auto range = static_cast<std::int32_t>(word(VALUE_RANGE));
    if (range != 0) value += static_cast<std::uint32_t>(spawnerRawRandom() % range);
    return static_cast<std::int32_t>(value);
}

std::int32_t S_PARTICLE_SPAWNER::pickValue3() {
    std::uint32_t value = word(BASE_VALUE3);
    const auto range = static_cast<std::int32_t>(word(VALUE_RANGE3));
    if (range != 0) value += static_cast<std::uint32_t>(spawnerRawRandom() % range);
    return static_cast<std::int32_t>(value);
}

void S_PARTICLE_SPAWNER::initialVelocity(Vector4* out, const float* frame) {
    const S_EMISSION_SHAPE* shape = spawnerShape(this, VELOCITY_SHAPE);
    for (const SpawnerVelocityOverride* o = t_spawnerVelocityOverride; o != nullptr; o = o->outer) {
        if (o->spawner == this) {
            shape = o->shape;
            break;
        }
    }
    const Vector4 s = spawnerRotate(spawnerSample(shape), frame, 0.0f);
    const float scale = real(SPAWN_SCALE);
    *out = {s.x * scale + real(SPAWN_VELOCITY), s.y * scale + real(SPAWN_VELOCITY + 4),
            s.z * scale + real(SPAWN_VELOCITY + 8), 0.0f};
}

void S_PARTICLE_SPAWNER::initialSpin(Vector4* out) {
    const Vector4 axis = spawnerSample(spawnerShape(this, SPIN_AXIS_SHAPE));
    const float speed = evaluate(SPIN_SPEED_PROGRAM);
    *out = {axis.x * speed, axis.y * speed, axis.z * speed, axis.w * speed};
}

void S_PARTICLE_SPAWNER::initialRotation(float* out16) {
    const float angle = evaluate(ROTATION_ANGLE_PROGRAM);
    const S_EMISSION_SHAPE* axisShape = spawnerShape(this, ROTATION_AXIS_SHAPE);
    // Without an axis there is nothing to turn about.
    if (!(std::fabs(angle) > kSpawnerAngleEpsilon) || axisShape == nullptr) {
        spawnerIdentity(out16);
        return;
    }
    const Vector4 axis = spawnerSample(axisShape);
    float sine = 0.0f;
    float cosine = 1.0f;
    fastSinCos(angle, &sine, &cosine);
    axisRotationMatrix(out16, axis.data(), sine, cosine);
}

S_EXPR_CONTEXT S_PARTICLE_SPAWNER::programContext() const {
    return {m_bytes, RECORD_BYTES, &spawnerFollow};
}

bool checkParticleSpawner(const std::uint8_t* record, const std::uint8_t* blockBegin,
                          const std::uint8_t* blockEnd, const std::uint8_t* const* groups,
                          std::uint32_t groupCount) {
    using Spawner = S_PARTICLE_SPAWNER;
    if (record == nullptr || blockBegin == nullptr || blockEnd == nullptr) return false;
    const auto begin = reinterpret_cast<std::uintptr_t>(blockBegin);
    const auto end = reinterpret_cast<std::uintptr_t>(blockEnd);
    const auto address = reinterpret_cast<std::uintptr_t>(record);
    if (end < begin || address < begin || address > end) return false;
    const std::uint64_t at = address - begin;
    const std::uint64_t size = end - begin;
    if (at % 4 != 0 || size - at < Spawner::RECORD_BYTES) return false;

    const std::int64_t group = spawnerCheckTarget(record, at, size, Spawner::TARGET_GROUP);
    bool known = false;
    for (std::uint32_t i = 0; i < groupCount && group >= 0 && !known; ++i)
        known = groups != nullptr && groups[i] == blockBegin + group;
    if (!known) return false;
    std::int32_t system;
    std::memcpy(&system, record + Spawner::SYSTEM, sizeof system);
    if (system == 0 || spawnerCheckTarget(record, at, size, Spawner::SYSTEM) != 0) return false;

    // Every present reference leads to an aligned record that passes its own check.
    auto referenceOk = [&](std::uint32_t field, auto&& check) {
        std::int32_t offset;
        std::memcpy(&offset, record + field, sizeof offset);
        if (offset == 0) return true;
        const std::int64_t target = spawnerCheckTarget(record, at, size, field);
        if (target < 0 || target % 4 != 0) return false;
        return check(blockBegin + target, size - static_cast<std::uint64_t>(target));
    };
    auto program = [&](std::uint32_t field, EffectExprSection section) {
        return referenceOk(field, [section](const std::uint8_t* p, std::uint64_t available) {
            return checkEffectProgramRecord(p, static_cast<std::size_t>(available), section);
        });
    };
    std::int32_t count;
    std::memcpy(&count, record + Spawner::COUNT_PROGRAM, sizeof count);
    if (count == 0) return false;
    for (const std::uint32_t field : kSpawnerOtherPrograms) {
        const EffectExprSection section = field == Spawner::MATRIX_PROGRAM
                                              ? EffectExprSection::Matrix
                                              : EffectExprSection::Scalar;
        if (!program(field, section)) return false;
    }
    for (std::uint32_t field = kSpawnerFirstValueProgram; field <= kSpawnerLastValueProgram;
         field += 4) {
        if (!program(field, EffectExprSection::Scalar)) return false;
    }
    for (const std::uint32_t field : kSpawnerShapeFields) {
        const bool ok = referenceOk(field, [](const std::uint8_t* p, std::uint64_t available) {
            return checkEmissionShape(
                p, static_cast<std::uint32_t>(available > 0xFFFFFFFFu ? 0xFFFFFFFFu : available));
        });
        if (!ok) return false;
    }
    // Only the runtime stores the request's emitter.
    static constexpr std::uint8_t kZero[sizeof(void*)] = {};
    return std::memcmp(record + Spawner::CONTEXT, kZero, sizeof kZero) == 0;
}

}  // namespace mgfx
