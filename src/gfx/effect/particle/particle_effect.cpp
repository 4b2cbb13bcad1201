// The particle effect: creation from a record, cloning, the block reset and the fade-out.
#include "gfx/effect/particle/particle_effect.h"

#include <cstring>
#include <new>

#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"

namespace mgfx {
namespace {

constexpr S_ALLOCATION_INFO kParticleEffectInfo{9, 0};
constexpr std::size_t kParticleEffectAlignment = 16;
constexpr std::uint32_t kBlockHeadBytes = sizeof(S_PARTICLE_SYSTEM);
// The fade has ended below this level.
constexpr float kFadeEnded = 1.1920929e-05f;

}  // namespace

CParticleEffect* CParticleEffect::place(const CParticleEffect& from, std::uint32_t blockBytes,
                                        IMemoryAllocator* allocator) {
    if (allocator == nullptr) return nullptr;
    void* memory = allocator->allocateAlignedZeroed(kBlockOffset + blockBytes,
                                                    kParticleEffectAlignment, &kParticleEffectInfo);
    if (memory == nullptr) return nullptr;
    auto* effect = new (memory) CParticleEffect(from);
    effect->m_allocator = allocator;
    effect->m_system =
        reinterpret_cast<S_PARTICLE_SYSTEM*>(static_cast<std::uint8_t*>(memory) + kBlockOffset);
    return effect;
}

CParticleEffect* CParticleEffect::createFromMemory(const std::uint8_t** cursor,
                                                   IMemoryAllocator* allocator,
                                                   CEffectContainer* owner,
                                                   S_PARTICLE_BLOCK* particleHeap) {
    if (cursor == nullptr || *cursor == nullptr) return nullptr;
    CParticleEffect head(owner);
    *cursor = head.loadFromMemory(*cursor, allocator, particleHeap);
    std::uint32_t size = 0;
    std::memcpy(&size, *cursor, sizeof size);
    if (size < kBlockHeadBytes) return nullptr;
    CParticleEffect* effect = place(head, size, allocator);
    if (effect == nullptr) return nullptr;
    std::memcpy(effect->m_system, *cursor, size);
    *cursor += size;
    effect->resetBlock();
    return effect;
}

CParticleEffect* CParticleEffect::createFromStream(IInputStream* stream,
                                                   IMemoryAllocator* allocator,
                                                   CEffectContainer* owner,
                                                   S_PARTICLE_BLOCK* particleHeap) {
    CParticleEffect head(owner);
    if (!head.loadFromStream(stream, allocator, particleHeap)) return nullptr;
    std::uint8_t sizeBytes[4];
    if (!readEffectStream(*stream, sizeBytes, sizeof sizeBytes)) return nullptr;
    std::uint32_t size = 0;
    std::memcpy(&size, sizeBytes, sizeof size);
    if (size < kBlockHeadBytes) return nullptr;
    CParticleEffect* effect = place(head, size, allocator);
    if (effect == nullptr) return nullptr;
    auto* block = reinterpret_cast<std::uint8_t*>(effect->m_system);
    const std::uint32_t rest = size - sizeof sizeBytes;
    if (!readEffectStream(*stream, block + sizeof sizeBytes, rest)) {
        effect->release();
        return nullptr;
    }
    std::memcpy(block, sizeBytes, sizeof sizeBytes);
    effect->resetBlock();
    return effect;
}

void CParticleEffect::resetBlock() {
    S_PARTICLE_SYSTEM& s = *m_system;
    if (s.state == 0) s.state = 1;
    s.fading = 0;
    s.fadeElapsed = 0.0f;
    s.fadeLevel = 1.0f;
}

void CParticleEffect::reset() {
    CEffect::reset();
    resetBlock();
}

void CParticleEffect::release() {
    IMemoryAllocator* allocator = m_allocator;
    void* memory = this;
    this->~CParticleEffect();
    allocator->free(memory);
}

void CParticleEffect::advance(float dt) {
    S_PARTICLE_SYSTEM& s = *m_system;
    if (s.fading == 0) return;
    s.fadeElapsed += dt;
    if (s.fadeMode == kFadeLinear) {
        s.fadeLevel = s.fadeDuration > s.fadeElapsed
                          ? (s.fadeDuration - s.fadeElapsed) / s.fadeDuration
                          : 0.0f;
    } else if (s.fadeDuration > 0.0f) {
        s.fadeLevel -= s.fadeLevel * 3.0f * dt / s.fadeDuration;
    } else {
        s.fadeLevel = 0.0f;  // no time to fade in: ends at once, as a linear fade does
    }
    if (s.fadeLevel < kFadeEnded && !isActive()) {
        m_timer.flags &= ~S_EFFECT_TIMER::kActive;
        s.fading = 0;
    }
}

std::int32_t CParticleEffect::sendMessage(std::uint32_t code, std::uintptr_t value,
                                          std::uintptr_t extra) {
    if (((code >> 8) & 0xFF) == kEffectTargetBase) return CEffect::sendMessage(code, value, extra);
    return 0;
}

void CParticleEffect::stop() {
    S_PARTICLE_SYSTEM& s = *m_system;
    if (s.fadeMode == 0 || s.fading != 0) return;
    s.fading = 1;
    s.fadeElapsed =
        s.fadeMode == kFadeLinear ? s.fadeDuration - s.fadeLevel * s.fadeDuration : 0.0f;
}

void CParticleEffect::setFade(float level) {
    S_PARTICLE_SYSTEM& s = *m_system;
    s.fadeLevel = level;
    if (s.fading != 0 && s.fadeMode == kFadeLinear)
        s.fadeElapsed = s.fadeDuration - s.fadeDuration * level;
}

bool CParticleEffect::isActive() { return false; }

CEffect* CParticleEffect::clone(CEffectContainer* owner, IMemoryAllocator* allocator,
                                S_PARTICLE_BLOCK* /*particleHeap*/) {
    CParticleEffect head(owner);
    head.m_local = m_local;
    head.m_timer = m_timer;
    CParticleEffect* copy = place(head, m_system->size, allocator);
    if (copy == nullptr) return nullptr;
    std::memcpy(copy->m_system, m_system, m_system->size);
    S_PARTICLE_SYSTEM& s = *copy->m_system;
    s.cloneCleared = 0;
    s.fading = 0;
    s.fadeElapsed = 0.0f;
    s.fadeLevel = 1.0f;
    return copy;
}

}  // namespace mgfx
