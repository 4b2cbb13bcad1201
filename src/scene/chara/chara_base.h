// The engine's animated model: up to three model objects and any number of named parts sharing
// the main model's skeleton, a motion controller, three transform records, two colour channels
// driven by curves, an oriented bounding box and private copies of its models' material
// parameters. It turns resource handles into ready models on its first update, poses them every
// update and releases everything it took. The scene manager reads and writes the scene fields.
// Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/model/gfx_math.h"
#include "scene/chara/chara_matrix.h"
#include "scene/chara/motion_controller.h"
#include "scene/curve/envelope.h"

namespace mgfx {
class CDX9TexContext;
class CModelData;
class CModelObject;
class CScene;
class CShapeData;
struct S_BONE_OVERRIDE;
struct S_MODEL_MATERIAL;
}  // namespace mgfx

namespace vantor {

class VNResourceHandle;
class VNResourceOid;

// The handles a character is built from (any may be null); the character takes over one
// reference on each.
struct CharacterResourceSet {
    VNResourceHandle* package = nullptr;     // model, texture set, extra data, parts, face data
    VNResourceHandle* models[3] = {};        // used only without a package
    VNResourceHandle* textureSet = nullptr;  // replaces the package's item 1
};

// A private copy of a model's material parameter table: a count, then per material a pointer
// to its list ({count, reserved} then entries), in one block from the engine main heap.
struct MaterialParameterBlock {
    std::uint32_t count;
    std::uint32_t reserved;
    mgfx::S_MODEL_MATERIAL** materials() {
        return reinterpret_cast<mgfx::S_MODEL_MATERIAL**>(this + 1);
    }
};

struct CharacterPart {
    mgfx::CModelObject* model = nullptr;  // owned
    const char* name = nullptr;           // the package item's name
    bool visible = true;
    std::uint32_t renderFlags = 0;
    std::int32_t coordinatorKind = 0;
    MaterialParameterBlock* parameters = nullptr;  // owned
    std::vector<std::array<std::uint8_t, 12>> records;
};

// A local pose override of one bone (48 bytes).
struct BonePose {
    float scale[3];
    std::int32_t bone;
    float rotation[4];  // quaternion
    float translation[4];
};
static_assert(sizeof(BonePose) == 48);

// A found parameter: (material index, entry index); (-1, -1) ends one model's pairs.
struct MaterialParameterRef {
    std::int32_t material;
    std::int32_t entry;
};

struct CharacterBounds {
    Vector4 centre;  // w 0
    float axes[3][4];
    Vector4 halfExtents;  // w 0
};

// Bit i set when the name contains pattern i ("xNS_" .. "River0"); "_xScAlphaTest" also sets
// bit 23 and "_xScAlphaBlend" bit 24.
std::uint32_t renderFlagsOfName(const char* name);
// 1 alpha test (bit 23), 2 alpha blend (24), 3 additive (25), 4 subtractive (26), else 0.
std::int32_t coordinatorKindOfFlags(std::uint32_t flags);

// A copy of the model data's material parameter table (values re-placed: kinds 4 and 7 at the
// end of the block, the others after the tables), which the model data then uses. Null for
// null model data or when the block cannot be had.
MaterialParameterBlock* cloneParameterBlock(mgfx::CModelData* model);

class VNCharacterBase {
public:
    VNCharacterBase();
    VNCharacterBase(const VNCharacterBase&) = delete;
    VNCharacterBase& operator=(const VNCharacterBase&) = delete;

    // ---- Virtual operations ------------------------------------------------------------------
    virtual ~VNCharacterBase();
    // The set-up until active, then the per-update work. scene may be null.
    virtual void update(mgfx::CScene* scene);
    virtual void advance(float dt);
    virtual void updateBones(float frame);
    virtual void updateWorldMatrix();
    virtual void afterWorldMatrix(float /*frame*/) {}
    virtual void setColor(const Vector4& value);
    virtual void setColor2(const Vector4& value);
    virtual void onExtraData() {}
    virtual void onModelsBound() {}
    virtual void onPoseApplied() {}

    // ---- Resources and set-up ------------------------------------------------------------------
    void createModelObject(const CharacterResourceSet& resources);
    bool isLoaded() const;
    void releaseResources();
    void bindShaders(mgfx::CScene* scene);
    void updateBounds();

    // ---- Parent, colours, parts ----------------------------------------------------------------
    void attachToParent(VNCharacterBase* parent, std::int32_t bone);
    void detachFromParent();
    void fadeColor(const Vector4& target, float time, std::int32_t curveId);
    void fadeColor2(const Vector4& target, float time, std::int32_t curveId);
    std::int32_t findPartIndex(const char* text) const;
    void setPartVisible(bool value, const char* text);
    void setPartVisibleByIndex(bool value, std::int32_t index);
    void setPartVisibleIfShown(bool value, const char* text);
    void setPartVisibleIfShownByIndex(bool value, std::int32_t index);
    bool isPartVisible(std::int32_t index) const;

