// The character's attachments: bone-bound effects, the trail node, riding children, and the
// transform helpers they share.
#include "event/chara/chara_attach.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/modes/core/object_heap.h"
#include "camera/effect/effect_manager.h"
#include "event/chara/chara.h"
#include "event/chara/chara_bones.h"
#include "event/chara/chara_data_table.h"
#include "gfx/model/bone_names.h"
#include "scene/node/engine_node.h"
#include "system/files/resource_objects.h"

namespace {

constexpr const char* kCharaTrailBonePattern = "xxEFF_TRACExx";

// Starting value of the trail outputs. build() leaves it in place for a bone with a negative
// index, or for all bones when there is no model.
Matrix4 charaAttachIdentity() {
    Matrix4 m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

// The quaternion of an orthonormal rotation (rows 0 to 2), the inverse of
// mgfx::composeRotationTranslation.
void charaAttachQuatFromRows(const float* m, float q[4]) {
    // Each branch divides by s, four times the component it takes from the diagonal, so the branch
    // is chosen to keep that component away from zero. A positive trace means w is above 0.5. A
    // quarter turn about z has m[1] = 1, m[4] = -1 and m[10] = 1: trace 1, s = 2.83, w = 0.707, z
    // = 2 / 2.83 = 0.707.
    const float trace = m[0] + m[5] + m[10];
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q[3] = 0.25f * s;
        q[0] = (m[6] - m[9]) / s;
        q[1] = (m[8] - m[2]) / s;
        q[2] = (m[1] - m[4]) / s;
    } else if (m[0] > m[5] && m[0] > m[10]) {
        // Near a half turn w approaches zero and cannot be the divisor, so the largest diagonal
        // entry selects x, y or z instead. A half turn about x has the diagonal 1, -1, -1, which
        // gives s = 4, x = 1 and zero for the rest.
        const float s = std::sqrt(1.0f + m[0] - m[5] - m[10]) * 2.0f;
        q[0] = 0.25f * s;
        q[1] = (m[1] + m[4]) / s;
        q[2] = (m[8] + m[2]) / s;
        q[3] = (m[6] - m[9]) / s;
    } else if (m[5] > m[10]) {
        const float s = std::sqrt(1.0f + m[5] - m[0] - m[10]) * 2.0f;
        q[0] = (m[1] + m[4]) / s;
        q[1] = 0.25f * s;
        q[2] = (m[6] + m[9]) / s;
        q[3] = (m[8] - m[2]) / s;
    } else {
        const float s = std::sqrt(1.0f + m[10] - m[0] - m[5]) * 2.0f;
        q[0] = (m[8] + m[2]) / s;
        q[1] = (m[6] + m[9]) / s;
        q[2] = 0.25f * s;
        q[3] = (m[1] - m[4]) / s;
    }
}

// Rows 0 to 2 scaled to unit length (a zero row stays zero).
Matrix4 charaAttachNormalisedRows(const Matrix4& in) {
    // Starting from a copy keeps the translation in row 3 and the fourth column unchanged.
    Matrix4 out = in;
    for (int row = 0; row < 3; ++row) {
        float* r = &out.m[4 * row];
        const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        if (length > 0.0f) {
            r[0] /= length;
            r[1] /= length;
            r[2] /= length;
        }
    }
    return out;
}

}  // namespace

// ---- Transform helpers ----------------------------------------------------------------------

Matrix4 eulerMatrix(const Vector4& angles, const Vector4& translation) {
    float sx = 0.0f, cx = 1.0f, sy = 0.0f, cy = 1.0f, sz = 0.0f, cz = 1.0f;
    fastSinCos(angles.x, &sx, &cx);
    fastSinCos(angles.y, &sy, &cy);
    fastSinCos(angles.z, &sz, &cz);
    // Row vectors multiply from the left, so x is applied first and z last. With z alone at a
    // quarter turn, row 0 becomes (0, 1, 0): the x axis turns onto y.
    return Matrix4{{cy * cz, cy * sz, -sy, 0.0f,                                    //
                    sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy, 0.0f,  //
                    cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy, 0.0f,  //
                    translation.x, translation.y, translation.z, translation.w}};
}

// Turns v the same way as the y angle of eulerMatrix: a quarter turn takes (0, 0, 1) to (1, 0, 0).
// y and w pass through.
Vector4 rotateAboutY(const Vector4& v, float angle) {
    float s = 0.0f;
    float c = 1.0f;
    fastSinCos(angle, &s, &c);
    return {v.x * c + v.z * s, v.y, v.z * c - v.x * s, v.w};
}

