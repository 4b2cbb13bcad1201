// The rasteriser's front: the vertex stage, primitive assembly, clipping and set-up.
#include "platform/d3d9/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "platform/crt/crt_alloc.h"
#include "platform/d3d9/raster_span.h"

namespace d3d9::raster {

using detail::kAttrInvW;
using detail::kAttrs;
using detail::kAttrsFog;
using detail::kAttrViewDepth;
using detail::kAttrZ;
using detail::kGuard;
using detail::kSub;
using detail::rasterCeilDiv;
using detail::RasterContext;
using detail::RasterElement;
using detail::rasterFloorDiv;
using detail::RasterItem;
using detail::RasterItemKind;
using detail::RasterLayout;

namespace {

// Shaded vertices of the draw, cached by vertex number (direct-mapped).
struct RasterCachedVertex {
    // No vertex number matches -1, since get refuses negative numbers before it looks here, so an
    // unused entry always misses.
    std::int64_t key = -1;
    // A failed fetch is remembered too: the entry keeps its key with valid false, and asking again
    // returns null without a second read.
    bool valid = false;
    VertexOutput out;
};
constexpr int kRasterCacheSize = 64;

// Fetches and shades vertices on demand. The pointer get returns points into the cache and holds
// only until another vertex number takes the same entry, so a caller that needs several vertices
// at once must copy them.
struct RasterVertexSource {
    const DrawState* state;
    const RasterLayout* layout;
    RasterCachedVertex cache[kRasterCacheSize];

    // Null when vertex vi cannot be read.
    const VertexOutput* get(std::int64_t vi) {
        if (vi < 0) return nullptr;
        // Vertex 70 lands in entry 70 % 64 = 6 and evicts vertex 6 if that was there. Neighbouring
        // numbers never collide, which suits strips, fans and local index order.
        RasterCachedVertex& c = cache[static_cast<std::uint64_t>(vi) % kRasterCacheSize];
        if (c.key != vi) {
            c.key = vi;
            VertexInput in;
            c.valid = detail::rasterFetch(*state, *layout, static_cast<std::uint64_t>(vi), in);
            if (c.valid) {
                // A pre-transformed vertex bypasses shadeVertex. Its viewDepth keeps the default
                // 0, which is harmless because draw leaves fog off for such layouts.
                if (layout->pretransformed) {
                    std::memcpy(c.out.position, in.position, sizeof in.position);
                    std::memcpy(c.out.varyings, in.varyings, sizeof in.varyings);
                } else {
                    shadeVertex(state->shading, in, c.out);
                }
            }
        }
        return c.valid ? &c.out : nullptr;
    }
};

// ---- clipping ----

// A vertex in clip space (x, y, z, w) with its varyings.
struct RasterClipVertex {
    double p[4];
    double v[kVaryings];
    double viewDepth;
};
// A vertex in screen space with its affine attributes (the view depth read only for fog).
struct RasterScreenVertex {
    double x, y;
    double a[kAttrsFog];
};

// Clipping a convex polygon by one plane adds at most one vertex, so a triangle grows to at most 3
// + 3 = 6 after the depth planes and 6 + 4 = 10 after the guard band. Raise this if planes are
// added beyond that margin.
constexpr int kRasterMaxPoly = 16;
// Clip-space w is kept at least this (w = 0 would divide by zero; z >= 0 and z <= w alone allow
// it).
constexpr double kRasterMinW = 1e-20;

template <class V>
V rasterLerp(const V& a, const V& b, double t);

template <>
RasterClipVertex rasterLerp(const RasterClipVertex& a, const RasterClipVertex& b, double t) {
    // At t = 0 this gives a exactly, but at t = 1 rounding may miss b, so the order of the
    // arguments matters to callers.
    RasterClipVertex r;
    for (int i = 0; i < 4; ++i) r.p[i] = a.p[i] + (b.p[i] - a.p[i]) * t;
    for (int i = 0; i < kVaryings; ++i) r.v[i] = a.v[i] + (b.v[i] - a.v[i]) * t;
    r.viewDepth = a.viewDepth + (b.viewDepth - a.viewDepth) * t;
    return r;
}
template <>
RasterScreenVertex rasterLerp(const RasterScreenVertex& a, const RasterScreenVertex& b, double t) {
    RasterScreenVertex r;
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    for (int i = 0; i < kAttrsFog; ++i) r.a[i] = a.a[i] + (b.a[i] - a.a[i]) * t;
    return r;
}

// Keeps the part of a polygon where dist >= 0. New points are always interpolated from the
// inside end to the outside end, so an edge two primitives share clips to the same point; onPlane
// then puts the clipped coordinate exactly on the plane (huge coordinates would leave it far off).
template <class V, class Dist, class OnPlane>
int rasterClipPolygon(const V* in, int n, V* out, Dist dist, OnPlane onPlane) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const V& a = in[i];
        const V& b = in[(i + 1) % n];
        const double da = dist(a), db = dist(b);
        const bool ina = da >= 0, inb = db >= 0;
        if (ina) out[m++] = a;
        // The ends lie on opposite sides here, so the divisor below is strictly positive. With
        // distances 2 and -2, t = 2 / 4 = 0.5. A vertex exactly on the plane next to an outside
        // one is emitted twice; the zero-area triangle this can produce is dropped in
        // setupTriangle.
        if (ina != inb && m < kRasterMaxPoly) {
            if (ina)
                out[m] = rasterLerp(a, b, da / (da - db));
            else
                out[m] = rasterLerp(b, a, db / (db - da));
            onPlane(out[m++]);
        }
        if (m >= kRasterMaxPoly) break;
    }
    return m;
}

