// Command-list runners, the record command groups, the routines the spawn groups share and the
// list check.
#include "gfx/effect/particle/particle_commands.h"

#include <cstring>

#include "gfx/effect/particle/effect_record.h"
#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/frame_animation.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_spawner.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {

const std::int8_t g_particleAttributePairs[kParticleAttributePairCount] = {
    -1, -1, -1, -1, -1, -1, -1, 19, 7,  20, 21, 22, -1, 12, 23, 24, 25, 26, -1,
    7,  9,  10, 11, 14, 15, 16, 17, -1, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52,
    53, 54, 55, 56, -1, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
    -1, -1, -1, -1, 48, 49, 68, 69, 70, 71, 72, 63, 64, 65, 66, 67, -1, -1, -1,
};

namespace {

// Attributes the record groups and the check name.
enum : std::uint32_t {
    COMMAND_PACKED_COLOUR = 1,
    COMMAND_WORLD_MATRIX = 5,
    COMMAND_WORLD_POSITION = 6,
    COMMAND_ORIENTATION = 7,
    COMMAND_LOCAL_POSITION = 9,
    COMMAND_VELOCITY = 10,
    COMMAND_SPIN = 11,
    COMMAND_LOCAL_MATRIX = 12,
    COMMAND_TEMPLATE_VECTOR = 14,
    COMMAND_OFFSET_VECTOR = 15,
    COMMAND_INERTIA_VECTOR = 16,
    COMMAND_BIRTH_ORIENTATION = 18,
    COMMAND_NODE = 27,
    COMMAND_MASS = 28,
    COMMAND_START_SIZE = 33,
    COMMAND_RED = 36,
    COMMAND_PROXY = 58,
    COMMAND_SCALED_0 = 61,
    COMMAND_SCALED_1 = 62,
};

constexpr std::uint32_t kCommandPointerBytes = sizeof(void*);
constexpr std::uint32_t kCommandFrameAnimationAt = CParticleGroup::FRAME_ANIMATION;  // A
constexpr std::uint32_t kCommandSecondAnimationAt = 576;                             // A2, mode
constexpr std::uint32_t kCommandWeightCountAt = 578;
constexpr std::uint32_t kCommandThirdAnimationAt = 580;  // A3, the weight table
constexpr std::uint32_t kCommandGroupWordAt = 568;
constexpr std::uint32_t kCommandTransformEntriesAt = 328;
constexpr std::uint32_t kCommandTransformEntryBytes = 12;
constexpr std::uint32_t kCommandTransformFirstEntry = 332;

std::uint8_t* commandAttribute(const CParticleGroup* group, std::uint8_t* record,
                               std::uint32_t id) {
    const std::int32_t at = group->fieldOffset(id);
    return at < 0 ? nullptr : record + at;
}

void commandPutU16(std::uint8_t* record, std::uint32_t at, std::uint16_t v) {
    std::memcpy(record + at, &v, sizeof v);
}

const S_FRAME_ANIMATION* commandAnimation(CParticleGroup* group, std::uint32_t at) {
    return reinterpret_cast<const S_FRAME_ANIMATION*>(group->resolve(at));
}

// Truncation toward zero with NaN giving 0 and the ends saturating.
std::int32_t commandTruncate(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<std::int32_t>(v);
}

std::uint8_t commandColourByte(std::uint8_t base, float factor) {
    const float product = static_cast<float>(base) * factor;
    if (!(product > 0.0f)) return 0;
    if (product >= 255.0f) return 255;
    return static_cast<std::uint8_t>(product);
}

void commandIdentity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

Vector4 commandVector(const std::uint8_t* at) {
    Vector4 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Record group 0: frame and transform resets.

void commandRestartFrame(std::uint8_t* record, std::uint32_t at) {
    S_FRAME_STATE state;
    std::memcpy(&state, record + at, sizeof state);
    state.frame = static_cast<float>(state.startFrame);
    state.age = 0.0f;
    std::memcpy(record + at, &state, sizeof state);
}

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
    std::memcpy(inv, record + inverse, sizeof inv);
    invertAffine(inv, m);
    std::memcpy(record + inverse, inv, sizeof inv);
}

void commandTransformReset(CParticleGroup* group, std::uint8_t* record) {
    setRecordWord(record, 320, 0);
    // The record is written at run time: only the entries its size backs are walked.
    const std::uint32_t size = group->particleSize();
    const std::uint32_t room =
        size > kCommandTransformFirstEntry
            ? (size - kCommandTransformFirstEntry) / kCommandTransformEntryBytes
            : 0;
    std::uint32_t n = recordWord(record, kCommandTransformEntriesAt);
    if (n > room) n = room;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t at = kCommandTransformFirstEntry + kCommandTransformEntryBytes * i;
        setRecordWord(record, at + 4, recordWord(record, at));
        setRecordWord(record, at + 8, 0);
    }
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
            commandRestartFrame(record, 96);
            record[83] = record[82];
            [[fallthrough]];
        case 4:
            commandPutU16(record, 80, 0);
            setRecordFloat(record, 160, -1.0f);
            break;
        case 5:
            commandRestartFrame(record, 144);
            record[131] = record[130];
            commandPutU16(record, 128, 0);
            setRecordFloat(record, 272, -1.0f);
            break;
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
    if (index < 0 || index > 15 || index == 0 || index == 8) return;
    const std::uint8_t* parentAt = commandAttribute(group, record, COMMAND_NODE);
    const S_EFFECT_TRANSFORM* parent =
        parentAt != nullptr ? recordPointer<S_EFFECT_TRANSFORM>(parentAt, 0) : nullptr;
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
    if (index == 9) {
        if (parent == nullptr) return;
    } else {
        if (local == nullptr) return;
        multiplyMatrix(m, m, l.m);
    }
    if ((index == 9 || index >= 13) && parent != nullptr) multiplyMatrix(m, m, parentMatrix.m);
    std::memcpy(w, m, sizeof m);
}