// Matches the z angle of eulerMatrix: a quarter turn takes (1, 0, 0) to (0, 1, 0). z and w pass
// through.
Vector4 rotateAboutZ(const Vector4& v, float angle) {
    float s = 0.0f;
    float c = 1.0f;
    fastSinCos(angle, &s, &c);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z, v.w};
}

Matrix4 blendTransform(const float q1[4], const float q2[4], const Vector4& p1, const Vector4& p2,
                       float t) {
    float q[4];
    // The rotation follows the quaternion blend while the position moves in a straight line: t =
    // 0.25 between x = 0 and x = 8 gives x = 2. t is not clamped here, so callers keep it within 0
    // to 1.
    quatSlerpFast(q, q1, q2, t);
    const float p[3] = {(1.0f - t) * p1.x + t * p2.x, (1.0f - t) * p1.y + t * p2.y,
                        (1.0f - t) * p1.z + t * p2.z};
    Matrix4 out{};
    mgfx::composeRotationTranslation(out.m, q, p);
    return out;
}

Matrix4 interpolateMatrix(const Matrix4& a, const Matrix4& b, float t) {
    float qa[4];
    float qb[4];
    // The quaternion formulas hold for unit rows only. A plain scale of 2 would give trace 6 and w
    // = 1.32 instead of 1, so the scale has to be removed before the conversion.
    charaAttachQuatFromRows(charaAttachNormalisedRows(a).m, qa);
    charaAttachQuatFromRows(charaAttachNormalisedRows(b).m, qb);
    return blendTransform(qa, qb, {a.m[12], a.m[13], a.m[14], 1.0f},
                          {b.m[12], b.m[13], b.m[14], 1.0f}, t);
}

Matrix4 charaEffectNodeWorld(const vantor::VNEffectNode& node) {
    Matrix4 out = node.getLocalMatrix();
    // Without a model or with a negative bone index, the node's own matrix is returned as the
    // world matrix.
    if (node.attachment != nullptr && node.nodeIndex >= 0) {
        Matrix4 bone{};
        node.attachment->getNodeMatrix(static_cast<std::uint32_t>(node.nodeIndex), bone.m);
        // Own matrix first, bone second: with row vectors this places the node's offset in the
        // bone's space. Swapping the operands would apply the offset in the space of the bone
        // matrix's parent.
        mgfx::multiplyMatrix(out.m, out.m, bone.m);
    }
    return out;
}

// ---- Attached effects -----------------------------------------------------------------------

CharaAttachedEffect::~CharaAttachedEffect() { vantor::deleteObject(node); }

void CharaAttachedEffect::start(EffectManager* manager, const CharaEffectParams* newParameters) {
    // Leaving before anything is touched keeps both the running handle and the old parameters when
    // there is no manager.
    if (manager == nullptr) return;
    if (handle >= 0) {
        manager->kill(handle);
        handle = -1;
    }
    if (newParameters != nullptr) {
        CharaEffectParams taken = *newParameters;
        // startAttachedEffect refuses records whose autoStart is 0, so a record that has been
        // given parameters here stays restartable by index.
        taken.autoStart = 1;
        static_cast<CharaEffectParams&>(*this) = taken;
    }
    // Tested after the kill, so passing parameters with a negative number is a way to stop the
    // effect without starting another.
    if (number < 0) return;
    // The stored colour runs from 0 to 255 and the manager is given fractions: 51 becomes 0.2, 255
    // becomes 1.
    const float colourUnit[4] = {colour.x / 255.0f, colour.y / 255.0f, colour.z / 255.0f,
                                 colour.w / 255.0f};
    handle = manager->createAttachedEffect(node, type != 0, number, time, extra, position, rotation,
                                           scale, colourUnit, flagWord == 0 ? 1 : 0);
    if (handle >= 0) manager->applyNow(handle);
}

