// Effect containers: loading their effects, the node-matrix queries, the per-frame protocol
// and the messages they broadcast.
#include "gfx/effect/effect_container.h"

#include <cstring>
#include <initializer_list>

#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_group.h"
#include "system/mgfx/allocator.h"

namespace mgfx {
namespace {

// Turns a container record into a local matrix, a timer and an owned array of effects, and fans
// later calls out over that array. While no effects are loaded the count is 0 and those loops do
// nothing. The timer gates the frame: advance sets its running bit once the start delay has
// passed, and registerDraws reads the same bit, so a container still in its delay neither advances
// nor draws. Parameter changes travel as small stack records whose address goes through
// sendMessage.
constexpr S_ALLOCATION_INFO kEffectArrayInfo{9, 0};

}  // namespace

CEffectContainer::CEffectContainer() { m_context[0] = this; }

CEffectContainer::~CEffectContainer() { releaseEffects(); }

void CEffectContainer::getNodeMatrix(std::uint32_t node, float* out) {
    if (parent == nullptr) {
        std::memcpy(out, localMatrix.m, sizeof localMatrix.m);
        return;
    }
    // A negative nodeBase works through unsigned wraparound: node 5 with base -2 asks the parent
    // for node 3.
    parent->multiplyNodeMatrix(node + static_cast<std::uint32_t>(nodeBase), out, localMatrix.m);
}

void CEffectContainer::getNodeInverseMatrix(std::uint32_t node, float* out) {
    float world[16];
    getNodeMatrix(node, world);
    invertAffine(out, world);
}

void CEffectContainer::multiplyNodeMatrix(std::uint32_t node, float* out, const float* in) {
    float world[16];
    // When the parent is also a container this climbs the chain, each level putting its local
    // matrix to the left of its parent's result.
    getNodeMatrix(node, world);
    multiplyMatrix(out, in, world);
}

void CEffectContainer::getNodeBindMatrix(std::uint32_t node, float* out) {
    getNodeMatrix(node, out);
}

const float* CEffectContainer::getNodeMatrixPointer(std::uint32_t) {
    return parent == nullptr ? localMatrix.m : nullptr;
}

const std::uint8_t* CEffectContainer::loadFromMemory(const std::uint8_t* cursor,
                                                     IMemoryAllocator* allocator,
                                                     S_PARTICLE_BLOCK* particleHeap) {
    // Must precede the assignment below: the old array has to go back to the allocator that made
    // it.
    releaseEffects();
    m_allocator = allocator;
    // Restores slot 0 in case setContext replaced it; slots 1 to 11 keep their entries.
    m_context[0] = this;
    std::memcpy(localMatrix.m, cursor, sizeof localMatrix.m);
    cursor = readEffectTimer(cursor + sizeof localMatrix.m, timer);
    std::uint32_t count = 0;
    std::memcpy(&count, cursor, 4);
    cursor += 4;
    // An empty container is a valid record and needs no allocator.
    if (count == 0) return cursor;
    if (allocator == nullptr) return nullptr;
    m_effects = static_cast<CEffect**>(
        allocator->allocateAligned(sizeof(CEffect*) * count, alignof(CEffect*), &kEffectArrayInfo));
    if (m_effects == nullptr) return nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        CEffect* effect = createEffectByKind(&cursor, allocator, this, particleHeap);
        if (effect == nullptr) return nullptr;
        // The count rises only once an effect exists. If the third of five fails it stays 2, so
        // releaseEffects never touches the unfilled slots.
        m_effects[m_effectCount++] = effect;
    }
    return cursor;
}

void CEffectContainer::releaseEffects() {
    // Effects go before the array that holds their pointers. Clearing pointer and count afterwards
    // lets the destructor run this again harmlessly.
    for (std::uint32_t i = 0; i < m_effectCount; ++i) m_effects[i]->release();
    if (m_effects != nullptr && m_allocator != nullptr) m_allocator->free(m_effects);
    m_effects = nullptr;
    m_effectCount = 0;
}

void CEffectContainer::advance(float dt) {
    if ((timer.flags & S_EFFECT_TIMER::kActive) == 0) return;
    timer.elapsed += dt;
    // With a delay of 0.5 and steps of 0.2, the third call reaches 0.6, sets the bit and hands the
    // effects the full 0.2, not just the part past the delay.
    if (timer.elapsed >= timer.startDelay) timer.flags |= S_EFFECT_TIMER::kRunning;
    if ((timer.flags & S_EFFECT_TIMER::kRunning) == 0) return;
    for (std::uint32_t i = 0; i < m_effectCount; ++i) m_effects[i]->advance(dt);
}

