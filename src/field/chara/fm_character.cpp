// The least field character and the field-character registry.
#include "field/chara/fm_character.h"

#include <map>

#include "app/modes/core/object_heap.h"
#include "field/script/fm_brain.h"
#include "scene/chara/chara_base.h"

namespace fm_character_detail {

std::map<std::int32_t, FMICharacter*>& fieldCharacterRegistry() {
    static std::map<std::int32_t, FMICharacter*> registry;
    return registry;
}

// Replaces the character's brain. With an old brain the new one takes its custom value, is
// initialised with the kept placement and gets its in-range flag; the character is then placed.
void installBrain(FMICharacter& owner, FMIBrain* newBrain, const Vector4& position,
                  const Vector4& rotation, const Vector4& scale) {
    FMIBrain* old = owner.brain;
    owner.brain = newBrain;
    if (old != nullptr) {
        const std::int32_t custom = old->getCustomParam();
        vantor::deleteObject(old);
        // The new brain is the character's by now: the in-range judge faces its rotation.
        if (newBrain != nullptr) {
            newBrain->setCustomParam(custom);
            newBrain->initialize(position, rotation, scale, 0);
            if (newBrain->isHitPreCollision()) newBrain->setIsRange(true);
        }
    }
    owner.setPosition(position);
}

}  // namespace fm_character_detail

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
    const Vector4 keptPosition = getPosition();
    Vector4 keptRotation = getBrainRotation();
    Vector4 keptScale = getBrainScale();
    // An event brain leaves rotation and scale to the engine character: keep those.
    if (brainKind == kBrainKindEvent && chara != nullptr) {
        const vantor::VNCharacterMatrix& own = chara->transforms[0];
        keptRotation = own.rotation;
        keptScale = {own.scale[0], own.scale[1], own.scale[2], own.scale[3]};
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
    fm_character_detail::installBrain(*this, made, keptPosition, keptRotation, keptScale);
    return made != nullptr;
}

void FMICharacter::adoptBrain(FMIBrain* newBrain) {
    fm_character_detail::installBrain(*this, newBrain, getPosition(), getBrainRotation(),
                                      getBrainScale());
}

Vector4 FMICharacter::getPosition() const {
    return chara != nullptr ? chara->transforms[0].translation : position;
}

void FMICharacter::setPosition(const Vector4& value) {
    // The mover's position only: a running move goes on.
    if (brain != nullptr && brain->positionMover != nullptr) brain->positionMover->position = value;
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
    fm_character_detail::fieldCharacterRegistry()[eventId] = character;
}

void unregisterFieldCharacter(std::int32_t eventId) {
    fm_character_detail::fieldCharacterRegistry().erase(eventId);
}

void clearFieldCharacters() { fm_character_detail::fieldCharacterRegistry().clear(); }

FMICharacter* findFieldCharacter(std::int32_t eventId) {
    if (eventId == -1) return nullptr;
    const auto& registry = fm_character_detail::fieldCharacterRegistry();
    const auto found = registry.find(eventId);
    return found != registry.end() ? found->second : nullptr;
}