// Record group 10: colour floats packed into bytes (blue, green, red, alpha in memory).
constexpr std::uint8_t kCommandColourBytes[4] = {2, 1, 0, 3};

void commandRecordGroup10(CParticleGroup* group, std::uint8_t* record, std::int32_t index) {
    if (index < 0 || index > 3) return;
    std::uint8_t* packed = commandAttribute(group, record, COMMAND_PACKED_COLOUR);
    const std::uint8_t* value =
        commandAttribute(group, record, COMMAND_RED + static_cast<std::uint32_t>(index));
    if (packed == nullptr || value == nullptr) return;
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
    copyPartnerAttribute(group, record, index, Bytes, Invert, true);
}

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

namespace {

struct S_COMMAND_PAIR {
    std::int16_t group;
    std::int16_t index;
};

S_COMMAND_PAIR commandPair(const std::uint8_t* list, std::uint32_t i) {
    S_COMMAND_PAIR pair;
    std::memcpy(&pair.group, list + 4 + 4 * i, 2);
    std::memcpy(&pair.index, list + 6 + 4 * i, 2);
    return pair;
}

}  // namespace

void runSpawnCommands(const std::uint8_t* list, CParticleGroup* group, std::uint8_t* particle,
                      S_PARTICLE_SPAWNER* spawner, const float* frame, const float* position,
                      S_EFFECT_TRANSFORM* node) {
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
    for (std::uint32_t i = recordWord(list, 0); i-- > 0;) {
        const S_COMMAND_PAIR pair = commandPair(list, i);
        // Groups 18 and 19 have no record operation.
        if (pair.group >= 0 && pair.group < static_cast<std::int16_t>(kRecordCommandGroupCount))
            g_recordCommandGroups[pair.group](group, record, pair.index);
    }
}

