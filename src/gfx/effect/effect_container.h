// An effect container: one placed group of effects inside a playing effect object, with its
// local matrix, optional parent attachment and node base, timer, draw flags, effects and the
// context table its effects read.
//
// A container is itself a node-matrix attachment: its world matrix is local x world(node +
// node base) of the parent, or the local matrix without one. It advances its effects only while
// its timer runs, reports itself finished by its duration (or, with a negative duration, once
// none of its active effects is active) and broadcasts parameter, halt and collision messages to
// every effect. Game thread only; nothing here locks.
#pragma once

#include <cstdint>

#include "gfx/effect/particle/effect.h"
#include "gfx/model/model_attachment.h"

namespace mgfx {

class IEffectEngine;
class CEffectCamera;
class CEffectMeshContainer;
class CParticleGroup;

// The source-target callback a manager keeps (as particle_group.h declares it).
using ParticleSourceTarget = void (*)(CParticleGroup* group, std::uint8_t* particle, float value);

// flags with the bits of mask set (on) or cleared.
constexpr std::uint32_t setEffectBits(std::uint32_t flags, std::uint32_t mask, bool on) {
    return on ? flags | mask : flags & ~mask;
}

// Timer helpers.
inline void setEffectTimerActive(S_EFFECT_TIMER& timer, bool on) {
    timer.flags = setEffectBits(timer.flags, S_EFFECT_TIMER::kActive, on);
}
inline void setEffectTimerRunning(S_EFFECT_TIMER& timer, bool on) {
    timer.flags = setEffectBits(timer.flags, S_EFFECT_TIMER::kRunning, on);
}
inline bool isEffectTimerRunning(const S_EFFECT_TIMER& timer) {
    return (timer.flags & S_EFFECT_TIMER::kRunning) != 0;
}
// Running cleared, elapsed 0.
inline void resetEffectTimer(S_EFFECT_TIMER& timer) {
    setEffectTimerRunning(timer, false);
    timer.elapsed = 0.0f;
}
// Only while active: elapsed += dt, running set once elapsed reaches the start delay. Answers
// the running bit.
inline bool advanceEffectTimer(S_EFFECT_TIMER& timer, float dt) {
    if ((timer.flags & S_EFFECT_TIMER::kActive) != 0) {
        timer.elapsed += dt;
        if (timer.elapsed >= timer.startDelay) setEffectTimerRunning(timer, true);
    }
    return isEffectTimerRunning(timer);
}
// -1 for a negative duration, else 1 once elapsed reaches the duration, else 0.
inline std::int32_t effectTimerExpiry(const S_EFFECT_TIMER& timer) {
    if (timer.duration < 0.0f) return -1;
    return timer.elapsed >= timer.duration ? 1 : 0;
}

class CEffectContainer : public IModelAttachment {
public:
    static constexpr std::uint32_t kParameterCount = 12;
    static constexpr std::uint32_t kContextCount = 12;
    static constexpr std::uint32_t kDrawable = 1u << 0;
    // Bytes of a container record in front of its effect records: matrix, timer, count.
    static constexpr std::uint32_t kRecordHeadBytes = 64 + 16 + 4;

    CEffectContainer();
    // Releases every effect and gives the array back.
    ~CEffectContainer() override;
    CEffectContainer(const CEffectContainer&) = delete;
    CEffectContainer& operator=(const CEffectContainer&) = delete;

    void getNodeMatrix(std::uint32_t node, float* out) override;
    void getNodeInverseMatrix(std::uint32_t node, float* out) override;
    void multiplyNodeMatrix(std::uint32_t node, float* out, const float* in) override;
    void getNodeBindMatrix(std::uint32_t node, float* out) override;
    // The local matrix without a parent, null with one.
    const float* getNodeMatrixPointer(std::uint32_t node) override;

