// The block check's part for one emitter record: its shapes, links, attachment and run-time slots.
#include <cstddef>
#include <cstring>

#include "gfx/effect/particle/emission_shape.h"
#include "gfx/effect/particle/particle_emitter.h"
#include "gfx/effect/particle/particle_operator.h"

namespace mgfx {

namespace {

constexpr std::uint32_t kEmitterCheckNodeSlots = 368;
constexpr std::uint32_t kEmitterCheckNodeSlotBytes = 16;

std::uint32_t emitterCheckWord(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Offset from the block start of the target of the self-relative field at 'field' (an offset
// from the block start), or -1 when it leaves [0, size).
std::int64_t emitterCheckTarget(const std::uint8_t* block, std::int64_t size, std::int64_t field) {
    const auto offset = static_cast<std::int32_t>(emitterCheckWord(block + field));
    const std::int64_t at = field + offset;
    return at < 0 || at >= size ? -1 : at;
}

// The shape at 'at' passes its check within the block; answers its size word (0: refused).
std::uint32_t emitterCheckShape(const std::uint8_t* block, std::int64_t size, std::int64_t at) {
    if (at < 0 || at % 4 != 0) return 0;
    const std::uint8_t* shape = block + at;
    if (!checkEmissionShape(shape, static_cast<std::uint32_t>(size - at))) return 0;
    return emitterCheckWord(shape);
}

}  // namespace

bool checkParticleEmitter(const std::uint8_t* record, const std::uint8_t* blockBegin,
                          const std::uint8_t* blockEnd, const std::uint8_t* const* spawners,
                          std::uint32_t spawnerCount, S_BLOCK_SPANS* spans) {
    if (record == nullptr || blockBegin == nullptr || record < blockBegin || record >= blockEnd)
        return false;
    const std::int64_t size = blockEnd - blockBegin;
    const std::int64_t at = record - blockBegin;
    if (at % 4 != 0 || size - at < 8) return false;
    const std::uint32_t bytes = emitterCheckWord(record + offsetof(S_PARTICLE_EMITTER, size));
    if (bytes < S_PARTICLE_EMITTER::kLeastBytes || bytes > size - at) return false;

    const std::uint64_t operators =
        emitterCheckWord(record + offsetof(S_PARTICLE_EMITTER, operatorCount));
    if (operators != 0) {
        const std::int64_t table = emitterCheckTarget(
            blockBegin, size, at + offsetof(S_PARTICLE_EMITTER, operatorTable));
        S_OPERATOR_BOUNDS bounds;
        bounds.blockBegin = blockBegin;
        bounds.blockEnd = blockEnd;
        bounds.destinationBytes = bytes;
        bounds.sourceBytes = bytes;
        bounds.destination = record;
        bounds.writable = emitterRecordWritable;
        bounds.writableContext = record;
        bounds.spans = spans;
        if (table < 0 ||
            static_cast<std::uint64_t>(table) + 4 * operators > static_cast<std::uint64_t>(size) ||
            !checkOperatorTable(blockBegin + table, static_cast<std::uint32_t>(operators), bounds))
            return false;
    }

    const std::uint32_t liveBytes = emitterCheckShape(
        blockBegin, size,
        emitterCheckTarget(blockBegin, size, at + offsetof(S_PARTICLE_EMITTER, shape)));
    if (liveBytes == 0) return false;
    // The reset copies the pristine record over the live one: the same size, or it would run
    // past the live record.
    const std::int64_t pristineField = at + offsetof(S_PARTICLE_EMITTER, pristineShape);
    if (emitterCheckWord(blockBegin + pristineField) != 0 &&
        emitterCheckShape(blockBegin, size, emitterCheckTarget(blockBegin, size, pristineField)) !=
            liveBytes)
        return false;

    const std::uint64_t links = emitterCheckWord(record + offsetof(S_PARTICLE_EMITTER, linkCount));
    if (links != 0) {
        const std::int64_t table =
            emitterCheckTarget(blockBegin, size, at + offsetof(S_PARTICLE_EMITTER, linkTable));
        if (table < 0 ||
            static_cast<std::uint64_t>(table) + 4 * links > static_cast<std::uint64_t>(size))
            return false;
        for (std::uint64_t i = 0; i < links; ++i) {
            const std::int64_t entry = table + static_cast<std::int64_t>(4 * i);
            const std::int64_t target =
                entry + static_cast<std::int32_t>(emitterCheckWord(blockBegin + entry));
            bool found = false;
            for (std::uint32_t s = 0; s < spawnerCount && !found; ++s)
                found = spawners[s] - blockBegin == target;
            if (!found) return false;
        }
    }

    // The attachment is the block itself, whose effect pointer only the runtime writes.
    const std::int64_t attachmentField = at + offsetof(S_PARTICLE_EMITTER, attachment);
    if (emitterCheckWord(blockBegin + attachmentField) != 0 &&
        attachmentField +
                static_cast<std::int32_t>(emitterCheckWord(blockBegin + attachmentField)) !=
            0)
        return false;

    static const std::uint8_t kZero[kEmitterCheckNodeSlotBytes] = {};
    return std::memcmp(record + kEmitterCheckNodeSlots, kZero, sizeof kZero) == 0;
}

}  // namespace mgfx