float frameTableStart(const float* weights, std::uint32_t count, float x) {
    const float scaled = static_cast<float>(count) * x;
    if (!(scaled >= 1.0f)) return 0.0f;
    const std::uint32_t i =
        scaled >= static_cast<float>(count) ? count : static_cast<std::uint32_t>(scaled);
    return weights[i - 1];
}

std::int32_t frameTablePick(const float* weights, std::uint32_t count, float x) {
    for (std::uint32_t k = count; k-- > 0;) {
        if (weights[k] > x) return static_cast<std::int32_t>(k);
        x -= weights[k];
    }
    return static_cast<std::int32_t>(count) - 1;
}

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
        setRecordWord(record, at + 4, v);
        setRecordWord(record, at + 8, 0);
    }
}

void spawnColour(std::uint8_t* out, const std::uint8_t* base, const S_SPAWN_INFO& info) {
    std::uint8_t b[4];
    std::memcpy(b, base, sizeof b);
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
    if (r >= 0 && r != w) std::memcpy(particle + r, m, sizeof m);
    multiplyMatrix(m, m, info.frame);
    std::memcpy(m + 12, info.position, 4 * sizeof(float));
    if (info.node != nullptr) multiplyMatrix(m, m, info.node->matrix);
    if (w >= 0) std::memcpy(particle + w, m, sizeof m);
}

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
        std::memmove(to, from, bytes);
    }
}

float* rigidInverse(float* out, const float* m) {
    float r[16];
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) r[4 * row + c] = m[4 * c + row];
        r[4 * row + 3] = 0.0f;
    }
    const float tx = m[12], ty = m[13], tz = m[14];
    for (int c = 0; c < 3; ++c) r[12 + c] = -(tx * r[c] + ty * r[4 + c] + tz * r[8 + c]);
    r[15] = 1.0f;
    std::memcpy(out, r, sizeof r);
    return out;
}

