// Model object: bone matrices, overrides, world matrices, node queries and data references.
#include "gfx/model/model_object.h"

#include <cmath>
#include <cstring>

#include "gfx/device/device_resources.h"

namespace mgfx {
namespace {

// Fills a caller-owned array of bone matrices in stages and answers node queries from it.
// updateBoneMatrices or applyPose writes local matrices, applyBoneOverrides edits them, and
// updateWorldMatrices turns them into world matrices in place, so a query sees whatever stage ran
// last. Vectors are rows: translation sits in entries 12 to 14, and a child is multiplied by its
// parent on the right. Bind-matrix queries bypass the array and compose the bone records directly.
// The setters keep the reference counts of the model, shape and texture data that the object
// holds.
constexpr float kModelObjectIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Bound on chained second models in the rest-pose walk (links may form a loop).
constexpr int kModelObjectLinkDepth = 8;

// The skeleton of a record's mesh group with its bone records, or nothing.
struct ModelObjectSkeleton {
    const S_MODEL_SKELETON* skeleton = nullptr;
    const S_MODEL_BONE* bones = nullptr;
    // May be null although valid() is true, because the array belongs to the caller; code that
    // touches the matrices has to test it separately.
    Matrix4* matrices = nullptr;
    std::uint32_t nodes = 0;       // matrices in the caller's array
    std::uint32_t composable = 0;  // bone records that may be composed (never more than nodes)

