// The enemy symbol character: construction, attaching, the fade from grey, and the battle's
// suspend and resume.
#include "field/chara/fm_enemy.h"

#include <algorithm>
#include <vector>

#include "event/chara/chara.h"
#include "field/script/fm_brain.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_portal_core.h"
#include "field/world/fm_world.h"
#include "scene/manager/scene_manager.h"

namespace fm_enemy_detail {

// Symbols of this kind are attached at once.
constexpr std::int32_t kKindAttachAtOnce = 5;
constexpr float kFadeInGrey = 0.3f;
constexpr float kFadeInTime = 0.2f;

// Kind 5 is never deferred. Others are deferred unless an event with an id is running and the
// world is not reloading its characters; a missing world counts as not reloading.
bool deferAttach(std::int32_t kind) {
    if (kind == kKindAttachAtOnce) return false;
    const FMWorld* world = FMWorld::instance();
    return !fieldHasCurrentEventId() || (world != nullptr && world->isReloadingCharacters());
}

// Into the stage scene's list 0 once: the release takes one entry out again.
void addToStageScene(Chara* chara) {
    // Without a stage or a scene nothing is added, and the symbol simply stays out of the list.
    const FMPortalCore* stage = FMPortalCore::instance();
    vantor::VNSceneManager* scene = stage != nullptr ? stage->sceneManager() : nullptr;
    if (chara == nullptr || scene == nullptr) return;
    const std::vector<vantor::VNCharacterBase*>& list = scene->renderLists[0];
    // Searched by address, so resume can call this repeatedly without a second entry.
    if (std::find(list.begin(), list.end(), chara) == list.end()) scene->addObject(chara, 0);
}

}  // namespace fm_enemy_detail

FMEnemy::FMEnemy(std::int32_t symbolId, std::int32_t charaNumber, std::int32_t modelChara,
                 std::int32_t motionTag, std::int32_t brainKind, std::int32_t spare1,
                 std::int32_t kind, std::int32_t spare2)
    : FMICharacter(charaNumber, -1, motionTag, brainKind), kind(kind) {
    const bool deferred = fm_enemy_detail::deferAttach(kind);
    setupChara(modelChara, spare1, spare2, true);
    // Set before attach, which copies charaId into the engine character.
    charaId = charaNumber;
    iconKey = symbolId;
    this->modelChara = modelChara;
    if (!deferred && activated == 0) {
        attach();
        activated = 1;
    }
    // Gives a deferred symbol its brain; when attach has already run, one is normally there.
    if (brain == nullptr) setBrain(kBrainKindEnemy, true);
}

void FMEnemy::attach() {
    if (chara != nullptr) {
        chara->setupAttachments();
        fm_enemy_detail::addToStageScene(chara);
    }
    if (brain == nullptr) setBrain(kBrainKindEnemy, true);
    if (brain != nullptr) brain->resetState();
    static_cast<void>(setMotion(0, 0, 0.0f, true, true));
    // Symbols of one kind do not move in step.
    randomizeMotionFrame();
    resetColor();
    // Comes after setupAttachments, which has to find the effects under the model character's
    // number.
    if (chara != nullptr) chara->charaId = charaId;
}

void FMEnemy::activate(bool immediate) {
    if (activated != 0) return;
    // Before the grey is set, because attach resets the colour and would wipe the start of the
    // fade.
    attach();
    if (!immediate && chara != nullptr) {
        const float grey = fm_enemy_detail::kFadeInGrey;
        chara->setColor({grey, grey, grey, 1.0f});
        chara->fadeColor({1.0f, 1.0f, 1.0f, 1.0f}, fm_enemy_detail::kFadeInTime, 0);
    }
    activated = 1;
}

bool FMEnemy::updateVisibility(float) {
    updateCameraFade();
    return true;
}

bool FMEnemy::isReady() const { return chara == nullptr || chara->isLoaded(); }

void FMEnemy::suspend() {
    if (activated == 0) return;
    fadeState = 0;
    // Drops a half-finished camera fade, so the symbol does not come back partly transparent.
    alphaMove = UtilMove<float>{1.0f, 1.0f, 1.0f, 0.0f};
    if (chara != nullptr) chara->deleteAttachedEffects();
}

void FMEnemy::resume() {
    if (activated == 0 || chara == nullptr) return;
    // The effects are looked up by the engine character's number, so it is the model character's
    // for this one call. With number 30 and model 31 it reads 31 during the rebuild and 30 again
    // after it.
    chara->charaId = modelChara;
    chara->buildAttachedEffects();
    chara->charaId = charaId;
    fm_enemy_detail::addToStageScene(chara);
}

std::int32_t FMEnemy::getEncounterKey() const {
    return brain != nullptr ? brain->getEncounterId() : -1;
}
