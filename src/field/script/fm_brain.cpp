// The field brain base (placeholder bodies until the brain lands).
#include "field/script/fm_brain.h"

#include "app/modes/core/object_heap.h"

FMIBrain::FMIBrain(FMICharacter* chara) : chara(chara) {
    positionMover = vantor::newObject<FMPositionMover>();
    rotationMover = vantor::newObject<FMRotation>(chara);
    scaleMover = vantor::newObject<FMScale>();
}

FMIBrain::~FMIBrain() {
    vantor::deleteObject(positionMover);
    vantor::deleteObject(rotationMover);
    vantor::deleteObject(scaleMover);
}

void FMIBrain::initialize(const Vector4&, const Vector4&, const Vector4&, std::int32_t) {}
bool FMIBrain::input(float, std::int32_t) { return true; }
bool FMIBrain::update(float) { return true; }
void FMIBrain::setEmotionIcon(std::int32_t) {}
void FMIBrain::unsetEmotionIcon() {}
Vector4 FMIBrain::getPositionToPlayerEscape(float) const { return {0.0f, 0.0f, 0.0f, 0.0f}; }
Vector4 FMIBrain::getPositionToPlayerLeave(float) const { return {0.0f, 0.0f, 0.0f, 0.0f}; }
bool FMIBrain::isRangeIn(const Vector4&) const { return false; }
bool FMIBrain::isMaxRangeIn(const Vector4&) const { return false; }
void FMIBrain::onTalkStart(FMICharacter*, bool) {}
std::int32_t FMIBrain::getCharaTag() const { return 0; }
std::int32_t FMIBrain::getCharaBaseTag() const { return 0; }
std::int32_t FMIBrain::getMotionTag() const { return 0; }
std::int32_t FMIBrain::getOldMotionTag() const { return 0; }
Vector4 FMIBrain::getPosition() const { return {0.0f, 0.0f, 0.0f, 0.0f}; }
Vector4 FMIBrain::getRotation() const { return {0.0f, 0.0f, 0.0f, 0.0f}; }
Vector4 FMIBrain::getScale() const { return {1.0f, 1.0f, 1.0f, 0.0f}; }
Vector4 FMIBrain::getRotationValue() const { return {0.0f, 0.0f, 0.0f, 0.0f}; }
Vector4 FMIBrain::getScaleValue() const { return {1.0f, 1.0f, 1.0f, 0.0f}; }
Vector4 FMIBrain::getMoverPosition() const { return {0.0f, 0.0f, 0.0f, 0.0f}; }
bool FMIBrain::isEndMotin() const { return false; }
bool FMIBrain::isAlphaCurve() const { return false; }
bool FMIBrain::isHitCollision() const { return false; }
bool FMIBrain::isHitPreCollision() const { return false; }
void FMIBrain::setMotionTag(std::int32_t, std::int32_t, float, float, bool, bool) {}
void FMIBrain::setRandomMotion() {}
void FMIBrain::setColor(float, float, float, float, float, std::int32_t) {}
void FMIBrain::setAlpha(float, float, std::int32_t) {}
void FMIBrain::enableMapSymbol(bool) {}
void FMIBrain::movePosition(const Vector4&, float) {}
void FMIBrain::movePositionXYZ(float, float, float, float) {}
bool FMIBrain::isMovePosition() const { return false; }
void FMIBrain::stopMovePosition() {}
void FMIBrain::setPosition(const Vector4&) {}
void FMIBrain::setPositionMoverTarget(const Vector4&) {}
void FMIBrain::setPositionMoverTargetKeepY(const Vector4&) {}
void FMIBrain::setMoveData(MoveData*) {}
void FMIBrain::setMoveNoticeTime(float) {}
bool FMIBrain::isPreWaitRunning() const { return false; }
void FMIBrain::moveRotation(const Vector4&, float) {}
void FMIBrain::moveRotationY(float, float) {}
bool FMIBrain::isMoveRotation() const { return false; }
void FMIBrain::setRotationAtOnce(const Vector4&) {}
void FMIBrain::moveScale(const Vector4&, float) {}
void FMIBrain::setScaleAtOnce(const Vector4&) {}
bool FMIBrain::isLive(const FMIBrain*, std::uint32_t) { return false; }

Vector4 computeFacingRotation(const Vector4& current, const Vector4&, const Vector4&) {
    return current;
}