// The check.
namespace {

struct S_COMMAND_CHECK {
    const CParticleGroup* group;
    std::uint64_t groupAt;     // block offset of the group record
    std::uint64_t blockBytes;  // of the block
    std::uint32_t size;        // particle record
    const std::uint8_t* templ;
    std::uint32_t templateBytes;
    const std::uint8_t* blockBegin;
};

bool commandGroupFits(const S_COMMAND_CHECK& c, std::uint64_t extent) {
    return c.blockBytes - c.groupAt >= extent;
}

// Attribute id of 'width' bytes in a particle record; 'required': it must exist.
bool commandAttributeFits(const S_COMMAND_CHECK& c, std::uint32_t id, std::uint32_t width,
                          bool required = false) {
    const std::int32_t at = c.group->fieldOffset(id);
    if (at < 0) return !required;
    return std::uint64_t{static_cast<std::uint32_t>(at)} + width <= c.size;
}

// The same attribute read in the template, past the left-out span where it lies above the
// boundary.
bool commandTemplateFits(const S_COMMAND_CHECK& c, std::uint32_t id, std::uint32_t width) {
    std::int64_t at = c.group->fieldOffset(id);
    if (at < 0) return true;
    if (at > c.group->signedWord(CParticleGroup::TEMPLATE_BOUNDARY))
        at -= c.group->signedWord(CParticleGroup::TEMPLATE_SPAN);
    return at >= 0 && at + width <= c.templateBytes;
}

bool commandBothFit(const S_COMMAND_CHECK& c, std::uint32_t id, std::uint32_t width) {
    return commandAttributeFits(c, id, width) && commandTemplateFits(c, id, width);
}

// The block offset of 'need' bytes at the target of the group's self-relative field 'at', or
// -1 when the field holds 0, leads out of the block or, for records read in place, is not
// 4-byte aligned.
std::int64_t commandTarget(const S_COMMAND_CHECK& c, std::uint32_t at, std::uint64_t need,
                           bool inPlace = true) {
    if (!commandGroupFits(c, at + 4)) return -1;
    const std::int32_t offset = c.group->signedWord(at);
    if (offset == 0) return -1;
    const std::int64_t target = static_cast<std::int64_t>(c.groupAt + at) + offset;
    if (target < 0 || (inPlace && target % 4 != 0) ||
        static_cast<std::uint64_t>(target) > c.blockBytes ||
        c.blockBytes - static_cast<std::uint64_t>(target) < need) {
        return -1;
    }
    return target;
}

bool commandAnimationFits(const S_COMMAND_CHECK& c, std::uint32_t at) {
    const std::int64_t target = commandTarget(c, at, kFrameAnimationHeadBytes);
    if (target < 0) return false;
    const std::uint64_t available = c.blockBytes - static_cast<std::uint64_t>(target);
    return checkFrameAnimation(c.blockBegin + target, available > 0xFFFFFFFFu
                                                          ? 0xFFFFFFFFu
                                                          : static_cast<std::uint32_t>(available));
}

// Group 0 and 16 leaves: the particle bytes both runners touch, the template bytes read, the
// frame animations needed (bit 0: A, 1: A2, 2: A3) and the group record's bytes read.
struct S_COMMAND_FIXED {
    std::uint16_t record;
    std::uint16_t templ;
    std::uint8_t animations;
    std::uint16_t group;
};
constexpr std::uint8_t kCommandA = 1, kCommandA2 = 2, kCommandA3 = 4;
constexpr S_COMMAND_FIXED kCommandGroup0[11] = {
    {112, 64, kCommandA, 516},
    {160, 52, kCommandA, 516},
    {332, 332, 0, 0},  // and the template's entries
    {164, 88, kCommandA | kCommandA2, 580},
    {164, 88, 0, 0},
    {276, 136, kCommandA | kCommandA2, 580},
    {176, 156, kCommandA, 584},  // and the weight table its mode uses
    {380, 372, kCommandA3, 584},
    {224, 196, 0, 0},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
};
constexpr S_COMMAND_FIXED kCommandGroup16[3] = {
    {164, 0, 0, 0},
    {276, 0, 0, 0},
    {204, 0, 0, kCommandGroupWordAt + 4},
};

bool commandFixedFits(const S_COMMAND_CHECK& c, const S_COMMAND_FIXED& f) {
    if (f.record > c.size || f.templ > c.templateBytes || !commandGroupFits(c, f.group))
        return false;
    if ((f.animations & kCommandA) != 0 && !commandAnimationFits(c, kCommandFrameAnimationAt))
        return false;
    if ((f.animations & kCommandA2) != 0 && !commandAnimationFits(c, kCommandSecondAnimationAt))
        return false;
    return (f.animations & kCommandA3) == 0 || commandAnimationFits(c, kCommandThirdAnimationAt);
}

bool commandCheckGroup0(const S_COMMAND_CHECK& c, std::int32_t index) {
    if (index < 0 || index > 10 || !commandFixedFits(c, kCommandGroup0[index])) return false;
    if (index == 2) {
        // The template's entries are copied into the record.
        const std::uint64_t n = recordWord(c.templ, kCommandTransformEntriesAt);
        const std::uint64_t end = kCommandTransformFirstEntry + kCommandTransformEntryBytes * n;
        return end <= c.size && end - 8 <= c.templateBytes;
    }
    if (index == 6) {
        std::uint16_t mode, count;
        std::memcpy(&mode, c.group->bytes() + kCommandSecondAnimationAt, 2);
        std::memcpy(&count, c.group->bytes() + kCommandWeightCountAt, 2);
        if ((mode == 1 || mode == 3 || mode == 5) && count != 0)
            return commandTarget(c, kCommandThirdAnimationAt, std::uint64_t{4} * count) >= 0;
    }
    return true;
}

// Group 1 leaves: the attributes either runner touches.
constexpr std::uint8_t kCommandTouchW = 1, kCommandTouchQ = 2, kCommandTouchR = 4,
                       kCommandTouchP = 8, kCommandTouchL = 16, kCommandTouchParent = 32;
constexpr std::uint8_t kCommandGroup1[16] = {
    kCommandTouchQ,
    kCommandTouchQ | kCommandTouchP | kCommandTouchParent,
    kCommandTouchQ | kCommandTouchP | kCommandTouchL,
    kCommandTouchQ | kCommandTouchP | kCommandTouchL,
    kCommandTouchQ | kCommandTouchP | kCommandTouchL,
    kCommandTouchQ | kCommandTouchP | kCommandTouchL | kCommandTouchParent,
    kCommandTouchQ | kCommandTouchP | kCommandTouchL | kCommandTouchParent,
    kCommandTouchQ | kCommandTouchP | kCommandTouchL | kCommandTouchParent,
    kCommandTouchW | kCommandTouchR,
    kCommandTouchW | kCommandTouchR | kCommandTouchParent,
    kCommandTouchW | kCommandTouchR | kCommandTouchL,
    kCommandTouchW | kCommandTouchR | kCommandTouchL | kCommandTouchP,
    kCommandTouchW | kCommandTouchR | kCommandTouchL | kCommandTouchP,
    kCommandTouchW | kCommandTouchR | kCommandTouchL | kCommandTouchParent,
    kCommandTouchW | kCommandTouchR | kCommandTouchL | kCommandTouchP | kCommandTouchParent,
    kCommandTouchW | kCommandTouchR | kCommandTouchL | kCommandTouchP | kCommandTouchParent,
};

bool commandCheckGroup1(const S_COMMAND_CHECK& c, std::int32_t index) {
    if (index < 0 || index > 15) return false;
    const std::uint8_t touch = kCommandGroup1[index];
    const struct {
        std::uint8_t bit;
        std::uint32_t id;
        std::uint32_t width;
    } kinds[] = {
        {kCommandTouchW, COMMAND_WORLD_MATRIX, 64},
        {kCommandTouchQ, COMMAND_WORLD_POSITION, 16},
        {kCommandTouchR, COMMAND_ORIENTATION, 64},
        {kCommandTouchP, COMMAND_LOCAL_POSITION, 16},
        {kCommandTouchL, COMMAND_LOCAL_MATRIX, 64},
        {kCommandTouchParent, COMMAND_NODE, kCommandPointerBytes},
    };
    for (const auto& k : kinds) {
        if ((touch & k.bit) != 0 && !commandAttributeFits(c, k.id, k.width)) return false;
    }
    return true;
}

// Group 5: the attribute each leaf writes.
constexpr std::uint8_t kCommandGroup5Ids[8] = {4, 28, 29, 30, 40, 41, 31, 32};

bool commandCheckSizes(const S_COMMAND_CHECK& c, std::int32_t group, std::int32_t index) {
    if (index < 0 || index > 4) return false;
    if (index == 4) {
        if (!commandBothFit(c, COMMAND_TEMPLATE_VECTOR, 16)) return false;
    } else {
        for (std::int32_t k = 0; k < index; ++k) {
            if (!commandBothFit(c, COMMAND_START_SIZE + static_cast<std::uint32_t>(k), 4))
                return false;
        }
    }
    if ((group == 7 || group == 9) && (!commandBothFit(c, COMMAND_OFFSET_VECTOR, 16) ||
                                       !commandAttributeFits(c, COMMAND_WORLD_MATRIX, 64))) {
        return false;
    }
    return (group != 8 && group != 9) || (commandBothFit(c, COMMAND_INERTIA_VECTOR, 16) &&
                                          commandAttributeFits(c, COMMAND_MASS, 4));
}

bool commandCheckPartners(const S_COMMAND_CHECK& c, std::int32_t group, std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(kParticleAttributePairCount)) return false;
    const std::uint32_t width = group <= 13 ? 64 : group == 14 ? 16 : 4;
    if (!commandAttributeFits(c, static_cast<std::uint32_t>(index), width, group == 15))
        return false;
    const std::int8_t partner = g_particleAttributePairs[index];
    return partner < 0 || commandAttributeFits(c, static_cast<std::uint32_t>(partner), width);
}

