// The strip kinds' draw callbacks: the camera-facing ribbon and the line strip through a trail's
// ring, the ribbon between two recorded edges, and the subdivided quad between two neighbours of
// a chain, with the head sprites of the ribbons.
#include "gfx/effect/particle/particle_strip_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "gfx/effect/particle/effect_batcher.h"
#include "gfx/effect/particle/effect_draw_record.h"
#include "gfx/effect/particle/frame_animation.h"
#include "gfx/effect/particle/particle_chain.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_trail.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {
namespace {

constexpr float kStripIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kStripSideFloor = 1.1920929e-05f;
constexpr float kStripPi = 3.1415927f;
constexpr std::uint32_t kStripDrawHeader = 32;  // the draw record's byte in its particle
constexpr std::uint8_t kStripColourAlpha = DRAW_COLOUR + 3;
// The bits a head sprite keeps of its particle's draw flags: no cross-fade, billboard or edge
// fade (the request carries no frame position and no frame of its own).
constexpr std::uint16_t kStripSpriteFlags =
    DRAW_FLAG_OPAQUE_ALPHA | DRAW_FLAG_ALPHA_TOP | DRAW_FLAG_STATE;
// The width a trail particle is drawn with (its first size), 1.0 without the field.
constexpr std::uint32_t kStripWidthField = kTrailWidthField;

float stripFloat(const std::uint8_t* p, std::uint32_t at) {
    float v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}
std::uint32_t stripWord(const std::uint8_t* p, std::uint32_t at) {
    std::uint32_t v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}
std::uint16_t stripHalf(const std::uint8_t* p, std::uint32_t at) {
    std::uint16_t v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}
void stripVector(const std::uint8_t* p, std::uint32_t at, float* v) {
    std::memcpy(v, p + at, 4 * sizeof(float));
}
template <class T>
T* stripPointer(const std::uint8_t* p, std::uint32_t at) {
    T* v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}

// trunc(clamp(value, 0, 255)); NaN gives 0.
std::uint8_t stripByte(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<std::uint8_t>(value);
}

// Toward zero into an int, the int's ends past them; NaN gives 0.
std::int32_t stripIndex(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483520.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::uint32_t stripWithAlpha(std::uint32_t colour, std::uint8_t alpha) {
    return (colour & 0x00FFFFFFu) | std::uint32_t{alpha} << 24;
}
// The colour with its own alpha times f.
std::uint32_t stripFaded(std::uint32_t colour, float f) {
    return stripWithAlpha(colour, stripByte(static_cast<float>(colour >> 24) * f));
}

float stripDot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// (x, y, z, 1) x m into out's xyz.
void stripTransform(const float* m, const float* p, float* out) {
    const float x = p[0], y = p[1], z = p[2];
    for (int c = 0; c < 3; ++c) out[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c];
}

// The alpha multiplier of a call: the effect matrix's weight, 1.0 without one.
float stripWeight(const float* matrix) {
    return matrix != nullptr ? effectMatrixWeight(matrix) : 1.0f;
}

void stripSetMatrix(CEffectBatcher& batcher, const float* matrix) {
    std::memcpy(batcher.currentMatrix, matrix != nullptr ? matrix : kStripIdentity,
                sizeof batcher.currentMatrix);
}

// Alpha test mode (draw flag bit 3): the reference becomes 255 - trunc(a f) and the vertex
// alphas are scaled by 255 / a instead of f; otherwise the reference is 0. Answers the
// multiplier the vertices take. An alpha of 0 scales by 255.
float stripAlphaTest(CEffectBatcher& batcher, const std::uint8_t* header, std::uint8_t alpha,
                     float f) {
    if ((stripHalf(header, DRAW_FLAGS) & DRAW_FLAG_OPAQUE_ALPHA) == 0) {
        batcher.alphaInvert = 0;
        return f;
    }
    batcher.alphaInvert = static_cast<std::uint8_t>(255 - stripByte(static_cast<float>(alpha) * f));
    return 255.0f / static_cast<float>(std::max<std::uint8_t>(alpha, 1));
}

// The rectangle of a frame animation record for a frame at an age; the whole texture without
// one.
void stripFrameRect(const std::uint8_t* animation, std::int32_t frame, float age, float* rect) {
    rect[0] = 0.0f;
    rect[1] = 0.0f;
    rect[2] = 1.0f;
    rect[3] = 1.0f;
    if (animation == nullptr) return;
    const auto* record = reinterpret_cast<const S_FRAME_ANIMATION*>(animation);
    frameAnimationOps(record->kind).getRect(record, rect, frame, age);
}

// One vertex through column 4 of the selected row.
S_EFFECT_VERTEX stripFilled(CEffectBatcher& batcher, const std::uint8_t* header, const float* p,
                            float extra, std::uint32_t colour, float u, float v) {
    S_EFFECT_VERTEX vertex{p[0], p[1], p[2], extra, colour, 0, u, v};
    const S_VERTEX_ATTRIBUTE_ROW* row = batcher.colourOps;
    if (row != nullptr && row->fillVertex != nullptr)
        row->fillVertex(batcher.context, &vertex, colour, header);
    return vertex;
}

// ---- Trails ------------------------------------------------------------------------------

// What one trail particle's callbacks read: its group's parameters, its ring and the places of
// its fields (kinds 4 and 5, or kind 6).
struct S_STRIP_TRAIL {
    CParticleGroup* group;
    std::uint8_t* particle;
    const std::uint8_t* header;
    std::uint16_t flags;
    std::uint32_t length;
    float interval;
    std::uint32_t head, tail, used;
    float width;
    float age;
};

struct S_STRIP_LAYOUT {
    std::uint32_t head, tail, frame, frameState, ring, stride;
};
constexpr S_STRIP_LAYOUT kStripTrailLayout{TRAIL_HEAD,        TRAIL_TAIL, TRAIL_FRAME,
                                           TRAIL_FRAME_STATE, TRAIL_RING, TRAIL_POINT_BYTES};
constexpr S_STRIP_LAYOUT kStripRibbonLayout{RIBBON_HEAD,        RIBBON_TAIL, RIBBON_FRAME,
                                            RIBBON_FRAME_STATE, RIBBON_RING, RIBBON_POINT_BYTES};

// The particle is record - 32, its group the record's context. False when there is no group,
// when its trail parameters do not hold, or when the ring's indices or points are not inside
// the particle record.
bool stripTrailOf(std::uint8_t* record, const S_STRIP_LAYOUT& layout, S_STRIP_TRAIL* t) {
    CParticleGroup* group = stripPointer<CParticleGroup>(record, DRAW_CALLBACK_WORD);
    if (group == nullptr) return false;
    const std::uint8_t* g = group->bytes();
    t->group = group;
    t->particle = record - kStripDrawHeader;
    t->header = record;
    t->flags = stripHalf(g, TRAIL_FLAGS);
    t->length = stripHalf(g, TRAIL_LENGTH);
    t->interval = stripFloat(g, TRAIL_INTERVAL);
    if (t->length == 0 || t->length > kTrailMaxLength || !std::isfinite(t->interval) ||
        !(t->interval > 0.0f)) {
        return false;
    }
    const std::uint32_t size = group->particleSize();
    if (std::uint64_t{layout.ring} + std::uint64_t{layout.stride} * t->length > size ||
        layout.frameState + sizeof(S_FRAME_STATE) > size) {
        return false;
    }
    const std::uint8_t* p = t->particle;
    t->head = p[layout.head];
    t->tail = p[layout.tail];
    if (t->head >= t->length || t->tail >= t->length) return false;
    t->used = t->tail - t->head + 1 + (t->tail < t->head ? t->length : 0);
    const std::int32_t widthAt = group->fieldOffset(kStripWidthField);
    t->width = widthAt >= 0 ? stripFloat(p, static_cast<std::uint32_t>(widthAt)) : 1.0f;
    S_FRAME_STATE state;
    std::memcpy(&state, p + layout.frameState, sizeof state);
    const std::int32_t ageAt = group->fieldOffset(PARTICLE_FIELD_AGE);
    t->age = ageAt >= 0 ? stripFloat(p, static_cast<std::uint32_t>(ageAt)) : state.age;
    return true;
}

const std::uint8_t* stripPoint(const S_STRIP_TRAIL& t, const S_STRIP_LAYOUT& layout,
                               std::uint32_t i) {
    return t.particle + layout.ring + layout.stride * i;
}

// The texture along a ribbon: edge E at age t shows (baseE.u + stepU t, baseE.v + stepV t).
struct S_STRIP_TEXTURE {
    float a[2], b[2];
    float stepU, stepV;

    void at(float age, float* uvA, float* uvB) const {
        uvA[0] = a[0] + stepU * age;
        uvA[1] = a[1] + stepV * age;
        uvB[0] = b[0] + stepU * age;
        uvB[1] = b[1] + stepV * age;
    }
};

// From the frame animation at 576 for the particle's current frame byte at its age.
S_STRIP_TEXTURE stripTexture(const S_STRIP_TRAIL& t, const S_STRIP_LAYOUT& layout) {
    float r[4];
    stripFrameRect(t.group->resolve(TRAIL_FRAME_ANIMATION), t.particle[layout.frame], t.age, r);
    const float span = static_cast<float>(t.length - 1) * t.interval;
    S_STRIP_TEXTURE x{};
    if ((t.flags & TRAIL_ALONG_V) != 0) {
        x.stepV = span != 0.0f ? (r[3] - r[1]) / span : 0.0f;
        x.a[0] = r[0];
        x.a[1] = r[1];
        x.b[0] = r[2];
        x.b[1] = r[1];
    } else {
        x.stepU = span != 0.0f ? (r[2] - r[0]) / span : 0.0f;
        x.a[0] = r[0];
        x.a[1] = r[1];
        x.b[0] = r[0];
        x.b[1] = r[3];
    }
    if ((t.flags & TRAIL_REVERSED) != 0) {
        x.stepU = -x.stepU;
        x.stepV = -x.stepV;
        if ((t.flags & TRAIL_ALONG_V) != 0) {
            x.a[1] = x.b[1] = r[3];
        } else {
            x.a[0] = x.b[0] = r[2];
        }
    }
    return x;
}

// A pair of a ribbon: column 4 once, for A; B keeps A's colour words.
void stripPair(CEffectBatcher& batcher, const std::uint8_t* header, const float* a, const float* b,
               std::uint32_t colour, const float* uvA, const float* uvB) {
    const S_EFFECT_VERTEX first = stripFilled(batcher, header, a, 1.0f, colour, uvA[0], uvA[1]);
    const S_EFFECT_VERTEX second{b[0], b[1], b[2], 1.0f, first.c0, first.c1, uvB[0], uvB[1]};
    batcher.writeEffectVertex(first);
    batcher.writeEffectVertex(second);
}

// The head sprites: a camera-facing sprite (kind 4) or an oriented quad (kind 6) built from the
// particle's draw header through the batcher's own builders.
std::uint8_t* stripRequestHead(std::uint8_t* request, const S_STRIP_TRAIL& t, std::uint16_t kind,
                               std::uint32_t colour, float f) {
    std::memcpy(request, t.header, 16);
    setDrawRecordU16(request, DRAW_KIND, kind);
    setDrawRecordU16(
        request, DRAW_FLAGS,
        static_cast<std::uint16_t>(stripHalf(t.header, DRAW_FLAGS) & kStripSpriteFlags));
    setDrawRecordU32(request, DRAW_COLOUR, stripFaded(colour, f));
    return request;
}

// Sub-object A's rectangle for trunc(frame value) at the particle's age.
void stripHeadRect(const S_STRIP_TRAIL& t, const S_STRIP_LAYOUT& layout, std::uint8_t* request) {
    S_FRAME_STATE state;
    std::memcpy(&state, t.particle + layout.frameState, sizeof state);
    float rect[4];
    stripFrameRect(t.group->resolve(CParticleGroup::FRAME_ANIMATION), stripIndex(state.frame),
                   t.age, rect);
    std::memcpy(request + DRAW_UV, rect, sizeof rect);
}

bool stripHeadSprite(CEffectBatcher& batcher, const S_STRIP_TRAIL& t, const float* matrix,
                     float f) {
    std::uint8_t request[DRAW_SPRITE_BYTES] = {};
    stripRequestHead(request, t, DRAW_KIND_SPRITE, stripWord(t.particle, TRAIL_COLOUR), f);
    setDrawRecordFloat(request, DRAW_WIDTH, 2.0f * t.width);
    setDrawRecordFloat(request, DRAW_HEIGHT, 2.0f * t.width);
    stripHeadRect(t, kStripTrailLayout, request);
    float position[4];
    stripVector(t.particle, TRAIL_POSITION, position);
    if (matrix != nullptr) stripTransform(matrix, position, position);
    position[3] = 1.0f;
    std::memcpy(request + DRAW_POSITION, position, sizeof position);
    return batcher.buildRecord(request);
}

bool stripHeadQuad(CEffectBatcher& batcher, const S_STRIP_TRAIL& t, const float* matrix, float f) {
    std::uint8_t request[DRAW_QUAD_BYTES] = {};
    stripRequestHead(request, t, DRAW_KIND_QUAD, stripWord(t.particle, RIBBON_COLOUR), f);
    // A square across the edge: centred half the width along the edge axis.
    setDrawRecordFloat(request, DRAW_WIDTH, t.width);
    setDrawRecordFloat(request, DRAW_HEIGHT, t.width);
    stripHeadRect(t, kStripRibbonLayout, request);
    float placement[16];
    std::memcpy(placement, t.particle + RIBBON_MATRIX, sizeof placement);
    if (matrix != nullptr) {
        multiplyMatrix(placement, placement, matrix);
        placement[3] = placement[7] = placement[11] = 0.0f;  // the weight stays out of the frame
        placement[15] = 1.0f;
    }
    for (int c = 0; c < 3; ++c) placement[12 + c] += placement[4 + c] * (t.width * 0.5f);
    std::memcpy(request + DRAW_PLACEMENT, placement, sizeof placement);
    return batcher.buildRecord(request);
}

}  // namespace

bool drawCameraFacingRibbon(std::uint8_t* record, CEffectBatcher* batcher, const float* matrix) {
    S_STRIP_TRAIL t;
    if (record == nullptr || batcher == nullptr || !stripTrailOf(record, kStripTrailLayout, &t))
        return true;
    float f = stripWeight(matrix);
    if ((t.flags & TRAIL_HEAD_SPRITE) != 0 && !stripHeadSprite(*batcher, t, matrix, f))
        return false;
    if (t.head == t.tail) return true;  // one point: no ribbon
    if (!batcher->selectDrawHeader(t.header)) return true;
    const std::uint32_t colour = stripWord(t.particle, TRAIL_COLOUR);
    f = stripAlphaTest(*batcher, t.header, static_cast<std::uint8_t>(colour >> 24), f);
    stripSetMatrix(*batcher, matrix);

    // The eye in effect space.
    float eye[4];
    std::memcpy(eye, batcher->context.cameraPos.data(), sizeof eye);
    if (matrix != nullptr) {
        float inverse[16];
        std::memcpy(inverse, kStripIdentity, sizeof inverse);
        invertAffine(inverse, matrix);
        stripTransform(inverse, eye, eye);
    }
    float p[4];
    stripVector(t.particle, TRAIL_POSITION, p);
    const float w = t.width;
    const float toEye[3] = {eye[0] - p[0], eye[1] - p[1], eye[2] - p[2]};
    // The first side vector that turns enough, from the points nearest the head.
    float s[3] = {0.0f, 0.0f, 0.0f};
    float point[4];
    for (std::uint32_t i = t.head; i != t.tail; i = (i + 1) % t.length) {
        stripVector(stripPoint(t, kStripTrailLayout, i), TRAIL_POINT_POSITION, point);
        const float along[3] = {point[0] - p[0], point[1] - p[1], point[2] - p[2]};
        cross3(s, toEye, along);
        if (stripDot3(s, s) > 0.25f * w * w) break;
    }
    const float lengthSquared = stripDot3(s, s);
    if (lengthSquared > kStripSideFloor * w * w) {
        const float length = std::sqrt(lengthSquared);
        for (float& c : s) c /= length;
    } else {
        std::memcpy(s, batcher->context.cameraRight.data(), sizeof s);
    }

    if (!batcher->reserveStripForPass(2 * t.used + 2)) return true;
    const S_STRIP_TEXTURE texture = stripTexture(t, kStripTrailLayout);
    float uvA[2], uvB[2];
    float a[3], b[3];
    for (int c = 0; c < 3; ++c) {
        a[c] = p[c] + s[c] * w;
        b[c] = p[c] - s[c] * w;
    }
    texture.at(0.0f, uvA, uvB);
    stripPair(*batcher, t.header, a, b, stripFaded(colour, f), uvA, uvB);
    // The side turns with the direction from the point before to the point after.
    float previous[3] = {p[0], p[1], p[2]};
    for (std::uint32_t i = t.head;; i = (i + 1) % t.length) {
        const std::uint8_t* q = stripPoint(t, kStripTrailLayout, i);
        stripVector(q, TRAIL_POINT_POSITION, point);
        const float wi = point[3];
        if (i != t.tail) {
            float next[4];
            stripVector(stripPoint(t, kStripTrailLayout, (i + 1) % t.length), TRAIL_POINT_POSITION,
                        next);
            const float toNext[3] = {eye[0] - next[0], eye[1] - next[1], eye[2] - next[2]};
            const float along[3] = {next[0] - previous[0], next[1] - previous[1],
                                    next[2] - previous[2]};
            float turned[3];
            cross3(turned, toNext, along);
            const float turnedSquared = stripDot3(turned, turned);
            if (turnedSquared > kStripSideFloor * wi * wi) {
                const float length = std::sqrt(turnedSquared);
                // Opposite to the last side: flipped, so that the ribbon does not twist.
                const float sign = stripDot3(turned, s) < 0.0f ? -1.0f : 1.0f;
                for (int c = 0; c < 3; ++c) s[c] = sign * turned[c] / length;
            }
        }
        for (int c = 0; c < 3; ++c) {
            a[c] = point[c] + s[c] * wi;
            b[c] = point[c] - s[c] * wi;
        }
        texture.at(stripFloat(q, TRAIL_POINT_AGE), uvA, uvB);
        stripPair(*batcher, t.header, a, b, stripFaded(stripWord(q, TRAIL_POINT_COLOUR), f), uvA,
                  uvB);
        if (i == t.tail) break;
        std::memcpy(previous, point, sizeof previous);
    }
    batcher->commitDrawClearPass();
    return true;
}

bool drawTrailLineStrip(std::uint8_t* record, CEffectBatcher* batcher, const float* matrix) {
    S_STRIP_TRAIL t;
    if (record == nullptr || batcher == nullptr || !stripTrailOf(record, kStripTrailLayout, &t))
        return true;
    if (!batcher->selectDrawHeader(t.header)) return true;
    const std::uint32_t colour = stripWord(t.particle, TRAIL_COLOUR);
    const float f = stripAlphaTest(*batcher, t.header, static_cast<std::uint8_t>(colour >> 24),
                                   stripWeight(matrix));
    stripSetMatrix(*batcher, matrix);
    batcher->setDescriptorWordSwitch(false);
    // A refused reservation is counted by the batcher itself.
    if (batcher->reserveLineStrip(t.used + 1)) {
        float p[4];
        stripVector(t.particle, TRAIL_POSITION, p);
        batcher->writeEffectVertex(
            stripFilled(*batcher, t.header, p, 1.0f, stripFaded(colour, f), 0.0f, 0.0f));
        for (std::uint32_t i = t.head;; i = (i + 1) % t.length) {
            const std::uint8_t* q = stripPoint(t, kStripTrailLayout, i);
            stripVector(q, TRAIL_POINT_POSITION, p);
            batcher->writeEffectVertex(stripFilled(*batcher, t.header, p, 1.0f,
                                                   stripFaded(stripWord(q, TRAIL_POINT_COLOUR), f),
                                                   0.0f, 0.0f));
            if (i == t.tail) break;
        }
        batcher->commitDraw();
    }
    batcher->setDescriptorWordSwitch(true);
    return true;
}

bool drawEdgeRibbon(std::uint8_t* record, CEffectBatcher* batcher, const float* matrix) {
    S_STRIP_TRAIL t;
    if (record == nullptr || batcher == nullptr || !stripTrailOf(record, kStripRibbonLayout, &t))
        return true;
    float f = stripWeight(matrix);
    if ((t.flags & TRAIL_HEAD_SPRITE) != 0 && !stripHeadQuad(*batcher, t, matrix, f)) return false;
    if (!batcher->selectDrawHeader(t.header)) return true;
    const std::uint32_t colour = stripWord(t.particle, RIBBON_COLOUR);
    f = stripAlphaTest(*batcher, t.header, static_cast<std::uint8_t>(colour >> 24), f);
    stripSetMatrix(*batcher, matrix);
    if (!batcher->reserveStripForPass(2 * t.used + 2)) return true;
    const S_STRIP_TEXTURE texture = stripTexture(t, kStripRibbonLayout);
    float uvA[2], uvB[2];
    float a[4], b[4], axis[4];
    stripVector(t.particle, RIBBON_POSITION, a);
    stripVector(t.particle, RIBBON_AXIS, axis);
    for (int c = 0; c < 4; ++c) b[c] = a[c] + axis[c] * t.width;
    texture.at(0.0f, uvA, uvB);
    stripPair(*batcher, t.header, a, b, stripFaded(colour, f), uvA, uvB);
    for (std::uint32_t i = t.head;; i = (i + 1) % t.length) {
        const std::uint8_t* q = stripPoint(t, kStripRibbonLayout, i);
        stripVector(q, RIBBON_POINT_EDGE_A, a);
        stripVector(q, RIBBON_POINT_EDGE_B, b);
        texture.at(stripFloat(q, RIBBON_POINT_AGE), uvA, uvB);
        stripPair(*batcher, t.header, a, b, stripFaded(stripWord(q, RIBBON_POINT_COLOUR), f), uvA,
                  uvB);
        if (i == t.tail) break;
    }
    batcher->commitDrawClearPass();
    return true;
}

// ---- Chains ------------------------------------------------------------------------------

namespace {

// Each channel of c times the head's over 255 (integer), then the alpha times f.
std::uint32_t stripChainColour(std::uint32_t c, std::uint32_t head, float f) {
    std::uint32_t out = 0;
    for (std::uint32_t shift = 0; shift < 32; shift += 8) {
        const std::uint32_t channel = ((c >> shift & 0xFFu) * (head >> shift & 0xFFu)) / 255u;
        out |= channel << shift;
    }
    return stripFaded(out, f);
}

// The angle between two directions (xyz); 0 when either has no length, so that a degenerate
// edge never subdivides.
float stripAngle(const float* a, const float* b) {
    const float la = stripDot3(a, a);
    const float lb = stripDot3(b, b);
    if (!(la > 0.0f) || !(lb > 0.0f)) return 0.0f;
    const float cosine = stripDot3(a, b) / std::sqrt(la * lb);
    if (std::isnan(cosine)) return 0.0f;
    // Rounding may push the dot of unit vectors past 1.
    return std::acos(std::clamp(cosine, -1.0f, 1.0f));
}

std::uint32_t stripSubdivisions(std::uint8_t limit, const float* a, const float* b) {
    if (limit <= 1) return 1;
    const auto k = static_cast<std::uint32_t>(stripAngle(a, b) / kStripPi * limit) + 1;
    const std::uint32_t n = std::min<std::uint32_t>(limit, k);
    return n < 2 ? 1 : n;
}

// A point of the segment: (a along, b across) blended from the four corners.
struct S_STRIP_CORNERS {
    float c[4][3];   // C00, C01, C10, C11
    float uv[4][2];  // their texture coordinates

