// The person: its deferred activation and set-up, its placement from its record, the talk icon,
// the remarks, the battle reset and re-attachment, and its camera fade.
#include "field/chara/fm_npc.h"

#include <array>
#include <cmath>
#include <vector>

#include "app/memory/random.h"
#include "data/party/friendship.h"
#include "event/chara/chara.h"
#include "event/chara/chara_registry.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_event.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_tweet.h"
#include "field/script/fm_brain.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_portal_core.h"
#include "field/world/fm_world.h"
#include "scene/manager/scene_manager.h"

namespace fm_npc_detail {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kCentimetres = 100.0f;
constexpr float kFadeInTime = 0.2f;
constexpr float kFadeInGrey = 0.3f;
// The character ids that are always activated at once (a list of two, both 0).
constexpr std::array<std::int32_t, 2> kImmediateIds = {0, 0};
// Seconds to the first remark attempt, and between later ones.
constexpr float kFirstTweetLongest = 10.0f;
constexpr float kTweetShortest = 10.0f;
constexpr float kTweetLongest = 20.0f;
// The distance a remark is asked for with when there is no player.
constexpr float kNoPlayerDistance = 1000.0f;
// The talk icon's emotion kind.
constexpr std::int32_t kTalkIconKind = 0;

bool deferActivation(std::int32_t charaId) {
    const FMWorld* world = FMWorld::instance();
    const bool rebuilding = world != nullptr && world->isReloadingCharacters();
    bool defer =
        (!fieldHasCurrentEventId() && findRegisteredChara(charaId) == nullptr) || rebuilding;
    for (const std::int32_t id : kImmediateIds)
        if (charaId == id) defer = false;
    return defer;
}

// The stage's scene: the root the characters are bound to. Null outside a field.
vantor::VNSceneManager* stageSceneManager() {
    const FMPortalCore* stage = FMPortalCore::instance();
    return stage != nullptr ? stage->sceneManager() : nullptr;
}

// Binds the engine character to the stage's scene: its first update does, later ones bind the
// shaders again.
void attachToStageScene(Chara& chara) {
    vantor::VNSceneManager* manager = stageSceneManager();
    if (manager == nullptr || manager->scene == nullptr) return;
    if (!chara.active)
        chara.update(manager->scene);
    else
        chara.bindShaders(manager->scene);
}

// The talk event of the person: the talk-before trigger's, else the talk-after trigger's.
std::int32_t talkEventOf(std::int32_t charaId) {
    const std::int32_t before = checkEventTriggerCharaTalkBefore(charaId, false).eventIndex;
    if (before != -1) return before;
    return checkEventTriggerCharaTalkAfter(charaId, false).eventIndex;
}

bool hasFieldTalkEntry(std::int32_t event) {
    const FMDataEvent* table = FMDataEvent::instance();
    if (event == -1 || table == nullptr) return false;
    std::vector<const FieldTalkEvent*> found;
    return table->collectTalkEvents(event, found) > 0;
}

float distanceBetween(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace fm_npc_detail

namespace npd = fm_npc_detail;

FMNpc::FMNpc(std::int32_t charaId, std::int32_t motionTag, std::int32_t brainKind,
             std::int32_t placementA, std::int32_t placementB, const FieldNpcData* record)
    : FMICharacter(charaId, -1, motionTag, brainKind), placement(record) {
    tweetTimer = vantor::randomFloatRange(0.0f, npd::kFirstTweetLongest);
    const bool defer = npd::deferActivation(charaId);
    friendIndex = vantor::charaToFriendIndex(charaId);
    setupChara(charaId, placementA, placementB, defer);
}

bool FMNpc::isReady() const { return chara == nullptr || chara->isLoaded(); }

void FMNpc::activate(bool immediate) {
    if (activated != 0) return;
    setup();
    if (!immediate && chara != nullptr) {
        const float grey = npd::kFadeInGrey;
        chara->setColor({grey, grey, grey, 1.0f});
        chara->fadeColor({1.0f, 1.0f, 1.0f, 1.0f}, npd::kFadeInTime, 0);
    }
    activated = 1;
}

void FMNpc::setup() {
    if (chara != nullptr) {
        npd::attachToStageScene(*chara);
        chara->setupAttachments();
        if (vantor::VNSceneManager* manager = npd::stageSceneManager(); manager != nullptr)
            manager->addObject(chara, 0);
    }
    if (brain == nullptr) static_cast<void>(setBrain(brainKind, true));
    if (placement != nullptr) {
        setRotation({0.0f, placement->rotationY * npd::kDegreesToRadians, 0.0f, 0.0f});
        static_cast<void>(setMotion(placement->waitMotionTag, 0, 0.0f, true, true));
    } else {
        static_cast<void>(setMotion(kMotionFWait, 0, 0.0f, true, true));
    }
    // Crowds of one model do not move in step.
    randomizeMotionFrame();
    resetColor();
    updateTalkIcon(true);
}

bool FMNpc::placeAtSpawn() {
    if (placement == nullptr) return true;
    Vector4 spawn{placement->posX * npd::kCentimetres, placement->posY * npd::kCentimetres,
                  placement->posZ * npd::kCentimetres, 0.0f};
    spawn.y = groundHeightAt(spawn);
    setPosition(spawn);
    setRotation({0.0f, placement->rotationY * npd::kDegreesToRadians, 0.0f, 0.0f});
    static_cast<void>(setMotion(placement->waitMotionTag, -1, 0.0f, true, true));
    return true;
}

void FMNpc::updateTalkIcon(bool force) {
    if (!force && activated == 0) return;
    FMAdvertiseCore* advertise = FMAdvertiseCore::instance();
    if (advertise == nullptr) return;
    if (npd::hasFieldTalkEntry(npd::talkEventOf(charaId)))
        advertise->setCharacterEmotion(charaId, npd::kTalkIconKind, this);
    else
        advertise->removeCharacterEmotion(charaId);
}

void FMNpc::reattach() {
    if (activated == 0 || chara == nullptr || !isCharaRegistered(charaId)) return;
    chara->setupAttachments();
    npd::attachToStageScene(*chara);
    static_cast<void>(setMotion(kMotionFWait, 0, 0.0f, true, true));
}

void FMNpc::resetAfterEvent() {
    if (activated == 0 || chara == nullptr || !isCharaRegistered(charaId)) return;
    if (brain != nullptr) brain->setState(0);
    fadeState = 0;
    alphaMove.set(1.0f);
    chara->reset();
    chara->resetLookAt();
}

bool FMNpc::updateVisibility(float dt) {
    updateCameraFade();
    if (tweetTimer > 0.0f) {
        tweetTimer -= dt;
        if (tweetTimer < 0.0f) tweetTimer = 0.0f;
    }
    updateTweet();
    return true;
}

void FMNpc::updateTweet() {
    if (tweetTimer > 0.0f) return;
    const FMCharacterCore* characters = FMCharacterCore::instance();
    const FMPlayer* player = characters != nullptr ? characters->getPlayer() : nullptr;
    const float distance = player != nullptr
                               ? npd::distanceBetween(player->getPosition(), getPosition())
                               : npd::kNoPlayerDistance;
    // The person itself speaks; the other slots are empty.
    std::int32_t speakers[FMTweet::kFormationSlots];
    for (std::int32_t& slot : speakers) slot = -1;
    speakers[0] = charaId;
    if (const FMWorld* world = FMWorld::instance(); world != nullptr && world->tweet() != nullptr)
        static_cast<void>(world->tweet()->tweetNearPerson(speakers, distance));
    // Asked whether or not a remark came.
    tweetTimer = vantor::randomFloatRange(npd::kTweetShortest, npd::kTweetLongest);
}