// ---- set-up ----

class RasterBuilder {
public:
    // Keeps ctx by reference, so the context must outlive the builder. setItems must also be
    // called before the first primitive, because push writes through that pointer.
    RasterBuilder(const RasterContext& ctx, const DrawState& state, bool pretransformed)
        : ctx_(ctx), pretransformed_(pretransformed) {
        const D3DVIEWPORT9& vp = state.viewport;
        vpX_ = vp.X;
        vpY_ = vp.Y;
        vpHalfW_ = vp.Width * 0.5;
        vpHalfH_ = vp.Height * 0.5;
        minZ_ = vp.MinZ;
        zRange_ = static_cast<double>(vp.MaxZ) - vp.MinZ;
    }

    // Brings the three vertices to screen space, clipping by depth first unless they are
    // pre-transformed, then clips to the guard band and sets up what is left. One triangle may
    // therefore push several items or none.
    void triangle(const VertexOutput* a, const VertexOutput* b, const VertexOutput* c) {
        const VertexOutput* v[3] = {a, b, c};
        RasterScreenVertex poly[kRasterMaxPoly];
        int n = 0;
        if (pretransformed_) {
            for (int i = 0; i < 3; ++i)
                if (!toScreenT(*v[i], poly[n++])) return;
        } else {
            RasterClipVertex bufA[kRasterMaxPoly], bufB[kRasterMaxPoly];
            for (int i = 0; i < 3; ++i)
                if (!toClip(*v[i], bufA[i])) return;
            int m = clipDepth(bufA, 3, bufB);
            if (m < 3) return;
            // clipDepth has left every w at or above kRasterMinW, so the division is defined. It
            // must not be moved before that clip.
            for (int i = 0; i < m; ++i) divide(bufB[i], poly[i]);
            n = m;
        }
        RasterScreenVertex other[kRasterMaxPoly];
        n = clipGuard(poly, n, other);
        if (n < 3) return;
        // Splits the convex polygon into a fan around its first vertex: 5 points give (0,1,2),
        // (0,2,3) and (0,3,4). Each piece keeps the winding of the whole, which the cull test
        // relies on.
        for (int i = 1; i + 1 < n; ++i) setupTriangle(poly[0], poly[i], poly[i + 1]);
    }

