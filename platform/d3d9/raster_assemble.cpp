// The rasteriser's primitive assembly as vertex lists, for back ends that draw the same
// primitives elsewhere: the rules of draw in raster.cpp, without shading.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/raster.h"
#include "platform/d3d9/raster_setup.h"

namespace d3d9::raster {

namespace {

// Caps the list when every vertex of a call is the same: with no stride to move through the
// stream, the caller's primitive count alone would set how much is stored.
constexpr std::uint64_t kAssembleSameVertexLimit = 65536;

}  // namespace

// Discards what out.vertices held. An unknown primitive type returns with the list empty and
// out.kind as the caller left it.
void assembleVertices(const DrawState& state, const DrawCall& call, AssembledVertices& out) {
    out.vertices.clear();
    const detail::RasterLayout layout = detail::rasterReadLayout(state);
    out.pretransformed = layout.pretransformed;
    int nv = 3;
    switch (call.type) {
        case D3DPT_POINTLIST:
            out.kind = PrimitiveKind::kPoints;
            nv = 1;
            break;
        case D3DPT_LINELIST:
        case D3DPT_LINESTRIP:
            out.kind = PrimitiveKind::kLines;
            nv = 2;
            break;
        case D3DPT_TRIANGLELIST:
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            out.kind = PrimitiveKind::kTriangles;
            break;
        default:
            return;
    }
    std::uint64_t primitiveCount = call.primitiveCount;
    if (!call.indexed) {
        // Stays true when no present element steps through a stream, so all vertices coincide.
        // Triangles then have no area and give an empty list, while points and lines still count.
        bool sameVertex = true;
        for (const detail::RasterElement& e : layout.slots)
            if (e.present && e.stream < kStreams && state.streams[e.stream].stride != 0)
                sameVertex = false;
        if (sameVertex) {
            if (nv == 3) return;
            primitiveCount = std::min<std::uint64_t>(primitiveCount, kAssembleSameVertexLimit);
        }
    }
    const auto vertexAt = [&](std::uint64_t k, std::int64_t& vi) {
        return detail::rasterVertexNumber(state, call, k, vi);
    };
    for (std::uint64_t prim = 0; prim < primitiveCount; ++prim) {
        std::uint64_t ks[3];
        switch (call.type) {
            case D3DPT_POINTLIST:
                ks[0] = prim;
                break;
            case D3DPT_LINELIST:
                ks[0] = 2 * prim;
                ks[1] = 2 * prim + 1;
                break;
            case D3DPT_LINESTRIP:
                ks[0] = prim;
                ks[1] = prim + 1;
                break;
            case D3DPT_TRIANGLELIST:
                ks[0] = 3 * prim;
                ks[1] = 3 * prim + 1;
                ks[2] = 3 * prim + 2;
                break;
            case D3DPT_TRIANGLESTRIP:
                // Odd strip triangles swap their first two vertices to keep the winding of the
                // even ones: primitive 1 becomes 2, 1, 3, so culling treats the whole strip alike.
                ks[0] = (prim & 1) ? prim + 1 : prim;
                ks[1] = (prim & 1) ? prim : prim + 1;
                ks[2] = prim + 2;
                break;
            default:
                ks[0] = 0;
                ks[1] = prim + 1;
                ks[2] = prim + 2;
                break;
        }
        VertexInput v[3] = {};
        bool ok = true, end = false;
        for (int i = 0; i < nv; ++i) {
            std::int64_t vi = 0;
            if (!vertexAt(ks[i], vi)) {
                end = true;
                break;
            }
            // The sign is tested before the cast, which would turn a negative number into a huge
            // unsigned one.
            if (vi < 0 || !detail::rasterFetch(state, layout, static_cast<std::uint64_t>(vi), v[i]))
                ok = false;
        }
        // Without indices the vertex numbers only rise, so one failed fetch ends the call. With
        // indices a later primitive may be valid again, so only the current one is dropped.
        // Primitives already stored stay.
        if (end || (!ok && !call.indexed)) break;
        if (!ok) continue;
        out.vertices.insert(out.vertices.end(), v, v + nv);
    }
}

}  // namespace d3d9::raster