// Rebuilds the records so that record i belongs to row i of the character's effect table.
// startAttachedEffect, setTrailSource and attachChild take that same index, so the order of the
// rows matters to their callers.
void Chara::buildAttachedEffects() {
    std::vector<const CharaEffectEntry*> rows;
    collectCharaEffects(charaId, rows);
    EffectManager* manager = runEventCommandQuery();
    // Records beyond the rows go, and with them their effects.
    while (attachedEffects.size() > rows.size()) {
        CharaAttachedEffect* surplus = attachedEffects.back();
        if (surplus != nullptr && manager != nullptr && surplus->handle >= 0)
            manager->kill(surplus->handle);
        vantor::deleteObject(surplus);
        attachedEffects.pop_back();
    }
    // Growing pads with null, which the loop below fills. A slot whose record cannot be allocated
    // keeps what it had, so readers of attachedEffects test for null.
    attachedEffects.resize(rows.size(), nullptr);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CharaEffectEntry& row = *rows[i];
        CharaEffectParams block;
        block.type = row.type;
        block.number = row.number;
        block.time = -1.0f;
        block.extra = 0.0f;
        block.position = row.position;
        block.rotation = row.rotation;
        block.scale = row.scale;
        block.colour = row.color;
        block.flagWord = -1;
        // A row without addEffect still gets a record and a node. It is not started with the
        // others, but its node can serve as a trail source or name the bone a child rides on.
        block.autoStart = row.addEffect ? 1 : 0;
        block.followAlpha = row.followAlpha ? 1 : 0;

        auto* record = vantor::newObject<CharaAttachedEffect>();
        if (record == nullptr) continue;
        record->node = vantor::newObject<vantor::VNEffectNode>();
        if (record->node != nullptr) {
            record->node->owner = this;
            record->node->attachment = model;
            record->node->nodeIndex = findBoneIndex(extraData, row.node);
        }
        static_cast<CharaEffectParams&>(*record) = block;
        // The effect of the record replaced still follows its node: it goes first.
        CharaAttachedEffect* old = attachedEffects[i];
        if (old != nullptr && manager != nullptr && old->handle >= 0) manager->kill(old->handle);
        vantor::deleteObject(old);
        attachedEffects[i] = record;
    }
    // Runs once every slot has its new record, and plays those with autoStart set.
    if (manager != nullptr) startAttachedEffects(manager);
}

void Chara::startAttachedEffects(EffectManager* manager) {
    for (CharaAttachedEffect* effect : attachedEffects) {
        if (effect != nullptr && effect->autoStart != 0) effect->start(manager);
    }
}

void Chara::startAttachedEffect(std::int32_t index, EffectManager* manager,
                                const CharaEffectParams* newParameters) {
    if (index < 0 || static_cast<std::size_t>(index) >= attachedEffects.size()) return;
    CharaAttachedEffect* effect = attachedEffects[static_cast<std::size_t>(index)];
    // autoStart is tested on the stored block, before newParameters are looked at, so new
    // parameters cannot start a record that was built with autoStart 0.
    if (effect == nullptr || effect->autoStart == 0) return;
    effect->start(manager, newParameters);
}

void Chara::deleteAttachedEffects() {
    EffectManager* manager = attachedEffects.empty() ? nullptr : runEventCommandQuery();
    for (CharaAttachedEffect* effect : attachedEffects) {
        if (effect == nullptr) continue;
        // The kill comes before the record is deleted, because the record's destructor deletes the
        // node the effect follows.
        if (manager != nullptr && effect->handle >= 0) manager->kill(effect->handle);
        vantor::deleteObject(effect);
    }
    attachedEffects.clear();
}

void Chara::setupAttachments() {
    // One-time setup: once attachmentsReady is set, further calls return here without rebuilding
    // anything.
    if (attachmentsReady != 0) return;
    buildAttachedEffects();
    buildEffectTrace();
    if (boneChains != nullptr) {
        boneChains->setModelId(modelId);
        boneChains->rebuild();
    }
    attachmentsReady = 1;
}

// ---- Trail --------------------------------------------------------------------------------------

void Chara::buildEffectTrace() {
    // An existing trail is kept, so the source and offsets another character has set on it survive
    // a second call.
    if (extraData == nullptr || trail != nullptr) return;
    std::vector<std::pair<std::string, std::int32_t>> found;
    extraData->collectNames(found, kCharaTrailBonePattern);
    std::vector<CharaFollowNode::Bone> bones;
    bones.reserve(found.size());
    for (auto& entry : found) bones.push_back({std::move(entry.first), entry.second});
    // This zero-length step must stay ahead of build(), which reads the model's bone matrices as
    // the first outputs.
    advance(0.0f);
    trail = vantor::newObject<CharaFollowNode>(model, std::move(bones));
    if (trail != nullptr) trail->build();
}