    // Reads a container record (the caller has checked that it fits); answers the cursor behind
    // it, or null when the effects array or an effect cannot be made (the effects made so far
    // stay until the container is emptied).
    const std::uint8_t* loadFromMemory(const std::uint8_t* cursor, IMemoryAllocator* allocator,
                                       S_PARTICLE_BLOCK* particleHeap);
    void releaseEffects();
    // The same record from a stream; false on a short read or an effect that cannot be made
    // (the effects made so far stay, as with loadFromMemory).
    bool loadFromStream(IInputStream* stream, IMemoryAllocator* allocator,
                        S_PARTICLE_BLOCK* particleHeap);
    // The template's matrix, timer and a clone of each of its effects, owned by this container;
    // false when the array or a clone cannot be made (the clones made so far stay).
    bool cloneFrom(const CEffectContainer& from, IMemoryAllocator* allocator,
                   S_PARTICLE_BLOCK* particleHeap);

    void advance(float dt);
    void runPendingSteps();
    bool isFinished() const;
    // draw of every effect, while running and drawable.
    void registerDraws(IEffectEngine* engine, CEffectCamera* camera);
    void registerDrawsUnchecked(IEffectEngine* engine, CEffectCamera* camera);
    // The active bit of the timer and of every effect.
    void setActive(bool on);
    // Sets the active bit of the timer and every effect, then burst(value) of every effect.
    void start(float value);
    void stop();
    void setMeshContainer(CEffectMeshContainer* mesh);
    // Message 0x9106 with parameter id table[index]; an index outside 0..11 sends nothing.
    void setFloatParameter(std::uint32_t index, float value);
    // Parameter 2, then 21, to each effect in turn.
    void haltEmission();
    // Message 0x950A with {0, collision}.
    void setCollision(void* collision);
    // True once a group of a particle effect asks for collision.
    bool isCollisionEnabled() const;

    // A code with a target class (bits 8-15) goes to sendMessage of every effect (bits 16-23
    // 0xFF) or of the effect of that index (none past the count). Otherwise the low byte is a
    // container operation: 0 setActive(value != 0), 1 reset, 2 the position row from the 16
    // bytes at value, 3 the local matrix from the 64 bytes at value, 4 start(value's 32 bits
    // as a float), 6 the query of the S_EFFECT_VALUE at value (id 0 the position row, id 1 the
    // local matrix, handed to its getter or copied to where word 2 points); others nothing.
    void handleMessage(std::uint32_t code, std::uintptr_t value, std::uintptr_t extra);
    // Running cleared, elapsed 0, then reset of every effect.
    void reset();
    void setFade(float factor);
    void countParticles(std::int32_t* live, std::int32_t* capacity) const;
    std::int32_t sumCountA() const;
    std::int32_t sumCountB() const;
    std::int32_t sumCountC() const;

