// Small vector, grid, model and text helpers of the debug tools, and the index,name table
// reader. Nothing in the game's flow calls them; development code and tests do.
//
// Points are Vector4 (x, y, z used, w carried). Every function checks its pointers and counts
// and writes only inside what it is given. Any thread, one caller per output.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/model/gfx_math.h"

namespace mgfx {
class CClothRecordList;
class CDX9VertexStream;
class CModelData;
}  // namespace mgfx

// {x0, y0, x1, y1}: left and top inclusive, right and bottom exclusive.
struct S_DEBUG_RECT {
    float left, top, right, bottom;
};

// x0 <= a < x1 and y0 <= b < y1.
bool debugPointInRect(const S_DEBUG_RECT& rect, float a, float b);
// Euclidean distance over x, y, z.
float debugDistance(const Vector4& p, const Vector4& q);
// (a - b) / (c - b) x (e - d) + d.
float debugRemap(float a, float b, float c, float d, float e);
// dst = src + direction x length; dst = src x (1 / s); dst = src - p. Over x, y, z; w of src.
void debugOffsetPoint(Vector4* dst, const Vector4& src, const Vector4& direction, float length);
void debugScalePoint(Vector4* dst, const Vector4& src, float s);
void debugSubtractPoint(Vector4* dst, const Vector4& src, const Vector4& p);

// A 32-byte entry whose bit 0 of byte 24 marks it as taken.
struct S_DEBUG_RUN_ENTRY {
    std::uint8_t data[24];
    std::uint8_t flags;
    std::uint8_t reserved[7];
};
static_assert(sizeof(S_DEBUG_RUN_ENTRY) == 32);
struct S_DEBUG_RUN {
    std::uint32_t first, last;  // inclusive indices
};
// The number of maximal runs of entries whose bit is clear; the first `capacity` runs are
// written to out (none when out is null).
std::uint32_t findDebugFreeRuns(const S_DEBUG_RUN_ENTRY* entries, std::uint32_t count,
                                S_DEBUG_RUN* out, std::uint32_t capacity);

// The inner value inside the inner rectangle, the outer value outside the outer one, a linear
// blend across the four side bands, and an elliptic blend around each inner corner (the inner
// value within kDebugCornerEpsilon of the corner).
struct S_RECT_FALLOFF {
    S_DEBUG_RECT outer;
    S_DEBUG_RECT inner;
    float outerValue;
    float innerValue;
};
inline constexpr float kDebugCornerEpsilon = 0.0011920929f;
float rectFalloffValue(const S_RECT_FALLOFF& falloff, float a, float b);

// A weight chunk: tag, room in floats, data.
inline constexpr std::uint32_t kGridWeightTag = 0x424C5730;  // "BLW0"
struct S_GRID_WEIGHT_CHUNK {
    std::uint32_t tag;
    std::uint32_t count;
    float* data;
};
// One weight per vertex of a grid of `columns` vertices a row (vertex i at row i / columns):
// 1.0 on the first row, otherwise the fall-off at (length along the row, length down the
// column), each as a share of its total, clamped to 0..1. False, writing nothing, for another
// tag, too little room, no columns or a count that is not whole rows.
bool writeGridWeights(S_GRID_WEIGHT_CHUNK* chunk, const Vector4* vertices,
                      std::uint32_t vertexCount, std::uint32_t columns,
                      const S_RECT_FALLOFF& falloff);

// Two linked nodes and the distance between them.
struct S_DEBUG_SEGMENT {
    std::uint32_t first, last;
    float length;
};
// Segment k links the first and last node of chain k (chains of nodesPerChain nodes in a row);
// false, writing nothing, when the chains need more nodes than given or a chain is empty.
bool buildChainSegments(S_DEBUG_SEGMENT* out, const Vector4* nodes, std::uint32_t nodeCount,
                        std::uint32_t nodesPerChain, std::uint32_t chainCount);
// False, writing nothing, for a node outside the array.
bool buildSegment(S_DEBUG_SEGMENT* out, const Vector4* nodes, std::uint32_t nodeCount,
                  std::uint32_t first, std::uint32_t last);

// For every draw-group entry of kind 1: the low 15 bits of its priority word lose 10000 when
// at least 10000 and gain 10000 when on; bit 15 (the sign) is kept.
void toggleModelDrawPriority(mgfx::CModelData* model, bool on);

// The address of [offset, offset + size) inside the locked stream, through the stream's lock;
// null (and false) without a stream buffer or outside the stream. Unlock with the stream.
bool lockDebugStreamRange(mgfx::CDX9VertexStream* stream, std::uint32_t offset, std::uint32_t size,
                          void** out);

// The cloth objects of a record, in five lists.
struct S_DEBUG_CLOTH_HOLDER {
    static constexpr std::uint32_t kLists = 5;
    mgfx::CClothRecordList* const* lists[kLists];
    std::uint32_t counts[kLists];
};
inline constexpr std::int32_t kDebugClothKey = 1;
// On: every cloth object of the lists registers the holder under key 1; off: drops key 1.
void setDebugClothRecords(S_DEBUG_CLOTH_HOLDER* holder, bool on);

// First occurrence of pattern in text (text itself for an empty pattern); null when absent.
const char* findDebugString(const char* text, const char* pattern);

// ---- index,name tables

// 36 bytes: the number before the comma and the text after it, cut to 31 characters.
struct S_INDEX_NAME {
    std::int32_t index;
    char name[32];
};
static_assert(sizeof(S_INDEX_NAME) == 36);

// Lines end at CR or LF; empty lines, lines starting with ';' and lines without a comma are
// skipped. The index reads as atoi does (leading blanks, a sign, digits), saturating at the
// 32-bit range. Stops and answers false when a record is due while count + 1 has reached the
// capacity; true when every line was read. *count starts at 0.
bool parseIndexNameText(const char* text, std::size_t size, S_INDEX_NAME* records,
                        std::uint32_t capacity, std::uint32_t* count);
// The same over a file of the graphics library's file system; false too when the file cannot
// be opened or read whole.
bool readIndexNameFile(const char* path, S_INDEX_NAME* records, std::uint32_t capacity,
                       std::uint32_t* count);