CharaFollowNode::CharaFollowNode(mgfx::CModelObject* modelObject, std::vector<Bone> trailBones)
    : bones(std::move(trailBones)), model(modelObject) {}

void CharaFollowNode::build() {
    outputs.clear();
    history.clear();
    // The sorted position decides how far back in time a bone sits: the first takes the source's
    // present place, the next one spacing earlier, and so on. The comparison is by character, so a
    // name ending in 10 sorts before one ending in 2.
    std::sort(bones.begin(), bones.end(),
              [](const Bone& a, const Bone& b) { return a.name < b.name; });
    outputs.assign(bones.size(), charaAttachIdentity());
    for (std::size_t k = 0; k < bones.size(); ++k) {
        if (model != nullptr && bones[k].index >= 0)
            model->getNodeMatrix(static_cast<std::uint32_t>(bones[k].index), outputs[k].m);
    }
    overrides.assign(bones.size(), mgfx::S_BONE_OVERRIDE{});
}

// Ten seconds of frames at 60 a second.
constexpr std::size_t kCharaTrailMaxSamples = 600;

void CharaFollowNode::update(float dt) {
    // With no source the model receives no overrides from here, and outputs and history stay as
    // they are.
    if (source == nullptr || outputs.empty()) return;
    source->updateWorldMatrix();
    // The time stored with a sample is the step from the next older sample up to this one. The
    // walk below depends on that meaning and on the newest sample being in front.
    history.push_front({dt, charaEffectNodeWorld(*source)});
    // Frames without time add samples the walk below never reaches; the oldest go.
    while (history.size() > kCharaTrailMaxSamples) history.pop_back();

    Matrix4 offset{};
    const float scale3[3] = {offsetScale.x, offsetScale.y, offsetScale.z};
    const float angles[3] = {offsetRotation.x, offsetRotation.y, offsetRotation.z};
    const float move[3] = {offsetPosition.x, offsetPosition.y, offsetPosition.z};
    mgfx::composeMatrixSRT(offset.m, scale3, angles, move);

    // The push above guarantees at least one sample, so this cannot wrap below zero.
    const std::size_t last = history.size() - 1;
    std::size_t e = 0;
    std::size_t lastUsed = last;
    float acc = 0.0f;
    for (std::size_t i = 0; i <= last && e < outputs.size(); ++i) {
        const Sample& sample = history[i];
        // After the addition acc is the age of sample i + 1, the older end of the stretch that
        // ends at sample i.
        acc += sample.time;
        // Output e belongs e x spacing seconds back, and one long frame may hold several. With a
        // frame of 0.25 and spacing 0.1, outputs 0, 1 and 2 all fall in the first stretch, at t =
        // 1, 0.6 and 0.2.
        while (acc > static_cast<float>(e) * spacing) {
            Matrix4 placed{};
            // The oldest sample has no older neighbour to blend with, so its matrix is used as it
            // is.
            if (i == last) {
                placed = history.back().matrix;
            } else {
                // t runs from the older sample (0) to the newer (1). With frames of 0.04 and
                // spacing 0.1, acc passes 0.1 at i = 2 with 0.12, so t = 0.02 / 0.04 = 0.5,
                // halfway between samples 3 and 2.
                const float t = sample.time > 0.0f
                                    ? (acc - static_cast<float>(e) * spacing) / sample.time
                                    : 0.0f;
                placed = interpolateMatrix(history[i + 1].matrix, sample.matrix, t);
            }
            // The offset stands on the left, so it is applied in the source's own space and turns
            // with it along the path.
            mgfx::multiplyMatrix(outputs[e].m, offset.m, placed.m);
            ++e;
            if (e == outputs.size()) {
                // Sample i + 1 is the older end of the last blend and has to survive the trimming
                // below. Later frames only make it older, so nothing beyond it is needed while the
                // spacing stays the same.
                lastUsed = std::min(i + 1, last);
                break;
            }
        }
    }
    // When the recorded path is still too short, the remaining bones gather at its oldest point
    // and spread out as history grows.
    for (; e < outputs.size(); ++e)
        mgfx::multiplyMatrix(outputs[e].m, offset.m, history.back().matrix.m);
    while (history.size() > lastUsed + 1) history.pop_back();

    overrides.resize(bones.size());
    for (std::size_t k = 0; k < bones.size() && k < outputs.size(); ++k) {
        overrides[k].node = static_cast<std::uint16_t>(bones[k].index);
        overrides[k].operation = 3;
        overrides[k].unused = 0;
        overrides[k].matrix = outputs[k].m;
    }
    if (model != nullptr)
        model->applyBoneOverrides(overrides.data(), static_cast<std::uint32_t>(overrides.size()));
}

