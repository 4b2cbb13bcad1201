// Particle culling and registration of the sprite, quad, trail and chain kinds.
#include "gfx/effect/particle/particle_cull.h"

#include <cmath>
#include <cstring>

#include "gfx/effect/effect_camera.h"
#include "gfx/effect/effect_engine.h"
#include "gfx/effect/particle/effect_draw_record.h"
#include "gfx/effect/particle/particle_chain.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_pool.h"
#include "platform/d3d9/d3d9.h"

namespace mgfx {
namespace {

// Tests particles against a camera's view and hands those in view to the effect engine with a
// depth key. Sprites, quads and trails share one walk over a group's blocks that takes the test as
// a parameter. The chain has its own walk, because a segment spans two neighbouring particles and
// its builders carry state from pair to pair. Both walks read particles as raw bytes at fixed
// offsets, so they compare the record size with a minimum before touching a field. A draw record
// is checked once more just before it is registered.
constexpr std::uint32_t kCullDrawHeader = 32;
constexpr std::uint32_t kCullTrailPointBytes = 12;  // x, y, z

// Copies the bytes instead of casting the pointer, so the read is valid at an offset of any
// alignment.
float cullFloat(const std::uint8_t* p, std::uint32_t at) {
    float v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}

void cullVector(const std::uint8_t* p, std::uint32_t at, float* out) {
    std::memcpy(out, p + at, 4 * sizeof(float));
}

std::uint8_t* cullNext(const std::uint8_t* particle) {
    std::uint8_t* next;
    std::memcpy(&next, particle + kParticleRecordNextOffset, sizeof next);
    return next;
}

bool cullIsVisible(const std::uint8_t* particle) {
    return (particle[kParticleFlagByte] & PARTICLE_VISIBLE) != 0;
}

// Clip component r of v (row vector) under m: v times column r.
float cullClip(const float* m, const float* v, int r) {
    // The matrix is stored row by row, so column r sits at r, 4 + r, 8 + r and 12 + r. A vector
    // whose w is 0 picks up no translation, as m[12 + r] drops out.
    return v[0] * m[r] + v[1] * m[4 + r] + v[2] * m[8 + r] + v[3] * m[12 + r];
}

// The box test of the oriented kinds: centre c and extents e per clip component. Answers Wmax
// through wmax.
bool cullBox(const float* c, const float* e, float* wmax) {
    // Written before any test can return, so callers may use wmax for a rejected box too.
    const float w = std::fabs(c[3]) + e[3];
    *wmax = w;
    // The comparisons are phrased so that a NaN fails them and the box counts as outside. Example:
    // c = (1.5, 0, 0.5, 1) and e = (0.6, 0.1, 0, 0) give w = 1; depth passes with -1 < 0.5 < 1,
    // and x passes because 1.5 < 1.6 although the centre itself is outside.
    if (!(c[2] + e[2] > -std::fabs(c[3] - e[3]) && c[2] - e[2] < w)) return false;
    if (!(-(e[0] + w) < c[0] && c[0] < e[0] + w)) return false;
    return -(e[1] + w) < c[1] && c[1] < e[1] + w;
}

float cullQuadKey(float wmax) { return wmax > kCullQuadKeyLimit ? kCullQuadKeyLimit : wmax; }

// The common frame: every block from the first, every live particle from the head (next read
// before the particle may go), registered when it passes and is visible, killed with draw-flag
// bit 3 when it fails.
template <class Test>
void cullWalk(CParticleGroup* group, IEffectEngine* engine, CEffectCamera* camera,
              std::uint32_t least, Test test) {
    if (group == nullptr || engine == nullptr || camera == nullptr) return;
    const std::uint32_t size = group->particleSize();
    // The tests read fixed offsets without checking them, so a record shorter than least must stop
    // the whole group here.
    if (size < least) return;
    const S_CULL_VIEW view = makeCullView(*camera);
    const bool killOutside = (group->drawFlags() & CParticleGroup::DRAW_CULL_OUTSIDE) != 0;
    for (S_PARTICLE_BLOCK* block = group->firstBlock(); block != nullptr; block = block->next) {
        for (std::uint8_t* p = block->usedList; p != nullptr;) {
            std::uint8_t* next = cullNext(p);
            float key = 0.0f;
            if (test(view, p, &key)) {
                // A hidden particle, or one whose draw record does not fit, is skipped but stays
                // alive; only a failed test leads to a kill.
                if (cullIsVisible(p) && particleDrawRecordFits(group->kind(), p, size))
                    engine->registerDraw(p + kCullDrawHeader, key, 0);
            } else if (killOutside) {
                killParticle(group, block, p);
            }
            p = next;
        }
    }
}

// xyz normalised when it has a length, w as given.
void cullNormalise3(float* v) {
    const float lengthSquared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // A zero or NaN length leaves the vector as it is, which avoids a division by zero.
    if (!(lengthSquared > 0.0f)) return;
    const float length = std::sqrt(lengthSquared);
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

// Row 'row' of the inverse of the camera's view-projection, xyz normalised; zero when the
// matrix has no inverse.
void cullFixedAxis(const S_CULL_VIEW& view, int row, float* axis) {
    d3d9::D3DXMATRIX m;
    std::memcpy(&m, view.viewProjection, sizeof m);
    d3d9::D3DXMATRIX inverse;
    // D3DXMatrixInverse returns null for a singular matrix; the zeroed axis then stands in for the
    // missing row.
    if (d3d9::D3DXMatrixInverse(&inverse, nullptr, &m) == nullptr) {
        std::memset(axis, 0, 4 * sizeof(float));
        return;
    }
    std::memcpy(axis, inverse.m[row], 4 * sizeof(float));
    cullNormalise3(axis);
}

}  // namespace

// A result of 0 means the kind is refused, so callers must test for it before comparing sizes.
std::uint64_t drawRecordNeed(std::uint32_t groupKind, std::uint16_t kind, std::uint32_t count) {
    switch (kind) {
        case DRAW_KIND_SPRITE:
        case DRAW_KIND_ROTATED_SPRITE:
            return DRAW_SPRITE_BYTES;
        case DRAW_KIND_QUAD:
        case DRAW_KIND_MESH:
            return DRAW_QUAD_BYTES;
        case DRAW_KIND_STRIP:
        case DRAW_KIND_LINE_LIST:
            // The product is formed in 64 bits, so a huge count taken from a particle cannot wrap
            // round to a small need.
            return DRAW_LIST_VERTICES + std::uint64_t{count} * sizeof(S_EFFECT_LIST_VERTEX);
        case DRAW_KIND_CALLBACK:
            if (groupKind == 4 || groupKind == 5 || groupKind == 6 || groupKind == 9)
                return DRAW_HEADER_BYTES;
            return 0;
        case DRAW_KIND_NOTHING:
            return DRAW_HEADER_BYTES;
        default:
            return 0;
    }
}

bool particleDrawRecordFits(std::uint32_t groupKind, const std::uint8_t* particle,
                            std::uint32_t particleBytes) {
    // The kind can be read only when the header lies inside the particle; the vertex count of a
    // list needs the longer check below.
    if (particleBytes < kCullDrawHeader + DRAW_HEADER_BYTES) return false;
    const std::uint8_t* record = particle + kCullDrawHeader;
    const std::uint16_t kind = drawRecordU16(record, DRAW_KIND);
    std::uint32_t count = 0;
    if (kind == DRAW_KIND_STRIP || kind == DRAW_KIND_LINE_LIST) {
        if (particleBytes < kCullDrawHeader + DRAW_LIST_VERTICES) return false;
        count = drawRecordU32(record, DRAW_LIST_COUNT);
    }
    const std::uint64_t need = drawRecordNeed(groupKind, kind, count);
    // Without the test for 0 a refused kind would pass as a record that needs no bytes.
    return need != 0 && kCullDrawHeader + need <= particleBytes;
}

S_CULL_VIEW makeCullView(const CEffectCamera& camera) {
    S_CULL_VIEW view;
    std::memcpy(view.matrix, camera.effectViewProjection, sizeof view.matrix);
    view.m11 = camera.effectProjection[0];
    view.m22 = camera.effectProjection[5];
    // The halving is done here, so cullTrail multiplies its span by j directly but halves it for x
    // and y.
    view.j = std::fabs(camera.effectProjection[10] + camera.effectProjection[11]) / 2.0f;
    view.nearDistance = camera.nearDistance;
    view.farDistance = camera.farDistance;
    std::memcpy(view.eye, camera.eye, sizeof view.eye);
    // Kept apart from matrix: the tests project with the effect projection, while cullFixedAxis
    // inverts this one.
    std::memcpy(view.viewProjection, camera.viewProjection, sizeof view.viewProjection);
    return view;
}

bool cullSprite(const S_CULL_VIEW& view, const std::uint8_t* particle, bool sumMargins,
                float* key) {
    float p[4];
    cullVector(particle, CULL_SPRITE_POSITION, p);
    const float x = cullClip(view.matrix, p, 0);
    const float y = cullClip(view.matrix, p, 1);
    const float z = cullClip(view.matrix, p, 2);
    const float w = std::fabs(cullClip(view.matrix, p, 3));
    const float width = cullFloat(particle, CULL_SPRITE_WIDTH);
    const float height = cullFloat(particle, CULL_SPRITE_HEIGHT);
    float mx;
    float my;
    // With width 2, height 4 and both scales 1, the separate margins are 1 and 2, the summed ones
    // 3 and 3. Half the sum is never less than half the diagonal (about 2.24 here), so it covers
    // the sprite at any rotation in its plane.
    if (sumMargins) {
        mx = (width + height) * std::fabs(view.m11 * 0.5f);
        my = (width + height) * std::fabs(view.m22 * 0.5f);
    } else {
        mx = std::fabs(width * view.m11 * 0.5f);
        my = std::fabs(height * view.m22 * 0.5f);
    }
    *key = w;
    // Depth is tested on the centre alone, with no margin. A w of 0 fails, as no z lies strictly
    // between -0 and 0.
    if (!(-w < z && z < w)) return false;
    if (!(x + mx > -w && x - mx < w)) return false;
    return y + my > -w && y - my < w;
}

bool cullQuad(const S_CULL_VIEW& view, const std::uint8_t* particle, float* key) {
    float a[4];
    float b[4];
    float c[4];
    cullVector(particle, CULL_QUAD_AXIS_X, a);
    cullVector(particle, CULL_QUAD_AXIS_Y, b);
    cullVector(particle, CULL_QUAD_CENTRE, c);
    const float halfWidth = cullFloat(particle, CULL_SPRITE_WIDTH) * 0.5f;
    const float halfHeight = cullFloat(particle, CULL_SPRITE_HEIGHT) * 0.5f;
    // Turns the axes into half-edges, so the corners are c ± a ± b.
    for (int i = 0; i < 4; ++i) {
        a[i] *= halfWidth;
        b[i] *= halfHeight;
    }
    float centre[4];
    float extent[4];
    for (int r = 0; r < 4; ++r) {
        // The sum of absolute values is the farthest any corner gets from the centre in this
        // component: parts 2 and -1 give corners at ±1 and ±3, hence extent 3.
        extent[r] = std::fabs(cullClip(view.matrix, a, r)) + std::fabs(cullClip(view.matrix, b, r));
        centre[r] = cullClip(view.matrix, c, r);
    }
    float wmax;
    const bool in = cullBox(centre, extent, &wmax);
    *key = cullQuadKey(wmax);
    return in;
}

bool cullTrail(const S_CULL_VIEW& view, const std::uint8_t* particle, std::uint32_t particleBytes,
               const S_TRAIL_CULL_LAYOUT& layout, float* key) {
    // Ring index 3 in the 32-byte layout gives 144 + 3 * 32 = 240, so the record must hold at
    // least 252 bytes.
    const std::uint64_t pointAt =
        layout.pointsAt + std::uint64_t{layout.stride} * particle[layout.ringAt];
    if (pointAt + kCullTrailPointBytes > particleBytes) return false;
    float h[4];
    float t[3];
    cullVector(particle, layout.headAt, h);
    std::memcpy(t, particle + pointAt, sizeof t);
    // Midpoint of head and trail point. The point stores only x, y and z, so its w is taken as 1:
    // a head w of 1 gives 0.5 + 0.5 = 1.
    const float m[4] = {(h[0] + t[0]) / 2.0f, (h[1] + t[1]) / 2.0f, (h[2] + t[2]) / 2.0f,
                        h[3] / 2.0f + 0.5f};
    const float dx = t[0] - h[0];
    const float dy = t[1] - h[1];
    const float dz = t[2] - h[2];
    // Full distance plus radius, halved later through m11, m22 and j. A head at x = 0, a point at
    // x = 6 and radius 2 give u = 8, so with m11 = 1 the margin is 4 around the centre at 3.
    const float u = std::sqrt(dx * dx + dy * dy + dz * dz) + cullFloat(particle, layout.radiusAt);
    const float x = cullClip(view.matrix, m, 0);
    const float y = cullClip(view.matrix, m, 1);
    const float z = cullClip(view.matrix, m, 2);
    const float w = std::fabs(cullClip(view.matrix, m, 3));
    const float mz = u * view.j;
    const float mx = u * view.m11 / 2.0f;
    const float my = u * view.m22 / 2.0f;
    float k = w > kCullTrailKeyLimit ? kCullTrailKeyLimit : w;
    // Applied after the upper clamp, so the floor wins if the two conflict. Near 1 and far 1000
    // put it just above 0.001.
    const float depthFloor = view.nearDistance / view.farDistance * kCullTrailFloorFactor;
    if (k < depthFloor) k = depthFloor;
    *key = k;
    if (!(z + mz > -w && z - mz < w)) return false;
    if (!(x + mx > -w && x - mx < w)) return false;
    return y + my > -w && y - my < w;
}

// The order matters, since each pointer takes the value its neighbour held before the step: A, B,
// C becomes B, C, D. At the end of the list next stays null instead of being followed.
void advanceChainWindow(S_CHAIN_SEGMENT_STATE* state) {
    state->previous = state->current;
    state->current = state->next;
    if (state->next != nullptr) state->next = cullNext(state->next);
}

void drawSpriteParticles(CParticleGroup* group, IEffectEngine* engine, CEffectCamera* camera) {
    cullWalk(group, engine, camera, kCullSpriteBytes,
             [](const S_CULL_VIEW& view, const std::uint8_t* p, float* key) {
                 return cullSprite(view, p, false, key);
             });
}

void drawSpriteParticles1(CParticleGroup* group, IEffectEngine* engine, CEffectCamera* camera) {
    cullWalk(group, engine, camera, kCullSpriteBytes,
             [](const S_CULL_VIEW& view, const std::uint8_t* p, float* key) {
                 // The summed margins are the only difference from drawSpriteParticles.
                 return cullSprite(view, p, true, key);
             });
}

void drawQuadParticles(CParticleGroup* group, IEffectEngine* engine, CEffectCamera* camera) {
    cullWalk(group, engine, camera, kCullQuadBytes, cullQuad);
}

void drawTrailParticles(CParticleGroup* group, IEffectEngine* engine, CEffectCamera* camera) {
    if (group == nullptr) return;
    const S_TRAIL_CULL_LAYOUT& layout = group->kind() == 6 ? kRibbonCullLayout : kTrailCullLayout;
    const std::uint32_t bytes = group->particleSize();
    // The least size is the start of the points, which lies beyond the head, ring and radius
    // fields of both layouts. The point itself depends on the ring index, so cullTrail checks it
    // for each particle.
    cullWalk(group, engine, camera, layout.pointsAt,
             [&layout, bytes](const S_CULL_VIEW& view, const std::uint8_t* p, float* key) {
                 return cullTrail(view, p, bytes, layout, key);
             });
}

void drawChainParticles(CParticleGroup* group, IEffectEngine* engine, CEffectCamera* camera) {
    if (group == nullptr || engine == nullptr || camera == nullptr) return;
    if (group->particleSize() < kCullChainBytes) return;
    S_PARTICLE_BLOCK* first = group->firstBlock();
    if (first == nullptr) return;
    std::uint8_t* p0 = first->usedList;
    // A segment needs two particles; this also guarantees that the mode 0 window below starts with
    // a current particle.
    if (p0 == nullptr || cullNext(p0) == nullptr) return;
    std::uint32_t mode;
    std::memcpy(&mode, p0 + CULL_CHAIN_MODE, sizeof mode);
    // The mode indexes the builder table, so anything above 3 must be turned away before the
    // lookup.
    if (mode > 3) return;
    // The head may have died, its block gone with it, while the chain lives on: it is read only
    // once found among the parent's live particles, and a head that is not is dropped.
    const std::uint8_t* base;
    std::memcpy(&base, p0 + CULL_CHAIN_BASE, sizeof base);
    if (!chainHeadIsLive(group, base)) {
        std::memset(p0 + CULL_CHAIN_BASE, 0, sizeof(void*));
        return;
    }
    // Particle widths are factors on this half width: a base width of 4 gives 2, and a particle
    // width of 1.5 then reaches 3 to each side.
    const float hw = cullFloat(base, CULL_CHAIN_BASE_WIDTH) * 0.5f;

    const S_CULL_VIEW view = makeCullView(*camera);
    S_CHAIN_SEGMENT_STATE state{};
    if (mode == 0) {
        std::memcpy(state.eye, view.eye, sizeof state.eye);
        // For the first pair current is d, the far end of the segment, and next is the particle
        // after it, or null in a chain of two.
        state.previous = p0;
        state.current = cullNext(p0);
        state.next = cullNext(state.current);
    } else if (mode == 2) {
        cullFixedAxis(view, 0, state.axis);
    } else if (mode == 3) {
        cullFixedAxis(view, 2, state.axis);
        for (float& v : state.axis) v = -v;
    }
    std::uint32_t live = 0;
    for (S_PARTICLE_BLOCK* block = first; block != nullptr; block = block->next)
        live += block->live;
    // Taken before the walk, so kills along the way do not change it and every segment gets the
    // same number.
    const auto count = static_cast<std::uint16_t>(live);
    // The builder of the mode (0 along the chain, 1 own axes, 2 and 3 a fixed axis).
    const ChainSegmentBuilder builder = kChainSegmentBuilders[mode];
    const bool killOutside = (group->drawFlags() & CParticleGroup::DRAW_CULL_OUTSIDE) != 0;

    std::uint16_t pair = 0;
    // The pair number follows the position in the list and also advances past culled or hidden
    // segments, so registered numbers can have gaps. The last particle is only ever d and begins
    // no segment.
    for (std::uint8_t *s = p0, *d = cullNext(p0); d != nullptr; ++pair) {
        std::memcpy(s + CULL_CHAIN_COUNT, &count, sizeof count);
        std::memcpy(s + CULL_CHAIN_PAIR, &pair, sizeof pair);
        float ps[4];
        float pd[4];
        float as[4];
        float ad[4];
        cullVector(s, CULL_CHAIN_POSITION, ps);
        cullVector(d, CULL_CHAIN_POSITION, pd);
        cullVector(s, CULL_CHAIN_AXIS, as);
        cullVector(d, CULL_CHAIN_AXIS, ad);
        const float ws = cullFloat(s, CULL_CHAIN_WIDTH) * hw;
        const float wd = cullFloat(d, CULL_CHAIN_WIDTH) * hw;
        float mid[4];
        float half[4];
        for (int i = 0; i < 4; ++i) {
            mid[i] = (ps[i] + pd[i]) / 2.0f;
            // Half the vector from s to d: ends at 2 and 6 give a midpoint of 4 and a half of 2.
            half[i] = pd[i] - mid[i];
        }
        float centre[4];
        float extent[4];
        for (int r = 0; r < 4; ++r) {
            // Adds the reach along the segment to the side reach at both ends, which bounds the
            // whole segment even when the two axes or widths differ.
            extent[r] = std::fabs(cullClip(view.matrix, half, r)) +
                        std::fabs(cullClip(view.matrix, as, r)) * ws +
                        std::fabs(cullClip(view.matrix, ad, r)) * wd;
            centre[r] = cullClip(view.matrix, mid, r);
        }
        float wmax;
        std::uint8_t* after = cullNext(d);
        if (cullBox(centre, extent, &wmax)) {
            if (cullIsVisible(s)) {
                // Only the header of s is registered, so the colour, width and position of d are
                // copied into s to describe the far end.
                std::memcpy(s + CULL_CHAIN_END_COLOUR, d + CULL_CHAIN_COLOUR, 4);
                std::memcpy(s + CULL_CHAIN_END_WIDTH, d + CULL_CHAIN_WIDTH, 4);
                std::memcpy(s + CULL_CHAIN_END_POSITION, d + CULL_CHAIN_POSITION, 16);
                // The segment draws with the head checked above, not one of its own.
                std::memcpy(s + CULL_CHAIN_BASE, &base, sizeof base);
                builder(s + kCullDrawHeader, d + kCullDrawHeader, &state);
                // Checked after the builder has run, so the test sees the record in the state in
                // which it will be registered.
                if (particleDrawRecordFits(group->kind(), s, group->particleSize()))
                    engine->registerDraw(s + kCullDrawHeader, cullQuadKey(wmax), 0);
            } else if (mode == 0) {
                // A hidden segment skips the builder, yet the window must still move or the next
                // pair would be built from the wrong neighbours.
                advanceChainWindow(&state);
            }
        } else {
            // Sliding comes before the kill, so the window's previous pointer has moved on from s
            // by the time s goes.
            if (mode == 0) advanceChainWindow(&state);
            if (killOutside) killParticle(group, first, s);
        }
        // Both pointers were fetched before the possible kill, so the step never reads the link of
        // s again.
        s = d;
        d = after;
    }
}

}  // namespace mgfx
