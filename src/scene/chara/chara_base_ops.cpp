// The character's smaller operations: colours and fades, parent attachment, parts and their
// visibility, bone queries and poses, bounds, names and the render flags of names.
#include <cstring>

#include "gfx/device/device_resources.h"
#include "gfx/model/model_object.h"
#include "scene/chara/chara_base.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_service.h"

namespace vantor {
namespace {

// What a bone query answers for a bone the model cannot give: the identity.
const Matrix4 kCharaIdentityMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// Answers a pointer in every case: a missing object, or a node the object gives no matrix for,
// yields the shared identity, so callers can dereference without a check.
const Matrix4* charaNodeMatrix(mgfx::CModelObject* object, std::uint32_t node) {
    if (object == nullptr) return &kCharaIdentityMatrix;
    const float* m = object->getNodeMatrixPointer(node);
    return m != nullptr ? reinterpret_cast<const Matrix4*>(m) : &kCharaIdentityMatrix;
}

// The position of a pattern is its bit number in the render flags: "xNS_" is bit 0, "_xScAT" bit
// 23, "River0" bit 27. Inserting or reordering entries moves the bits that coordinatorKindOfFlags
// tests.
constexpr const char* kCharaFlagPatterns[] = {
    "xNS_", "xDS_", "xEF_", "xE2_",   "xEV_",   "xCT_",    "xCT2_",   "xCT3_", "xFT_", "xFT2_",
    "xAM_", "xN1_", "xN2_", "xV1_",   "xV2_",   "xV3_",    "xV4_",    "xV5_",  "xBK_", "xGL_",
    "xS1_", "xS2_", "xS3_", "_xScAT", "_xScAB", "_xScAdd", "_xScSub", "River0"};
// The loop in renderFlagsOfName counts to a literal 28, so a longer or shorter table has to fail
// here.
static_assert(sizeof(kCharaFlagPatterns) / sizeof(kCharaFlagPatterns[0]) == 28);

}  // namespace

// Sets one bit for each pattern found anywhere in the name, with case mattering. Several can hit
// at once: "body_xNS__xScAlphaTest" gives bits 0 and 23. A null name gives 0.
std::uint32_t renderFlagsOfName(const char* name) {
    if (name == nullptr) return 0;
    std::uint32_t flags = 0;
    for (std::uint32_t i = 0; i < 28; ++i) {
        if (std::strstr(name, kCharaFlagPatterns[i]) != nullptr) flags |= 1u << i;
    }
    // The long spellings don't contain "_xScAT" or "_xScAB" (after "_xScA" comes "l"), so they
    // need searches of their own, which set the same two bits.
    if (std::strstr(name, "_xScAlphaTest") != nullptr) flags |= 1u << 23;
    if (std::strstr(name, "_xScAlphaBlend") != nullptr) flags |= 1u << 24;
    return flags;
}

// The lowest of bits 23 to 26 wins: a name carrying both alpha test and alpha blend gives 1, not
// 2. Other bits have no influence.
std::int32_t coordinatorKindOfFlags(std::uint32_t flags) {
    if ((flags & (1u << 23)) != 0) return 1;
    if ((flags & (1u << 24)) != 0) return 2;
    if ((flags & (1u << 25)) != 0) return 3;
    if ((flags & (1u << 26)) != 0) return 4;
    return 0;
}

void playCharacterMotion(VNCharacterBase& character, std::int32_t motion, float blendTime,
                         float start, float end, bool loop, float speed) {
    character.motionController.play(motion, blendTime, start, end, loop, speed);
}

// ---- colours

void VNCharacterBase::setColor(const Vector4& value) {
    // The member is kept as well as the material parameter because fadeColor takes it as the start
    // of the next fade.
    color = value;
    setMaterialParameterVector4("atColor", color);
}

void VNCharacterBase::setColor2(const Vector4& value) {
    color2 = value;
    setMaterialParameterVector4("atColor2", color2);
}

// A fade starts from the colour held now, so calling this during a running fade continues from the
// value reached. With no time left to fade, the keys are cleared so that an older fade can't
// overwrite the colour just set.
void VNCharacterBase::fadeColor(const Vector4& target, float time, std::int32_t curveId) {
    if (time <= 0.0f) {
        setColor(target);
        colorCurve.clearKeys();
        return;
    }
    colorCurve.start(curveId, color, target, time);
}

// Same rules as fadeColor, on a separate colour and curve, so both fades can run side by side.
void VNCharacterBase::fadeColor2(const Vector4& target, float time, std::int32_t curveId) {
    if (time <= 0.0f) {
        setColor2(target);
        colorCurve2.clearKeys();
        return;
    }
    colorCurve2.start(curveId, color2, target, time);
}

// ---- parent

void VNCharacterBase::attachToParent(VNCharacterBase* newParent, std::int32_t bone) {
    // Only the pointer is stored, with no reference taken, so the parent has to outlive the
    // attachment or be detached first.
    parent = newParent;
    parentBone = bone;
    if (model != nullptr) {
        // The model is given the address of this character's own attachMatrix, not a copy, so
        // later changes to that matrix reach it without attaching again.
        model->rootMatrix = attachMatrix.m;
        model->attachNode = -1;
    }
}

// Also drops the link to a second model and resets motion playback. Without a model, the parent
// fields are still cleared.
void VNCharacterBase::detachFromParent() {
    if (model != nullptr) {
        model->secondModel = nullptr;
        model->rootMatrix = nullptr;
        model->attachNode = -1;
    }
    motionController.resetPlay();
    parentBone = -1;
    parent = nullptr;
}

// ---- parts

std::int32_t VNCharacterBase::findPartIndex(const char* text) const {
    // The first part whose name contains the text wins, so "cape" finds "cape_xNS_". Parts without
    // a name are passed over.
    if (text == nullptr) return -1;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].name != nullptr && std::strstr(parts[i].name, text) != nullptr)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

