// The effect base: head loading, reset, the base message operations and creation by kind.
#include "gfx/effect/particle/effect.h"

#include <bit>
#include <cstring>

#include "gfx/effect/particle/particle_effect.h"
#include "system/mgfx/streams.h"

namespace mgfx {
namespace {

// Creates effects from a memory image or a stream and handles the state they share.
// createEffectByKind reads a four-byte kind and passes the rest to the matching function in
// g_kindCreators. The base loaders then take the local matrix followed by the timer, in the same
// order for both sources. Memory reads carry no length and rely on earlier checks, while stream
// reads report a shortfall. Fields are copied byte for byte, hence the byte order requirement.
static_assert(std::endian::native == std::endian::little, "effect records are little-endian");

constexpr std::uint32_t kMessageHandled = 0x8000;
constexpr std::uint32_t kLocalMatrixBytes = 64;

// The effect data loader has checked that the record's kind block fits its image.
CEffect* particleFromMemory(const std::uint8_t** cursor, IMemoryAllocator* allocator,
                            CEffectContainer* owner, S_PARTICLE_BLOCK* particleHeap) {
    std::uint32_t blockSize = 0;
    // The block's size is stored right after the head. The sum below is done in size_t so that,
    // where that is 64 bits wide, a large size cannot wrap.
    std::memcpy(&blockSize, *cursor + kEffectHeadBytes, sizeof blockSize);
    return CParticleEffect::createFromMemory(cursor, std::size_t{kEffectHeadBytes} + blockSize,
                                             allocator, owner, particleHeap);
}

CEffect* particleFromStream(IInputStream* stream, IMemoryAllocator* allocator,
                            CEffectContainer* owner, S_PARTICLE_BLOCK* particleHeap) {
    return CParticleEffect::createFromStream(stream, allocator, owner, particleHeap);
}

constexpr S_EFFECT_KIND_CREATORS kParticleCreators{&particleFromMemory, &particleFromStream};
S_EFFECT_KIND_CREATORS g_kindCreators = kParticleCreators;

}  // namespace

// Accepts partial reads: 64 bytes may arrive as 40 and then 24. Once read returns 0, the remainder
// is tried byte by byte. A false result leaves the bytes already read in out, and size 0 succeeds
// without touching the stream.
bool readEffectStream(IInputStream& stream, void* out, std::uint32_t size) {
    auto* bytes = static_cast<std::uint8_t*>(out);
    std::uint32_t at = 0;
    while (at < size) {
        const std::uint32_t got = stream.read(bytes, at, size - at);
        if (got == 0) break;
        // The count is capped at what was asked for, so at never passes size: at 60 of 64, a
        // reported 10 adds 4.
        at += got < size - at ? got : size - at;
    }
    while (at < size && stream.readByte(bytes[at]) == 1) ++at;
    return at == size;
}

const std::uint8_t* readEffectTimer(const std::uint8_t* cursor, S_EFFECT_TIMER& out) {
    std::memcpy(&out, cursor, sizeof(S_EFFECT_TIMER));
    return cursor + sizeof(S_EFFECT_TIMER);
}

bool readEffectTimer(IInputStream& stream, S_EFFECT_TIMER& out) {
    // Reading into a local buffer first leaves out unchanged when the stream ends early.
    std::uint8_t bytes[sizeof(S_EFFECT_TIMER)];
    if (!readEffectStream(stream, bytes, sizeof bytes)) return false;
    std::memcpy(&out, bytes, sizeof bytes);
    return true;
}

CEffect::CEffect(std::uint32_t kind, CEffectContainer* owner)
    : m_owner(owner), m_container(owner), m_kind(kind) {}

bool CEffect::loadFromStream(IInputStream* stream, IMemoryAllocator* allocator, S_PARTICLE_BLOCK*) {
    m_allocator = allocator;
    if (stream == nullptr) return false;
    // Unlike the timer, the matrix is read in place, so a failed load can leave it partly
    // overwritten.
    if (!readEffectStream(*stream, m_local.m, kLocalMatrixBytes)) return false;
    return readEffectTimer(*stream, m_timer);
}

const std::uint8_t* CEffect::loadFromMemory(const std::uint8_t* cursor, IMemoryAllocator* allocator,
                                            S_PARTICLE_BLOCK*) {
    m_allocator = allocator;
    std::memcpy(m_local.m, cursor, kLocalMatrixBytes);
    return readEffectTimer(cursor + kLocalMatrixBytes, m_timer);
}

void CEffect::reset() {
    // Only the running flag is cleared; kActive and the other flags survive a reset.
    m_timer.flags &= ~S_EFFECT_TIMER::kRunning;
    m_timer.elapsed = 0.0f;
}

std::int32_t CEffect::sendMessage(std::uint32_t code, std::uintptr_t value, std::uintptr_t) {
    // Codes without the 0x8000 bit come back unchanged. With it, the low byte alone selects the
    // operation, so 0x8004 and 0x8104 both mean burst.
    if ((code & kMessageHandled) == 0) return static_cast<std::int32_t>(code);
    switch (code & 0xFF) {
        case 0:
            if (value != 0)
                m_timer.flags |= S_EFFECT_TIMER::kActive;
            else
                m_timer.flags &= ~S_EFFECT_TIMER::kActive;
            return static_cast<std::int32_t>(m_timer.flags);
        case 1:
            reset();
            return 0;
        case 2:
            return onBaseMessage2(value);
        case 3:
            return onBaseMessage3(value);
        case 4:
            // The value carries the float's bit pattern, not a number to convert: 0x3F800000
            // arrives as 1.0f.
            return burst(std::bit_cast<float>(static_cast<std::uint32_t>(value)));
        case 5:
            return onBaseMessage5(value);
        case 6:
            return onBaseMessage6(value);
        default:
            return static_cast<std::int32_t>(code & 0xFF);
    }
}

CEffect* createEffectByKind(const std::uint8_t** cursor, IMemoryAllocator* allocator,
                            CEffectContainer* owner, S_PARTICLE_BLOCK* particleHeap) {
    if (cursor == nullptr || *cursor == nullptr) return nullptr;
    std::uint32_t kind = 0;
    std::memcpy(&kind, *cursor, sizeof kind);
    *cursor += sizeof kind;
    // The cursor has already moved past the kind, so an unsupported kind returns null with the
    // cursor four bytes further on.
    if (kind != kEffectKindParticle) return nullptr;
    return g_kindCreators.fromMemory(cursor, allocator, owner, particleHeap);
}

CEffect* createEffectByKind(IInputStream* stream, IMemoryAllocator* allocator,
                            CEffectContainer* owner, S_PARTICLE_BLOCK* particleHeap) {
    if (stream == nullptr) return nullptr;
    std::uint8_t bytes[4];
    if (!readEffectStream(*stream, bytes, sizeof bytes)) return nullptr;
    std::uint32_t kind = 0;
    std::memcpy(&kind, bytes, sizeof kind);
    if (kind != kEffectKindParticle) return nullptr;
    return g_kindCreators.fromStream(stream, allocator, owner, particleHeap);
}

void setEffectKindCreatorsForTests(const S_EFFECT_KIND_CREATORS* creators) {
    // The table is copied, so the caller's need not outlive the call. The replacement applies to
    // every later creation until null restores the particle creators.
    g_kindCreators = creators != nullptr ? *creators : kParticleCreators;
}

}  // namespace mgfx
