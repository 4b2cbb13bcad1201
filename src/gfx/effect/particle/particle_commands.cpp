// Command-list runners, the record command groups and the routines the spawn groups share.
#include "gfx/effect/particle/particle_commands.h"

#include "gfx/effect/particle/particle_commands_detail.h"

#include <cstring>

#include "gfx/effect/particle/effect_record.h"
#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/frame_animation.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_spawner.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {

// Runs command pairs over raw particle records, each pair's group number selecting a function from
// a table and its index selecting the variant. Fields are reached either at fixed byte offsets or
// through the group's field table, where a negative offset means the attribute is absent. Record
// commands restart frame and transform state, derive world positions and matrices, pack colours
// and copy attributes to their partners. The spawn side gets its shared helpers here for colour,
// orientation, transform setup and weighted frame choice. Both runners skip a pair whose group
// number lies outside their table, and no state is kept between calls.
const std::int8_t g_particleAttributePairs[kParticleAttributePairCount] = {
    -1, -1, -1, -1, -1, -1, -1, 19, 7,  20, 21, 22, -1, 12, 23, 24, 25, 26, -1,
    7,  9,  10, 11, 14, 15, 16, 17, -1, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52,
    53, 54, 55, 56, -1, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
    -1, -1, -1, -1, 48, 49, 68, 69, 70, 71, 72, 63, 64, 65, 66, 67, -1, -1, -1,
};