    void line(const VertexOutput* a, const VertexOutput* b) {
        RasterScreenVertex s[2];
        if (pretransformed_) {
            if (!toScreenT(*a, s[0]) || !toScreenT(*b, s[1])) return;
        } else {
            RasterClipVertex c[2];
            if (!toClip(*a, c[0]) || !toClip(*b, c[1])) return;
            // Cuts the segment by one plane and returns false when both ends are outside. Past
            // that test at most one end is outside, so only one of the two replacements runs and
            // both distances are still current when it does.
            const auto clip = [&](auto dist, auto onPlane) {
                const double d0 = dist(c[0]), d1 = dist(c[1]);
                if (!(d0 >= 0) && !(d1 >= 0)) return false;
                // Interpolates from the inside end, as the polygon clipper does. For the near
                // plane with z = -1 at c[0] and 3 at c[1], t = 3 / (3 + 1) = 0.75, and 3 + (-1 -
                // 3) * 0.75 = 0.
                if (!(d0 >= 0)) onPlane(c[0] = rasterLerp(c[1], c[0], d1 / (d1 - d0)));
                if (!(d1 >= 0)) onPlane(c[1] = rasterLerp(c[0], c[1], d0 / (d0 - d1)));
                return true;
            };
            if (!clip(rasterDistNear, rasterOnNear) || !clip(rasterDistFar, rasterOnFar) ||
                !clip(rasterDistW, rasterOnW))
                return;
            divide(c[0], s[0]);
            divide(c[1], s[1]);
        }
        // The guard band, in screen space.
        for (int plane = 0; plane < 4; ++plane) {
            const auto dist = [plane](const RasterScreenVertex& v) {
                return rasterGuardDist(v, plane);
            };
            const double d0 = dist(s[0]), d1 = dist(s[1]);
            if (!(d0 >= 0) && !(d1 >= 0)) return;
            if (!(d0 >= 0)) rasterOnGuard(s[0] = rasterLerp(s[1], s[0], d1 / (d1 - d0)), plane);
            if (!(d1 >= 0)) rasterOnGuard(s[1] = rasterLerp(s[0], s[1], d0 / (d0 - d1)), plane);
        }
        // The item is pushed before its box is known and is popped again at the end if the box is
        // empty.
        RasterItem& item = push();
        item.kind = RasterItemKind::kLine;
        item.lastPixel = ctx_.lastPixel;
        for (int i = 0; i < 2; ++i) {
            // Lines and points store whole pixels here, whereas triangles store positions in kSub
            // units. A coordinate of 10.5 gives pixel 11 and 10.49 gives pixel 10.
            item.x[i] = static_cast<std::int64_t>(std::floor(s[i].x + 0.5));
            item.y[i] = static_cast<std::int64_t>(std::floor(s[i].y + 0.5));
        }
        // An attribute is kept as its value at the first end plus the difference to the second, so
        // a fraction t along the line gives a0 + t * d1.
        for (int k = 0; k < kAttrs; ++k) {
            item.a0[k] = s[0].a[k];
            item.d1[k] = s[1].a[k] - s[0].a[k];
        }
        if (ctx_.fog) {
            item.a0[kAttrViewDepth] = s[0].a[kAttrViewDepth];
            item.d1[kAttrViewDepth] = s[1].a[kAttrViewDepth] - s[0].a[kAttrViewDepth];
        }
        // Only the box is cut to the drawing rectangle, whose right and bottom are exclusive. The
        // ends in x and y stay as they are, so the slope does not change. With right = 640, a line
        // from 5 to 900 gets maxX = 639.
        item.minX =
            static_cast<int>(std::max<std::int64_t>(std::min(item.x[0], item.x[1]), ctx_.left));
        item.maxX = static_cast<int>(
            std::min<std::int64_t>(std::max(item.x[0], item.x[1]), ctx_.right - 1));
        item.minY =
            static_cast<int>(std::max<std::int64_t>(std::min(item.y[0], item.y[1]), ctx_.top));
        item.maxY = static_cast<int>(
            std::min<std::int64_t>(std::max(item.y[0], item.y[1]), ctx_.bottom - 1));
        if (item.minX > item.maxX || item.minY > item.maxY) items_->pop_back();
    }