// A null text means the character as a whole. A text that matches no part becomes index -1, which
// the index version ignores.
void VNCharacterBase::setPartVisible(bool value, const char* text) {
    if (text == nullptr) {
        visible = value;
        return;
    }
    setPartVisibleByIndex(value, findPartIndex(text));
}

void VNCharacterBase::setPartVisibleByIndex(bool value, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= parts.size()) return;
    parts[static_cast<std::size_t>(index)].visible = value;
}

// Can hide but not reveal: with true, a shown part stays shown and a hidden one stays hidden.
void VNCharacterBase::setPartVisibleIfShown(bool value, const char* text) {
    if (text == nullptr) {
        if (visible) visible = value;
        return;
    }
    setPartVisibleIfShownByIndex(value, findPartIndex(text));
}

void VNCharacterBase::setPartVisibleIfShownByIndex(bool value, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= parts.size()) return;
    CharacterPart& part = parts[static_cast<std::size_t>(index)];
    if (part.visible) part.visible = value;
}

// An index outside the table reads the same as a hidden part.
bool VNCharacterBase::isPartVisible(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= parts.size()) return false;
    return parts[static_cast<std::size_t>(index)].visible;
}

// The first part stands for the face; the main model steps in when there are no parts or the first
// has no model.
mgfx::CModelObject* VNCharacterBase::faceModel() const {
    return !parts.empty() && parts.front().model ? parts.front().model : model;
}

// ---- bones

const Matrix4* VNCharacterBase::getBoneMatrix(std::int32_t bone) const {
    // Negative bones would address the attached model: they are outside this table.
    if (bone < 0) return &kCharaIdentityMatrix;
    return charaNodeMatrix(model, static_cast<std::uint32_t>(bone));
}

// Fails with null instead of the identity: that matrix is shared by all failed queries and must
// not be written.
Matrix4* VNCharacterBase::getWritableBoneMatrix(std::int32_t bone) {
    if (bone < 0 || model == nullptr) return nullptr;
    // The matrix lies in the character's own bone buffer.
    const float* m = model->getNodeMatrixPointer(static_cast<std::uint32_t>(bone));
    return m != nullptr ? reinterpret_cast<Matrix4*>(const_cast<float*>(m)) : nullptr;
}

const Matrix4* VNCharacterBase::getBoneMatrixOfPart(std::int32_t bone) const {
    // The top bit addresses the model attached to the main model.
    return charaNodeMatrix(model, static_cast<std::uint32_t>(bone));
}

void VNCharacterBase::applyBoneOperations(const mgfx::S_BONE_OVERRIDE* records,
                                          std::uint32_t count) {
    if (model == nullptr || records == nullptr) return;
    model->applyBoneOverrides(records, count);
}

