// The gimmick model character: its light frame and its activation.
#include "field/chara/fm_object.h"

#include "event/chara/chara.h"
#include "field/world/fm_portal_core.h"
#include "scene/manager/scene_manager.h"

namespace fm_object_detail {

constexpr float kFadeInTime = 0.2f;
// The light starts at this share of full on all three colour channels, while alpha stays at 1 for
// the whole fade.
constexpr float kFadeInGrey = 0.3f;

}  // namespace fm_object_detail

FMObject::FMObject(std::int32_t charaId, std::int32_t placementA, std::int32_t placementB,
                   bool deferActivate)
    : FMICharacter(charaId, -1, -1, kBrainKindEvent) {
    setupChara(charaId, placementA, placementB, deferActivate);
    setBrain(kBrainKindEvent, true);
}

// An object with no engine character counts as ready, so its first update activates it at once.
bool FMObject::isReady() const { return chara == nullptr || chara->isLoaded(); }

void FMObject::activate(bool immediate) {
    if (activated != 0) return;
    if (chara != nullptr) {
        chara->setupAttachments();
        const FMPortalCore* stage = FMPortalCore::instance();
        if (stage != nullptr && stage->sceneManager() != nullptr) {
            stage->sceneManager()->addObject(chara, 0);
        }
        if (!immediate) {
            // update advances the character in the same frame it activates it, so a first step of
            // 0.1 s already shows 0.3 + 0.7 * 0.5 = 0.65.
            const float grey = fm_object_detail::kFadeInGrey;
            chara->setColor({grey, grey, grey, 1.0f});
            chara->fadeColor({1.0f, 1.0f, 1.0f, 1.0f}, fm_object_detail::kFadeInTime, 0);
        }
    }
    // Set without an engine character too, or update would try to activate again on each frame.
    activated = 1;
}

bool FMObject::update(float dt) {
    if (activated == 0) {
        if (!isReady()) return true;
        // The frame that activates the object goes on below, so its tween and motions start
        // without losing a step.
        activate(false);
    }
    // No brain step, no collision move, no gravity: the brain only holds what commands set.
    updating = 1;
    playPendingRawMotion();
    if (brainEnabled != 0) stepAlpha(dt);
    if (chara != nullptr) chara->advance(dt);
    updateVisibility(dt);
    updating = 0;
    return true;
}

bool FMObject::updateVisibility(float) {
    updateCameraFade();
    return true;
}