    void at(float along, float across, float* p, float* uv2) const {
        const float w00 = (1.0f - along) * (1.0f - across), w01 = (1.0f - along) * across;
        const float w10 = along * (1.0f - across), w11 = along * across;
        for (int i = 0; i < 3; ++i)
            p[i] = w00 * c[0][i] + w01 * c[1][i] + w10 * c[2][i] + w11 * c[3][i];
        for (int i = 0; i < 2; ++i)
            uv2[i] = w00 * uv[0][i] + w01 * uv[1][i] + w10 * uv[2][i] + w11 * uv[3][i];
    }
};

}  // namespace

bool drawChainSegment(std::uint8_t* record, CEffectBatcher* batcher, const float* matrix) {
    if (record == nullptr || batcher == nullptr) return true;
    CParticleGroup* group = stripPointer<CParticleGroup>(record, DRAW_CALLBACK_WORD);
    // The head the culling found alive when it registered this segment.
    const std::uint8_t* head = stripPointer<const std::uint8_t>(record, CHAIN_SEGMENT_HEAD);
    if (group == nullptr || head == nullptr) return true;
    const std::uint8_t* header = head + CHAIN_HEAD_DRAW_HEADER;
    stripSetMatrix(*batcher, matrix);
    if (!batcher->selectDrawHeader(header)) return true;
    const std::uint32_t headColour = stripWord(header, DRAW_COLOUR);
    const float f =
        stripAlphaTest(*batcher, header, header[kStripColourAlpha], stripWeight(matrix));

    // The texture: along the chain from start over span, across from the minus to the plus side.
    const std::uint8_t* g = group->bytes();
    const std::uint16_t flags = stripHalf(g, CHAIN_FLAGS);
    const std::uint16_t repeat = stripHalf(g, CHAIN_REPEAT);
    float rect[4];
    stripFrameRect(group->resolve(CHAIN_FRAME_ANIMATION),
                   stripIndex(stripFloat(head, CHAIN_HEAD_FRAME)), stripFloat(head, CHAIN_HEAD_AGE),
                   rect);
    const bool alongV = (flags & CHAIN_TEXTURE_ALONG_V) != 0;
    float start = alongV ? rect[1] : rect[0];
    float span = alongV ? rect[3] - rect[1] : rect[2] - rect[0];
    const float minus = alongV ? rect[0] : rect[1];
    const float plus = alongV ? rect[2] : rect[3];
    const std::uint16_t count = stripHalf(record, CHAIN_SEGMENT_COUNT);
    const std::uint16_t number = stripHalf(record, CHAIN_SEGMENT_NUMBER);
    if ((flags & CHAIN_TEXTURE_REPEAT) != 0 && repeat != 0)
        span = span * static_cast<float>(count) / static_cast<float>(repeat);
    if ((flags & CHAIN_TEXTURE_REVERSED) != 0) {
        span = -span;
        start = alongV ? rect[3] : rect[2];
    }
    float t0 = 0.0f, t1 = 1.0f;
    if (count >= 2) {
        t0 = static_cast<float>(number) / static_cast<float>(count - 1);
        t1 = static_cast<float>(number + 1) / static_cast<float>(count - 1);
    }
    const float along0 = start + span * t0, along1 = start + span * t1;

    const std::uint32_t startColour =
        stripChainColour(stripWord(record, CHAIN_SEGMENT_START_COLOUR), headColour, f);
    const std::uint32_t endColour =
        stripChainColour(stripWord(record, CHAIN_SEGMENT_END_COLOUR), headColour, f);

    const float hw = stripFloat(header, DRAW_WIDTH) * 0.5f;
    const float h0 = stripFloat(record, CHAIN_SEGMENT_START_WIDTH) * hw;
    const float h1 = stripFloat(record, CHAIN_SEGMENT_END_WIDTH) * hw;
    float sp[4], ss[4], ep[4], es[4];
    stripVector(record, CHAIN_SEGMENT_START_POSITION, sp);
    stripVector(record, CHAIN_SEGMENT_START_SIDE, ss);
    stripVector(record, CHAIN_SEGMENT_END_POSITION, ep);
    stripVector(record, CHAIN_SEGMENT_END_SIDE, es);
    S_STRIP_CORNERS q;
    for (int i = 0; i < 3; ++i) {
        q.c[0][i] = sp[i] - ss[i] * h0;
        q.c[1][i] = sp[i] + ss[i] * h0;
        q.c[2][i] = ep[i] - es[i] * h1;
        q.c[3][i] = ep[i] + es[i] * h1;
    }
    const float alongAt[4] = {along0, along0, along1, along1};
    const float acrossAt[4] = {minus, plus, minus, plus};
    for (int k = 0; k < 4; ++k) {
        q.uv[k][0] = alongV ? acrossAt[k] : alongAt[k];
        q.uv[k][1] = alongV ? alongAt[k] : acrossAt[k];
    }

    float minusEdge[3], plusEdge[3];
    for (int i = 0; i < 3; ++i) {
        minusEdge[i] = q.c[2][i] - q.c[0][i];
        plusEdge[i] = q.c[3][i] - q.c[1][i];
    }
    const std::uint32_t k1 =
        stripSubdivisions(record[CHAIN_SEGMENT_LIMIT_ACROSS], minusEdge, plusEdge);
    const std::uint32_t k2 = stripSubdivisions(record[CHAIN_SEGMENT_LIMIT_ALONG], ss, es);

    if (k1 == 1 && k2 == 1) {
        if (!batcher->reserveQuad()) return true;
        for (int k = 0; k < 4; ++k) {
            const bool atStart = k < 2;
            batcher->writeEffectVertex(
                stripFilled(*batcher, header, q.c[k], atStart ? sp[3] : ep[3],
                            atStart ? startColour : endColour, q.uv[k][0], q.uv[k][1]));
        }
        batcher->commitDraw();
        return true;
    }

    const std::uint32_t big = std::max(k1, k2), small = std::min(k1, k2);
    if (!batcher->reserveStrip((big + 2) * small * 2 - 2)) return true;
    // Rows across the segment when k1 < k2 (pairs along it), else rows along it.
    const bool rowsAcross = k1 < k2;
    const std::uint32_t rows = small, pairs = big + 1;
    for (std::uint32_t r = 0; r < rows; ++r) {
        S_EFFECT_VERTEX last{};
        for (std::uint32_t c = 0; c < pairs; ++c) {
            float a0, b0, a1, b1, t0c, t1c;
            if (rowsAcross) {
                a0 = a1 = static_cast<float>(c) / static_cast<float>(k2);
                b0 = static_cast<float>(r) / static_cast<float>(k1);
                b1 = static_cast<float>(r + 1) / static_cast<float>(k1);
                t0c = t1c = a0;
            } else {
                a0 = static_cast<float>(r) / static_cast<float>(k2);
                a1 = static_cast<float>(r + 1) / static_cast<float>(k2);
                b0 = b1 = static_cast<float>(c) / static_cast<float>(k1);
                t0c = a0;
                t1c = a1;
            }
            float p[3], uv[2];
            q.at(a0, b0, p, uv);
            const S_EFFECT_VERTEX first = stripFilled(
                *batcher, header, p, sp[3], lerpColour(startColour, endColour, t0c), uv[0], uv[1]);
            q.at(a1, b1, p, uv);
            last = stripFilled(*batcher, header, p, sp[3], lerpColour(startColour, endColour, t1c),
                               uv[0], uv[1]);
            // Degenerate triangles join the rows: a row's first vertex twice after the first row.
            if (c == 0 && r > 0) batcher->writeEffectVertex(first);
            batcher->writeEffectVertex(first);
            batcher->writeEffectVertex(last);
        }
        if (r + 1 < rows) batcher->writeEffectVertex(last);
    }
    batcher->commitDraw();
    return true;
}

}  // namespace mgfx