void Chara::setTrailSource(std::int32_t index, Chara* follower, float spacing,
                           const Vector4& offsetPosition, const Vector4& offsetRotation,
                           const Vector4& offsetScale) {
    // The index selects a record of this character, while the trail that gets the source belongs
    // to follower.
    if (index < 0 || static_cast<std::size_t>(index) >= attachedEffects.size()) return;
    if (follower == nullptr || follower->trail == nullptr) return;
    CharaAttachedEffect* effect = attachedEffects[static_cast<std::size_t>(index)];
    CharaFollowNode& followed = *follower->trail;
    // A borrowed pointer: the node is still owned by this character's record, so the link has to
    // be cleared or replaced before that record is deleted. A null record leaves the trail without
    // a source, and update() then does nothing.
    followed.source = effect != nullptr ? effect->node : nullptr;
    followed.history.clear();
    if (followed.source != nullptr) {
        followed.source->updateWorldMatrix();
        // Seeds the emptied history with the present position at time 0. The first update() then
        // has an older sample to blend from, and the trail grows out of this point instead of the
        // previous source's path.
        followed.history.push_front({0.0f, charaEffectNodeWorld(*followed.source)});
    }
    followed.spacing = spacing;
    followed.offsetPosition = offsetPosition;
    followed.offsetRotation = offsetRotation;
    followed.offsetScale = offsetScale;
}

void Chara::clearTrailSource(Chara* follower) {
    if (follower == nullptr) return;
    // Drops the model's links as well as the trail's source. Spacing and offsets stay until the
    // next setTrailSource.
    if (follower->model != nullptr) {
        follower->model->secondModel = nullptr;
        follower->model->attachNode = -1;
        follower->model->rootMatrix = nullptr;
    }
    if (follower->trail != nullptr) {
        follower->trail->source = nullptr;
        follower->trail->history.clear();
    }
}

// ---- Children -------------------------------------------------------------------------------

void Chara::attachChild(std::int32_t index, Chara* child) {
    if (index < 0 || static_cast<std::size_t>(index) >= attachedEffects.size()) return;
    if (child == nullptr || child == this) return;
    // Attaching the same child again adds no second entry; it merely moves the child to the bone
    // of the new index.
    if (std::find(children.begin(), children.end(), child) == children.end())
        children.push_back(child);
    child->parent = this;
    const CharaAttachedEffect* effect = attachedEffects[static_cast<std::size_t>(index)];
    // A missing record or node falls back to bone 0.
    const std::int32_t bone =
        effect != nullptr && effect->node != nullptr ? effect->node->nodeIndex : 0;
    child->attachToParent(this, bone);
}

void Chara::detachFromParent() {
    if (parent == nullptr) return;
    if (model != nullptr && model->modelData != nullptr) {
        // Writes the last attached world matrix into the character's own transform, so it stays
        // where it was carried instead of jumping back to its earlier position. This happens
        // before the base class detaches and while parent is still set.
        const Matrix4& world = attachMatrix;
        transforms[0].translation = {world.m[12], world.m[13], world.m[14], world.m[15]};
        // Angles of the rotation alone: a scale that differs per axis would bend them.
        transforms[0].rotation = matrixToEulerXYZ(charaAttachNormalisedRows(world));
        for (int row = 0; row < 3; ++row) {
            // The length of each row is the scale along that axis: a row of (0, 2, 0) gives 2.
            const float* r = &world.m[4 * row];
            transforms[0].scale[row] = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        }
        transforms[0].scale[3] = 1.0f;
        moved = true;
    }
    vantor::VNCharacterBase::detachFromParent();
    // The entry in the parent's children list is not touched here; removeChild erases it after
    // this call.
    parent = nullptr;
}

void Chara::removeChild(Chara* child) {
    auto it = std::find(children.begin(), children.end(), child);
    // A character that is not in the list is left alone, even if its parent pointer names this
    // one.
    if (it == children.end()) return;
    if (child != nullptr) child->detachFromParent();
    children.erase(it);
}

void Chara::leaveParent() {
    // Going through the parent clears both sides, the list entry there and the parent pointer
    // here.
    if (parent != nullptr) parent->removeChild(this);
}
