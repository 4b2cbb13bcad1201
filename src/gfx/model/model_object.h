// Model object: one placed, animated copy of a model data. It selects a mesh group (and
// through it a skeleton), fills a caller-owned array of the group's node-count bone matrices
// (local matrices from the rest pose or a pose, caller overrides, then world matrices under a
// root matrix or a node of a second model) and answers node-matrix queries.
//
// Nodes that map to no bone (index past the map, map entry -1, bit 31 without a second model)
// answer the identity, and null for the pointer query. Only the skeleton's bone records are
// composed; a segment table that asks for more bones than exist stops there. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/model/model_attachment.h"
#include "gfx/model/model_data.h"
#include "gfx/model/model_draw.h"
#include "gfx/model/shape_data.h"

namespace mgfx {

class CMotionData;
class CSceneContext;

// A caller's change to one bone matrix B with matrix M.
struct S_BONE_OVERRIDE {
    std::uint16_t node;      // index map position (no bit 31)
    std::uint8_t operation;  // 0 B x M, 1 rotation parts only, 2 M x B, 3 M, 4 scale translation
    std::uint8_t unused;
    const float* matrix;  // 16 floats
};

class CModelObject : public S_MODEL_OBJECT, public IModelAttachment {
public:
    CModelObject() = default;
    ~CModelObject() override;
    CModelObject(const CModelObject&) = delete;
    CModelObject& operator=(const CModelObject&) = delete;

    void getNodeMatrix(std::uint32_t node, float* out) override;
    void getNodeInverseMatrix(std::uint32_t node, float* out) override;
    void multiplyNodeMatrix(std::uint32_t node, float* out, const float* in) override;
    void getNodeBindMatrix(std::uint32_t node, float* out) override;
    const float* getNodeMatrixPointer(std::uint32_t node) override;
    // Drops every reference (model data, auxiliary data, both resources, the texture set,
    // shape data with its vertex table) and clears the root pointer and the second model link.
    virtual void releaseData();

    // Bone matrices from the skeleton's rest pose.
    void updateBoneMatrices();
    // Bone matrices from a pose buffer of node-count records.
    void applyPose(const S_MODEL_BONE* pose);
    void applyBoneOverrides(const S_BONE_OVERRIDE* records, std::uint32_t count);
    // Local bone matrices to world matrices in place; a null root means the identity.
    void updateWorldMatrices(const float* root);
    // The root matrix when set; else, with a second model, its matrix of the attach node (node
    // 0 when the attach node is -1); else null. Null too where that node has no matrix.
    const float* getRootMatrix();
    // Bytes of per-instance matrices for set-0 group `skeleton`: 0 past the set-0 groups, else
    // (node count x 4 + (doublePalette ? 2 : 1) x palette count x (both skinning flags 1 ? 6 :
    // 3)) x 16. The palette count is the largest first bone + bone-list size over the group's
    // meshes; 0 also when the size does not fit 32 bits.
    std::uint32_t getInstanceBufferSize(std::uint32_t skeleton) const;

    // Releases the old data, then holds a reference on each non-null argument.
    void setData(CModelData* model, CModelData* auxiliary, CResource* first, CResource* second);
    // Swaps the shape data and makes this object's shape vertex table for the model data; an
    // instance copy's animated streams are replaced by private ones, so copies animate apart.
    void setShapeData(CShapeData* shape);
    void setAuxiliaryData(CModelData* model);
    // Holds a reference on the new set (may be null) and drops the old one.
    void setTextureSet(CDX9TexContext* set);
    // The same for the extra texture (a water part's stream texture); kept by releaseData and
    // setData, dropped with the object.
    void setExtraTexture(CDX9TexContext* texture);
    // Blends the shape part the motion names with the motion's weights at time x and hands the
    // freshly blended stream to the model data (shape-weight motions only).
    void applyShapeMotion(const CMotionData* motion, float x);

    CResource* firstResource = nullptr;  // set by the owner
    CModelData* auxiliaryData = nullptr;
    CResource* secondResource = nullptr;  // set by the owner
    std::uint32_t unusedWord = 0;
    std::uint32_t clearedWords[2] = {};
    CShapeData* shapeData = nullptr;
    SShapeVertexTable* shapeVertexTable = nullptr;
    std::uint8_t ownerFlags = 0;
    std::uint8_t scaleMode = 0;  // 1: separate scale
    std::uint8_t moreOwnerFlags[2] = {};
    std::int32_t attachNode = -1;
    const float* rootMatrix = nullptr;
    std::uint32_t clearedWord = 0;

    // Read by drawing; set by the owner. Only the texture set holds a reference.
    CSceneContext* lightContext = nullptr;
    CDX9TexContext* textureSet = nullptr;
    const void* parameterOverride = nullptr;  // values for kind-2 material parameters
    // This frame's light-map binding; its coordinator allocates and frees it.
    S_MODEL_LIGHTMAP_BINDING* lightMapBinding = nullptr;
    void* instanceTable = nullptr;
    IModelInstancing* instancing = nullptr;
    S_MODEL_DRAW_WORDS drawWords{};
    std::uint32_t materialWords[2] = {};
    std::uint8_t materialIndex = 0;
    std::uint8_t skinning[2] = {};  // wide-palette flags
    std::uint8_t doublePalette = 0;
    std::uint8_t stateBytes[3] = {};
    const S_MODEL_EXTRA_STREAM* extraStreams = nullptr;
    std::uint32_t extraStreamCount = 0;
    CDX9TexContext* extraTexture = nullptr;  // one reference held
};

}  // namespace mgfx