    // A missing record, mesh group, skeleton or bone array leaves the view empty, so callers need
    // a single valid() test instead of following the links themselves.
    explicit ModelObjectSkeleton(const S_MODEL_OBJECT* record) {
        if (record == nullptr) return;
        const S_MODEL_MESH_GROUP* group = record->meshGroup();
        if (group == nullptr || group->skeleton == nullptr || group->bones == nullptr) return;
        skeleton = group->skeleton;
        bones = group->bones;
        matrices = record->boneMatrices;
        nodes = skeleton->nodeCount;
        // Bounds both the reads of bone records and the writes to the array: 3 nodes with 2 bone
        // records give 2.
        composable = skeleton->boneCount < nodes ? skeleton->boneCount : nodes;
    }
    bool valid() const { return skeleton != nullptr; }
    // The local bone of an index map position, or -1.
    std::int32_t map(std::uint32_t node) const {
        // The signed length is tested before the cast below, since a negative one would turn into
        // a huge unsigned bound.
        if (!valid() || skeleton->mapLength <= 0) return -1;
        if (node >= static_cast<std::uint32_t>(skeleton->mapLength)) return -1;
        // The entry comes back unchecked: it can be -1 or lie past the matrix array, so callers
        // test it against their own bound.
        return skeleton->indexMap()[node];
    }
};

// Without scale the record's scale field is not read at all; callers pass the skeleton's
// hasScale() flag, which holds for the whole skeleton.
void modelObjectLocal(float* out, const S_MODEL_BONE& bone, bool withScale) {
    if (withScale) {
        composeScaleRotationTranslation(out, bone.scale, bone.rotation, bone.translation);
    } else {
        composeRotationTranslation(out, bone.rotation, bone.translation);
    }
}

// Divides rows 0..2 by their lengths and keeps the lengths in entries 3, 7, 11.
void modelObjectNormalise(float* m) {
    for (int r = 0; r < 3; ++r) {
        float* row = m + 4 * r;
        const float length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        // A zero row cannot be divided and stays zero. Its stored length of 0 keeps it zero when
        // the lengths are multiplied back. A row (0, 3, 4) becomes (0, 0.6, 0.8) with 5 kept.
        if (length != 0.0f) {
            row[0] /= length;
            row[1] /= length;
            row[2] /= length;
        }
        row[3] = length;
    }
}

// child x parent on copies without the kept lengths, the child's translation scaled by the
// parent's kept lengths; the child's lengths (times the parent's) go back into its column.
void modelObjectComposeSeparate(float* child, const float* parent) {
    // Taken before child is overwritten by the product. Lengths multiply axis by axis, so a
    // parent's stretch follows the child's own axes and cannot shear it.
    const float kept[3] = {child[3] * parent[3], child[7] * parent[7], child[11] * parent[11]};
    float c[16];
    float p[16];
    std::memcpy(c, child, sizeof c);
    std::memcpy(p, parent, sizeof p);
    // Column 3 must read 0, 0, 0, 1 for an affine product; the lengths stored there would
    // otherwise leak into the result.
    c[3] = c[7] = c[11] = 0.0f;
    c[15] = 1.0f;
    p[3] = p[7] = p[11] = 0.0f;
    p[15] = 1.0f;
    // The parent's rows are unit length here, so its scale has to reach the child's offset by
    // hand: offset (1, 0, 0) under lengths (2, 1, 1) becomes (2, 0, 0).
    c[12] *= parent[3];
    c[13] *= parent[7];
    c[14] *= parent[11];
    multiplyMatrix(child, c, p);
    child[3] = kept[0];
    child[7] = kept[1];
    child[11] = kept[2];
}

// Rest-pose matrix in model space of a local bone of the record, through its second model.
void modelObjectBind(const S_MODEL_OBJECT* record, std::int32_t bone, float* out, int depth) {
    const ModelObjectSkeleton view(record);
    // Checked against the bone records rather than the node count, because this walk reads records
    // and not the matrix array. An unmapped node arrives as -1 and yields the identity.
    if (!view.valid() || bone < 0 || static_cast<std::uint32_t>(bone) >= view.skeleton->boneCount) {
        std::memcpy(out, kModelObjectIdentity, sizeof kModelObjectIdentity);
        return;
    }
    const bool scale = view.skeleton->hasScale();
    modelObjectLocal(out, view.bones[bone], scale);
    std::int32_t current = bone;
    for (;;) {
        const std::int32_t parent = view.bones[current].parent;
        // Parents come first; anything else ends the chain.
        if (parent < 0 || parent >= current) break;
        float local[16];
        modelObjectLocal(local, view.bones[parent], scale);
        multiplyMatrix(out, out, local);
        current = parent;
    }
    // The walk goes on in the second model at the local bone whose index equals the chain's last
    // bone; neither the index map nor the attach node is consulted. The depth limit stops models
    // that link to each other.
    if (record->secondModel != nullptr && depth < kModelObjectLinkDepth) {
        float above[16];
        modelObjectBind(record->secondModel, current, above, depth + 1);
        multiplyMatrix(out, out, above);
    }
}

}  // namespace

CModelObject::~CModelObject() {
    // The qualified name fixes the call to this class's version, as a derived part is already
    // destroyed by now. The extra texture needs its own release because releaseData keeps it.
    CModelObject::releaseData();
    safeRelease(extraTexture);
}

void CModelObject::releaseData() {
    if (shapeData != nullptr) {
        // The table goes back to the shape data that made it, so this must come before the
        // reference to that shape data is dropped.
        if (shapeVertexTable != nullptr) shapeData->releaseShapeVertexTable(shapeVertexTable);
        shapeVertexTable = nullptr;
        safeRelease(shapeData);
    }
    safeRelease(modelData);
    safeRelease(auxiliaryData);
    safeRelease(firstResource);
    safeRelease(secondResource);
    safeRelease(textureSet);
    rootMatrix = nullptr;
    secondModel = nullptr;
}

void CModelObject::setData(CModelData* model, CModelData* auxiliary, CResource* first,
                           CResource* second) {
    // Also drops the texture set, the shape data, the root pointer and the second model link, so
    // those have to be set after this call. The attach node, scale mode and bone matrix pointer
    // stay as they were.
    releaseData();
    if (model != nullptr) model->addRef();
    if (auxiliary != nullptr) auxiliary->addRef();
    if (first != nullptr) first->addRef();
    if (second != nullptr) second->addRef();
    modelData = model;
    auxiliaryData = auxiliary;
    firstResource = first;
    secondResource = second;
}

void CModelObject::setTextureSet(CDX9TexContext* set) {
    // Taking the new reference first keeps the object alive when the same set is passed again and
    // this object holds its last reference.
    if (set != nullptr) set->addRef();
    safeRelease(textureSet);
    textureSet = set;
}

void CModelObject::setExtraTexture(CDX9TexContext* texture) {
    if (texture != nullptr) texture->addRef();
    safeRelease(extraTexture);
    extraTexture = texture;
}

void CModelObject::setShapeData(CShapeData* shape) {
    if (shape != nullptr) shape->addRef();
    // The old table is returned while the old shape data is still referenced; the release below
    // may destroy it.
    if (shapeData != nullptr && shapeVertexTable != nullptr) {
        shapeData->releaseShapeVertexTable(shapeVertexTable);
    }
    shapeVertexTable = nullptr;
    safeRelease(shapeData);
    shapeData = shape;
    // The table is built for the current model data. Without model data there is none, and
    // applyShapeMotion then blends nothing.
    if (shapeData != nullptr && modelData != nullptr) {
        shapeVertexTable = shapeData->createShapeVertexTable(modelData);
        // An instance copy starts out drawing its source's streams; blending into those would
        // change every other copy, so the copy's own table gets private ones first.
        if (shapeVertexTable != nullptr && modelData->source != nullptr &&
            !shapeData->privatiseAnimatedStreams(modelData, shapeVertexTable)) {
            // If private streams cannot be made, the table is given up but the shape data stays
            // held. Shape motions then stop at the null table instead of writing into shared
            // streams.
            shapeData->releaseShapeVertexTable(shapeVertexTable);
            shapeVertexTable = nullptr;
        }
    }
}

void CModelObject::setAuxiliaryData(CModelData* model) {
    if (model != nullptr) model->addRef();
    safeRelease(auxiliaryData);
    auxiliaryData = model;
}

// Rewrites the local matrices from scratch, which is needed before each world update because that
// update overwrites them. Nodes without a bone record keep their old contents.
void CModelObject::updateBoneMatrices() {
    const ModelObjectSkeleton view(this);
    if (!view.valid() || view.matrices == nullptr) return;
    const bool scale = view.skeleton->hasScale();
    for (std::uint32_t k = 0; k < view.composable; ++k) {
        modelObjectLocal(view.matrices[k].m, view.bones[k], scale);
    }
}

void CModelObject::applyPose(const S_MODEL_BONE* pose) {
    const ModelObjectSkeleton view(this);
    if (!view.valid() || view.matrices == nullptr || pose == nullptr) return;
    const bool scale = view.skeleton->hasScale();
    // Runs over the node count, not the bone record count, so the pose buffer must hold a record
    // for each node, including nodes the skeleton has no bone record for.
    for (std::uint32_t k = 0; k < view.nodes; ++k) {
        modelObjectLocal(view.matrices[k].m, pose[k], scale);
    }
}

void CModelObject::applyBoneOverrides(const S_BONE_OVERRIDE* records, std::uint32_t count) {
    const ModelObjectSkeleton view(this);
    if (!view.valid() || view.matrices == nullptr || records == nullptr) return;
    // Records apply in order, and several for one bone build on each other. Applied to local
    // matrices, before updateWorldMatrices, a change also reaches the bone's descendants.
    for (std::uint32_t i = 0; i < count; ++i) {
        const S_BONE_OVERRIDE& record = records[i];
        const std::int32_t bone = view.map(record.node);
        // Skips a record whose node maps to no bone, whose bone lies past the matrix array, or
        // whose matrix is null; the records after it still apply.
        if (bone < 0 || static_cast<std::uint32_t>(bone) >= view.nodes || !record.matrix) continue;
        float* b = view.matrices[bone].m;
        const float* m = record.matrix;
        switch (record.operation) {
            case 0:
                multiplyMatrix(b, b, m);
                break;
            case 1: {
                // A scratch matrix is needed because each row of b is read for three columns.
                // Translation is cleared, so the bone ends up at its parent's origin.
                float r[16];
                for (int row = 0; row < 3; ++row) {
                    for (int col = 0; col < 3; ++col) {
                        r[4 * row + col] = b[4 * row] * m[col] + b[4 * row + 1] * m[4 + col] +
                                           b[4 * row + 2] * m[8 + col];
                    }
                    r[4 * row + 3] = 0.0f;
                }
                r[12] = r[13] = r[14] = 0.0f;
                r[15] = 1.0f;
                std::memcpy(b, r, sizeof r);
                break;
            }
            case 2:
                multiplyMatrix(b, m, b);
                break;
            case 3:
                std::memcpy(b, m, 16 * sizeof(float));
                break;
            case 4:
                // Entry 15 is multiplied too, so M needs a 1 there to keep the matrix affine.
                // Translation (1, 2, 3) with factors (2, 2, 2) becomes (2, 4, 6).
                for (int c = 12; c < 16; ++c) b[c] *= m[c];
                break;
            default:
                break;
        }
    }
}

// Works in place on local matrices, so a second call without refilling them would apply parents
// and root again.
void CModelObject::updateWorldMatrices(const float* root) {
    const ModelObjectSkeleton view(this);
    if (!view.valid() || view.matrices == nullptr) return;

    const ModelObjectSkeleton above(secondModel);
    const float* fixedRoot = nullptr;
    std::int32_t fixedAttach = -1;
    bool attachedPerSegment = false;
    // A second model takes precedence over both the stored root pointer and the argument. A
    // non-negative attach node serves all segments; a negative one lets each segment's root bone
    // name its own attachment.
    if (secondModel != nullptr) {
        if (attachNode >= 0) {
            fixedAttach = above.map(static_cast<std::uint32_t>(attachNode));
        } else {
            attachedPerSegment = true;
        }
    } else if (rootMatrix != nullptr) {
        fixedRoot = rootMatrix;
    } else {
        fixedRoot = root != nullptr ? root : kModelObjectIdentity;
    }
    // A second model's bone matrix, or the identity where the bone is not there.
    auto secondBone = [&above](std::int32_t bone) -> const float* {
        if (bone < 0 || above.matrices == nullptr ||
            static_cast<std::uint32_t>(bone) >= above.nodes) {
            return kModelObjectIdentity;
        }
        return above.matrices[bone].m;
    };

    const bool separate = scaleMode == 1;
    Matrix4* w = view.matrices;
    const std::uint32_t limit = view.composable;
    const std::uint32_t segments = view.skeleton->rootSegments();
    const std::int32_t tableLength = view.skeleton->segmentCount;
    const std::int16_t* table = view.skeleton->segments();
    std::uint32_t next = 0;
    // Bones are consumed in index order: one root bone per segment, then as many followers as its
    // table entry says. A table of {1} makes bone 0 a root and bone 1 its follower; the limit cuts
    // off a larger count.
    for (std::uint32_t s = 0; s < segments && next < limit; ++s) {
        if (static_cast<std::int32_t>(s) >= tableLength) break;
        const std::uint32_t r = next++;
        const float* rootSource = fixedRoot;
        if (secondModel != nullptr) {
            if (attachedPerSegment) {
                const std::int32_t parent = view.bones[r].parent;
                // A negative parent field has bit 31 set and names a node of the second model,
                // mapped after the bit is removed: 0x80000005 is node 5. A non-negative one is
                // that model's bone index directly. The value -1 becomes 0x7FFFFFFF, lies past the
                // map and gives the identity.
                const std::int32_t bone =
                    parent < 0 ? above.map(static_cast<std::uint32_t>(parent) & 0x7FFFFFFFu)
                               : parent;
                rootSource = secondBone(bone);
            } else {
                rootSource = secondBone(fixedAttach);
            }
        }
        if (separate) {
            // Normalising writes into the matrix, and the source may be the shared identity, the
            // caller's root or another object's bone, so a copy is changed instead.
            float rootCopy[16];
            std::memcpy(rootCopy, rootSource, sizeof rootCopy);
            modelObjectNormalise(rootCopy);
            modelObjectNormalise(w[r].m);
            modelObjectComposeSeparate(w[r].m, rootCopy);
        } else {
            multiplyMatrix(w[r].m, w[r].m, rootSource);
        }
        const std::int32_t following = table[s] > 0 ? table[s] : 0;
        for (std::int32_t j = 0; j < following && next < limit; ++j) {
            const std::uint32_t k = next++;
            const std::int32_t parent = view.bones[k].parent;
            // Only an earlier bone can be a parent; anything else stays local.
            if (parent < 0 || static_cast<std::uint32_t>(parent) >= k) {
                // Needed even without a parent: the closing pass multiplies the rows by entries 3,
                // 7 and 11, and a 0 left there would wipe them out.
                if (separate) modelObjectNormalise(w[k].m);
                continue;
            }
            if (separate) {
                modelObjectNormalise(w[k].m);
                // The parent comes earlier and is already in world space, with its lengths still
                // in column 3 for this step to read.
                modelObjectComposeSeparate(w[k].m, w[parent].m);
            } else {
                multiplyMatrix(w[k].m, w[k].m, w[parent].m);
            }
        }
    }
    if (separate) {
        // Lengths go back in after the last child has read its parent. The bound is next because
        // just those matrices were normalised; others hold no lengths in that column.
        for (std::uint32_t k = 0; k < next; ++k) {
            float* m = w[k].m;
            for (int row = 0; row < 3; ++row) {
                const float length = m[4 * row + 3];
                m[4 * row] *= length;
                m[4 * row + 1] *= length;
                m[4 * row + 2] *= length;
                m[4 * row + 3] = 0.0f;
            }
        }
    }
}

namespace {

// The world matrix of a node of the object (bit 31: of its second model), or null.
const float* modelObjectNodeMatrix(const S_MODEL_OBJECT* self, std::uint32_t node) {
    const S_MODEL_OBJECT* record = self;
    // Follows a single link. With no second model the record becomes null, the view is empty and
    // the result is null.
    if ((node & kSecondModelNode) != 0) {
        record = self->secondModel;
        node &= ~kSecondModelNode;
    }
    const ModelObjectSkeleton view(record);
    const std::int32_t bone = view.map(node);
    if (bone < 0 || view.matrices == nullptr || static_cast<std::uint32_t>(bone) >= view.nodes) {
        return nullptr;
    }
    return view.matrices[bone].m;
}

}  // namespace

void CModelObject::getNodeMatrix(std::uint32_t node, float* out) {
    const float* m = modelObjectNodeMatrix(this, node);
    std::memcpy(out, m != nullptr ? m : kModelObjectIdentity, 16 * sizeof(float));
}

void CModelObject::getNodeInverseMatrix(std::uint32_t node, float* out) {
    const float* m = modelObjectNodeMatrix(this, node);
    if (m == nullptr) {
        std::memcpy(out, kModelObjectIdentity, sizeof kModelObjectIdentity);
        return;
    }
    invertAffine(out, m);
}

void CModelObject::multiplyNodeMatrix(std::uint32_t node, float* out, const float* in) {
    const float* m = modelObjectNodeMatrix(this, node);
    if (m == nullptr) {
        // An unmapped node acts as the identity, so the input is passed through; memmove allows
        // the two arrays to overlap.
        if (out != in) std::memmove(out, in, 16 * sizeof(float));
        return;
    }
    multiplyMatrix(out, in, m);
}

const float* CModelObject::getNodeMatrixPointer(std::uint32_t node) {
    return modelObjectNodeMatrix(this, node);
}

const float* CModelObject::getRootMatrix() {
    if (rootMatrix != nullptr) return rootMatrix;
    if (secondModel == nullptr) return nullptr;
    // A non-negative attach node has bit 31 clear, so the query stays within the second model and
    // does not go on to that model's own link.
    const std::uint32_t node = attachNode >= 0 ? static_cast<std::uint32_t>(attachNode) : 0u;
    return modelObjectNodeMatrix(secondModel, node);
}

namespace {

// Palette entries a mesh uses: the joint-map items of its submeshes, a map repeated by the
// next submesh counted once. Unreadable submeshes count nothing.
std::uint64_t modelObjectMeshBones(const CModelData& data, const S_MODEL_MESH& mesh) {
    std::uint64_t bones = 0;
    bool havePrevious = false;
    std::uint32_t previous = 0;
    for (std::uint32_t s = 0; s < mesh.submeshCount; ++s) {
        const std::uint32_t submesh = mesh.submeshes()[s];
        // Skipped submeshes leave previous untouched, so the same map on both sides of one still
        // counts once.
        if (data.submeshes == nullptr || submesh >= data.submeshes->count) continue;
        const S_MODEL_SUBMESH* record = (*data.submeshes)[submesh];
        if (record == nullptr) continue;
        const std::uint32_t map = record->jointMap();
        if (data.jointMaps == nullptr || map >= data.jointMaps->count) continue;
        // Compares neighbours only: with sizes 2 for map 1 and 4 for map 2, the maps 1, 1, 2 give
        // 6, while 1, 2, 1 give 8.
        if (havePrevious && map == previous) continue;
        havePrevious = true;
        previous = map;
        if ((*data.jointMaps)[map] != nullptr) bones += (*data.jointMaps)[map]->count;
    }
    return bones;
}

}  // namespace

std::uint32_t CModelObject::getInstanceBufferSize(std::uint32_t skeleton) const {
    if (modelData == nullptr || modelData->meshGroups == nullptr) return 0;
    const S_MODEL_MESH_GROUP_TABLE* table = modelData->meshGroups;
    if (table->setZero == nullptr || skeleton >= table->setZeroCount) return 0;
    const S_MODEL_MESH_GROUP* group = table->setZero[skeleton];
    if (group == nullptr) return 0;
    const std::uint64_t nodes = group->skeleton != nullptr ? group->skeleton->nodeCount : 0;
    // Palette count: the largest first bone + bone-list size over the group's meshes.
    std::uint64_t palette = 0;
    for (std::uint32_t m = 0; m < group->listOne + group->listTwo; ++m) {
        const S_MODEL_MESH* mesh = group->meshes()[m];
        if (mesh == nullptr) continue;
        const std::uint64_t end = mesh->firstBone() + modelObjectMeshBones(*modelData, *mesh);
        if (end > palette) palette = end;
    }
    const std::uint64_t copies = doublePalette != 0 ? 2 : 1;
    // Both flags must be exactly 1 for six rows per palette entry; a value of 2 counts as not set.
    const std::uint64_t rows = skinning[0] == 1 && skinning[1] == 1 ? 6 : 3;
    // Four 16-byte rows per node plus the palette rows, summed in 64 bits so the range test below
    // sees the true size. With 5 nodes, 9 entries and no flags: (20 + 27) x 16 = 752.
    const std::uint64_t bytes = (nodes * 4 + copies * palette * rows) * 16;
    return bytes > 0xFFFFFFFFu ? 0u : static_cast<std::uint32_t>(bytes);
}

void CModelObject::getNodeBindMatrix(std::uint32_t node, float* out) {
    const S_MODEL_OBJECT* record = this;
    if ((node & kSecondModelNode) != 0) {
        record = secondModel;
        node &= ~kSecondModelNode;
    }
    const ModelObjectSkeleton view(record);
    // Needs no bone matrices, as the result comes from rest-pose records. A null record or
    // unmapped node ends in the identity.
    modelObjectBind(record, view.map(node), out, 0);
}

}  // namespace mgfx
