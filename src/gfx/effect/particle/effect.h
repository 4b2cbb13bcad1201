// The base of every effect that an effect container holds, the effect head and timer, the
// message code and the creation of an effect from its record.
//
// An effect lives in memory its creator takes from the container's allocator (tag 9); the
// destructor frees nothing, only release gives the memory back. The only concrete effect is
// the particle effect (kind 1). Messages: bits 0-7 the operation, 8-15 the target class (0x80
// the effect's base operations, 0x91 to 0x95 the lists of a particle effect), 16-23 the effect
// index within the container, 24-31 the element index (0xFF every one). particleHeap is the
// effect system's particle storage pool (null without one). Game thread only.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

namespace mgfx {

class CEffectContainer;
class CEffectMeshContainer;
class CEffectCamera;
class IEffectEngine;
class IInputStream;
class IMemoryAllocator;
struct S_PARTICLE_BLOCK;

constexpr std::uint32_t kEffectKindParticle = 1;
constexpr std::uint32_t kEffectTargetBase = 0x80;
constexpr std::uint32_t kEffectIndexAll = 0xFF;

// The timing block of containers and effects (16 bytes in the file).
struct S_EFFECT_TIMER {
    static constexpr std::uint32_t kActive = 1u << 0;   // time advances only while set
    static constexpr std::uint32_t kRunning = 1u << 1;  // set once elapsed reached the delay

    float elapsed = 0.0f;
    float startDelay = 0.0f;
    float duration = -1.0f;  // negative: until the effects report they are finished
    std::uint32_t flags = kActive;
};
static_assert(sizeof(S_EFFECT_TIMER) == 16);

// Reads exactly size bytes into out, however the stream hands them over (in short pieces, or a
// request whole or not at all: the tail then byte by byte); false when the stream ends first.
bool readEffectStream(IInputStream& stream, void* out, std::uint32_t size);

// The 16 timer bytes at the cursor; answers the cursor behind them.
const std::uint8_t* readEffectTimer(const std::uint8_t* cursor, S_EFFECT_TIMER& out);
// True only when all 16 bytes arrived.
bool readEffectTimer(IInputStream& stream, S_EFFECT_TIMER& out);

// Bytes of an effect record in front of its kind block: kind word, 64-byte matrix, timer.
constexpr std::uint32_t kEffectHeadBytes = 80;
constexpr std::uint32_t kEffectRecordHeadBytes = 4 + kEffectHeadBytes;

class CEffect {
public:
    CEffect(std::uint32_t kind, CEffectContainer* owner);
    CEffect(const CEffect&) = default;
    CEffect& operator=(const CEffect&) = delete;

    // Stores the allocator; reads the matrix, then the timer. True only when both were whole.
    virtual bool loadFromStream(IInputStream* stream, IMemoryAllocator* allocator,
                                S_PARTICLE_BLOCK* particleHeap);
    // Stores the allocator; copies the 80-byte head; answers the cursor behind it.
    virtual const std::uint8_t* loadFromMemory(const std::uint8_t* cursor,
                                               IMemoryAllocator* allocator,
                                               S_PARTICLE_BLOCK* particleHeap);
    virtual ~CEffect() = default;
    // Clears the running bit and the elapsed time.
    virtual void reset();
    virtual void runPendingSteps() {}
    virtual void setMeshContainer(CEffectMeshContainer* mesh) = 0;
    // Destroys the effect and gives its memory back to its allocator.
    virtual void release() {}
    virtual void advance(float) {}
    virtual void draw(IEffectEngine*, CEffectCamera*) {}
    // Adds the live particles and the pool capacity to the counters.
    virtual void countParticles(std::int32_t*, std::int32_t*) {}
    // value: a pointer to an S_EFFECT_VALUE or a plain word, by operation.
    virtual std::int32_t sendMessage(std::uint32_t code, std::uintptr_t value,
                                     std::uintptr_t extra);
    virtual std::int32_t onBaseMessage2(std::uintptr_t) { return 0; }
    virtual std::int32_t onBaseMessage3(std::uintptr_t) { return 0; }
    virtual std::int32_t burst(float) { return 0; }
    virtual std::int32_t onBaseMessage5(std::uintptr_t) { return 0; }
    virtual std::int32_t onBaseMessage6(std::uintptr_t) { return 0; }
    // Begins the end of the effect.
    virtual void stop() {}
    virtual void setFade(float) {}
    // True while the effect still shows or emits anything.
    virtual bool isActive() = 0;
    // The queries below answer nothing in this system.
    virtual std::int32_t countA() { return 0; }
    virtual bool testA(void*, void*, void*) { return false; }
    virtual bool testB(void*, void*) { return false; }
    virtual void notifyA(void*) {}
    virtual void notifyB(void*) {}
    virtual std::int32_t queryA(void*, void*) { return 0; }
    virtual std::int32_t queryB(void*, void*) { return 0; }
    virtual std::int32_t countB() { return 0; }
    virtual std::int32_t countC() { return 0; }
    // An independent copy owned by the container, in memory from the allocator; null on failure.
    virtual CEffect* clone(CEffectContainer* owner, IMemoryAllocator* allocator,
                           S_PARTICLE_BLOCK* particleHeap) = 0;

    IMemoryAllocator* allocator() const { return m_allocator; }
    CEffectContainer* owner() const { return m_owner; }
    CEffectContainer* container() const { return m_container; }
    const Matrix4& localMatrix() const { return m_local; }
    S_EFFECT_TIMER& timer() { return m_timer; }
    const S_EFFECT_TIMER& timer() const { return m_timer; }
    std::uint32_t flags() const { return m_timer.flags; }
    void setFlags(std::uint32_t flags) { m_timer.flags = flags; }
    std::uint32_t kind() const { return m_kind; }

protected:
    IMemoryAllocator* m_allocator = nullptr;
    CEffectContainer* m_owner;
    CEffectContainer* m_container;
    Matrix4 m_local{};
    S_EFFECT_TIMER m_timer;
    std::uint32_t m_kind;
};

// How kind-1 records become effects. Both start behind the kind word; on success the memory
// form leaves the cursor behind the record.
struct S_EFFECT_KIND_CREATORS {
    CEffect* (*fromMemory)(const std::uint8_t** cursor, IMemoryAllocator* allocator,
                           CEffectContainer* owner, S_PARTICLE_BLOCK* particleHeap);
    CEffect* (*fromStream)(IInputStream* stream, IMemoryAllocator* allocator,
                           CEffectContainer* owner, S_PARTICLE_BLOCK* particleHeap);
};

// Reads the kind word and moves the cursor past it; kind 1 creates the particle effect from the
// rest of the record (the cursor then behind the record). Any other kind: null, the cursor just
// behind the kind word.
CEffect* createEffectByKind(const std::uint8_t** cursor, IMemoryAllocator* allocator,
                            CEffectContainer* owner, S_PARTICLE_BLOCK* particleHeap);
// The stream form: a short kind word or a kind other than 1 gives null.
CEffect* createEffectByKind(IInputStream* stream, IMemoryAllocator* allocator,
                            CEffectContainer* owner, S_PARTICLE_BLOCK* particleHeap);

// Test seam: the creators of kind 1 (null restores the particle effect's). Not thread-safe.
void setEffectKindCreatorsForTests(const S_EFFECT_KIND_CREATORS* creators);

}  // namespace mgfx
