// An effect that records what its container asks of it, and the kind-1 creators that make it.
//
// Header only: it derives from the graphics effect base, which z64_testing does not link; only
// test programs that link z64_gfx_effect include it. ScopedRecordingEffects makes every kind-1
// record read by createEffectByKind a RecordingEffect (head read as usual, kind block skipped)
// and restores the particle effect when it goes. Effects live in memory from the container's
// allocator (tag 9); release destroys and frees, and is noted in the scope's log by address.
// Not thread-safe.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "gfx/effect/effect_container.h"
#include "gfx/effect/effect_engine.h"
#include "gfx/effect/particle/effect.h"
#include "gfx/effect/particle/effect_value.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"

namespace z64test {

// Effects made and released while recording effects are installed, by address.
struct RecordingEffectLog {
    std::vector<const void*> created;
    std::vector<const void*> released;
};

inline RecordingEffectLog& recordingEffectLog() {
    static RecordingEffectLog log;
    return log;
}

class RecordingEffect : public mgfx::CEffect {
public:
    // One sendMessage. Base codes (target 0x80) carry a plain word (in bits); 0x950A a
    // selector record (selector in bits, object); every other code an S_EFFECT_VALUE (id,
    // format and word 2's 32 bits, a float's bits).
    struct Message {
        std::uint32_t code = 0;
        std::uint32_t id = 0;
        std::uint32_t format = 0;
        std::uint32_t bits = 0;
        const void* object = nullptr;
        // Words 2 and 3 of a record of the S_EFFECT_VALUE shape, whole (0 for the others).
        std::uintptr_t word2 = 0;
        std::uintptr_t word3 = 0;
        float value() const { return std::bit_cast<float>(bits); }
    };

    static constexpr mgfx::S_ALLOCATION_INFO kInfo{9, 0};

    explicit RecordingEffect(mgfx::CEffectContainer* owner)
        : CEffect(mgfx::kEffectKindParticle, owner) {}
    RecordingEffect(const RecordingEffect&) = default;

    // Scripted answers of isActive.
    bool activeUntilStopped = true;
    bool scriptedActive = true;

    // What was asked.
    int advances = 0;
    float advancedTime = 0.0f;
    int resets = 0;
    int pendingStepRuns = 0;
    int draws = 0;
    mgfx::IEffectEngine* drawEngine = nullptr;  // of the last draw
    mgfx::CEffectCamera* drawCamera = nullptr;
    std::uint8_t* drawRecord = nullptr;
    float drawDepth = 0.5f;
    int stops = 0;
    std::vector<float> fades;
    std::vector<float> bursts;
    std::vector<Message> messages;
    bool meshContainerSet = false;
    mgfx::CEffectMeshContainer* meshContainer = nullptr;
    std::uint32_t kindBlockBytes = 0;  // S of the record it was read from
    const RecordingEffect* clonedFrom = nullptr;

    void reset() override {
        ++resets;
        CEffect::reset();
    }
    void runPendingSteps() override { ++pendingStepRuns; }
    void setMeshContainer(mgfx::CEffectMeshContainer* mesh) override {
        meshContainerSet = true;
        meshContainer = mesh;
    }
    void release() override {
        mgfx::IMemoryAllocator* allocator = m_allocator;
        void* memory = this;
        recordingEffectLog().released.push_back(memory);
        this->~RecordingEffect();
        allocator->free(memory);
    }
    void advance(float dt) override {
        ++advances;
        advancedTime += dt;
    }
    // Registers drawRecord (when set) at drawDepth with the engine it is drawn for.
    void draw(mgfx::IEffectEngine* engine, mgfx::CEffectCamera* camera) override {
        ++draws;
        drawEngine = engine;
        drawCamera = camera;
        if (drawRecord != nullptr && engine != nullptr)
            engine->registerDraw(drawRecord, drawDepth, 0);
    }
    std::int32_t sendMessage(std::uint32_t code, std::uintptr_t value,
                             std::uintptr_t extra) override {
        Message m;
        m.code = code;
        if (((code >> 8) & 0xFF) == mgfx::kEffectTargetBase) {
            m.bits = static_cast<std::uint32_t>(value);
            messages.push_back(m);
            return CEffect::sendMessage(code, value, extra);
        }
        if (value != 0 && (code & 0xFFFF) == 0x950A) {
            const auto* record = reinterpret_cast<const mgfx::S_EFFECT_SELECTOR_RECORD*>(value);
            m.bits = record->selector;
            m.object = record->object;
        } else if (value != 0) {
            const auto* record = reinterpret_cast<const mgfx::S_EFFECT_VALUE*>(value);
            m.id = record->id;
            m.format = record->format;
            std::memcpy(&m.bits, &record->value, sizeof m.bits);
            std::memcpy(&m.word2, &record->value, sizeof m.word2);
            std::memcpy(&m.word3, &record->getter, sizeof m.word3);
        }
        messages.push_back(m);
        return 0;
    }
    std::int32_t burst(float amount) override {
        bursts.push_back(amount);
        return 0;
    }
    void stop() override { ++stops; }
    void setFade(float factor) override { fades.push_back(factor); }
    bool isActive() override { return activeUntilStopped ? stops == 0 : scriptedActive; }