namespace {


// Turns the field table's negative offset into null, so a caller must test the result before it
// reads or writes.
std::uint8_t* commandAttribute(const CParticleGroup* group, std::uint8_t* record,
                               std::uint32_t id) {
    const std::int32_t at = group->fieldOffset(id);
    return at < 0 ? nullptr : record + at;
}

// Copies bytes rather than storing through a cast pointer, so the offset needs no alignment and
// the record's type doesn't matter.
void commandPutU16(std::uint8_t* record, std::uint32_t at, std::uint16_t v) {
    std::memcpy(record + at, &v, sizeof v);
}

const S_FRAME_ANIMATION* commandAnimation(CParticleGroup* group, std::uint32_t at) {
    return reinterpret_cast<const S_FRAME_ANIMATION*>(group->resolve(at));
}

// Truncation toward zero with NaN giving 0 and the ends saturating.
std::int32_t commandTruncate(float v) {
    // Only NaN differs from itself. It has to go first, since it would fail both range tests below
    // and reach a cast that is undefined for it.
    if (!(v == v)) return 0;
    // As a float this constant rounds up to 2^31, so every value that gets past both limits fits
    // the cast.
    if (v >= 2147483647.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<std::int32_t>(v);
}

// Truncates without rounding: base 10 times 0.25 is 2.5 and gives 2, while 200 times 1.5 is 300
// and gives 255. The negated comparison also sends NaN to 0.
std::uint8_t commandColourByte(std::uint8_t base, float factor) {
    const float product = static_cast<float>(base) * factor;
    if (!(product > 0.0f)) return 0;
    if (product >= 255.0f) return 255;
    return static_cast<std::uint8_t>(product);
}

void commandIdentity(float* m) {
    // In a 4x4 stored flat the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

Vector4 commandVector(const std::uint8_t* at) {
    Vector4 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Record group 0: frame and transform resets.

void commandRestartFrame(std::uint8_t* record, std::uint32_t at) {
    // The state is read whole, changed and written back, so its other fields, startFrame among
    // them, survive for the next restart.
    S_FRAME_STATE state;
    std::memcpy(&state, record + at, sizeof state);
    state.frame = static_cast<float>(state.startFrame);
    state.age = 0.0f;
    std::memcpy(record + at, &state, sizeof state);
}

// The restart comes first because the rectangle is looked up from the frame it stores. Without an
// animation the frame state is still restarted and the 16 rectangle bytes at 64 keep their old
// values.
void commandRestartFrameAndRect(CParticleGroup* group, std::uint8_t* record, std::uint32_t at) {
    commandRestartFrame(record, at);
    const S_FRAME_ANIMATION* animation = commandAnimation(group, kCommandFrameAnimationAt);
    if (animation == nullptr) return;
    S_FRAME_STATE state;
    std::memcpy(&state, record + at, sizeof state);
    float rect[4];
    frameAnimationOps(animation->kind).getRect(animation, rect, commandTruncate(state.frame), 0.0f);
    std::memcpy(record + 64, rect, sizeof rect);
}

// The 4x4 at 'to' := the one at 'from'; 64 bytes at 'cleared' := 0; the 4x4 at 'inverse' :=
// the inverse of the one at 'to' (kept when singular).
void commandCopyAndInvert(std::uint8_t* record, std::uint32_t to, std::uint32_t from,
                          std::uint32_t cleared, std::uint32_t inverse) {
    float m[16], inv[16];
    std::memcpy(m, record + from, sizeof m);
    std::memcpy(record + to, m, sizeof m);
    std::memset(record + cleared, 0, 64);
    // Loads the old inverse first, so that if invertAffine leaves its output alone the write below
    // puts the same bytes back.
    std::memcpy(inv, record + inverse, sizeof inv);
    invertAffine(inv, m);
    std::memcpy(record + inverse, inv, sizeof inv);
}

void commandTransformReset(CParticleGroup* group, std::uint8_t* record) {
    setRecordWord(record, 320, 0);
    // The record is written at run time: only the entries its size backs are walked.
    const std::uint32_t size = group->particleSize();
    // The comparison keeps the unsigned subtraction from wrapping on a small record. With entries
    // of 12 bytes from 332, a record of 360 bytes has room for (360 - 332) / 12 = 2.
    const std::uint32_t room =
        size > kCommandTransformFirstEntry
            ? (size - kCommandTransformFirstEntry) / kCommandTransformEntryBytes
            : 0;
    std::uint32_t n = recordWord(record, kCommandTransformEntriesAt);
    if (n > room) n = room;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t at = kCommandTransformFirstEntry + kCommandTransformEntryBytes * i;
        // An entry's first word is its lasting start value: it is copied over the second word and
        // the third is cleared, the same state initParticleTransform leaves.
        setRecordWord(record, at + 4, recordWord(record, at));
        setRecordWord(record, at + 8, 0);
    }
    // The matrices lie back to back: the current one at 112, its inverse at 176 and the cleared 64
    // bytes at 240.
    commandCopyAndInvert(record, 112, 32, 240, 176);
}

void commandRecordGroup0(CParticleGroup* group, std::uint8_t* record, std::int32_t index) {
    switch (index) {
        case 0:
            commandRestartFrameAndRect(group, record, 96);
            break;
        case 1:
        case 6:
            commandRestartFrameAndRect(group, record, 144);
            break;
        case 2:
            commandTransformReset(group, record);
            break;
        case 3:
            // Index 3 is index 4 with a frame restart and the copy of byte 82 over 83 in front,
            // hence the fall through into the shared resets.
            commandRestartFrame(record, 96);
            record[83] = record[82];
            [[fallthrough]];
        case 4:
            commandPutU16(record, 80, 0);
            setRecordFloat(record, 160, -1.0f);
            break;
        // The same steps as index 3, for a record that keeps its frame state at 144 and the other
        // fields at 128, 130, 131 and 272.
        case 5:
            commandRestartFrame(record, 144);
            record[131] = record[130];
            commandPutU16(record, 128, 0);
            setRecordFloat(record, 272, -1.0f);
            break;
        // The transform reset for another layout: one entry at 368 instead of a counted list, and
        // the matrix, its inverse and the cleared block at 160, 224 and 288.
        case 7:
            commandRestartFrame(record, 128);
            setRecordWord(record, 372, recordWord(record, 368));
            setRecordWord(record, 376, 0);
            commandCopyAndInvert(record, 160, 64, 288, 224);
            break;
        default:
            break;
    }
}

// Record group 1: derived world positions and matrices.
void commandRecordGroup1(CParticleGroup* group, std::uint8_t* record, std::int32_t index) {
    // Indices 1 to 7 produce a position and 9 to 15 a matrix; 0 and 8 do nothing.
    if (index < 0 || index > 15 || index == 0 || index == 8) return;
    const S_EFFECT_TRANSFORM* parent = particleNode(group, record);
    Matrix4 parentMatrix{};
    if (parent != nullptr) std::memcpy(parentMatrix.m, parent->matrix, sizeof parentMatrix.m);
    const std::uint8_t* local = commandAttribute(group, record, COMMAND_LOCAL_MATRIX);
    Matrix4 l{};
    if (local != nullptr) std::memcpy(l.m, local, sizeof l.m);

    if (index < 8) {
        std::uint8_t* q = commandAttribute(group, record, COMMAND_WORLD_POSITION);
        const std::uint8_t* p = commandAttribute(group, record, COMMAND_LOCAL_POSITION);
        if (q == nullptr || p == nullptr) return;
        Vector4 v = commandVector(p);
        // Index 1 applies only the parent and needs one. Indices 2 to 4 apply only the local
        // matrix. Indices 5 to 7 apply the local matrix, then the parent if there is one, so
        // without a parent they give the same result as 2 to 4.
        if (index == 1) {
            if (parent == nullptr) return;
        } else {
            if (local == nullptr) return;
            v = l.transform(v);
        }
        if (index != 2 && index != 3 && index != 4 && parent != nullptr)
            v = parentMatrix.transform(v);
        std::memcpy(q, &v, sizeof v);
        return;
    }
    std::uint8_t* w = commandAttribute(group, record, COMMAND_WORLD_MATRIX);
    const std::uint8_t* r = commandAttribute(group, record, COMMAND_ORIENTATION);
    if (w == nullptr || r == nullptr) return;
    float m[16];
    std::memcpy(m, r, sizeof m);
    // The matrix half follows the same scheme: 9 is parent only, 10 to 12 local only, 13 to 15
    // local and then parent when present.
    if (index == 9) {
        if (parent == nullptr) return;
    } else {
        if (local == nullptr) return;
        // Vectors are rows, so the matrix applied first stands on the left. Swapping the operands
        // would apply the local matrix before the orientation.
        multiplyMatrix(m, m, l.m);
    }
    if ((index == 9 || index >= 13) && parent != nullptr) multiplyMatrix(m, m, parentMatrix.m);
    std::memcpy(w, m, sizeof m);
}

// Record group 10: colour floats packed into bytes (blue, green, red, alpha in memory).
constexpr std::uint8_t kCommandColourBytes[4] = {2, 1, 0, 3};

// Index 0 to 3 picks the float counted from COMMAND_RED, and kCommandColourBytes gives its place
// in the packed colour, so index 0 lands in byte 2. Only that byte changes; a full colour takes
// four commands.
void commandRecordGroup10(CParticleGroup* group, std::uint8_t* record, std::int32_t index) {
    if (index < 0 || index > 3) return;
    std::uint8_t* packed = commandAttribute(group, record, COMMAND_PACKED_COLOUR);
    const std::uint8_t* value =
        commandAttribute(group, record, COMMAND_RED + static_cast<std::uint32_t>(index));
    if (packed == nullptr || value == nullptr) return;
    // The added half rounds to nearest: 0.5 becomes 128.0 and stores 128, and 1.0 becomes 255.5
    // and stores 255. NaN and results below 1 pass neither test and leave 0.
    const float t = recordFloat(value, 0) * 255.0f + 0.5f;
    std::uint8_t byte = 0;
    if (t >= 255.0f) {
        byte = 255;
    } else if (t >= 1.0f) {
        byte = static_cast<std::uint8_t>(t);
    }
    packed[kCommandColourBytes[index]] = byte;
}

// Record groups 12 to 15: attribute 'index' into its partner.
template <std::uint32_t Bytes, bool Invert>
void commandRecordPartner(CParticleGroup* group, std::uint8_t* record, std::int32_t index) {
    // The record side always writes the partner. With Invert set, the byte count has no effect,
    // because a whole 4x4 is written.
    copyPartnerAttribute(group, record, index, Bytes, Invert, true);
}

// Fills the table slots without a record operation, since runRecordCommands calls through the
// table without a null test.
void commandRecordNothing(CParticleGroup*, std::uint8_t*, std::int32_t) {}

}  // namespace

// clang-format off
const RecordCommandGroup g_recordCommandGroups[kRecordCommandGroupCount] = {
    commandRecordGroup0,  commandRecordGroup1,  commandRecordNothing, commandRecordNothing,
    commandRecordNothing, commandRecordNothing, commandRecordNothing, commandRecordNothing,
    commandRecordNothing, commandRecordNothing, commandRecordGroup10, commandRecordNothing,
    commandRecordPartner<64, true>, commandRecordPartner<64, false>,
    commandRecordPartner<16, false>, commandRecordPartner<4, false>,
    commandRecordNothing, commandRecordNothing,
};
// clang-format on


void runSpawnCommands(const std::uint8_t* list, CParticleGroup* group, std::uint8_t* particle,
                      S_PARTICLE_SPAWNER* spawner, const float* frame, const float* position,
                      S_EFFECT_TRANSFORM* node) {
    // The node is left out of this test because an emitter may have none; spawnOrientation, for
    // one, checks it itself.
    if (list == nullptr || group == nullptr || particle == nullptr || spawner == nullptr ||
        frame == nullptr || position == nullptr) {
        return;
    }
    const S_SPAWN_INFO info{spawner, frame, position, node};
    const std::uint32_t count = recordWord(list, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        const S_COMMAND_PAIR pair = commandPair(list, i);
        if (pair.group >= 0 && pair.group < static_cast<std::int16_t>(kSpawnCommandGroupCount))
            g_spawnCommandGroups[pair.group](group, particle, info, pair.index);
    }
}

void runRecordCommands(const std::uint8_t* list, CParticleGroup* group, std::uint8_t* record) {
    if (list == nullptr || group == nullptr || record == nullptr) return;
    // Testing before the decrement lets the unsigned counter stop at 0: a count of 3 visits pairs
    // 2, 1 and 0, and an empty list visits none.
    for (std::uint32_t i = recordWord(list, 0); i-- > 0;) {
        const S_COMMAND_PAIR pair = commandPair(list, i);
        // Groups 18 and 19 have no record operation.
        if (pair.group >= 0 && pair.group < static_cast<std::int16_t>(kRecordCommandGroupCount))
            g_recordCommandGroups[pair.group](group, record, pair.index);
    }
}

// With 4 entries, x = 0.6 scales to 2.4 and returns weights[1], while x = 0.2 scales to 0.8 and
// returns 0. At x = 1 or above the last entry is returned and the cast is skipped, so large values
// never reach it. A count of 0 returns 0 without touching the table.
float frameTableStart(const float* weights, std::uint32_t count, float x) {
    const float scaled = static_cast<float>(count) * x;
    if (!(scaled >= 1.0f)) return 0.0f;
    const std::uint32_t i =
        scaled >= static_cast<float>(count) ? count : static_cast<std::uint32_t>(scaled);
    return weights[i - 1];
}

// With weights 0.5, 0.3, 0.2 and x = 0.6, entry 2 leaves 0.4, entry 1 leaves 0.1 and entry 0
// exceeds that, so 0 is picked. An empty table gives -1, which a caller must not use as an index.
std::int32_t frameTablePick(const float* weights, std::uint32_t count, float x) {
    for (std::uint32_t k = count; k-- > 0;) {
        if (weights[k] > x) return static_cast<std::int32_t>(k);
        x -= weights[k];
    }
    return static_cast<std::int32_t>(count) - 1;
}

// Sets up the layout commandTransformReset later works on. The matrix at 112 and its inverse at
// 176 both start as the identity, which is its own inverse, so they agree from the start.
void initParticleTransform(std::uint8_t* record, const std::uint8_t* source, std::uint32_t value) {
    setRecordWord(record, 96, 224);
    commandPutU16(record, 100, 1);
    setRecordWord(record, 104, 1);
    setRecordWord(record, 108, 0);
    float identity[16];
    commandIdentity(identity);
    std::memcpy(record + 112, identity, sizeof identity);
    std::memcpy(record + 176, identity, sizeof identity);
    std::memset(record + 240, 0, 64);
    setRecordWord(record, 304, 0);
    setRecordWord(record, 320, value);
    const std::uint32_t n = recordWord(source, kCommandTransformEntriesAt);
    setRecordWord(record, kCommandTransformEntriesAt, n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t at = kCommandTransformFirstEntry + kCommandTransformEntryBytes * i;
        const std::uint32_t v = recordWord(source, at);
        setRecordWord(record, at, v);
        // The value goes in twice: the first word stays as the start value a reset returns to, the
        // second is the one the reset overwrites.
        setRecordWord(record, at + 4, v);
        setRecordWord(record, at + 8, 0);
    }
}

void spawnColour(std::uint8_t* out, const std::uint8_t* base, const S_SPAWN_INFO& info) {
    std::uint8_t b[4];
    // The base is copied before any byte is written, so out and base may be the same colour.
    std::memcpy(b, base, sizeof b);
    // The programs are evaluated in the order red, green, blue, alpha, although blue comes first
    // in memory.
    S_PARTICLE_SPAWNER* s = info.spawner;
    out[2] = commandColourByte(b[2], s->evaluate(S_PARTICLE_SPAWNER::RED_PROGRAM));
    out[1] = commandColourByte(b[1], s->evaluate(S_PARTICLE_SPAWNER::GREEN_PROGRAM));
    out[0] = commandColourByte(b[0], s->evaluate(S_PARTICLE_SPAWNER::BLUE_PROGRAM));
    out[3] = commandColourByte(b[3], s->evaluate(S_PARTICLE_SPAWNER::ALPHA_PROGRAM));
}

void spawnOrientation(CParticleGroup* group, std::uint8_t* particle, const S_SPAWN_INFO& info) {
    float m[16];
    commandIdentity(m);
    info.spawner->initialRotation(m);
    const std::int32_t r = group->fieldOffset(COMMAND_ORIENTATION);
    const std::int32_t w = group->fieldOffset(COMMAND_WORLD_MATRIX);
    // When both attributes share one offset this store is skipped, as the world matrix written at
    // the end takes that place.
    if (r >= 0 && r != w) std::memcpy(particle + r, m, sizeof m);
    multiplyMatrix(m, m, info.frame);
    // Replaces whatever translation the frame brought in with the birth position. It must come
    // after the frame product and before the node's, so that the node's matrix moves the position
    // too.
    std::memcpy(m + 12, info.position, 4 * sizeof(float));
    if (info.node != nullptr) multiplyMatrix(m, m, info.node->matrix);
    if (w >= 0) std::memcpy(particle + w, m, sizeof m);
}

// The pair table is not symmetric: entry 8 names 7, but entry 7 names 19. 'index' therefore always
// selects the table entry, and toPartner only sets the direction of the copy.
void copyPartnerAttribute(const CParticleGroup* group, std::uint8_t* record, std::int32_t index,
                          std::uint32_t bytes, bool invert, bool toPartner) {
    if (index < 0 || index >= static_cast<std::int32_t>(kParticleAttributePairCount)) return;
    const std::int8_t partner = g_particleAttributePairs[index];
    if (partner < 0) return;
    const auto own = static_cast<std::uint32_t>(index);
    const auto other = static_cast<std::uint32_t>(partner);
    const std::uint8_t* from = commandAttribute(group, record, toPartner ? own : other);
    std::uint8_t* to = commandAttribute(group, record, toPartner ? other : own);
    if (from == nullptr || to == nullptr) return;
    if (invert) {
        float m[16];
        std::memcpy(m, from, sizeof m);
        rigidInverse(m, m);
        std::memcpy(to, m, sizeof m);
    } else {
        // memmove because the two fields may overlap or coincide; the inverting branch gets the
        // same freedom from its local copy.
        std::memmove(to, from, bytes);
    }
}

// Valid only for a rotation plus translation: the transpose undoes a rotation but not a scale, so
// a scale of 2 would stay 2 instead of becoming 0.5. The result is built in r, which is what lets
// out be m.
float* rigidInverse(float* out, const float* m) {
    float r[16];
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) r[4 * row + c] = m[4 * c + row];
        r[4 * row + 3] = 0.0f;
    }
    const float tx = m[12], ty = m[13], tz = m[14];
    // The new translation is the old one, negated and taken through the transposed rotation. With
    // no rotation, (1, 2, 3) becomes (-1, -2, -3). The 3x3 part of r must be complete before this
    // loop reads it.
    for (int c = 0; c < 3; ++c) r[12 + c] = -(tx * r[c] + ty * r[4 + c] + tz * r[8 + c]);
    r[15] = 1.0f;
    std::memcpy(out, r, sizeof r);
    return out;
}

}  // namespace mgfx
