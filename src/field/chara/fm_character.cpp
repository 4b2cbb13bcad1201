// The least field character and the field-character registry.
#include "field/chara/fm_character.h"

#include <map>

#include "app/modes/core/object_heap.h"
#include "field/script/fm_brain.h"
#include "scene/chara/chara_base.h"

namespace {

std::map<std::int32_t, FMICharacter*>& fieldCharacterRegistry() {
    static std::map<std::int32_t, FMICharacter*> registry;
    return registry;
}

}  // namespace

FMICharacter::FMICharacter(std::int32_t charaId, std::int32_t modelId, std::int32_t motionTag,
                           std::int32_t brainKind)
    : charaId(charaId),
      modelId(modelId),
      motionTag(motionTag),
      brainKind(brainKind),
      defaultBrainKind(brainKind) {}

FMICharacter::~FMICharacter() {
    vantor::deleteObject(brain);
    brain = nullptr;
}

Vector4 FMICharacter::getAnchorPosition(std::int32_t kind) const {
    return kind == 1 ? anchor1 : (kind == 2 ? anchor2 : Vector4{0.0f, 0.0f, 0.0f, 1.0f});
}

bool FMICharacter::brainGroundFlag() const { return brain != nullptr && brain->isJumping(); }

bool FMICharacter::setBrain(std::int32_t kind, bool force) {
    if ((kind == brainKind && !force) ||
        (kind == kBrainKindDefault && brainKind == defaultBrainKind)) {
        return true;
    }
    brainKind = kind == kBrainKindDefault ? defaultBrainKind : kind;
    FMIBrain* made = nullptr;
    switch (brainKind) {
        case kBrainKindNpc:
            made = vantor::newObject<FMBrainNpc>(this);
            break;
        case kBrainKindEnemy:
            made = vantor::newObject<FMBrainEnemy>(this);
            break;
        default:
            made = vantor::newObject<FMIBrain>(this);
            break;
    }
    adoptBrain(made);
    return made != nullptr;
}

void FMICharacter::adoptBrain(FMIBrain* newBrain) {
    const Vector4 keptPosition = getPosition();
    const Vector4 keptRotation = getBrainRotation();
    const Vector4 keptScale = getBrainScale();
    FMIBrain* old = brain;
    brain = nullptr;
    if (old != nullptr) {
        const std::int32_t custom = old->getCustomParam();
        vantor::deleteObject(old);
        if (newBrain != nullptr) {
            newBrain->setCustomParam(custom);
            newBrain->initialize(keptPosition, keptRotation, keptScale, 0);
            if (newBrain->isHitPreCollision()) newBrain->setIsRange(true);
        }
    }
    brain = newBrain;
    setPosition(keptPosition);
}

Vector4 FMICharacter::getPosition() const {
    return chara != nullptr ? chara->transforms[0].translation : position;
}

void FMICharacter::setPosition(const Vector4& value) {
    if (brain != nullptr) brain->setPositionMoverTarget(value);
    position = value;
    if (chara != nullptr) chara->transforms[0].translation = value;
    positionSet = 1;
}

void FMICharacter::setRotation(const Vector4& rotation) {
    if (brain != nullptr) brain->setRotationAtOnce(rotation);
    if (chara != nullptr) chara->transforms[0].rotation = rotation;
}

void FMICharacter::setRotationY(float angle) {
    Vector4 rotation = getBrainRotation();
    rotation.y = angle;
    setRotation(rotation);
}

Vector4 FMICharacter::getBrainPosition() const {
    return brain != nullptr ? brain->getMoverPosition() : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

Vector4 FMICharacter::getBrainRotation() const {
    return brain != nullptr ? brain->getRotationValue() : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

Vector4 FMICharacter::getBrainScale() const {
    return brain != nullptr ? brain->getScaleValue() : Vector4{1.0f, 1.0f, 1.0f, 0.0f};
}

bool FMICharacter::setMotion(std::int32_t tag, std::int32_t variant, float blend, bool loop,
                             bool force) {
    if (tag == motionTag && motionTag >= 0 && variant == motionVariant && !force) return false;
    prevMotionTag = motionTag;
    motionTag = tag;
    motionVariant = variant;
    motionBlend = blend;
    motionLoop = loop;
    ++motionCalls;
    return true;
}

void registerFieldCharacter(std::int32_t eventId, FMICharacter* character) {
    if (character == nullptr) {
        unregisterFieldCharacter(eventId);
        return;
    }
    fieldCharacterRegistry()[eventId] = character;
}

void unregisterFieldCharacter(std::int32_t eventId) { fieldCharacterRegistry().erase(eventId); }

void clearFieldCharacters() { fieldCharacterRegistry().clear(); }

FMICharacter* findFieldCharacter(std::int32_t eventId) {
    if (eventId == -1) return nullptr;
    const auto& registry = fieldCharacterRegistry();
    const auto found = registry.find(eventId);
    return found != registry.end() ? found->second : nullptr;
}
