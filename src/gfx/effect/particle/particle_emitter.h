// Particle emitters: the records of a particle-system block's first list (message class 0x91)
// that decide when and where particles are born and hand every birth to their spawner links.
//
// An emitter is used in place in the copied block (4-byte aligned, little-endian; references
// self-relative): its rate accumulates with a carry, its emission shape gives the birth points,
// its own transform node follows the attachment so that births of one frame can be placed back
// along its motion. The record is also the context its links' programs read. The block check
// (checkParticleEmitter) has accepted every record an emitter is used with. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/effect/particle/effect_program.h"
#include "gfx/effect/particle/effect_transform.h"

namespace mgfx {

class CEffectContainer;
class S_PARTICLE_SPAWNER;
struct S_BLOCK_SPANS;
struct S_EMISSION_SHAPE;
struct S_EMIT_REQUEST;

struct S_PARTICLE_EMITTER {
    enum : std::uint32_t {
        RATE_MODE_MASK = 7,
        RATE_PER_UPDATE = 0,
        RATE_PER_SECOND = 1,
        RATE_PER_MEASURE = 2,
        RESET_ONCE = 1u << 3,
        ENABLED = 1u << 4,
        ATTACHMENT_SCALE = 1u << 5,
        SUB_FRAME = 1u << 6,
        SHAPE_FRAME = 1u << 7,
        ADD_FRAME_TIME = 1u << 8,
    };
    // The record initDefault fills, and the least record of the data.
    static constexpr std::uint32_t kDefaultBytes = 416;
    static constexpr std::uint32_t kLeastBytes = 400;

    std::uint32_t size;
    std::uint32_t flags;
    float elapsed;
    float params[12];
    float initialParams[12];
    float rate;
    float initialRate;
    float carry;
    std::uint32_t linkCount;
    std::uint32_t operatorCount;
    std::int32_t shape;          // self-relative: the live emission shape
    std::int32_t pristineShape;  // self-relative, 0: none
    std::int32_t linkTable;      // self-relative: linkCount entries, each self-relative
    std::uint32_t unused140;
    std::int32_t operatorTable;  // self-relative: operatorCount entries
    std::int32_t attachment;     // self-relative, 0: unattached; the block itself
    std::uint32_t unused152;
    std::uint32_t unused156;
    S_EFFECT_TRANSFORM node;

    S_EMISSION_SHAPE* liveShape();
    S_EMISSION_SHAPE* pristine();
    S_PARTICLE_SPAWNER* link(std::uint32_t i);
    // The attachment record (a particle-system block header) or null.
    std::uint8_t* attachmentRecord();
    // The container the attachment's effect belongs to, or null.
    CEffectContainer* attachmentContainer();

    // The operators' owning block is 'block' (null: their kinds 27 and 28 do nothing).
    void reset();
    void preUpdate(float dt);
    void update(float dt, std::uint8_t* block = nullptr);
    // amount + carry, its whole part born (NaN: none; at most 65535 births) and its fraction
    // carried (none for a non-finite total). Ends after a birth every link's group refused.
    void emit(float amount, float dt);
    bool isEmitting(const std::uint8_t* block = nullptr);
    std::uint8_t* operators();
    // Class 0x91 by number (the code's low byte): 0 a word, 1 none, 2 4 floats, 3 a matrix,
    // 4 a float's bits, 5 an S_EMIT_REQUEST*, 6 an S_EFFECT_VALUE*, 11 an
    // S_TEXTURE_SOURCE_MESSAGE*; a null record and other numbers change nothing.
    void onMessage(std::uint32_t code, std::uintptr_t argument, std::uintptr_t extra);
    void velocityAt(Vector4* out, const Vector4& point) const;
    // The context of the programs that read this record.
    S_EXPR_CONTEXT programContext() const;

    // Fills a kDefaultBytes record (the spawner's context when it runs without an emitter).
    static void initDefault(void* record);
};
static_assert(offsetof(S_PARTICLE_EMITTER, rate) == 108 &&
              offsetof(S_PARTICLE_EMITTER, attachment) == 148 &&
              offsetof(S_PARTICLE_EMITTER, node) == 160 && sizeof(S_PARTICLE_EMITTER) == 400);

// The check's part for one emitter record inside [blockBegin, blockEnd): the record (its size
// word, at least kLeastBytes) fits, its shape and pristine copy pass checkEmissionShape with one
// size, every link is one of the block's spawners, its operators pass checkOperatorTable with the
// emitter as destination and source, its attachment (when set) is the block's start, and its
// transform node's run-time slots are zero. The records the runtime writes are told to 'spans'
// (may be null).
bool checkParticleEmitter(const std::uint8_t* record, const std::uint8_t* blockBegin,
                          const std::uint8_t* blockEnd, const std::uint8_t* const* spawners,
                          std::uint32_t spawnerCount, S_BLOCK_SPANS* spans = nullptr);

}  // namespace mgfx
