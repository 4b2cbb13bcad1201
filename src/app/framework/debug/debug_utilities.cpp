// Vector, grid, model, stream, cloth and text helpers of the debug tools.
#include "app/framework/debug/debug_utilities.h"

#include <cmath>
#include <cstring>

#include "gfx/cloth/chara/cloth_records.h"
#include "gfx/device/device_resources.h"
#include "gfx/model/model_data.h"

namespace {

// Corner offsets of a point from the nearest inner corner, with the corner band's size.
struct DebugCornerBand {
    float dx, dy;  // point - corner
    float width, height;
};

float debugFalloffBlend(const S_RECT_FALLOFF& f, float t) {
    return f.outerValue + t * (f.innerValue - f.outerValue);
}

// Falls from the inner value at the corner to the outer value on a quarter ellipse. In a band 4
// wide and 2 high, the offset (3, 0) has d = 3 and e = 4, so t = 0.25; the far corner (4, 2) has d
// = 4.47 beyond e = 3.16 and gets the outer value.
float debugCornerValue(const S_RECT_FALLOFF& f, const DebugCornerBand& c) {
    const float d = std::sqrt(c.dx * c.dx + c.dy * c.dy);
    // Must come before the divisions by d, which have no direction to work with at the corner
    // itself.
    if (d < kDebugCornerEpsilon) return f.innerValue;
    // The distance from the corner, along the point's direction, to the ellipse whose
    // semi-axes are the band's width and height.
    const float ux = c.dx / d / c.width;
    const float uy = c.dy / d / c.height;
    const float e = 1.0f / std::sqrt(ux * ux + uy * uy);
    if (d > e) return f.outerValue;
    return debugFalloffBlend(f, 1.0f - d / e);
}

// acc / total clamped to 0..1; 0 when the total is not positive.
float debugShare(float acc, float total) {
    // Written as a negation so that a NaN total also ends here.
    if (!(total > 0.0f)) return 0.0f;
    const float s = acc / total;
    return s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
}

}  // namespace

// Left and top belong to the rectangle, right and bottom do not, so rectangles that share an edge
// never both hold a point. A rectangle without width or height holds none.
bool debugPointInRect(const S_DEBUG_RECT& rect, float a, float b) {
    return rect.left <= a && a < rect.right && rect.top <= b && b < rect.bottom;
}

