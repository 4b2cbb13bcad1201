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
