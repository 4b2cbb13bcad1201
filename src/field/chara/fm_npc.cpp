// The least person: its deferred activation, its placement from its record and its camera fade.
#include "field/chara/fm_npc.h"

#include "data/party/friendship.h"
#include "event/chara/chara.h"
#include "event/chara/chara_registry.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_portal_core.h"
#include "scene/manager/scene_manager.h"

namespace fm_npc_detail {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kCentimetres = 100.0f;
constexpr float kFadeInTime = 0.2f;
constexpr float kFadeInGrey = 0.3f;
// The character id that is always activated at once.
constexpr std::int32_t kImmediateId = 0;

bool deferActivation(std::int32_t charaId) {
    if (charaId == kImmediateId) return false;
    return !fieldHasCurrentEventId() && findRegisteredChara(charaId) == nullptr;
}

}  // namespace fm_npc_detail

FMNpc::FMNpc(std::int32_t charaId, std::int32_t motionTag, std::int32_t brainKind,
             std::int32_t placementA, std::int32_t placementB, const FieldNpcData* record)
    : FMICharacter(charaId, -1, motionTag, brainKind), placement(record) {
    const bool defer = fm_npc_detail::deferActivation(charaId);
    friendIndex = vantor::charaToFriendIndex(charaId);
    setupChara(charaId, placementA, placementB, defer);
}

bool FMNpc::isReady() const { return chara == nullptr || chara->isLoaded(); }

void FMNpc::activate(bool immediate) {
    if (activated != 0) return;
    const FMPortalCore* stage = FMPortalCore::instance();
    if (chara != nullptr) {
        chara->setupAttachments();
        if (stage != nullptr && stage->sceneManager() != nullptr) {
            stage->sceneManager()->addObject(chara, 0);
        }
    }
    if (brain == nullptr) setBrain(brainKind, true);
    if (placement != nullptr) {
        setRotation({0.0f, placement->rotationY * fm_npc_detail::kDegreesToRadians, 0.0f, 0.0f});
        setMotion(placement->waitMotionTag, 0, 0.0f, true, true);
    } else {
        setMotion(kMotionFWait, 0, 0.0f, true, true);
    }
    // Crowds of one model do not move in step.
    randomizeMotionFrame();
    resetColor();
    if (!immediate && chara != nullptr) {
        const float grey = fm_npc_detail::kFadeInGrey;
        chara->setColor({grey, grey, grey, 1.0f});
        chara->fadeColor({1.0f, 1.0f, 1.0f, 1.0f}, fm_npc_detail::kFadeInTime, 0);
    }
    activated = 1;
}

bool FMNpc::placeAtSpawn() {
    if (placement == nullptr) return true;
    Vector4 spawn{placement->posX * fm_npc_detail::kCentimetres,
                  placement->posY * fm_npc_detail::kCentimetres,
                  placement->posZ * fm_npc_detail::kCentimetres, 0.0f};
    spawn.y = groundHeightAt(spawn);
    setPosition(spawn);
    setRotation({0.0f, placement->rotationY * fm_npc_detail::kDegreesToRadians, 0.0f, 0.0f});
    setMotion(placement->waitMotionTag, -1, 0.0f, true, true);
    return true;
}

bool FMNpc::updateVisibility(float) {
    updateCameraFade();
    return true;
}