bool commandCheckPair(const S_COMMAND_CHECK& c, std::int32_t group, std::int32_t index) {
    auto inRange = [index](std::int32_t leaves) { return index >= 0 && index < leaves; };
    switch (group) {
        case 0:
            return commandCheckGroup0(c, index);
        case 1:
            return commandCheckGroup1(c, index);
        case 2:
            return inRange(3) && commandAttributeFits(c, COMMAND_VELOCITY, 16);
        case 3:
            return inRange(3) && commandAttributeFits(c, COMMAND_SPIN, 16);
        case 4:
            return commandAttributeFits(c, COMMAND_NODE, kCommandPointerBytes, true);
        case 5:
            return inRange(8) && commandAttributeFits(c, kCommandGroup5Ids[index], 4, true);
        case 6:
        case 7:
        case 8:
        case 9:
            return commandCheckSizes(c, group, index);
        case 10:
            return inRange(4) && commandAttributeFits(c, COMMAND_PACKED_COLOUR, 4) &&
                   commandAttributeFits(c, COMMAND_RED + static_cast<std::uint32_t>(index), 4);
        case 11:
            return inRange(4) && commandAttributeFits(
                                     c, COMMAND_RED + static_cast<std::uint32_t>(index), 4, true);
        case 12:
        case 13:
        case 14:
        case 15:
            return commandCheckPartners(c, group, index);
        case 16:
            return inRange(3) && commandFixedFits(c, kCommandGroup16[index]);
        case 17:
            return commandAttributeFits(c, COMMAND_PROXY, kCommandPointerBytes, true);
        case 18:
            return inRange(4) && commandAttributeFits(c, COMMAND_SCALED_0, 4) &&
                   (index == 0 || index == 2 || commandAttributeFits(c, COMMAND_SCALED_1, 4)) &&
                   (index < 2 || commandAttributeFits(c, COMMAND_START_SIZE, 4)) &&
                   (index < 3 || commandAttributeFits(c, COMMAND_START_SIZE + 1, 4));
        case 19:
            return inRange(2) && commandAttributeFits(c, COMMAND_BIRTH_ORIENTATION, 64);
        default:
            return false;
    }
}

}  // namespace

