// The character's reference points, directions, look-at, face bindings, facial layers, colour
// and attached-effect operations.
#include <cmath>

#include "camera/effect/effect_manager.h"
#include "event/chara/chara.h"
#include "event/chara/chara_weapon_holder.h"

// ---- Model hooks ------------------------------------------------------------------------------

void Chara::onModelCreated() {}

void Chara::onPartsBound() {
    if (weaponHolder != nullptr) weaponHolder->rebuild();
}

void Chara::onResourcesLoaded() {}

void Chara::updateFaceLookUV() {}

void Chara::ensurePakaPakaVisible(std::int32_t group) { (void)group; }

void Chara::setColor(const Vector4& value) {
    vantor::VNCharacterBase::setColor(value);
    if (EffectManager* manager = attachedEffects.empty() ? nullptr : runEventCommandQuery()) {
        for (CharaAttachedEffect* effect : attachedEffects) {
            if (effect == nullptr || effect->followAlpha == 0 || effect->handle < 0) continue;
            if (EffectObject* object = manager->getEffect(effect->handle))
                object->setAlpha(value.w);
        }
    }
    castsShadow = value.w > 0.0f;
}

// ---- Reference points and directions ------------------------------------------------------------

Vector4 Chara::getReferencePoint(std::int32_t kind) {
    (void)kind;
    return transforms[0].translation;
}

Vector4 Chara::directionTo(const Vector4& position) {
    (void)position;
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

Vector4 Chara::yawTo(const Vector4& position) {
    (void)position;
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

Vector4 Chara::lookAnglesTo(const Vector4& position) {
    (void)position;
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

Vector4 Chara::rotateVector(const Vector4& vector) const { return vector; }

// ---- Look-at ------------------------------------------------------------------------------------

void Chara::setLookAngles(const Vector4& angles) { (void)angles; }

void Chara::setLookTgtCurve(const Vector4& target, float factor, std::int32_t curve) {
    (void)target;
    (void)factor;
    (void)curve;
}

bool Chara::setLookFollowTarget(std::int32_t kind, std::int32_t id, std::int32_t point,
                                const Vector4& offset, float gain, float damping, float snap) {
    (void)kind;
    (void)id;
    (void)point;
    (void)offset;
    (void)gain;
    (void)damping;
    (void)snap;
    return false;
}

void Chara::resetLookAt() {}

void Chara::updateLookAt(float dt) { (void)dt; }

const Matrix4* Chara::getLookBoneMatrix() const {
    return lookBone >= 0 ? getBoneMatrix(lookBone) : nullptr;
}

// ---- Face ---------------------------------------------------------------------------------------

void Chara::setBrowExpression(std::int32_t expression) { (void)expression; }
void Chara::setEyeExpression(std::int32_t expression) { (void)expression; }
void Chara::setMouthExpression(std::int32_t expression) { (void)expression; }
void Chara::setFaceLayerSpeed(const char* tag, float speed) {
    (void)tag;
    (void)speed;
}

// ---- Attached-effect operations -----------------------------------------------------------------

void Chara::stopAttachedEffect(std::int32_t index) { (void)index; }
void Chara::killAttachedEffect(std::int32_t index) { (void)index; }
void Chara::fadeOutAttachedEffect(std::int32_t index) { (void)index; }
void Chara::stopAllAttachedEffects() {}
void Chara::killAllAttachedEffects() {}
void Chara::fadeOutAllAttachedEffects() {}
void Chara::stopAttachedEffectRange(std::int32_t first, std::int32_t last) {
    (void)first;
    (void)last;
}
void Chara::killAttachedEffectRange(std::int32_t first, std::int32_t last) {
    (void)first;
    (void)last;
}
void Chara::fadeOutAttachedEffectRange(std::int32_t first, std::int32_t last) {
    (void)first;
    (void)last;
}
void Chara::stopAttachedEffects(EffectManager* manager) { (void)manager; }

bool Chara::execEffectCommand(const EventCommand& command, std::size_t cursor) {
    (void)command;
    (void)cursor;
    return true;
}

bool Chara::isEffectCommandDone(const EventCommand& command, std::size_t cursor) {
    (void)command;
    (void)cursor;
    return true;
}

void Chara::copyChildren(std::vector<Chara*>& out) const {
    out.insert(out.end(), children.begin(), children.end());
}

// ---- State accessors ----------------------------------------------------------------------------

Vector4 Chara::getRootOffsetDelta() const {
    return {rootOffset.x - prevRootOffset.x, rootOffset.y - prevRootOffset.y,
            rootOffset.z - prevRootOffset.z, rootOffset.w - prevRootOffset.w};
}

bool Chara::isMoveNoticePending() {
    return move.getMoveData() != nullptr && move.getMoveData()->isNoticePending();
}