    // Typed senders. "All" forms reach every effect and element (bits 16-31 0xFFFF); the others
    // the effect of that index (none at or past the count) and the element of that index (0xFF:
    // every one; none past 0xFF).
    // Emitters (0x9106): the first and second source node ({18 or 20, int, v}), the rate.
    void setEmitterSourceNode1(std::int32_t node);
    void setEmitterSourceNode2(std::int32_t node);
    void setEmitterRate(std::uint32_t effect, std::uint32_t element, float rate);
    // Emission at a place (0x9105, an S_EMIT_REQUEST {count, flags, first, second}): nowhere
    // in particular (flags 0), at a position (1), at a matrix (2), at a position toward a
    // direction (5), at a matrix toward a direction (6), at a matrix with a second one (10).
    void emitAll(std::uint32_t count);
    void emitAllAtPosition(std::uint32_t count, const float* position);
    void emitAllAtMatrix(std::uint32_t count, const float* matrix);
    void emitAllAtPositionToward(std::uint32_t count, const float* position,
                                 const float* direction);
    void emitAllAtMatrixToward(std::uint32_t count, const float* matrix, const float* direction);
    void emitAllAtMatrices(std::uint32_t count, const float* matrix, const float* second);
    void emitOne(std::uint32_t effect, std::uint32_t element, std::uint32_t count);
    void emitOneAtPosition(std::uint32_t effect, std::uint32_t element, std::uint32_t count,
                           const float* position);
    void emitOneAtMatrix(std::uint32_t effect, std::uint32_t element, std::uint32_t count,
                         const float* matrix);
    void emitOneAtPositionToward(std::uint32_t effect, std::uint32_t element, std::uint32_t count,
                                 const float* position, const float* direction);
    void emitOneAtMatrixToward(std::uint32_t effect, std::uint32_t element, std::uint32_t count,
                               const float* matrix, const float* direction);
    void emitOneAtMatrices(std::uint32_t effect, std::uint32_t element, std::uint32_t count,
                           const float* matrix, const float* second);
    // Manager templates (0x9306): parameter id with a raw word (read through the pointer), an
    // int or a float.
    void setManagerTemplateWord(std::uint32_t id, const std::uint32_t* word);
    void setManagerTemplateInt(std::uint32_t id, std::int32_t value);
    void setManagerTemplateFloat(std::uint32_t id, float value);
    // One manager: its source target (0x9308: {a, 0, callback, c}) and its control words
    // (0x9309: {a, 0, b, c}).
    void setManagerSourceTarget(std::uint32_t effect, std::uint32_t manager, std::uint32_t a,
                                ParticleSourceTarget callback, std::uint32_t c);
    void setManagerControlWords(std::uint32_t effect, std::uint32_t manager, std::uint32_t a,
                                std::uint32_t b, std::uint32_t c);
    // Every manager's collision group and mask (0x950A: {1, v} and {2, v}).
    void setCollisionGroup(std::int32_t group);
    void setCollisionMask(std::int32_t mask);

    // Queries.
    float* localMatrixPointer() { return localMatrix.m; }
    float* positionRow() { return localMatrix.m + 12; }
    S_EFFECT_TIMER* timerPointer() { return &timer; }
    IModelAttachment* getParent() const { return parent; }
    bool isDrawable() const { return (drawFlags & kDrawable) != 0; }
    bool isRunning() const { return isEffectTimerRunning(timer); }

    std::uint32_t getEffectCount() const { return m_effectCount; }
    CEffect* getEffect(std::uint32_t i) const { return i < m_effectCount ? m_effects[i] : nullptr; }
    IModelAttachment* getContext(std::uint32_t i) const {
        return i < kContextCount ? m_context[i] : nullptr;
    }
    void setContext(std::uint32_t i, IModelAttachment* entry) {
        if (i < kContextCount) m_context[i] = entry;
    }

    // Plain fields the owner sets.
    IModelAttachment* parent = nullptr;
    std::int32_t nodeBase = 0;
    S_EFFECT_TIMER timer;
    Matrix4 localMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    std::uint32_t drawFlags = 3;
    // Added by the particle spawners of its effects to every value they pick (0 unless set).
    std::int32_t spawnValue = 0;

private:
    // Sends code (bits 16-31 all set) with the record to every effect.
    void broadcast(std::uint32_t code, const void* record);
    // Sends code (bits 0-15) with the record to the effect and element given; false when the
    // effect or element index addresses nothing.
    bool sendToOne(std::uint32_t code, std::uint32_t effect, std::uint32_t element,
                   const void* record);
    // Room for at least 'count' effects (the made ones kept); false when it cannot be had.
    bool reserveEffects(std::uint32_t count, std::uint32_t& capacity);

    IMemoryAllocator* m_allocator = nullptr;
    CEffect** m_effects = nullptr;
    std::uint32_t m_effectCount = 0;
    IModelAttachment* m_context[kContextCount] = {};
};

// The parameter ids of setFloatParameter's indices 0..11.
constexpr std::uint32_t kEffectParameterIds[CEffectContainer::kParameterCount] = {
    4, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
constexpr std::uint32_t kEffectParameterHalt = 2;
constexpr std::uint32_t kEffectParameterHaltEnd = 21;
constexpr std::uint32_t kEffectCodeEmitterParameter = 0xFFFF9106u;
constexpr std::uint32_t kEffectCodeManagerValue = 0xFFFF950Au;

}  // namespace mgfx