    // A point is never clipped to a new position: it is either wholly accepted or dropped.
    void point(const VertexOutput* a) {
        RasterScreenVertex s;
        if (pretransformed_) {
            if (!toScreenT(*a, s)) return;
        } else {
            RasterClipVertex c;
            if (!toClip(*a, c)) return;
            // Written as !(d >= 0) rather than d < 0 so that a NaN distance rejects the point as
            // well.
            if (!(rasterDistNear(c) >= 0) || !(rasterDistFar(c) >= 0) || !(rasterDistW(c) >= 0))
                return;
            divide(c, s);
        }
        // This must come before the casts below, since converting a double too large for the
        // integer type is undefined.
        for (int plane = 0; plane < 4; ++plane)
            if (!(rasterGuardDist(s, plane) >= 0)) return;
        const std::int64_t px = static_cast<std::int64_t>(std::floor(s.x + 0.5));
        const std::int64_t py = static_cast<std::int64_t>(std::floor(s.y + 0.5));
        if (px < ctx_.left || px >= ctx_.right || py < ctx_.top || py >= ctx_.bottom) return;
        RasterItem& item = push();
        item.kind = RasterItemKind::kPoint;
        item.x[0] = px;
        item.y[0] = py;
        item.minX = item.maxX = static_cast<int>(px);
        item.minY = item.maxY = static_cast<int>(py);
        // A raw byte copy: both arrays must share an element type, and s.a must be at least as
        // long as a0.
        std::memcpy(item.a0, s.a, sizeof item.a0);
    }

    // The list stays the caller's. The caller may empty it between primitives, because the builder
    // keeps no reference to an earlier item.
    void setItems(platform::CrtVector<RasterItem>* items) { items_ = items; }

private:
    // The three depth distances are linear in the vertex, with >= 0 meaning inside. That linearity
    // is what makes the ratio of two distances the right interpolation factor.
    static double rasterDistNear(const RasterClipVertex& v) { return v.p[2]; }
    static double rasterDistFar(const RasterClipVertex& v) { return v.p[3] - v.p[2]; }
    static double rasterDistW(const RasterClipVertex& v) { return v.p[3] - kRasterMinW; }
    static void rasterOnNear(RasterClipVertex& v) { v.p[2] = 0; }
    static void rasterOnFar(RasterClipVertex& v) { v.p[2] = v.p[3]; }
    static void rasterOnW(RasterClipVertex& v) { v.p[3] = kRasterMinW; }
    // The numbering must match rasterGuardDist: 0 and 1 are the low and high x planes, 2 and 3 the
    // low and high y planes. clipGuard also depends on each low plane being directly followed by
    // its high one.
    static void rasterOnGuard(RasterScreenVertex& v, int plane) {
        if (plane < 2)
            v.x = plane == 0 ? -kGuard : kGuard;
        else
            v.y = plane == 2 ? -kGuard : kGuard;
    }
    static double rasterGuardDist(const RasterScreenVertex& v, int plane) {
        switch (plane) {
            case 0:
                return v.x + kGuard;
            case 1:
                return kGuard - v.x;
            case 2:
                return v.y + kGuard;
            default:
                return kGuard - v.y;
        }
    }

