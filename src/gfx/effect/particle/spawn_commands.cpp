// The twenty spawn command groups: how a newborn particle is filled from its group's template,
// the spawner, the birth frame and position and the emitter's transform node.
#include <cmath>
#include <cstring>

#include "gfx/effect/particle/effect_collision.h"
#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/effect_record.h"
#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/frame_animation.h"
#include "gfx/effect/particle/particle_commands.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_spawner.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {
namespace {

using SpawnCmdSpawner = S_PARTICLE_SPAWNER;

// Tested once in spawnCmdSizes, where it keeps the size-scale program from being evaluated at all,
// and once in spawnCmdScaleAndPick, where the template's scale word is then used alone.
constexpr std::uint32_t kSpawnCmdSizeFree = 1u << 17;    // sizes ignore the scale program
constexpr std::uint32_t kSpawnCmdOffsetFree = 1u << 18;  // group 7's offset ignores it too
// Row-major with the translation in elements 12 to 14, the layout the row vector transforms below
// work with.
constexpr float kSpawnCmdIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A negative field offset means that the group has no such attribute. The null answer lets a leaf
// skip it, so a command list may name attributes that a particular group leaves out.
std::uint8_t* spawnCmdAttribute(const CParticleGroup* group, std::uint8_t* particle,
                                std::uint32_t id) {
    const std::int32_t at = group->fieldOffset(id);
    return at < 0 ? nullptr : particle + at;
}

// Attribute id in the template: past the left-out span where it lies above the boundary.
const std::uint8_t* spawnCmdTemplateAttribute(CParticleGroup* group, std::uint32_t id) {
    // Worked in 64 bits and signed, so the test for a missing attribute and the subtraction below
    // are both plain arithmetic.
    std::int64_t at = group->fieldOffset(id);
    if (at < 0) return nullptr;
    // The test is strict: an offset equal to the boundary is not moved. With boundary 700 and span
    // 100, an attribute at 804 in the particle is read at 704 in the template, while one at 700 is
    // still read at 700.
    if (at > group->signedWord(CParticleGroup::TEMPLATE_BOUNDARY))
        at -= group->signedWord(CParticleGroup::TEMPLATE_SPAN);
    return group->renderDescription() + at;
}

// The null test pairs with spawnCmdAttribute, so a leaf can compute a value and hand it over
// without asking first whether the particle holds that attribute.
void spawnCmdPut(std::uint8_t* at, const void* value, std::size_t bytes) {
    if (at != nullptr) std::memcpy(at, value, bytes);
}

// Records are plain bytes, so values are copied out rather than reached through a cast pointer.
// That avoids relying on the alignment or the type of the bytes.
Vector4 spawnCmdVector(const void* at) {
    Vector4 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The result is a copy. A leaf can change it freely, and has to write it back itself for the
// particle to see the change.
Matrix4 spawnCmdMatrix(const void* at) {
    Matrix4 m;
    std::memcpy(m.m, at, sizeof m.m);
    return m;
}

// Rows 0..2 scaled to unit length (a zero row stays zero), fourth column 0, row 3 (0, 0, 0, 1).
Matrix4 spawnCmdUnitRows(const float* m) {
    // Zero initialisation supplies the fourth column and the translation, so only the nine
    // rotation elements and the corner have to be set.
    Matrix4 out{};
    for (int row = 0; row < 3; ++row) {
        const float* a = m + 4 * row;
        const float length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        // This guards the division. A NaN length fails the comparison too, so such a row also
        // comes out as zeros instead of spreading NaN.
        if (length > 0.0f) {
            for (int c = 0; c < 3; ++c) out.m[4 * row + c] = a[c] / length;
        }
    }
    out.m[15] = 1.0f;
    return out;
}

// Only x, y and z of the row count. With the axes held in the rows, this is the scale the matrix
// applies along that axis.
float spawnCmdRowLength(const float* m, int row) {
    const float* a = m + 4 * row;
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

// Truncation toward zero with NaN giving 0 and the ends saturating.
std::int32_t spawnCmdTruncate(float v) {
    // A NaN is the one value that differs from itself. It must be caught before the cast, because
    // converting NaN or an out-of-range float to an integer is undefined.
    if (!(v == v)) return 0;
    // As a float this literal rounds up to 2147483648, so the test catches just the values that do
    // not fit, and the largest float below it still reaches the cast.
    if (v >= 2147483647.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<std::int32_t>(v);
}

std::uint16_t spawnCmdHalf(const std::uint8_t* at) {
    std::uint16_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void spawnCmdPutHalf(std::uint8_t* at, std::uint16_t v) { std::memcpy(at, &v, sizeof v); }

// Group 0: fixed particle heads.

struct S_SPAWN_CMD_HEAD {
    // The pointers and the reference are borrowed for one call of spawnCmdGroup0. Offsets into d
    // and t are fixed numbers here and do not go through fieldOffset, so this group depends on the
    // exact particle layout.
    CParticleGroup* group;
    std::uint8_t* d;
    const std::uint8_t* t;
    const S_SPAWN_INFO& info;
};

void spawnCmdHeadCopy(const S_SPAWN_CMD_HEAD& h) {
    // Copies bytes 32 to 47, which include the halfword at 44. The write below must follow it, or
    // the template's value would replace the picked one.
    std::memcpy(h.d + 32, h.t + 32, 16);
    const auto picked = static_cast<std::uint32_t>(h.info.spawner->pickValue());
    // The sum is kept to 16 bits and wraps. With a pick of 4 and a template value of 3 the
    // particle gets 7.
    spawnCmdPutHalf(h.d + 44, static_cast<std::uint16_t>(picked + spawnCmdHalf(h.t + 44)));
}

const S_FRAME_ANIMATION* spawnCmdAnimation(CParticleGroup* group, std::uint32_t at) {
    return reinterpret_cast<const S_FRAME_ANIMATION*>(group->resolve(at));
}

void spawnCmdFrameStart(std::uint8_t* d, std::uint32_t at, const S_FRAME_ANIMATION* animation,
                        std::uint32_t n) {
    S_FRAME_STATE state;
    // The state is loaded before it is initialised so that fields which init leaves alone keep
    // what the particle already holds.
    std::memcpy(&state, d + at, sizeof state);
    state.age = 0.0f;
    // Without an animation the age is still reset to 0, and the start frame and current frame stay
    // as they were.
    if (animation != nullptr) frameAnimationOps(animation->kind).init(animation, &state, n);
    std::memcpy(d + at, &state, sizeof state);
}

// Reads the state back from the particle, so it has to come after spawnCmdFrameStart. The
// rectangle goes to byte 64 wherever the state lies, and without an animation those 16 bytes are
// not touched.
void spawnCmdRect(std::uint8_t* d, std::uint32_t at, const S_FRAME_ANIMATION* animation) {
    if (animation == nullptr) return;
    S_FRAME_STATE state;
    std::memcpy(&state, d + at, sizeof state);
    float rect[4];
    frameAnimationOps(animation->kind)
        .getRect(animation, rect, spawnCmdTruncate(state.frame), state.age);
    std::memcpy(d + 64, rect, sizeof rect);
}

// A frame start at 'at' with the animation at 512, its rectangle, and the pick it used.
std::uint32_t spawnCmdFrameWithRect(const S_SPAWN_CMD_HEAD& h, std::uint32_t at, bool rect) {
    // Picked once and returned, so that a second animation can be driven by the same number. With
    // a pick of 7, an animation of five frames starts at 2 and a second one of two frames gets
    // index 1.
    const auto n = static_cast<std::uint32_t>(h.info.spawner->pickValue3());
    const S_FRAME_ANIMATION* animation =
        spawnCmdAnimation(h.group, CParticleGroup::FRAME_ANIMATION);
    spawnCmdFrameStart(h.d, at, animation, n);
    if (rect) spawnCmdRect(h.d, at, animation);
    return n;
}

// Leaves 3 and 5 use this. The index is stored twice, in two neighbouring bytes, and is 0 when the
// group has no second animation.
void spawnCmdWrapByte(const S_SPAWN_CMD_HEAD& h, std::uint32_t n, std::uint32_t at) {
    const S_FRAME_ANIMATION* second = spawnCmdAnimation(h.group, 576);
    const std::uint32_t b =
        second != nullptr ? frameAnimationOps(second->kind).wrapIndex(second, n) : 0;
    h.d[at] = static_cast<std::uint8_t>(b);
    h.d[at + 1] = static_cast<std::uint8_t>(b);
}

bool spawnCmdScaledCode(std::uint32_t c) {
    return (c >= 150 && c <= 153) || c == 156 || c == 157 || (c >= 161 && c <= 165);
}

// Leaf 6's scale word at 152 and frame pick at 156.
void spawnCmdScaleAndPick(const S_SPAWN_CMD_HEAD& h) {
    // Read from the particle, not the template, so spawnCmdHeadCopy must have run. Only the low
    // byte of the halfword takes part in the choice.
    const std::uint32_t c = spawnCmdHalf(h.d + 42) & 0xFFu;
    if (spawnCmdScaledCode(c)) {
        float f = recordFloat(h.t, 152);
        if ((h.group->flags() & kSpawnCmdSizeFree) == 0)
            f = h.info.spawner->evaluate(SpawnCmdSpawner::SIZE_SCALE_PROGRAM) * f;
        int e = 0;
        // For a positive scale frexp gives m in [0.5, 1), so 2m - 1 lies in [0, 1) and fits a
        // byte. For 1.5 x 2.0 = 3.0 = 0.75 x 2^2, byte 47 becomes 127 (127.5 truncated) and the
        // word at 152 becomes 2 + 128 = 130.
        const float m = std::frexp(f, &e);
        // Overwrites the last byte of the head that spawnCmdHeadCopy brought from the template.
        // For codes outside the set the template's byte stays.
        h.d[47] = static_cast<std::uint8_t>(spawnCmdTruncate((2.0f * m - 1.0f) * 255.0f));
        setRecordWord(h.d, 152, static_cast<std::uint32_t>(e + 128));
    } else {
        setRecordWord(h.d, 152, recordWord(h.t, 152));
    }
    // What lies at group bytes 576 and 580 depends on the leaf: here a mode, a count and a weight
    // table, but for leaves 3 and 5 an animation at 576, and for leaf 7 one at 580.
    const std::uint16_t mode = spawnCmdHalf(h.group->bytes() + 576);
    // Leaving before the draw matters: with any other mode the word at 156 keeps its bytes and the
    // random sequence does not advance.
    if (mode != 1 && mode != 3 && mode != 5) return;
    const std::uint16_t count = spawnCmdHalf(h.group->bytes() + 578);
    const auto* weights = reinterpret_cast<const float*>(h.group->resolve(580));
    // A group without a table passes a count of 0 along with the null pointer, whatever count it
    // has stored.
    const std::uint32_t n = weights != nullptr ? count : 0;
    const float u = effectRandomUnit();
    if (mode == 1) {
        // Mode 1 stores an integer and modes 3 and 5 store a float in the same four bytes, so a
        // reader of this word has to know the mode.
        setRecordWord(h.d, 156, static_cast<std::uint32_t>(frameTablePick(weights, n, u)));
    } else {
        setRecordFloat(h.d, 156, frameTableStart(weights, n, u));
    }
}

void spawnCmdGroup0(CParticleGroup* group, std::uint8_t* particle, const S_SPAWN_INFO& info,
                    std::int32_t index) {
    // The head struct gathers what the helpers share. In the leaves that call spawnCmdHeadCopy,
    // the steps that read the copied head or overwrite parts of it come after that call.
    const S_SPAWN_CMD_HEAD h{group, particle, group->renderDescription(), info};
    std::uint8_t* d = particle;
    const std::uint8_t* t = h.t;
    switch (index) {
        case 0:
            spawnCmdHeadCopy(h);
            spawnCmdFrameWithRect(h, 96, true);
            spawnColour(d + 48, t + 48, info);
            // Tests the halfword just copied by spawnCmdHeadCopy. Only when it is zero does the
            // template's float at 60 come along; otherwise the particle's bytes there stay.
            if (spawnCmdHalf(d + 32) == 0) setRecordFloat(d, 60, recordFloat(t, 60));
            break;
        case 1:
            spawnCmdHeadCopy(h);
            spawnCmdFrameWithRect(h, 144, true);
            spawnColour(d + 48, t + 48, info);
            break;
        case 2:
            initParticleTransform(d, t, 0);
            break;
        case 3:
        case 5: {
            spawnCmdHeadCopy(h);
            std::memcpy(d + 48, t + 48, 16);
            // Leaves 3 and 5 do the same work at different offsets: state at 96 or 160, wrapped
            // index at 82 or 130, colour at 84 or 132. The rectangle is left out for both.
            const std::uint32_t n = spawnCmdFrameWithRect(h, index == 3 ? 96 : 160, false);
            spawnCmdWrapByte(h, n, index == 3 ? 82 : 130);
            spawnColour(d + (index == 3 ? 84 : 132), t + (index == 3 ? 84 : 132), info);
            break;
        }
        case 4:
            spawnCmdHeadCopy(h);
            std::memcpy(d + 48, t + 48, 16);
            // Leaf 4 starts no animation. Byte 108 is where the age of a frame state at 96 lies,
            // and that age alone is cleared.
            setRecordFloat(d, 108, 0.0f);
            spawnColour(d + 84, t + 84, info);
            break;
        case 6:
            spawnCmdHeadCopy(h);
            spawnCmdFrameWithRect(h, 160, true);
            spawnColour(d + 48, t + 48, info);
            spawnCmdScaleAndPick(h);
            break;
        case 7: {
            setRecordWord(d, 140, 0);
            setRecordFloat(d, 368, recordFloat(t, 368));
            // Both floats start from the template's one value at 368; the template's bytes at 372
            // are not used.
            setRecordFloat(d, 372, recordFloat(t, 368));
            setRecordWord(d, 376, 0);
            // The area at 144 (the source record) is set up by the nested group's first step.
            spawnCmdHeadCopy(h);
            const auto n = static_cast<std::uint32_t>(info.spawner->pickValue3());
            spawnCmdFrameStart(d, 128, spawnCmdAnimation(group, 580), n);
            spawnColour(d + 48, t + 48, info);
            break;
        }
        case 8:
            spawnCmdHeadCopy(h);
            std::memcpy(d + 48, t + 48, 16);
            // The colour goes to 64 in this leaf because bytes 48 to 63 have just been filled from
            // the template.
            setRecordWord(d, 220, 0);
            spawnColour(d + 64, t + 64, info);
            setRecordWord(d, 192, recordWord(t, 192));
            break;
        default:
            break;
    }
}

// Group 1: placement.

struct S_SPAWN_CMD_PLACE {
    // The working values of one placement: b is the birth position and f the birth frame, both
    // copied, while n points into the node and is null without one. Leaves derive new matrices
    // from f and never change it.
    CParticleGroup* group;
    std::uint8_t* d;
    const S_SPAWN_INFO& info;
    Vector4 b;
    Matrix4 f;
    const float* n;  // the node's matrix, or null
};

void spawnCmdPutAttribute(const S_SPAWN_CMD_PLACE& p, std::uint32_t id, const void* value,
                          std::size_t bytes) {
    spawnCmdPut(spawnCmdAttribute(p.group, p.d, id), value, bytes);
}

// Leaf 0: Q := B x N, or B.
void spawnCmdPlaceQ(const S_SPAWN_CMD_PLACE& p) {
    // Vectors are rows and the translation sits in row 3. With B = (4, 5, 6, 1) and a node that
    // doubles and moves by (0, 10, 0), Q is (8, 20, 12, 1).
    const Vector4 q = p.n != nullptr ? spawnCmdMatrix(p.n).transform(p.b) : p.b;
    spawnCmdPutAttribute(p, 6, &q, sizeof q);
}

// Takes the matrix by value, so p.f is still intact for later steps. The whole row is replaced,
// including its fourth element.
Matrix4 spawnCmdWithRow3(Matrix4 m, const Vector4& row) {
    std::memcpy(m.m + 12, &row, sizeof row);
    return m;
}

// L := F with row 3 := B; P := (0, 0, 0, 1). Answers L.
Matrix4 spawnCmdLocalAtBirth(const S_SPAWN_CMD_PLACE& p) {
    const Matrix4 l = spawnCmdWithRow3(p.f, p.b);
    spawnCmdPutAttribute(p, 12, l.m, sizeof l.m);
    const Vector4 origin{0.0f, 0.0f, 0.0f, 1.0f};
    spawnCmdPutAttribute(p, 9, &origin, sizeof origin);
    return l;
}

// L := F (or F with row 3 := (0, 0, 0, 1) when 'untranslated'); P := B x rigidInverse (L).
Matrix4 spawnCmdLocalFrame(const S_SPAWN_CMD_PLACE& p, bool untranslated) {
    const Matrix4 l = untranslated ? spawnCmdWithRow3(p.f, {0.0f, 0.0f, 0.0f, 1.0f}) : p.f;
    spawnCmdPutAttribute(p, 12, l.m, sizeof l.m);
    // P is worked out before any node is applied, and the node is later multiplied into L alone. P
    // x L therefore gives B, and P x (L x N) gives the same point as Q.
    Matrix4 inverse;
    rigidInverse(inverse.m, l.m);
    const Vector4 local = inverse.transform(p.b);
    spawnCmdPutAttribute(p, 9, &local, sizeof local);
    return l;
}

// The plain L is already stored by the caller. Without a node it simply stands; with one it is
// overwritten by L x N.
void spawnCmdLocalTimesNode(const S_SPAWN_CMD_PLACE& p, Matrix4 l) {
    if (p.n == nullptr) return;
    multiplyMatrix(l.m, l.m, p.n);
    spawnCmdPutAttribute(p, 12, l.m, sizeof l.m);
}

void spawnCmdGroup1(CParticleGroup* group, std::uint8_t* particle, const S_SPAWN_INFO& info,
                    std::int32_t index) {
    const S_SPAWN_CMD_PLACE p{group,
                              particle,
                              info,
                              spawnCmdVector(info.position),
                              spawnCmdMatrix(info.frame),
                              info.node != nullptr ? info.node->matrix : nullptr};
    // Leaves come in pairs that differ only in the node: 2, 3 and 4 multiply it into L, while 5, 6
    // and 7 leave L in the frame's own space. Leaves 10 to 12 and 13 to 15 repeat that split with
    // spawnOrientation in place of Q.
    switch (index) {
        case 0:
            spawnCmdPlaceQ(p);
            break;
        case 1:
            spawnCmdPlaceQ(p);
            spawnCmdPutAttribute(p, 9, &p.b, sizeof p.b);
            break;
        case 2:
        case 5: {
            spawnCmdPlaceQ(p);
            const Matrix4 l = spawnCmdLocalAtBirth(p);
            if (index == 2) spawnCmdLocalTimesNode(p, l);
            break;
        }
        case 3:
        case 4:
        case 6:
        case 7: {
            spawnCmdPlaceQ(p);
            const Matrix4 l = spawnCmdLocalFrame(p, index == 4 || index == 7);
            if (index < 5) spawnCmdLocalTimesNode(p, l);
            break;
        }
        case 8:
        case 9: {
            Matrix4 m = spawnCmdMatrix(kSpawnCmdIdentity);
            info.spawner->initialRotation(m.m);
            // The initial rotation is applied before the frame. Row 3 is then replaced by B, so
            // the frame's own translation has no effect on the result.
            multiplyMatrix(m.m, m.m, p.f.m);
            m = spawnCmdWithRow3(m, p.b);
            // The two offsets are compared because a group may keep attributes 5 and 7 in the same
            // place.
            const std::int32_t r = group->fieldOffset(7);
            const std::int32_t w = group->fieldOffset(5);
            // Leaf 9 writes R first and W from it; leaf 8 writes W and then R, where R is its own.
            if (index == 9) spawnCmdPutAttribute(p, 7, m.m, sizeof m.m);
            if (p.n != nullptr) multiplyMatrix(m.m, m.m, p.n);
            spawnCmdPutAttribute(p, 5, m.m, sizeof m.m);
            // Leaf 8 gives both attributes the same matrix, node included, so a shared slot needs
            // no second write. In leaf 9 the copy in attribute 7 stays free of the node.
            if (index == 8 && r >= 0 && r != w) std::memcpy(particle + r, m.m, sizeof m.m);
            break;
        }
        case 10:
        case 13: {
            spawnOrientation(group, particle, info);
            // Unlike spawnCmdLocalAtBirth, this writes L without P: leaves 10 and 13 leave
            // attribute 9 as it was.
            const Matrix4 l = spawnCmdWithRow3(p.f, p.b);
            spawnCmdPutAttribute(p, 12, l.m, sizeof l.m);
            if (index == 10) spawnCmdLocalTimesNode(p, l);
            break;
        }
        case 11:
        case 12:
        case 14:
        case 15: {
            spawnOrientation(group, particle, info);
            const Matrix4 l = spawnCmdLocalFrame(p, index == 12 || index == 15);
            if (index < 13) spawnCmdLocalTimesNode(p, l);
            break;
        }
        default:
            break;
    }
}

// Group 2: velocity.
void spawnCmdGroup2(CParticleGroup* group, std::uint8_t* particle, const S_SPAWN_INFO& info,
                    std::int32_t index) {
    // Checked before the spawner is asked, so an unknown leaf evaluates no program.
    if (index < 0 || index > 2) return;
    Vector4 v{};
    info.spawner->initialVelocity(&v, info.frame);
    // The node's matrix is used as it is, so its scale changes the speed. With rows (0, 3, 0),
    // (-4, 0, 0) and (0, 0, 5), the velocity (1, 2, 3) becomes (-8, 3, 15).
    if (index == 0 && info.node != nullptr) v = spawnCmdMatrix(info.node->matrix).rotateVector(v);
    if (index == 2) v = spawnCmdMatrix(info.frame).rotateVector(v);
    spawnCmdPut(spawnCmdAttribute(group, particle, 10), &v, sizeof v);
}

// Group 3: angular velocity.
void spawnCmdGroup3(CParticleGroup* group, std::uint8_t* particle, const S_SPAWN_INFO& info,
                    std::int32_t index) {
    if (index < 0 || index > 2) return;
    Vector4 spin{};
    info.spawner->initialSpin(&spin);
    // The frame is applied first and then, for leaf 0 only, the node. Leaf 2 keeps the spin as the
    // spawner gave it.
    if (index <= 1) spin = spawnCmdMatrix(info.frame).rotateVector(spin);
    // Unlike the velocity, the spin goes through unit rows, so a scaled node turns the axis
    // without changing the rate of turning.
    if (index == 0 && info.node != nullptr)
        spin = spawnCmdUnitRows(info.node->matrix).rotateVector(spin);
    spawnCmdPut(spawnCmdAttribute(group, particle, 11), &spin, sizeof spin);
}

// Group 4: the node, with one more use.
void spawnCmdGroup4(CParticleGroup* group, std::uint8_t* particle, const S_SPAWN_INFO& info,
                    std::int32_t) {
    std::uint8_t* at = spawnCmdAttribute(group, particle, 27);
    if (at == nullptr) return;  // refused by the check; no use is taken without a holder
    // Stored even when null, so the slot never keeps old bytes. The use is counted only for a node
    // that was really stored.
    setRecordPointer(at, 0, info.node);
    if (info.node != nullptr) info.node->unused8 += 1;
}

// Groups 5 and 11: values of the spawner's programs.
struct S_SPAWN_CMD_VALUE {
    // Program 0 is taken as the marker for a constant, so no entry can refer to a program at
    // spawner byte 0.
    std::uint8_t id;
    std::uint8_t program;  // spawner byte; 0: the constant 1.0
};
constexpr S_SPAWN_CMD_VALUE kSpawnCmdGroup5[8] = {
    {4, SpawnCmdSpawner::LIFETIME_PROGRAM},        {28, SpawnCmdSpawner::MASS_PROGRAM},
    {29, SpawnCmdSpawner::VALUE29_PROGRAM},        {30, SpawnCmdSpawner::VALUE30_PROGRAM},
    {40, SpawnCmdSpawner::ROTATION_ANGLE_PROGRAM}, {41, 0},
    {31, SpawnCmdSpawner::VALUE31_PROGRAM},        {32, SpawnCmdSpawner::VALUE32_PROGRAM},
};

void spawnCmdGroup5(CParticleGroup* group, std::uint8_t* particle, const S_SPAWN_INFO& info,
                    std::int32_t index) {
    if (index < 0 || index > 7) return;
    const S_SPAWN_CMD_VALUE& e = kSpawnCmdGroup5[index];
    const float v = e.program != 0 ? info.spawner->evaluate(e.program) : 1.0f;
    // The program has been evaluated by now even if the attribute is missing; only the store is
    // skipped.
    if (std::uint8_t* at = spawnCmdAttribute(group, particle, e.id)) setRecordFloat(at, 0, v);
}

void spawnCmdGroup11(CParticleGroup* group, std::uint8_t* particle, const S_SPAWN_INFO& info,
                     std::int32_t index) {
    if (index < 0 || index > 3) return;
    const auto k = static_cast<std::uint32_t>(index);
    // The leaf number steps through four programs that lie 4 bytes apart from the red one, in the
    // order of attributes 36 to 39. Moving one of them in the spawner record would break this.
    const float v = info.spawner->evaluate(SpawnCmdSpawner::RED_PROGRAM + 4 * k);
    if (std::uint8_t* at = spawnCmdAttribute(group, particle, 36 + k)) setRecordFloat(at, 0, v);
}

// Groups 6 to 9: template sizes scaled.

// (T[id].xyz x s, T[id].w) into D[id]; answers it (zero without the attribute).
Vector4 spawnCmdScaledVector(CParticleGroup* group, std::uint8_t* particle, std::uint32_t id,
                             float s) {
    // Without a template value nothing is written. If only the particle lacks the attribute, the
    // scaled vector is still returned, which the offset step in spawnCmdSizes makes use of.
    const std::uint8_t* from = spawnCmdTemplateAttribute(group, id);
    if (from == nullptr) return {};
    Vector4 v = spawnCmdVector(from);
    v.x *= s;
    v.y *= s;
    v.z *= s;
    spawnCmdPut(spawnCmdAttribute(group, particle, id), &v, sizeof v);
    return v;
}

template <std::int32_t Group>
void spawnCmdSizes(CParticleGroup* group, std::uint8_t* particle, const S_SPAWN_INFO& info,
                   std::int32_t index) {
    if (index < 0 || index > 4) return;
    const bool sizeFree = (group->flags() & kSpawnCmdSizeFree) != 0;
    // Evaluated once and shared by the steps below, so the sizes, the offset and attribute 16 of
    // one particle agree on the same scale.
    const float s = sizeFree ? 1.0f : info.spawner->evaluate(SpawnCmdSpawner::SIZE_SCALE_PROGRAM);
    if (index == 4) {
        spawnCmdScaledVector(group, particle, 14, s);
    } else {
        // The leaf number is a count: leaf 2 fills attributes 33 and 34, and leaf 0 fills none and
        // leaves just the extra steps of groups 7 to 9.
        for (std::int32_t k = 0; k < index; ++k) {
            const auto id = 33 + static_cast<std::uint32_t>(k);
            const std::uint8_t* from = spawnCmdTemplateAttribute(group, id);
            std::uint8_t* to = spawnCmdAttribute(group, particle, id);
            if (from != nullptr && to != nullptr) setRecordFloat(to, 0, recordFloat(from, 0) * s);
        }
    }
    if constexpr (Group == 7 || Group == 9) {
        // When the size flag is set s is already 1, so the offset is unscaled under either flag.
        const float d = (group->flags() & kSpawnCmdOffsetFree) != 0 ? 1.0f : s;
        const Vector4 offset = spawnCmdScaledVector(group, particle, 15, d);
        std::uint8_t* w = spawnCmdAttribute(group, particle, 5);
        if (w != nullptr && spawnCmdTemplateAttribute(group, 15) != nullptr) {
            Matrix4 m = spawnCmdMatrix(w);
            // The offset is turned by the matrix in attribute 5 and added to its row 3, so a
            // placement command must have filled that attribute before. For an offset of (2, 0, 0,
            // 5) and a doubling matrix at (10, 0, 0), row 3 becomes (14, 0, 0, 6).
            const Vector4 moved = m.rotateVector(offset);
            m.m[12] += moved.x;
            m.m[13] += moved.y;
            m.m[14] += moved.z;
            m.m[15] += offset.w;
            std::memcpy(w, m.m, sizeof m.m);
        }
    }
    if constexpr (Group == 8 || Group == 9) {
        // The particle's stored mass is preferred, so the command that fills attribute 28 has to
        // run earlier in the list. A particle without that attribute gets a fresh evaluation of
        // the mass program.
        const std::uint8_t* mass = spawnCmdAttribute(group, particle, 28);
        float e = mass != nullptr ? recordFloat(mass, 0)
                                  : info.spawner->evaluate(SpawnCmdSpawner::MASS_PROGRAM);
        // Grows with the square of the size scale: mass 3 at scale 2 gives 2 x 2 x 3 = 12, and a
        // template vector (1, 1, 1, 7) then becomes (12, 12, 12, 7).
        if (!sizeFree) e = s * s * e;
        spawnCmdScaledVector(group, particle, 16, e);
    }
}

// Group 10: colour bytes to floats.
constexpr std::uint8_t kSpawnCmdColourBytes[4] = {2, 1, 0, 3};

void spawnCmdGroup10(CParticleGroup* group, std::uint8_t* particle, const S_SPAWN_INFO&,
                     std::int32_t index) {
    if (index < 0 || index > 3) return;
    // The packed colour comes from the particle itself, so it must be in place before this group
    // runs. Leaf 0 reads byte 2, as the bytes lie in the order blue, green, red, alpha.
    const std::uint8_t* packed = spawnCmdAttribute(group, particle, 1);
    std::uint8_t* to = spawnCmdAttribute(group, particle, 36 + static_cast<std::uint32_t>(index));
    if (packed == nullptr || to == nullptr) return;
    // Adding 254 makes the integer division round up to the next 1/4096. Byte 255 gives 4096, thus
    // exactly 1.0; 128 gives 2057; 1 gives 17; and 0 stays 0.
    const std::uint32_t q = (4096u * packed[kSpawnCmdColourBytes[index]] + 254u) / 255u;
    setRecordFloat(to, 0, static_cast<float>(q) / 4096.0f);
}

// Groups 12 to 15: attribute 'index' from its partner.
template <std::uint32_t Bytes, bool Invert>
void spawnCmdPartner(CParticleGroup* group, std::uint8_t* particle, const S_SPAWN_INFO&,
                     std::int32_t index) {
    copyPartnerAttribute(group, particle, index, Bytes, Invert, false);
}

// Group 16: fixed words.
void spawnCmdGroup16(CParticleGroup* group, std::uint8_t* particle, const S_SPAWN_INFO&,
                     std::int32_t index) {
    // These leaves write at fixed particle offsets and test no field, so they suit only particles
    // laid out with those bytes.
    switch (index) {
        case 0:
            spawnCmdPutHalf(particle + 80, 0);
            setRecordFloat(particle, 160, -1.0f);
            break;
        case 1:
            spawnCmdPutHalf(particle + 128, 0);
            setRecordFloat(particle, 272, -1.0f);
            break;
        case 2:
            // The parent particle the group's parent runs (a pointer, null otherwise).
            std::memcpy(particle + 200, group->bytes() + 568, sizeof(void*));
            break;
        default:
            break;
    }
}

// Group 17: the collision proxy, with a collision scene.
void spawnCmdGroup17(CParticleGroup* group, std::uint8_t* particle, const S_SPAWN_INFO&,
                     std::int32_t) {
    if (group->pointer<void>(CParticleGroup::COLLISION_OBJECT) == nullptr) return;
    // Cleared first, so the slot does not keep old bytes if createParticleProxy stores nothing.
    // Without a collision object the function has already returned and the slot is untouched.
    if (std::uint8_t* at = spawnCmdAttribute(group, particle, 58)) setRecordPointer(at, 0, nullptr);
    createParticleProxy(group, particle);
}

// Group 18: values scaled by the node's axes or copied from the start sizes.
void spawnCmdGroup18(CParticleGroup* group, std::uint8_t* particle, const S_SPAWN_INFO& info,
                     std::int32_t index) {
    std::uint8_t* first = spawnCmdAttribute(group, particle, 61);
    std::uint8_t* second = spawnCmdAttribute(group, particle, 62);
    // Multiplies in place, so the attribute must hold its start value already. The node is read
    // without a test here; the switch below returns first when there is none.
    auto scale = [&](std::uint8_t* at, int row) {
        if (at != nullptr)
            setRecordFloat(at, 0, recordFloat(at, 0) * spawnCmdRowLength(info.node->matrix, row));
    };
    auto copy = [&](std::uint8_t* to, std::uint32_t from) {
        const std::uint8_t* source = spawnCmdAttribute(group, particle, from);
        // Source and target are both in this particle and may share an offset, which memmove
        // allows. The value is copied bit for bit.
        if (to != nullptr && source != nullptr) std::memmove(to, source, 4);
    };
    switch (index) {
        case 0:
        case 1:
            if (info.node == nullptr) return;
            scale(first, 0);
            if (index == 1) scale(second, 1);
            break;
        case 2:
        case 3:
            copy(first, 33);
            if (index == 3) copy(second, 34);
            break;
        default:
            break;
    }
}

// Group 19: the birth orientation from the frame's axes (and the node's).
void spawnCmdGroup19(CParticleGroup* group, std::uint8_t* particle, const S_SPAWN_INFO& info,
                     std::int32_t index) {
    if (index < 0 || index > 1) return;
    Matrix4 m = spawnCmdUnitRows(info.frame);
    if (index == 0 && info.node != nullptr) {
        // Frame and node are normalised separately before the product, so the scale and
        // translation of both drop out. The product itself is not normalised again.
        const Matrix4 n = spawnCmdUnitRows(info.node->matrix);
        multiplyMatrix(m.m, m.m, n.m);
    }
    spawnCmdPut(spawnCmdAttribute(group, particle, 18), m.m, sizeof m.m);
}

}  // namespace

// clang-format off
const SpawnCommandGroup g_spawnCommandGroups[kSpawnCommandGroupCount] = {
    spawnCmdGroup0,  spawnCmdGroup1,  spawnCmdGroup2,  spawnCmdGroup3,  spawnCmdGroup4,
    spawnCmdGroup5,  spawnCmdSizes<6>, spawnCmdSizes<7>, spawnCmdSizes<8>, spawnCmdSizes<9>,
    spawnCmdGroup10, spawnCmdGroup11,
    spawnCmdPartner<64, true>, spawnCmdPartner<64, false>, spawnCmdPartner<16, false>,
    spawnCmdPartner<4, false>,
    spawnCmdGroup16, spawnCmdGroup17, spawnCmdGroup18, spawnCmdGroup19,
};
// clang-format on

}  // namespace mgfx
