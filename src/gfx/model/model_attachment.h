// The node-matrix interface that model objects, cameras and effect containers share, and the
// model record that model objects link to.
//
// A node index is 32 bits: bit 31 selects the attached second model, bits 0..30 index the
// skeleton's index map, which gives the local bone number or -1.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

namespace mgfx {

class CModelData;
struct S_MODEL_MESH_GROUP;

constexpr std::uint32_t kSecondModelNode = 0x80000000u;

class IModelAttachment {
public:
    virtual ~IModelAttachment() = default;
    // The node's world matrix.
    virtual void getNodeMatrix(std::uint32_t node, float* out) = 0;
    virtual void getNodeInverseMatrix(std::uint32_t node, float* out) = 0;
    // out = in x the node's world matrix.
    virtual void multiplyNodeMatrix(std::uint32_t node, float* out, const float* in) = 0;
    // The node's rest-pose matrix in model space.
    virtual void getNodeBindMatrix(std::uint32_t node, float* out) = 0;
    // The node's live world matrix, or null.
    virtual const float* getNodeMatrixPointer(std::uint32_t node) = 0;
};

// The record other model objects link to.
struct S_MODEL_OBJECT {
    std::uint32_t groupIndex = 0;  // into the mesh group pointer array, from the first set-0 group
    std::uint32_t word = 0;        // cleared at construction, not used here
    CModelData* modelData = nullptr;  // one reference held
    Matrix4* boneMatrices = nullptr;  // the group's node-count matrices, owned by the caller
    S_MODEL_OBJECT* secondModel = nullptr;

    // The selected mesh group, or null without model data, groups or with the index past them.
    S_MODEL_MESH_GROUP* meshGroup() const;
};

}  // namespace mgfx