    static bool rasterFinite(const float* f, int n) {
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(f[i])) return false;
        return true;
    }

    // Only the position is checked for infinities and NaN. The varyings and the view depth pass on
    // as they came. A false result drops the whole primitive.
    bool toClip(const VertexOutput& o, RasterClipVertex& c) const {
        if (!rasterFinite(o.position, 4)) return false;
        for (int i = 0; i < 4; ++i) c.p[i] = o.position[i];
        for (int i = 0; i < kVaryings; ++i) c.v[i] = o.varyings[i];
        c.viewDepth = o.viewDepth;
        return true;
    }

    // A POSITIONT vertex: x, y in pixels, z the depth, w = 1/w. A reciprocal that is not a
    // positive finite number interpolates as 1 (affine), never as a division by zero.
    bool toScreenT(const VertexOutput& o, RasterScreenVertex& s) const {
        // Tests x, y and z only, because a bad fourth component has its own fallback below and
        // need not lose the vertex.
        if (!rasterFinite(o.position, 3)) return false;
        double invW = o.position[3];
        if (!(invW > 0) || !std::isfinite(invW)) invW = 1.0;
        s.x = o.position[0];
        s.y = o.position[1];
        for (int i = 0; i < kVaryings; ++i) s.a[i] = o.varyings[i] * invW;
        s.a[kAttrInvW] = invW;
        // Depth is not scaled by invW like the varyings: it is already a screen-space value and so
        // is linear across the screen.
        s.a[kAttrZ] = o.position[2];
        s.a[kAttrViewDepth] = 0.0;
        return true;
    }

    // Needs w > 0, which the depth clipping or the tests in point establish first. In a 640 x 480
    // viewport at the origin, x = 1, y = 1, w = 2 maps to sx = 1.5 * 320 = 480 and sy = 0.5 * 240
    // = 120; y flips because screen rows grow downwards.
    void divide(const RasterClipVertex& c, RasterScreenVertex& s) const {
        const double invW = 1.0 / c.p[3];
        s.x = vpX_ + (1.0 + c.p[0] * invW) * vpHalfW_;
        s.y = vpY_ + (1.0 - c.p[1] * invW) * vpHalfH_;
        for (int i = 0; i < kVaryings; ++i) s.a[i] = c.v[i] * invW;
        s.a[kAttrInvW] = invW;
        s.a[kAttrZ] = minZ_ + (c.p[2] * invW) * zRange_;
        s.a[kAttrViewDepth] = c.viewDepth * invW;
    }

    // Leaves its result in out and uses a as scratch space, so the caller's input does not survive
    // when clipping happens. The count returned can be below 3.
    static int clipDepth(RasterClipVertex* a, int n, RasterClipVertex* out) {
        // A polygon inside all three planes passes each clip unchanged.
        bool inside = true;
        for (int i = 0; i < n && inside; ++i)
            inside =
                rasterDistNear(a[i]) >= 0 && rasterDistFar(a[i]) >= 0 && rasterDistW(a[i]) >= 0;
        if (inside) {
            std::copy(a, a + n, out);
            return n;
        }
        RasterClipVertex tmp[kRasterMaxPoly];
        // Near and far go first: together they leave 0 <= z <= w, hence w >= 0, and the last plane
        // then only has to remove the sliver where w is all but zero.
        n = rasterClipPolygon(a, n, tmp, rasterDistNear, rasterOnNear);
        if (n < 3) return 0;
        n = rasterClipPolygon(tmp, n, a, rasterDistFar, rasterOnFar);
        if (n < 3) return 0;
        return rasterClipPolygon(a, n, out, rasterDistW, rasterOnW);
    }

    // Clips against the guard band only when a vertex lies beyond it, so that primitives inside
    // it draw exactly as given. The result is left in poly.
    static int clipGuard(RasterScreenVertex* poly, int n, RasterScreenVertex* tmp) {
        bool outside = false;
        for (int i = 0; i < n; ++i)
            for (int plane = 0; plane < 4; ++plane)
                if (!(rasterGuardDist(poly[i], plane) >= 0)) outside = true;
        if (!outside) return n;
        // Each round clips by a low plane into tmp and by the matching high plane back into poly,
        // so the result is always in poly at the end of a round.
        for (int plane = 0; plane < 4 && n >= 3; plane += 2) {
            const auto d0 = [plane](const RasterScreenVertex& v) {
                return rasterGuardDist(v, plane);
            };
            const auto d1 = [plane](const RasterScreenVertex& v) {
                return rasterGuardDist(v, plane + 1);
            };
            const auto on0 = [plane](RasterScreenVertex& v) { rasterOnGuard(v, plane); };
            const auto on1 = [plane](RasterScreenVertex& v) { rasterOnGuard(v, plane + 1); };
            n = rasterClipPolygon(poly, n, tmp, d0, on0);
            if (n < 3) return 0;
            n = rasterClipPolygon(tmp, n, poly, d1, on1);
        }
        return n;
    }

    // Rounds to the nearest sub-pixel step, halves upwards for either sign, so the grid is even
    // across zero. With 256 steps, 10.3 becomes floor(2636.8 + 0.5) = 2637.
    static std::int64_t rasterSnap(double v) {
        return static_cast<std::int64_t>(std::floor(v * static_cast<double>(kSub) + 0.5));
    }

    // Works from the snapped integers from here on, so the winding, the box and the edges all
    // agree on one shape.
    void setupTriangle(const RasterScreenVertex& p0, const RasterScreenVertex& p1,
                       const RasterScreenVertex& p2) {
        const RasterScreenVertex* v[3] = {&p0, &p1, &p2};
        std::int64_t X[3], Y[3];
        for (int i = 0; i < 3; ++i) {
            X[i] = rasterSnap(v[i]->x);
            Y[i] = rasterSnap(v[i]->y);
        }
        // Twice the signed area in squared sub-pixel steps, positive for clockwise since y grows
        // downwards. Pixels (0,0), (10,0), (0,10) snap to multiples of 2560 and give 2560 * 2560 =
        // 6553600.
        std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
        // Catches slivers that snapping collapsed and repeated points left by clipping. It also
        // protects the division by area further down.
        if (area == 0) return;
        const bool clockwise = area > 0;
        // Unknown cull modes draw both faces.
        if (ctx_.cull == D3DCULL_CW && clockwise) return;
        if (ctx_.cull == D3DCULL_CCW && !clockwise) return;
        // Every item is stored clockwise with a positive area, so later steps need only one
        // orientation. The vertex pointers swap along with the coordinates to keep attributes
        // matched to corners; the original facing survives in clockwise.
        if (!clockwise) {
            std::swap(v[1], v[2]);
            std::swap(X[1], X[2]);
            std::swap(Y[1], Y[2]);
            area = -area;
        }
        const std::int64_t minXs = std::min({X[0], X[1], X[2]}),
                           maxXs = std::max({X[0], X[1], X[2]});
        const std::int64_t minYs = std::min({Y[0], Y[1], Y[2]}),
                           maxYs = std::max({Y[0], Y[1], Y[2]});
        // Samples sit at whole pixel positions, so the minimum rounds up and the maximum down. A
        // triangle spanning x = 10.3 to 10.7 gets 11 and 10, an empty range, and is dropped before
        // anything is pushed.
        const std::int64_t minX = std::max<std::int64_t>(rasterCeilDiv(minXs, kSub), ctx_.left);
        const std::int64_t maxX =
            std::min<std::int64_t>(rasterFloorDiv(maxXs, kSub), ctx_.right - 1);
        const std::int64_t minY = std::max<std::int64_t>(rasterCeilDiv(minYs, kSub), ctx_.top);
        const std::int64_t maxY =
            std::min<std::int64_t>(rasterFloorDiv(maxYs, kSub), ctx_.bottom - 1);
        if (minX > maxX || minY > maxY) return;
        RasterItem& item = push();
        item.kind = RasterItemKind::kTriangle;
        item.frontFacing = clockwise;
        for (int i = 0; i < 3; ++i) {
            item.x[i] = X[i];
            item.y[i] = Y[i];
        }
        item.area = area;
        item.invArea = 1.0 / static_cast<double>(area);
        item.minX = static_cast<int>(minX);
        item.maxX = static_cast<int>(maxX);
        item.minY = static_cast<int>(minY);
        item.maxY = static_cast<int>(maxY);
        // l1 = E20 / area, l2 = E01 / area, with Eab(p) = (Xb - Xa)(py - Ya) - (Yb - Ya)(px - Xa)
        // over positions in 1/256 pixel; a step of one pixel moves p by kSub.
        const double s = static_cast<double>(kSub) * item.invArea;
        // For the triangle (0,0), (10,0), (0,10), s = 256 / 6553600 = 1 / 25600, so l1dx = 2560 /
        // 25600 = 0.1: ten steps right take l1 from 0 to 1 at the second corner.
        item.l1dx = -static_cast<double>(Y[0] - Y[2]) * s;
        item.l1dy = static_cast<double>(X[0] - X[2]) * s;
        item.l2dx = -static_cast<double>(Y[1] - Y[0]) * s;
        item.l2dy = static_cast<double>(X[1] - X[0]) * s;
        // The value at a point is a0 + l1 * d1 + l2 * d2. The first corner's weight, 1 - l1 - l2,
        // is implied and needs no storage.
        for (int k = 0; k < kAttrs; ++k) {
            item.a0[k] = v[0]->a[k];
            item.d1[k] = v[1]->a[k] - v[0]->a[k];
            item.d2[k] = v[2]->a[k] - v[0]->a[k];
        }
        if (ctx_.fog) {
            const int k = kAttrViewDepth;
            item.a0[k] = v[0]->a[k];
            item.d1[k] = v[1]->a[k] - v[0]->a[k];
            item.d2[k] = v[2]->a[k] - v[0]->a[k];
        }
    }

    // The reference returned holds only until the next push, which may move the list's storage.
    RasterItem& push() {
        items_->emplace_back();
        return items_->back();
    }

    const RasterContext& ctx_;
    bool pretransformed_;
    double vpX_ = 0, vpY_ = 0, vpHalfW_ = 0, vpHalfH_ = 0, minZ_ = 0, zRange_ = 0;
    platform::CrtVector<RasterItem>* items_ = nullptr;
};