// Splits the matrix into scale, Euler angles and translation and stores the rotation as a
// quaternion. No model is needed, and the bone number isn't checked against one.
void VNCharacterBase::setBonePose(std::int32_t bone, const Matrix4& local) {
    Vector4 scale{};
    Vector4 angles{};
    Vector4 translation{};
    decomposeMatrix(local, scale, angles, translation);
    const Vector4 q = quaternionFromEuler(angles);
    BonePose pose{};
    pose.scale[0] = scale.x;
    pose.scale[1] = scale.y;
    pose.scale[2] = scale.z;
    pose.bone = bone;
    pose.rotation[0] = q.x;
    pose.rotation[1] = q.y;
    pose.rotation[2] = q.z;
    pose.rotation[3] = q.w;
    pose.translation[0] = translation.x;
    pose.translation[1] = translation.y;
    pose.translation[2] = translation.z;
    pose.translation[3] = translation.w;
    // An existing entry is overwritten in place, so there is at most one pose per bone and the
    // order of the others holds.
    for (BonePose& entry : bonePoses) {
        if (entry.bone == bone) {
            entry = pose;
            return;
        }
    }
    bonePoses.push_back(pose);
}

// ---- bounds

void VNCharacterBase::getModelBounds(Vector4* min, Vector4* max) const {
    // Any part at all takes precedence over the main model; if that source has no data, both
    // corners come out as zero.
    const mgfx::CModelObject* source = !parts.empty() ? parts.front().model : model;
    const mgfx::CModelData* data = source != nullptr ? source->modelData : nullptr;
    if (min != nullptr) {
        *min = data != nullptr
                   ? Vector4{data->boundsA[0], data->boundsA[1], data->boundsA[2], data->boundsA[3]}
                   : Vector4{0, 0, 0, 0};
    }
    if (max != nullptr) {
        *max = data != nullptr
                   ? Vector4{data->boundsB[0], data->boundsB[1], data->boundsB[2], data->boundsB[3]}
                   : Vector4{0, 0, 0, 0};
    }
}

// Builds an oriented box from the model's corners. For (0, -1, -1) to (2, 1, 1) at scale 3, the x
// half extent is (2 - 1) * 3 + 1 = 4. The added 1 keeps a box of no size from vanishing.
void VNCharacterBase::updateBounds() {
    if (model == nullptr || model->modelData == nullptr) return;
    Vector4 min{};
    Vector4 max{};
    getModelBounds(&min, &max);
    const VNCharacterMatrix& placement = transforms[0];
    const Matrix4 r =
        matrixRotationXYZ(placement.rotation.x, placement.rotation.y, placement.rotation.z);
    const float c[3] = {(min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f, (min.z + max.z) / 2.0f};
    // The first scale component serves all three axes, and it affects the extents only: the centre
    // offset below is rotated but not scaled.
    const float s = boundsScale * placement.scale[0];
    const float hi[3] = {max.x, max.y, max.z};
    float half[3];
    float centre[3];
    for (int k = 0; k < 3; ++k) {
        half[k] = (hi[k] - c[k]) * s + 1.0f;
        // Row vector times matrix, so the rows of r are the box's axes, as copied below.
        const float rotated = c[0] * r(0, k) + c[1] * r(1, k) + c[2] * r(2, k);
        centre[k] = placement.translation.data()[k] + rotated;
    }
    bounds.centre = Vector4{centre[0], centre[1], centre[2], 0.0f};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) bounds.axes[row][col] = r(row, col);
    }
    bounds.halfExtents = Vector4{half[0], half[1], half[2], 0.0f};
}

// ---- names and data

const char* VNCharacterBase::getModelName() const {
    // Reads the first model slot only; the name of a model inside a package isn't looked up.
    return resources.models[0] != nullptr ? resources.models[0]->name().c_str() : nullptr;
}

mgfx::CDX9TexContext* VNCharacterBase::getLightMapData() const {
    // A handle whose resource is of another type, or not there yet, gives null through the cast.
    return lightMap != nullptr ? dynamic_cast<mgfx::CDX9TexContext*>(lightMap->get()) : nullptr;
}

std::int32_t VNCharacterBase::getExtraDataCount() const {
    return extraData != nullptr ? static_cast<std::int32_t>(extraData->size()) : 0;
}

}  // namespace vantor
