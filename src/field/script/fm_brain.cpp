// The field brain base: values, character queries, movers and the liveness registry.
#include "field/script/fm_brain.h"

#include <cmath>
#include <new>
#include <unordered_map>

#include "app/modes/core/object_heap.h"
#include "camera/effect/move_data.h"
#include "event/chara/chara.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/hud/fm_advertise_core.h"
#include "field/world/fm_portal_core.h"
#include "scene/collision/collision_scene.h"

namespace fm_brain_detail {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kDegreesToRadians = 0.017453292f;
// The player counts as in range within this angle of the facing and this distance.
constexpr float kPreCollisionAngle = 35.0f * kDegreesToRadians;
constexpr float kPreCollisionDistance = 120.0f;
// The collision probe runs this far above the move, with this collision mask.
constexpr float kProbeHeight = 60.0f;
constexpr std::uint32_t kProbeMask = 7;

constexpr Vector4 kZero{0.0f, 0.0f, 0.0f, 0.0f};
constexpr Vector4 kUnitScale{1.0f, 1.0f, 1.0f, 0.0f};

// Live brains and their generations. Never freed, so that brains outliving static destruction
// still find it; C runtime memory, game thread only.
std::unordered_map<const FMIBrain*, std::uint32_t>& liveBrains() {
    // Made in static storage on first use and never destroyed (brains may outlive static
    // destruction); an empty table holds no heap block.
    using Table = std::unordered_map<const FMIBrain*, std::uint32_t>;
    alignas(Table) static unsigned char storage[sizeof(Table)];
    static Table* registry = ::new (storage) Table();
    return *registry;
}

std::uint32_t nextGeneration() {
    static std::uint32_t counter = 0;
    if (++counter == 0) counter = 1;  // 0 is never a generation
    return counter;
}

// The equivalent of angle (plus or minus one turn) nearest to reference when it lies more than
// half a turn away.
float nearestTurn(float angle, float reference) {
    if (angle - reference > kPi) return angle - kTwoPi;
    if (angle - reference < -kPi) return angle + kTwoPi;
    return angle;
}

// 0, or a whole turn carrying the sign of an angle beyond half a turn.
float turnOutside(float angle) {
    if (angle < -kPi) return -kTwoPi;
    if (angle > kPi) return kTwoPi;
    return 0.0f;
}

float length3(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Dot product of the xyz parts, snapped to +-1 beyond +-0.999999.
float dotClamped(const Vector4& a, const Vector4& b) {
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z;
    if (dot > 0.999999f) return 1.0f;
    if (dot < -0.999999f) return -1.0f;
    return dot;
}

}  // namespace fm_brain_detail

FMIBrain::FMIBrain(FMICharacter* chara) : chara(chara) {
    positionMover = vantor::newObject<FMPositionMover>();
    rotationMover = vantor::newObject<FMRotation>(chara);
    scaleMover = vantor::newObject<FMScale>();
    m_generation = fm_brain_detail::nextGeneration();
    fm_brain_detail::liveBrains()[this] = m_generation;
}

FMIBrain::~FMIBrain() {
    auto& live = fm_brain_detail::liveBrains();
    live.erase(this);
    // The last brain gives the table's buckets back, so a field visit leaves nothing behind.
    if (live.empty()) std::unordered_map<const FMIBrain*, std::uint32_t>().swap(live);
    vantor::deleteObject(positionMover);
    vantor::deleteObject(rotationMover);
    vantor::deleteObject(scaleMover);
}

bool FMIBrain::isLive(const FMIBrain* brain, std::uint32_t generation) {
    const auto& live = fm_brain_detail::liveBrains();
    const auto found = live.find(brain);
    return found != live.end() && found->second == generation;
}

// ---- virtual slots

// Every kind starts this way; the base does it too, so that a brain of any kind is placed.
void FMIBrain::initialize(const Vector4& position, const Vector4& rotation, const Vector4& scale,
                          std::int32_t) {
    setPositionMoverTarget(position);
    setRotationAtOnce(rotation);
    setScaleAtOnce(scale);
}

bool FMIBrain::input(float, float) { return true; }

void FMIBrain::stepPositionMove(float dt) {
    moveDelta = {0.0f, 0.0f, 0.0f, 0.0f};
    MoveData* move = positionMover != nullptr ? positionMover->getMoveData() : nullptr;
    if (move != nullptr && move->isMoving()) {
        move->update(dt);
        positionMover->position = move->getCurrent();
        const Vector4 v = move->getVelocity();
        const Vector4 delta{v.x * dt, v.y * dt, v.z * dt, v.w * dt};
        if (std::isfinite(delta.x) && std::isfinite(delta.y) && std::isfinite(delta.z) &&
            std::isfinite(delta.w)) {
            moveDelta = delta;
        }
    }
}

bool FMIBrain::update(float dt) {
    if (timer > 0.0f) {
        timer -= dt;
        if (timer < 0.0f) timer = 0.0f;
    }
    return true;
}

bool FMBrainEvent::update(float dt) {
    MoveData* move = positionMover != nullptr ? positionMover->getMoveData() : nullptr;
    if (move != nullptr && move->isMoving()) {
        move->update(dt);
        positionMover->position = move->getCurrent();
    }
    return true;
}

void FMIBrain::setEmotionIcon(std::int32_t kind) {
    FMAdvertiseCore* core = FMAdvertiseCore::instance();
    if (core == nullptr || chara == nullptr) return;
    core->setCharacterEmotion(chara->charaId, kind, chara);
}

void FMIBrain::unsetEmotionIcon() {
    FMAdvertiseCore* core = FMAdvertiseCore::instance();
    if (core == nullptr || chara == nullptr) return;
    core->removeCharacterEmotion(chara->charaId);
}

Vector4 FMIBrain::getPositionToPlayerEscape(float) const { return fm_brain_detail::kZero; }
Vector4 FMIBrain::getPositionToPlayerLeave(float) const { return fm_brain_detail::kZero; }
bool FMIBrain::isRangeIn(const Vector4&) const { return false; }
bool FMIBrain::isMaxRangeIn(const Vector4&) const { return false; }
void FMIBrain::onTalkStart(FMICharacter*, bool) {}

// ---- character queries

std::int32_t FMIBrain::getCharaTag() const { return chara != nullptr ? chara->charaId : 0; }
std::int32_t FMIBrain::getCharaBaseTag() const { return chara != nullptr ? chara->modelId : 0; }
std::int32_t FMIBrain::getMotionTag() const { return chara != nullptr ? chara->motionTag : 0; }
std::int32_t FMIBrain::getOldMotionTag() const {
    return chara != nullptr ? chara->prevMotionTag : 0;
}

Vector4 FMIBrain::getPosition() const {
    return chara != nullptr ? chara->getPosition() : fm_brain_detail::kZero;
}

Vector4 FMIBrain::getRotation() const {
    return chara != nullptr ? chara->getBrainRotation() : fm_brain_detail::kZero;
}

Vector4 FMIBrain::getScale() const {
    return chara != nullptr ? chara->getBrainScale() : fm_brain_detail::kUnitScale;
}

Vector4 FMIBrain::getRotationValue() const {
    return rotationMover != nullptr ? rotationMover->getValue() : fm_brain_detail::kZero;
}

Vector4 FMIBrain::getScaleValue() const {
    return scaleMover != nullptr ? scaleMover->getValue() : fm_brain_detail::kUnitScale;
}

Vector4 FMIBrain::getMoverPosition() const {
    return positionMover != nullptr ? positionMover->position : fm_brain_detail::kZero;
}

bool FMIBrain::isEndMotin() const { return chara != nullptr && chara->isMotionEnd(); }

bool FMIBrain::isAlphaCurve() const { return chara != nullptr && chara->isAlphaCurveRunning(); }

bool FMIBrain::isHitCollision() const {
    const MoveData* move = positionMover != nullptr ? positionMover->getMoveData() : nullptr;
    if (move == nullptr || !move->isMoving()) return false;
    Vector4 from = move->getCurrent();
    Vector4 to = move->predict(1.0f);
    from.y += fm_brain_detail::kProbeHeight;
    to.y += fm_brain_detail::kProbeHeight;
    if (from.x == to.x && from.y == to.y && from.z == to.z) return false;
    const FMPortalCore* stage = FMPortalCore::instance();
    vantor::VNCollisionScene* scene = stage != nullptr ? stage->collisionScene() : nullptr;
    if (scene == nullptr) return false;
    return scene->castRay(from, to, 0.0f, fm_brain_detail::kProbeMask).hit;
}

bool FMIBrain::isHitPreCollision() const {
    if (chara == nullptr) return false;
    Vector4 playerPosition = fm_brain_detail::kZero;
    if (const FMCharacterCore* core = FMCharacterCore::instance(); core != nullptr) {
        if (const FMICharacter* player = core->getPlayer(); player != nullptr) {
            playerPosition = player->getPosition();
        }
    }
    const Vector4 own = chara->getPosition();
    const Vector4 d{playerPosition.x - own.x, playerPosition.y - own.y, playerPosition.z - own.z,
                    0.0f};
    const float distance = fm_brain_detail::length3(d);
    if (distance == 0.0f) return false;
    const Vector4 facing =
        matrixRotationY(chara->getBrainRotation().y).rotateVector({0.0f, 0.0f, 1.0f, 0.0f});
    const Vector4 toward{d.x / distance, d.y / distance, d.z / distance, 0.0f};
    const float angle = std::acos(fm_brain_detail::dotClamped(facing, toward));
    return angle <= fm_brain_detail::kPreCollisionAngle &&
           distance <= fm_brain_detail::kPreCollisionDistance;
}

// ---- motion and appearance

void FMIBrain::setMotionTag(std::int32_t tag, std::int32_t variant, float blend, float speed,
                            bool loop, bool force) {
    if (chara == nullptr) return;
    chara->setMotion(tag, variant, blend, loop, force);
    chara->setMotionSpeed(speed);
}

void FMIBrain::setRandomMotion() {
    if (chara != nullptr) chara->randomizeMotionFrame();
}

void FMIBrain::setColor(float r, float g, float b, float a, float time, std::int32_t mode) {
    if (chara == nullptr || chara->chara == nullptr) return;
    chara->chara->fadeColor({r, g, b, a}, time, mode);
}

void FMIBrain::setAlpha(float target, float time, std::int32_t curve) {
    if (chara == nullptr) return;
    const float from = chara->chara != nullptr ? chara->chara->color.w : 1.0f;
    // The curve's rate multiplies its key frames by rate / 60: key times scale by time / 60.
    chara->alphaCurve.start(curve, from, target, time);
}

void FMIBrain::enableMapSymbol(bool on) {
    if (chara != nullptr) chara->mapSymbolShown = on ? 1 : 0;
}

// ---- position mover

void FMIBrain::movePosition(const Vector4& target, float time) {
    if (chara == nullptr || positionMover == nullptr) return;
    // The third argument of a line is its speed: the time given here is taken as one.
    positionMover->setMoveData(
        MdNormal::create(chara->getPosition(), target, time, fm_brain_detail::kZero));
}

void FMIBrain::movePositionXYZ(float x, float y, float z, float time) {
    movePosition({x, y, z, 0.0f}, time);
}

bool FMIBrain::isMovePosition() const {
    const MoveData* move = positionMover != nullptr ? positionMover->getMoveData() : nullptr;
    return move != nullptr && move->isMoving();
}

void FMIBrain::stopMovePosition() {
    if (positionMover != nullptr) positionMover->setMoveData(nullptr);
}

void FMIBrain::setPosition(const Vector4& position) {
    if (chara != nullptr) chara->setPosition(position);
}

void FMIBrain::setPositionMoverTarget(const Vector4& position) {
    if (positionMover == nullptr) return;
    positionMover->position = position;
    positionMover->setMoveData(nullptr);
}

void FMIBrain::setPositionMoverTargetKeepY(const Vector4& position) {
    if (positionMover == nullptr) return;
    positionMover->position = position;
    MoveData* move = positionMover->getMoveData();
    if (move == nullptr) return;
    // The move's end takes the new height, and a line still short of it carries on from the
    // position toward that end in the time it has left (jumpToKeepTime; nothing for the other
    // kinds).
    Vector4 end = move->getEnd();
    end.y = position.y;
    move->setEnd(end);
    move->jumpToKeepTime(position);
}

void FMIBrain::setMoveData(MoveData* data) {
    if (positionMover == nullptr) {
        delete data;  // curves are plain heap objects, as Move deletes them
        return;
    }
    positionMover->setMoveData(data);
}

void FMIBrain::setMoveNoticeTime(float seconds) {
    if (positionMover != nullptr) positionMover->setNoticeTime(seconds);
}

bool FMIBrain::isPreWaitRunning() const {
    const MoveData* move = positionMover != nullptr ? positionMover->getMoveData() : nullptr;
    return move != nullptr && move->isNoticePending() && move->getRemainingTime() > 0.0f;
}

// ---- rotation and scale movers

void FMIBrain::moveRotation(const Vector4& target, float time) {
    if (chara == nullptr || rotationMover == nullptr) return;
    Vector4 current = chara->getBrainRotation();
    float* c = current.data();
    Vector4 to = target;
    float* t = to.data();
    for (int i = 0; i < 4; ++i) {
        c[i] = rotationMover->wrapAngle(c[i]);
        t[i] = fm_brain_detail::nearestTurn(t[i], c[i]);
    }
    rotationMover->start(current, to, time);
}

void FMIBrain::moveRotationY(float degrees, float time) {
    if (chara == nullptr) return;
    Vector4 target = chara->getBrainRotation();
    target.y = degrees * fm_brain_detail::kDegreesToRadians;
    moveRotation(target, time);
}

bool FMIBrain::isMoveRotation() const {
    return rotationMover != nullptr && rotationMover->isMoving();
}

void FMIBrain::setRotationAtOnce(const Vector4& rotation) {
    if (rotationMover != nullptr) rotationMover->start(rotation, rotation, 0.0f);
}

void FMIBrain::moveScale(const Vector4& target, float time) {
    if (chara == nullptr || scaleMover == nullptr) return;
    scaleMover->start(chara->getBrainScale(), target, time, 0);
}

void FMIBrain::setScaleAtOnce(const Vector4& scale) {
    if (scaleMover != nullptr) scaleMover->start(scale, scale, 0.0f, 0);
}

Vector4 computeFacingRotation(const Vector4& current, const Vector4& from, const Vector4& to) {
    const float y = angleYFromTo(from, to, current.y);
    return {fm_brain_detail::turnOutside(current.x), fm_brain_detail::nearestTurn(y, current.y),
            fm_brain_detail::turnOutside(current.z), 0.0f};
}