    // ---- Bones and models ----------------------------------------------------------------------
    const Matrix4* getBoneMatrix(std::int32_t bone) const;
    // The main model's world matrix of a bone, to change in place; null when it has no such bone.
    Matrix4* getWritableBoneMatrix(std::int32_t bone);
    const Matrix4* getBoneMatrixOfPart(std::int32_t bone) const;
    void applyBoneOperations(const mgfx::S_BONE_OVERRIDE* records, std::uint32_t count);
    void setBonePose(std::int32_t bone, const Matrix4& local);
    void getModelBounds(Vector4* min, Vector4* max) const;
    const char* getModelName() const;
    mgfx::CDX9TexContext* getLightMapData() const;
    float getBoundsScale() const { return boundsScale; }
    std::int32_t getExtraDataCount() const;
    std::int32_t getCurrentMotionIndex() const { return motionController.current().motion; }
    // The face model: the first part's model, or the main model without parts.
    mgfx::CModelObject* faceModel() const;

    // ---- Transforms ----------------------------------------------------------------------------
    void resetTransforms();
    void getWorldPosition(std::int32_t record, Vector4& out);

    // ---- Material parameters -------------------------------------------------------------------
    void setMaterialParameter(const char* name, const std::int32_t& value);
    void setMaterialParameter(const char* name, const float& value);
    void setMaterialParameterVector3(const char* name, const Vector3& value);
    void setMaterialParameterVector4(const char* name, const Vector4& value);
    void findMaterialParameters(const char* name, std::vector<MaterialParameterRef>& out) const;
    void setMaterialParameterAt(const std::vector<MaterialParameterRef>& list,
                                const std::int32_t& value);
    void setMaterialParameterAtFloat(const std::vector<MaterialParameterRef>& list,
                                     const float& value);
    void setMaterialParameterAtVector3(const std::vector<MaterialParameterRef>& list,
                                       const Vector3& value);
    void setMaterialParameterAtVector4(const std::vector<MaterialParameterRef>& list,
                                       const Vector4& value);
    void cloneMaterialParameters();
    void freeMaterialParameterCopies();

    // ---- Fields --------------------------------------------------------------------------------
    mgfx::CModelObject* modelSlots[3] = {};
    mgfx::CModelObject* model = nullptr;  // slot 0
    std::vector<CharacterPart> parts;
    VNMotionController motionController{this};
    VNCharacterMatrix transforms[3];
    Matrix4 chainMatrices[3] = {};
    bool moved = false;
    CharacterResourceSet resources;
    VNResourceHandle* lightMap = nullptr;
    std::int32_t lightMapValue = 0;
    void* boneBuffer = nullptr;
    std::uint32_t boneBufferUsed = 0;
    std::uint32_t boneBufferSize = 0;
    CharacterBounds bounds{};
    float boundsScale = 1.0f;
    VNCharacterBase* parent = nullptr;
    VNResourceOid* extraData = nullptr;
    VNCurve<Vector4> colorCurve;
    Vector4 color{1.0f, 1.0f, 1.0f, 1.0f};
    VNCurve<Vector4> colorCurve2;
    Vector4 color2{1.0f, 1.0f, 1.0f, 1.0f};
    // Scene fields.
    bool visible = true;
    // Hidden by its owner for a while (a camera too near or too far): not drawn, no shadow.
    bool hidden = false;
    // The owner asks to stay shown through a talk camera's return.
    bool keepVisible = false;
    bool castsShadow = true;
    bool inView = true;
    std::uint32_t cullFlags = 1;  // bit 0 may be culled, bit 1 never culled
    bool bonesFrozen = false;
    bool bindFaceData = true;
    std::int16_t shaderNumber = 0;
    std::uint32_t sceneValue = 0;
    float viewDepth = 0.0f;
    std::uint32_t depthBucket = 0;
    MaterialParameterBlock* parameterCopies[3] = {};
    mgfx::CShapeData* faceData = nullptr;  // not owned; bound to the face model
    std::uint32_t renderFlags = 0;
    std::int32_t coordinatorKind = 0;
    Matrix4 attachMatrix;
    bool active = false;
    bool worldDirty = false;
    std::int32_t parentBone = -1;
    std::int32_t forceVisible = 0;
    std::vector<BonePose> bonePoses;
    std::vector<BonePose> blendBonePoses;  // blended in while a previous motion blends out
};

// Chain matrix n := record n's matrix, times the parent's chain matrix n (computed first).
void composeCharacterMatrixChain(VNCharacterBase& character, std::int32_t n);

// Forwards to the character's motion controller.
void playCharacterMotion(VNCharacterBase& character, std::int32_t motion, float blendTime,
                         float start, float end, bool loop, float speed);

}  // namespace vantor