// Distance over x, y and z; w is ignored.
float debugDistance(const Vector4& p, const Vector4& q) {
    const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Maps b..c linearly onto d..e without clamping: a = 5 from 0..10 onto 100..200 gives 150. c must
// differ from b, as their difference is the divisor.
float debugRemap(float a, float b, float c, float d, float e) {
    return (a - b) / (c - b) * (e - d) + d;
}

void debugOffsetPoint(Vector4* dst, const Vector4& src, const Vector4& direction, float length) {
    if (!dst) return;
    *dst = {src.x + direction.x * length, src.y + direction.y * length,
            src.z + direction.z * length, src.w};
}

// Divides x, y and z by s, so s = 2 halves the point; s must not be 0. w is kept, and dst may be
// src, because the new value is complete before it is assigned.
void debugScalePoint(Vector4* dst, const Vector4& src, float s) {
    if (!dst) return;
    const float k = 1.0f / s;
    *dst = {src.x * k, src.y * k, src.z * k, src.w};
}

void debugSubtractPoint(Vector4* dst, const Vector4& src, const Vector4& p) {
    if (!dst) return;
    *dst = {src.x - p.x, src.y - p.y, src.z - p.z, src.w};
}

// Finds the runs of entries whose flag bit 0 is clear, as inclusive index pairs. Flags 0, 1, 0, 0
// give {0, 0} and {2, 3}.
std::uint32_t findDebugFreeRuns(const S_DEBUG_RUN_ENTRY* entries, std::uint32_t count,
                                S_DEBUG_RUN* out, std::uint32_t capacity) {
    if (!entries) return 0;
    std::uint32_t runs = 0;
    std::uint32_t i = 0;
    while (i < count) {
        if (entries[i].flags & 1) {
            ++i;
            continue;
        }
        const std::uint32_t first = i;
        while (i + 1 < count && !(entries[i + 1].flags & 1)) ++i;
        // Runs beyond the capacity are still counted, so a call with a null out tells how many
        // slots are needed.
        if (out && runs < capacity) out[runs] = {first, i};
        ++runs;
        ++i;
    }
    return runs;
}

// The share along an axis reaches 1.0 at the last vertex, and right and bottom are exclusive, so a
// rectangle must extend past 1 to hold that vertex.
float rectFalloffValue(const S_RECT_FALLOFF& f, float a, float b) {
    const S_DEBUG_RECT& in = f.inner;
    const S_DEBUG_RECT& out = f.outer;
    if (debugPointInRect(in, a, b)) return f.innerValue;
    if (!debugPointInRect(out, a, b)) return f.outerValue;
    // Which side of the inner rectangle the point lies on, per axis: -1 before, 0 within,
    // 1 after. Inside the outer rectangle a band on a side always has a positive width.
    const int sx = a < in.left ? -1 : (a >= in.right ? 1 : 0);
    const int sy = b < in.top ? -1 : (b >= in.bottom ? 1 : 0);
    // Outside the inner rectangle on both axes means a corner, where the two linear ramps would
    // disagree; the elliptical falloff joins them.
    if (sx != 0 && sy != 0) {
        const float cx = sx < 0 ? in.left : in.right;
        const float cy = sy < 0 ? in.top : in.bottom;
        const float w = sx < 0 ? in.left - out.left : out.right - in.right;
        const float h = sy < 0 ? in.top - out.top : out.bottom - in.bottom;
        return debugCornerValue(f, {a - cx, b - cy, w, h});
    }
    // With outer.left = 0 and inner.left = 4, a = 1 gives t = 0.25, a quarter of the way to the
    // inner value.
    if (sx < 0) return debugFalloffBlend(f, (a - out.left) / (in.left - out.left));
    if (sx > 0) return debugFalloffBlend(f, (out.right - a) / (out.right - in.right));
    if (sy < 0) return debugFalloffBlend(f, (b - out.top) / (in.top - out.top));
    // Only the bottom side is left: a point within the inner rectangle on both axes has already
    // returned.
    return debugFalloffBlend(f, (out.bottom - b) / (out.bottom - in.bottom));
}

bool writeGridWeights(S_GRID_WEIGHT_CHUNK* chunk, const Vector4* vertices,
                      std::uint32_t vertexCount, std::uint32_t columns,
                      const S_RECT_FALLOFF& falloff) {
    // The test for zero columns must stay ahead of the remainder, which would divide by it. A
    // refused chunk keeps its old weights.
    if (!chunk || chunk->tag != kGridWeightTag || !chunk->data || !vertices || columns == 0 ||
        vertexCount % columns != 0 || chunk->count < vertexCount) {
        return false;
    }
    float* weights = chunk->data;
    const std::uint32_t rows = vertexCount / columns;
    // First pass: each vertex's share along its row, kept in its weight slot.
    for (std::uint32_t r = 0; r < rows; ++r) {
        const Vector4* row = vertices + std::size_t{r} * columns;
        float total = 0.0f;
        // The total comes first because each share needs it. Vertices spaced 1 and 3 apart get the
        // shares 0, 0.25 and 1.
        for (std::uint32_t c = 1; c < columns; ++c) total += debugDistance(row[c], row[c - 1]);
        float acc = 0.0f;
        for (std::uint32_t c = 0; c < columns; ++c) {
            if (c > 0) acc += debugDistance(row[c], row[c - 1]);
            weights[std::size_t{r} * columns + c] = debugShare(acc, total);
        }
    }
    // Second pass, per column: the share down the column, then the weight.
    for (std::uint32_t c = 0; c < columns; ++c) {
        auto at = [&](std::uint32_t r) { return std::size_t{r} * columns + c; };
        float total = 0.0f;
        for (std::uint32_t r = 1; r < rows; ++r) {
            total += debugDistance(vertices[at(r)], vertices[at(r - 1)]);
        }
        float acc = 0.0f;
        // The first row has the weight 1 whatever the rectangles say; its row share is overwritten
        // unread.
        weights[at(0)] = 1.0f;
        for (std::uint32_t r = 1; r < rows; ++r) {
            acc += debugDistance(vertices[at(r)], vertices[at(r - 1)]);
            // The slot still holds the row share when it is read as an argument, and receives the
            // final weight afterwards. The passes therefore cannot be swapped.
            weights[at(r)] = rectFalloffValue(falloff, weights[at(r)], debugShare(acc, total));
        }
    }
    return true;
}

bool buildChainSegments(S_DEBUG_SEGMENT* out, const Vector4* nodes, std::uint32_t nodeCount,
                        std::uint32_t nodesPerChain, std::uint32_t chainCount) {
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the
    // check. out must have room for chainCount segments.
    if (!out || !nodes || nodesPerChain == 0 ||
        std::uint64_t{nodesPerChain} * chainCount > nodeCount) {
        return false;
    }
    for (std::uint32_t k = 0; k < chainCount; ++k) {
        const std::uint32_t first = k * nodesPerChain;
        // Chains lie one after another, so with 4 nodes each, chain 2 covers 8 to 11. The stored
        // length is the straight distance between the end nodes, not the path along the chain.
        const std::uint32_t last = first + nodesPerChain - 1;
        out[k] = {first, last, debugDistance(nodes[first], nodes[last])};
    }
    return true;
}

bool buildSegment(S_DEBUG_SEGMENT* out, const Vector4* nodes, std::uint32_t nodeCount,
                  std::uint32_t first, std::uint32_t last) {
    // first may equal last, which gives a length of 0. On failure out is not written.
    if (!out || !nodes || first >= nodeCount || last >= nodeCount) return false;
    *out = {first, last, debugDistance(nodes[first], nodes[last])};
    return true;
}

// Adds or removes 10000 in the low 15 bits of wordC and keeps the top bit. Magnitudes are expected
// to start below 10000, since that is how an added offset is recognised.
void toggleModelDrawPriority(mgfx::CModelData* model, bool on) {
    constexpr std::uint16_t kSign = 0x8000;
    constexpr std::uint16_t kOffset = 10000;
    if (!model || !model->meshGroups) return;
    const mgfx::S_MODEL_MESH_GROUP_TABLE* table = model->meshGroups;
    for (std::uint32_t g = 0; g < table->count; ++g) {
        mgfx::S_MODEL_MESH_GROUP* group = table->groups()[g];
        if (!group) continue;
        const std::uint64_t meshes = std::uint64_t{group->listOne} + group->listTwo;
        for (std::uint64_t m = 0; m < meshes; ++m) {
            mgfx::S_MODEL_MESH* mesh = group->meshes()[m];
            if (!mesh || mesh->drawKind() != 1) continue;
            auto magnitude = static_cast<std::uint16_t>(mesh->wordC & ~kSign);
            // Any offset already there comes off first, so switching on twice does not add it
            // twice: 5 becomes 10005, then 5 and 10005 again. Switching off leaves 5.
            if (magnitude >= kOffset) magnitude = static_cast<std::uint16_t>(magnitude - kOffset);
            if (on) magnitude = static_cast<std::uint16_t>(magnitude + kOffset);
            mesh->wordC = static_cast<std::uint16_t>((mesh->wordC & kSign) | magnitude);
        }
    }
}

// The landed stream lock takes the whole stream; the range is checked against its size.
bool lockDebugStreamRange(mgfx::CDX9VertexStream* stream, std::uint32_t offset, std::uint32_t size,
                          void** out) {
    if (!out) return false;
    *out = nullptr;
    // The sum is taken in 64 bits so that a large offset cannot wrap past the check. A range that
    // ends exactly at the stream's size is accepted.
    if (!stream || !stream->m_buffer || std::uint64_t{offset} + size > stream->m_size) {
        return false;
    }
    // On success the stream stays locked and the caller has to unlock it; on failure nothing is
    // left locked by this call.
    auto* base = static_cast<std::uint8_t*>(stream->lock(1));
    if (!base) return false;
    *out = base + offset;
    return true;
}

void setDebugClothRecords(S_DEBUG_CLOTH_HOLDER* holder, bool on) {
    if (!holder) return;
    for (std::uint32_t l = 0; l < S_DEBUG_CLOTH_HOLDER::kLists; ++l) {
        mgfx::CClothRecordList* const* list = holder->lists[l];
        if (!list) continue;
        for (std::uint32_t i = 0; i < holder->counts[l]; ++i) {
            mgfx::CClothRecordList* cloth = list[i];
            if (!cloth) continue;
            if (on) {
                cloth->registerClothRecord(holder, kDebugClothKey);
            } else {
                // Removal goes by the key alone, so it must be the same key that registration
                // used.
                cloth->removeClothRecords(kDebugClothKey);
            }
        }
    }
}

const char* findDebugString(const char* text, const char* pattern) {
    // strstr requires two valid strings, so null is answered here. The result points into text and
    // is valid only as long as text is.
    if (!text || !pattern) return nullptr;
    return std::strstr(text, pattern);
}