void CEffectContainer::runPendingSteps() {
    for (std::uint32_t i = 0; i < m_effectCount; ++i) m_effects[i]->runPendingSteps();
}

bool CEffectContainer::isFinished() const {
    if ((timer.flags & S_EFFECT_TIMER::kActive) == 0) return true;
    // elapsed also counts the start delay, so a duration of 2 with a delay of 0.5 leaves 1.5 of
    // running time.
    if (timer.duration >= 0.0f) return timer.elapsed >= timer.duration;
    for (std::uint32_t i = 0; i < m_effectCount; ++i) {
        CEffect* effect = m_effects[i];
        if ((effect->flags() & S_EFFECT_TIMER::kActive) != 0 && effect->isActive()) return false;
    }
    return true;
}

void CEffectContainer::registerDraws(IEffectEngine* engine, CEffectCamera* camera) {
    if ((timer.flags & S_EFFECT_TIMER::kRunning) == 0 || (drawFlags & kDrawable) == 0) return;
    registerDrawsUnchecked(engine, camera);
}

void CEffectContainer::registerDrawsUnchecked(IEffectEngine* engine, CEffectCamera* camera) {
    for (std::uint32_t i = 0; i < m_effectCount; ++i) m_effects[i]->draw(engine, camera);
}

void CEffectContainer::setActive(bool on) {
    const auto set = [on](std::uint32_t flags) {
        return on ? flags | S_EFFECT_TIMER::kActive : flags & ~S_EFFECT_TIMER::kActive;
    };
    // Only the active bit changes; elapsed and the running bit survive, so reactivating resumes
    // the timer where it paused.
    timer.flags = set(timer.flags);
    for (std::uint32_t i = 0; i < m_effectCount; ++i)
        m_effects[i]->setFlags(set(m_effects[i]->flags()));
}

void CEffectContainer::start(float value) {
    // Activation comes before the bursts. The timer is not rewound here; reset does that.
    setActive(true);
    for (std::uint32_t i = 0; i < m_effectCount; ++i) m_effects[i]->burst(value);
}

void CEffectContainer::stop() {
    for (std::uint32_t i = 0; i < m_effectCount; ++i) m_effects[i]->stop();
}

void CEffectContainer::setMeshContainer(CEffectMeshContainer* mesh) {
    for (std::uint32_t i = 0; i < m_effectCount; ++i) m_effects[i]->setMeshContainer(mesh);
}

void CEffectContainer::broadcast(std::uint32_t code, const void* record) {
    for (std::uint32_t i = 0; i < m_effectCount; ++i)
        m_effects[i]->sendMessage(code, reinterpret_cast<std::uintptr_t>(record), 0);
}

void CEffectContainer::setFloatParameter(std::uint32_t index, float value) {
    // The index is unsigned, so a negative argument wraps to a large value and is rejected too.
    if (index >= kParameterCount) return;
    S_EFFECT_VALUE record;
    // The first two ids are swapped (0 gives 4, 1 gives 3); from index 2 on the id is index + 3.
    record.id = kEffectParameterIds[index];
    record.format = kEffectValueFloatFormat;
    record.value.f = value;
    broadcast(kEffectCodeEmitterParameter, &record);
}

void CEffectContainer::haltEmission() {
    for (std::uint32_t i = 0; i < m_effectCount; ++i) {
        // Each effect gets both ids before the next effect gets any, which two broadcast calls
        // would not do.
        for (const std::uint32_t id : {kEffectParameterHalt, kEffectParameterHaltEnd}) {
            S_EFFECT_VALUE record;
            record.id = id;
            record.format = kEffectValueFloatFormat;
            record.value.f = 0.0f;
            m_effects[i]->sendMessage(kEffectCodeEmitterParameter,
                                      reinterpret_cast<std::uintptr_t>(&record), 0);
        }
    }
}

void CEffectContainer::setCollision(void* collision) {
    S_EFFECT_SELECTOR_RECORD record;
    // Selector 0 carries the object; the same message uses 1 and 2 for the collision group and
    // mask.
    record.selector = 0;
    record.object = collision;
    broadcast(kEffectCodeManagerValue, &record);
}

bool CEffectContainer::isCollisionEnabled() const {
    for (std::uint32_t e = 0; e < m_effectCount; ++e) {
        // Effects of other kinds have no particle groups to ask, so they are skipped.
        const auto* effect = dynamic_cast<const CParticleEffect*>(m_effects[e]);
        if (effect == nullptr) continue;
        for (std::uint32_t g = 0; g < effect->groupCount(); ++g) {
            CParticleGroup* group = effect->group(g);
            if (opsOf(group).isCollisionEnabled(group)) return true;
        }
    }
    return false;
}

}  // namespace mgfx