// Primitives set up before they are filled; bounded so that a huge draw does not hold them all.
constexpr std::size_t kRasterBatch = 1024;
constexpr std::uint64_t kRasterSameVertexLimit = 65536;

}  // namespace

void defaultRenderStates(DWORD* states) {
    // Must come first: it gives every state not named below its 0, and the lines after it
    // overwrite the exceptions. The array must have room for D3DRS_COUNT values.
    for (UINT i = 0; i < D3DRS_COUNT; ++i) states[i] = 0;
    states[D3DRS_ZENABLE] = D3DZB_FALSE;
    states[D3DRS_FILLMODE] = D3DFILL_SOLID;
    states[D3DRS_SHADEMODE] = 2;  // Gouraud
    states[D3DRS_ZWRITEENABLE] = 1;
    states[D3DRS_LASTPIXEL] = 1;
    states[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    states[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    states[D3DRS_CULLMODE] = D3DCULL_CCW;
    states[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    states[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    states[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    states[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    states[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    states[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    states[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
    states[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    states[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    states[D3DRS_CLIPPING] = 1;
    states[D3DRS_LIGHTING] = 1;
    states[D3DRS_COLORVERTEX] = 1;
    // Render states are DWORDs, so a float state is carried as its bit pattern rather than as a
    // converted number.
    states[D3DRS_POINTSIZE] = 0x3F800000u;  // 1.0f
    states[D3DRS_MULTISAMPLEANTIALIAS] = 1;
    // One bit per channel: red 1, green 2, blue 4 and alpha 8 add up to 0xF.
    states[D3DRS_COLORWRITEENABLE] = 0xF;
    states[D3DRS_COLORWRITEENABLE1] = 0xF;
    states[D3DRS_COLORWRITEENABLE2] = 0xF;
    states[D3DRS_COLORWRITEENABLE3] = 0xF;
    states[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    states[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    states[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    states[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
}

// Reads the vertex layout and states once, then assembles, shades and sets up primitives in order,
// filling them in batches. ctx, spans and items are locals that the builder and ctx point into, so
// they must stay alive until the last flush.
void draw(const DrawState& state, const DrawCall& call) {
    const RasterLayout layout = detail::rasterReadLayout(state);
    RasterContext ctx;
    if (!detail::rasterDecodeStates(state, ctx)) return;
    // Only transformed vertices through the fixed-function stages have a view depth.
    const Shading& shading = state.shading;
    ctx.fog = shading.fog.active() && !layout.pretransformed && shading.vertexProgram == nullptr &&
              shading.pixelProgram == nullptr;
    // The span plan is optional. If the allocation fails or the states do not suit it, ctx.spans
    // is not set here and the draw carries on without it.
    std::unique_ptr<detail::RasterSpanPlan> spans(new (std::nothrow) detail::RasterSpanPlan);
    if (spans && detail::rasterPlanSpans(ctx, *spans)) ctx.spans = spans.get();

    // Refusing unknown types here lets the default case in the loop below stand for the triangle
    // fan alone.
    switch (call.type) {
        case D3DPT_POINTLIST:
        case D3DPT_LINELIST:
        case D3DPT_LINESTRIP:
        case D3DPT_TRIANGLELIST:
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            break;
        default:
            return;  // an unknown primitive type draws nothing
    }

    // Without indices and with every element read at stride 0, all vertices are one vertex:
    // triangles have no area, and the points and lines, which would all land on one pixel, stop
    // after kRasterSameVertexLimit so that a huge count cannot stall the caller.
    std::uint64_t primitiveCount = call.primitiveCount;
    // Indexed draws are exempt from this check and always run their full count.
    if (!call.indexed) {
        bool sameVertex = true;
        for (const RasterElement& e : layout.slots)
            if (e.present && e.stream < kStreams && state.streams[e.stream].stride != 0)
                sameVertex = false;
        if (sameVertex) {
            if (call.type == D3DPT_TRIANGLELIST || call.type == D3DPT_TRIANGLESTRIP ||
                call.type == D3DPT_TRIANGLEFAN)
                return;
            // A point list of 1000000 such primitives is cut to 65536; smaller counts are
            // unchanged.
            primitiveCount = std::min<std::uint64_t>(primitiveCount, kRasterSameVertexLimit);
        }
    }

    platform::CrtVector<RasterItem> items;
    items.reserve(64);
    RasterVertexSource source{&state, &layout, {}};
    RasterBuilder builder(ctx, state, layout.pretransformed);
    builder.setItems(&items);

    const auto vertexAt = [&](std::uint64_t k, std::int64_t& vi) {
        return detail::rasterVertexNumber(state, call, k, vi);
    };

    // Fills what has been set up and empties the list. Spans must be prepared before the fill, and
    // the fill must be done with the items when it returns, because they are cleared at once.
    // Batches go out in submission order, which blending and depth testing depend on.
    const auto flush = [&] {
        if (items.empty()) return;
        if (ctx.spans != nullptr) detail::rasterSpanPrepare(*spans, items.data(), items.size());
        detail::rasterFillParallel(ctx, items.data(), items.size());
        items.clear();
    };

    for (std::uint64_t prim = 0; prim < primitiveCount; ++prim) {
        std::uint64_t ks[3];
        int nv = 0;
        switch (call.type) {
            case D3DPT_POINTLIST:
                ks[0] = prim;
                nv = 1;
                break;
            case D3DPT_LINELIST:
                ks[0] = 2 * prim;
                ks[1] = 2 * prim + 1;
                nv = 2;
                break;
            case D3DPT_LINESTRIP:
                ks[0] = prim;
                ks[1] = prim + 1;
                nv = 2;
                break;
            case D3DPT_TRIANGLELIST:
                // The third triangle (prim = 2) takes 6, 7 and 8. The arithmetic is 64-bit, so
                // even the largest 32-bit primitive count cannot wrap it.
                ks[0] = 3 * prim;
                ks[1] = 3 * prim + 1;
                ks[2] = 3 * prim + 2;
                nv = 3;
                break;
            case D3DPT_TRIANGLESTRIP:
                // Odd triangles swap their first two vertices to keep the strip's winding.
                ks[0] = (prim & 1) ? prim + 1 : prim;
                ks[1] = (prim & 1) ? prim : prim + 1;
                // Triangle 0 takes (0, 1, 2) and triangle 1 takes (2, 1, 3).
                ks[2] = prim + 2;
                nv = 3;
                break;
            default:
                // Every fan triangle shares vertex 0: prim = 3 takes (0, 4, 5).
                ks[0] = 0;
                ks[1] = prim + 1;
                ks[2] = prim + 2;
                nv = 3;
                break;
        }
        // Copies: a later vertex of the primitive may take an earlier one's cache entry.
        VertexOutput v[3];
        // end means the vertex number itself could not be found; ok turns false when the number
        // was found but the vertex could not be read.
        bool ok = true, end = false;
        for (int i = 0; i < nv; ++i) {
            std::int64_t vi = 0;
            if (!vertexAt(ks[i], vi)) {
                end = true;
                break;
            }
            const VertexOutput* shaded = source.get(vi);
            if (shaded == nullptr)
                ok = false;
            else
                v[i] = *shaded;
        }
        // Past the index buffer every later primitive is too; without indices, a vertex past its
        // stream means every later one is past it as well.
        if (end || (!ok && !call.indexed)) break;
        // With indices, a bad vertex costs only its own primitive, because later indices may point
        // back to readable ones.
        if (!ok) continue;
        if (nv == 3)
            builder.triangle(&v[0], &v[1], &v[2]);
        else if (nv == 2)
            builder.line(&v[0], &v[1]);
        else
            builder.point(&v[0]);
        // Checked after a whole primitive, so a batch can slightly exceed the limit when clipping
        // splits a triangle into several items.
        if (items.size() >= kRasterBatch) flush();
    }
    // Fills the last partial batch, including the primitives gathered before an early break.
    flush();
}

}  // namespace d3d9::raster