bool checkCommandList(const std::uint8_t* list, std::size_t available, const CParticleGroup* group,
                      const std::uint8_t* blockBegin, const std::uint8_t* blockEnd) {
    if (list == nullptr || group == nullptr || blockBegin == nullptr || blockEnd < blockBegin ||
        group->bytes() < blockBegin || group->bytes() > blockEnd || available < 4) {
        return false;
    }
    S_COMMAND_CHECK c{};
    c.group = group;
    c.blockBegin = blockBegin;
    c.blockBytes = static_cast<std::uint64_t>(blockEnd - blockBegin);
    c.groupAt = static_cast<std::uint64_t>(group->bytes() - blockBegin);
    if (!commandGroupFits(c, CParticleGroup::HEAD_BYTES)) return false;

    // The template: its record size and the bytes it keeps.
    const std::int64_t templateAt = commandTarget(c, CParticleGroup::RENDER_DESCRIPTION, 4, false);
    if (templateAt < 0) return false;
    c.templ = blockBegin + templateAt;
    c.size = recordWord(c.templ, 0);
    const std::int32_t span = group->signedWord(CParticleGroup::TEMPLATE_SPAN);
    if (span < 0 || static_cast<std::uint32_t>(span) > c.size) return false;
    c.templateBytes = c.size - static_cast<std::uint32_t>(span);
    if (c.blockBytes - static_cast<std::uint64_t>(templateAt) < c.templateBytes) return false;

    const std::uint32_t count = recordWord(list, 0);
    if (count > (available - 4) / 4) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const S_COMMAND_PAIR pair = commandPair(list, i);
        if (!commandCheckPair(c, pair.group, pair.index)) return false;
    }
    return true;
}

}  // namespace mgfx