    // The head and the scripted answers are copied; the records start empty.
    mgfx::CEffect* clone(mgfx::CEffectContainer* owner, mgfx::IMemoryAllocator* allocator,
                         mgfx::S_PARTICLE_BLOCK*) override {
        RecordingEffect copy(owner);
        copy.m_local = m_local;
        copy.m_timer = m_timer;
        copy.activeUntilStopped = activeUntilStopped;
        copy.scriptedActive = scriptedActive;
        copy.kindBlockBytes = kindBlockBytes;
        copy.clonedFrom = this;
        return place(copy, allocator);
    }

    // The creators of kind 1: the 80-byte head, then a kind block of S >= 4 bytes skipped.
    static mgfx::CEffect* fromMemory(const std::uint8_t** cursor, mgfx::IMemoryAllocator* allocator,
                                     mgfx::CEffectContainer* owner,
                                     mgfx::S_PARTICLE_BLOCK* particleHeap) {
        RecordingEffect head(owner);
        const std::uint8_t* at = head.loadFromMemory(*cursor, allocator, particleHeap);
        std::memcpy(&head.kindBlockBytes, at, 4);
        if (head.kindBlockBytes < 4) return nullptr;
        mgfx::CEffect* effect = place(head, allocator);
        if (effect != nullptr) *cursor = at + head.kindBlockBytes;
        return effect;
    }
    static mgfx::CEffect* fromStream(mgfx::IInputStream* stream, mgfx::IMemoryAllocator* allocator,
                                     mgfx::CEffectContainer* owner,
                                     mgfx::S_PARTICLE_BLOCK* particleHeap) {
        RecordingEffect head(owner);
        if (!head.loadFromStream(stream, allocator, particleHeap)) return nullptr;
        std::uint8_t size[4];
        if (!mgfx::readEffectStream(*stream, size, 4)) return nullptr;
        std::memcpy(&head.kindBlockBytes, size, 4);
        if (head.kindBlockBytes < 4) return nullptr;
        if (stream->skip(head.kindBlockBytes - 4) != head.kindBlockBytes - 4) return nullptr;
        return place(head, allocator);
    }

private:
    static RecordingEffect* place(const RecordingEffect& from, mgfx::IMemoryAllocator* allocator) {
        if (allocator == nullptr) return nullptr;
        void* memory =
            allocator->allocateAligned(sizeof(RecordingEffect), alignof(RecordingEffect), &kInfo);
        if (memory == nullptr) return nullptr;
        auto* effect = new (memory) RecordingEffect(from);
        effect->m_allocator = allocator;
        recordingEffectLog().created.push_back(memory);
        return effect;
    }
};

inline constexpr mgfx::S_EFFECT_KIND_CREATORS kRecordingEffectCreators{
    &RecordingEffect::fromMemory, &RecordingEffect::fromStream};

// Effect index of a container as a recording effect; null when it is none.
inline const RecordingEffect* recordingEffect(const mgfx::CEffectContainer& container,
                                              std::uint32_t index) {
    return dynamic_cast<const RecordingEffect*>(container.getEffect(index));
}

// Recording effects for kind 1 while it lives (the log cleared at the start).
class ScopedRecordingEffects {
public:
    ScopedRecordingEffects() {
        recordingEffectLog() = RecordingEffectLog{};
        mgfx::setEffectKindCreatorsForTests(&kRecordingEffectCreators);
    }
    ~ScopedRecordingEffects() { mgfx::setEffectKindCreatorsForTests(nullptr); }
    ScopedRecordingEffects(const ScopedRecordingEffects&) = delete;
    ScopedRecordingEffects& operator=(const ScopedRecordingEffects&) = delete;

    const RecordingEffectLog& log() const { return recordingEffectLog(); }
};

}  // namespace z64test
