// Shape data: blend shapes (morph targets) for vertex buffers of a model. A shape file holds
// parts; each part animates the positions of one attribute set of the base model with targets
// read from embedded model files. A model object owns one shape vertex table (a copy of its
// model's vertex buffer table with private streams for the animated buffers).
// Plain CResources: one thread at a time.
#pragma once

#include <cstdint>

#include "gfx/model/model_data.h"

namespace mgfx {

// v positions of 16 bytes (x, y, z, 0), aligned to 128 bytes.
struct S_SHAPE_POSITIONS {
    float* positions = nullptr;
    std::uint32_t count = 0;
};

using SShapeVertexTable = S_MODEL_TABLE<S_MODEL_VERTEX_BUFFER>;

class CShapePartData : public CResource {
public:
    static constexpr std::uint32_t kMaxTargets = 64;

    // False when the base positions were prepared already; otherwise extracts them and
    // records the animated buffer and the position offset.
    bool prepareBase(CModelData* base, IMemoryAllocator* allocator,
                     ICreateModelDataCallBack* callback);
    // Writes base + sum of weight x target (weights from 0.05) into the table's animated
    // buffer. Nothing for an unprepared part.
    void blend(SShapeVertexTable* table, const float* weights, std::uint32_t count);

    void onFinalRelease() override;

    IMemoryAllocator* allocator = nullptr;
    S_SHAPE_POSITIONS* base = nullptr;
    S_SHAPE_POSITIONS* targets = nullptr;
    std::uint32_t targetCount = 0;
    std::int32_t bufferIndex = -1;
    std::int32_t word1 = -1;
    std::int32_t positionOffset = -1;
    std::int32_t word2 = -1;
    std::uint16_t attributeSet = 0;
};

class CShapeData : public CResource {
public:
    static constexpr std::uint32_t kMaxParts = 64;

    // A copy of the model's vertex buffer table with private streams for the animated
    // buffers; null on failure.
    SShapeVertexTable* createShapeVertexTable(CModelData* model);
    // Gives the model's vertex buffer table private copies of the streams the shape table
    // animates, so that the two streams an object alternates between are both its own; false
    // when a copy cannot be had (the entries done so far stay private).
    bool privatiseAnimatedStreams(CModelData* model, const SShapeVertexTable* table);
    // Drops one reference on every stream of the table and frees it.
    void releaseShapeVertexTable(SShapeVertexTable* table);

    CShapePartData* part(std::uint32_t i) const { return i < partCount ? parts[i] : nullptr; }

    void onFinalRelease() override;

    IMemoryAllocator* allocator = nullptr;
    CShapePartData** parts = nullptr;
    std::uint32_t partCount = 0;
};

// A shape file from the stream, parts prepared against base when given; null on any fault,
// leaving nothing allocated. Null allocator: the system object's. One reference.
CShapeData* loadShapeData(IInputStream* stream, CModelData* base, CDX9GraphicsDevice* device,
                          IMemoryAllocator* allocator, ICreateModelDataCallBack* callback);

}  // namespace mgfx
