// The field world: construction and tear-down, the per-frame update and draw, battle
// suspension, event start and end, part visibility and the smaller world services.
#include "field/world/fm_world.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/framework/last_location.h"
#include "app/framework/locks.h"
#include "app/modes/core/object_heap.h"
#include "camera/camera/camera.h"
#include "camera/camera/camera_controller.h"
#include "camera/camera/event_exec_camera.h"
#include "camera/posteffect/post_effect_manager.h"
#include "event/chara/chara.h"
#include "event/chara/chara_registry.h"
#include "event/services/event_area_services.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/chara/collect_level.h"
#include "field/chara/fm_animation_core.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_camera_npc_talk.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_animation.h"
#include "field/data/fm_data_infomation.h"
#include "field/element/fm_effect_core.h"
#include "field/element/fm_element_core.h"
#include "field/env/environment_manager.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_item_log.h"
#include "field/hud/fm_marquee_manager.h"
#include "field/hud/fm_minimap.h"
#include "field/hud/fm_tweet.h"
#include "field/state/fm_state_core.h"
#include "field/world/current_field_map.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_world_hooks.h"
#include "field/world/fm_portal_core.h"
#include "field/world/fm_sound_core.h"
#include "field/world/fm_world_event.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_parameter_block.h"
#include "save/state/event_bridges.h"
#include "save/state/field_effects.h"
#include "save/state/global_state.h"
#include "scene/manager/scene_manager.h"
#include "scene/shader_list/shader_list.h"
#include "scene/stage/field_stage.h"
#include "scene/stage/map_parts.h"
#include "sound/calls/sound_calls.h"
#include "widgets/screen/contrast.h"
#include "widgets/screen/ipu_manager.h"

namespace {

// The world ignores the scene's draw notification.
class WorldSceneListener : public vantor::IVNSceneManagerListener {};

// The shader numbers whose state sets follow the light list after a battle or a map build.
constexpr std::int32_t kShaderListA[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                         10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                         20, 21, 22, 23, 24, 25, 26, 27, 97, 98};
constexpr std::int32_t kShaderListB[] = {63, 64, 65, 66, 67, 68, 69, 70,
                                         71, 72, 82, 83, 84, 85, 86, 29};
// While the state on top has this type, update leaves the marquee where it is; the item log and
// the tweets still move.
constexpr std::int32_t kMarqueeStillState = 43;
constexpr std::int32_t kEventEndMotion = 47;
constexpr float kEventEndMotionBlend = 0.3f;
constexpr float kEnvironmentFadeSeconds = 1.0f;
constexpr float kMusicFadeSeconds = 3.0f;
constexpr float kWorldPi = 3.14159265358979f;
constexpr float kWorldTwoPi = 2.0f * kWorldPi;

// Into (-2 pi, 2 pi] by one step.
float wrapYawOnce(float yaw) {
    // One step is enough for the sum made after an event, the player's yaw plus pi: 1.5 pi + pi =
    // 2.5 pi comes back as 0.5 pi. The ends differ: 2 pi itself stays, while -2 pi becomes 0. A
    // yaw more than one turn outside the range would still be outside afterwards.
    if (yaw > kWorldTwoPi) return yaw - kWorldTwoPi;
    if (yaw <= -kWorldTwoPi) return yaw + kWorldTwoPi;
    return yaw;
}

// Takes one number and a format that must hold exactly one double conversion. The result is cut at
// 63 characters, which is ample for the short %g texts made here.
std::string formatLine(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The three helpers below pass a null element core on as a null part, so callers test one pointer
// instead of two.
FMCharacterCore* characterCoreOf(FMElementCore* elements) {
    return elements != nullptr ? elements->characterCore() : nullptr;
}

FMGimmickCore* gimmickCoreOf(FMElementCore* elements) {
    return elements != nullptr ? elements->gimmickCore() : nullptr;
}

FMAdvertiseCore* advertiseCoreOf(FMElementCore* elements) {
    return elements != nullptr ? elements->advertiseCore() : nullptr;
}

}  // namespace

// Refreshing goes list by list, in the order the numbers stand above. A null scene is accepted
// because the world may have a stage without a scene manager.
void refreshWorldShaderStates(vantor::VNSceneManager* scene) {
    if (scene == nullptr) return;
    scene->refreshShaderStates(kShaderListA, std::size(kShaderListA));
    scene->refreshShaderStates(kShaderListB, std::size(kShaderListB));
}

// The parts are only made here; initialize readies them, and initialize or reset creates the inner
// camera. The event part is handed this world while it is still being constructed, so its
// constructor must not count on members set further down.
FMWorld::FMWorld() : vantor::VNSingleton<FMWorld>(this) {
    m_stage = vantor::newObject<FMPortalCore>();
    m_elements = vantor::newObject<FMElementCore>();
    m_camera = vantor::newObject<FMCamera>();
    m_talkCamera = vantor::newObject<FMCameraNpcTalk>();
    m_event = vantor::newObject<FMWorldEvent>(this);
    m_animation = vantor::newObject<FMAnimationCore>();
    m_collectLevel = vantor::newObject<FMCollectLevelManager>();
    m_itemLog = vantor::newObject<FMItemLog>();
    m_tweet = vantor::newObject<FMTweet>();
    m_marquee = vantor::newObject<FMMarqueeManager>();
    m_pictures = vantor::newObject<IpuManager>();
    m_contrast = vantor::newObject<Contrast>(CONTRAST_TYPE_FIELDMAP);
    m_minimap = vantor::newObject<FMMinimap>();
    m_environment = vantor::newObject<EnvironmentManager>();
    m_listener = vantor::newObject<WorldSceneListener>();
    // Looked up once and kept, since setHdrRange runs twice in each drawn frame. The parameter
    // index is searched only when the shader has a block of its own; setHdrRange tests both the
    // shader and the index before it writes.
    m_hdrShader = vantor::getShaderByName("V9E");
    if (m_hdrShader != nullptr && m_hdrShader->ownBlock() != nullptr)
        m_hdrParameter =
            mgfx::findShaderParameterIndex(m_hdrShader->ownBlock()->m_table, "HdrRangeInv");
    // No map is current yet, hence -1 for both numbers. The environment is published last because
    // it has to exist first.
    setCurrentFieldMap(-1, -1);
    setCurrentFieldReady(true);
    setCurrentFieldEnvironment(m_environment);
}

// Runs in three stages: save and unload while the parts still exist, delete the parts, then stop
// the sounds and clear the records kept outside the world.
FMWorld::~FMWorld() {
    // Must come before unload, which releases the elements that hold the gimmicks. unload makes
    // its own save, for the current map, under the same entry kind.
    if (getFieldEntryKind() == 2) {
        if (FMGimmickCore* gimmicks = gimmickCoreOf(m_elements)) gimmicks->saveStates(-1);
        note("gimmicks saveStates -1");
    }
    // Uses nearly every part deleted below, so it cannot be moved down.
    unload();
    refreshRegisteredCharaModels();
    note("refreshRegisteredCharaModels");
    vantor::deleteObject(m_contrast);
    vantor::deleteObject(m_pictures);
    vantor::deleteObject(m_stage);
    vantor::deleteObject(m_elements);
    vantor::deleteObject(m_camera);
    vantor::deleteObject(m_talkCamera);
    vantor::deleteObject(m_event);
    vantor::deleteObject(m_animation);
    vantor::deleteObject(m_collectLevel);
    vantor::deleteObject(m_itemLog);
    vantor::deleteObject(m_tweet);
    vantor::deleteObject(m_marquee);
    vantor::deleteObject(m_minimap);
    m_minimap = nullptr;
    vantor::deleteObject(m_environment);
    vantor::deleteObject(m_listener);
    m_useItems.clear();
    stopBgm(kMusicFadeSeconds, 0);
    stopEnvironmentSound();
    ++fieldWorldHooks().homeFlagClears;
    note("clearHomeFlags");
    m_partVisibility.clear();
    m_programEvents.clear();
    clearCurrentFieldMap();
}

// Each part is tested for null because its allocation in the constructor may have failed; the
// world then runs without that part. This null test is repeated throughout the class.
void FMWorld::initialize() {
    if (m_stage != nullptr) m_stage->initialize();
    if (m_elements != nullptr) m_elements->prepare();
    if (m_camera != nullptr) m_camera->createCamera();
    if (m_talkCamera != nullptr) m_talkCamera->initialize();
    if (m_collectLevel != nullptr) m_collectLevel->reset();
    if (m_itemLog != nullptr) m_itemLog->initialize();
    if (m_minimap != nullptr) m_minimap->loadEffects();
    note("initialize");
}

// Takes the world down to its bare parts and readies it again without deleting them. Sounds and
// effects are released before the unload and initialized only after the stage, elements and
// cameras are ready again. The answer is true in every case.
bool FMWorld::reset() {
    if (FMSoundCore* sound = FMSoundCore::instance()) sound->release();
    if (FMEffectCore* effects = FMEffectCore::instance()) effects->release();
    unload();
    if (m_stage != nullptr) m_stage->initialize();
    if (m_elements != nullptr) m_elements->prepare();
    if (m_camera != nullptr) m_camera->createCamera();
    if (m_talkCamera != nullptr) m_talkCamera->initialize();
    if (FMEffectCore* effects = FMEffectCore::instance()) effects->initialize();
    if (FMSoundCore* sound = FMSoundCore::instance()) sound->initialize();
    // Asked again here because update, draw and resumeAfterEvent touch the calendar only while
    // this flag is set.
    calendarHudSet = eventMenuServices().hasCalendarHud();
    if (m_environment != nullptr) m_environment->applyImmediately();
    note("reset");
    return true;
}

// Shared by reset and the destructor, so it empties the parts but keeps the objects themselves.
// The order matters where one step needs what a later one drops: gimmick states are saved before
// the elements are released, and the scene listener is detached before the stage goes.
void FMWorld::unload() {
    // The scene manager holds a plain pointer to the world's listener, which the destructor
    // deletes soon after this. Clearing it first keeps the scene from calling a deleted object.
    if (m_stage != nullptr && m_stage->sceneManager() != nullptr)
        m_stage->sceneManager()->listener = nullptr;
    if (getFieldEntryKind() == 2) {
        if (FMGimmickCore* gimmicks = gimmickCoreOf(m_elements)) gimmicks->saveCurrentMapStates();
    }
    stopVoice(1);
    if (m_marquee != nullptr) m_marquee->clear();
    if (m_tweet != nullptr) m_tweet->clearQueues();
    if (m_itemLog != nullptr) m_itemLog->clear();
    if (m_camera != nullptr) m_camera->destroyCamera();
    if (m_animation != nullptr) m_animation->clear();
    if (m_elements != nullptr) m_elements->releaseElements();
    if (m_stage != nullptr) m_stage->release();
    if (m_environment != nullptr) m_environment->stopWeatherEffect();
    vantor::unbindDeviceStateLocked();
    note("unload");
}

// Once this answers true, callers use m_camera and its inner camera without testing them again.
bool FMWorld::isFieldCameraActive() const {
    return m_camera != nullptr && m_camera->camera() != nullptr;
}

// Provisional: the game camera keeps no blend timers yet, so none runs.
bool FMWorld::cameraBlendRunning() const { return false; }

// One frame in a fixed order: characters move, the camera follows them, the sound core places its
// listener at that camera, and then gimmicks, stage and HUD advance. Moving the camera ahead of
// the characters would make picture and sound trail the player by a frame.
bool FMWorld::update(float dt) {
    // The tail of the notes below: with dt 0.1 it is " 0.1", giving "stage update 0.1". Many notes
    // are written even when their part is null, others only inside the test, so moving a note
    // across a brace changes the call log.
    const std::string step = formatLine(" %g", dt);
    FMCharacterCore* characters = characterCoreOf(m_elements);
    FMGimmickCore* gimmicks = gimmickCoreOf(m_elements);
    if (m_stage != nullptr) m_stage->preUpdate(dt);
    note("stage preUpdate" + step);
    if (characters != nullptr) static_cast<void>(characters->update(dt));
    note("characters update" + step);
    // The rules outside the field read the player where it walked to.
    writeCurrentMapRecord();
    // Has to stand between the character update and the camera update, so the camera works from
    // this frame's position.
    followCameraTarget();
    if (isFieldCameraActive()) {
        m_camera->update(dt);
        note("camera update" + step);
        if (m_talkCamera != nullptr) m_talkCamera->update(dt);
        note("talkCamera update" + step);
    }
    if (FMSoundCore* sound = FMSoundCore::instance()) sound->update(dt);
    note("sound update" + step);
    if (gimmicks != nullptr) gimmicks->update(dt);
    note("gimmicks update" + step);
    if (m_stage != nullptr) m_stage->update(dt);
    note("stage update" + step);
    if (m_contrast != nullptr) m_contrast->update(dt);
    if (m_pictures != nullptr) m_pictures->update(dt);
    note("contrast update" + step);
    note("pictures update" + step);
    // Read once, so that the calendar and the logs below agree within the frame even if a later
    // update changes the current event.
    const bool eventWithId = fieldHasCurrentEventId();
    if (calendarHudSet) {
        // All three must be false for the calendar to show: an event with an id, the hidden HUD
        // and the hidden talk HUD. It is still updated while hidden.
        const bool calendarShown = !eventWithId && !hudHidden && !talkHudHidden;
        eventMenuServices().setCalendarHudShown(calendarShown);
        eventMenuServices().updateCalendarHud(dt);
        note(std::string("calendar shown ") + (calendarShown ? "1" : "0"));
        note("calendar update" + step);
    }
    if (m_minimap != nullptr) {
        m_minimap->update(dt);
        note("minimap update" + step);
    }
    if (FMAdvertiseCore* advertise = advertiseCoreOf(m_elements)) advertise->update(dt);
    note("advertise update" + step);
    if (environmentWait) {
        tickEnvironmentSound(dt);
        note("tickEnvironmentSound" + step);
    }
    if (gimmicks != nullptr) gimmicks->lateUpdate(dt);
    note("gimmicks lateUpdate" + step);
    // During an event with an id these parts get no time at all, so their entries wait and go on
    // from the same point afterwards.
    if (!eventWithId) {
        if (m_collectLevel != nullptr) m_collectLevel->update(dt);
        note("collectLevel update" + step);
        if (m_itemLog != nullptr) m_itemLog->update(dt);
        note("itemLog update" + step);
        if (m_tweet != nullptr) m_tweet->update(dt);
        note("tweet update" + step);
        const FMStateCore* states = FMStateCore::instance();
        // Without a state core there is no state that could hold the marquee still, so it runs.
        if (states == nullptr || states->getCurrentStateType() != kMarqueeStillState) {
            if (m_marquee != nullptr) m_marquee->update(dt);
            note("marquee update" + step);
        }
    }
    if (m_environment != nullptr) m_environment->update(dt);
    note("environment update" + step);
    return true;
}

// The value is logged before the shader is looked at, so hdrLog records the calls even when the
// shader or its parameter is absent.
void FMWorld::setHdrRange(float value) {
    hdrLog.add(formatLine("%g", value));
    if (m_hdrShader != nullptr && m_hdrParameter >= 0)
        m_hdrShader->setParameter(m_hdrParameter, mgfx::SHADER_PARAM_FLOAT, 1, &value,
                                  "HdrRangeInv");
}

bool FMWorld::draw() {
    // A picture that covers the screen ends the frame here: neither stage, HUD nor contrast is
    // drawn under it.
    const bool covered = m_pictures != nullptr && m_pictures->draw();
    note(std::string("pictures draw ") + (covered ? "1" : "0"));
    if (covered) return true;
    // Stricter than the calendar's test in one way and looser in another: it hides the whole HUD
    // pass in an event with an id, but takes no notice of talkHudHidden.
    hudShownThisFrame = !hudHidden && !fieldHasCurrentEventId();
    // The value stays in the shader until it is set again. The stage is drawn with 0.5, and 1 must
    // be put back before the HUD and the contrast are drawn.
    setHdrRange(0.5f);
    if (m_stage != nullptr) m_stage->draw();
    note("stage draw");
    setHdrRange(1.0f);
    if (hudShownThisFrame) {
        if (FMAdvertiseCore* advertise = advertiseCoreOf(m_elements)) advertise->draw();
        note("advertise draw");
        if (calendarHudSet) {
            eventMenuServices().refreshCalendarHudNode();
            note("calendar refreshNode");
        }
        if (m_minimap != nullptr) {
            m_minimap->updateTransforms();
            m_minimap->draw();
            note("minimap draw");
        }
        if (!drawPass) drawPass = true;
        if (FMCharacterCore* characters = characterCoreOf(m_elements))
            static_cast<void>(characters->drawTalkBalloons());
        note("characters drawTalkBalloons");
    }
    // Drawn last and outside the HUD test, so it lies over everything and also works while the HUD
    // is hidden.
    if (m_contrast != nullptr) m_contrast->draw();
    note("contrast draw");
    return true;
}

// The counterpart of resume. The environment sound stopped here is chosen anew there, and the
// weather effect is only forgotten, where unload stops it.
void FMWorld::suspend() {
    if (m_elements != nullptr) m_elements->onSuspend();
    stopEnvironmentSound();
    if (m_environment != nullptr) m_environment->forgetWeatherEffect();
    note("suspend");
}

// Puts back what the world had set before the suspension, mostly from values it still holds: part
// visibility, shader states, character lights, post effect values and the sky.
void FMWorld::resume() {
    applyPartVisibility();
    vantor::VNSceneManager* scene = m_stage != nullptr ? m_stage->sceneManager() : nullptr;
    if (scene != nullptr) {
        // Done before the light values below are written, so that these go to shaders whose states
        // are already refreshed.
        refreshWorldShaderStates(scene);
        vantor::VNCharaLight& light = scene->charaLight;
        scene->setShaderParameter("atCharaLightColor", vantor::VNCharaLight::kVector4Type, 1,
                                  &light.lightColor);
        // The two flags are used one at a time: each call follows the colour it belongs to, first
        // the light colour, then the rim colour.
        scene->applyCharaLight(true, false);
        scene->setShaderParameter("atCharaRimLightColor", vantor::VNCharaLight::kVector4Type, 1,
                                  &light.rimLightColor);
        scene->applyCharaLight(false, true);
        scene->setShaderParameter("atCharaPointLightStrength", vantor::VNCharaLight::kVector4Type,
                                  1, &light.pointLightStrength);
    }
    note("shader lists refreshed");
    if (PostEffectManager* post = fieldModeLink().postEffectManager()) post->setHdrMode(0);
    note("hdrMode 0");
    // Comes after the HDR mode is set to 0, so the stage's own values are the last ones written.
    if (m_stage != nullptr) m_stage->reapplyPostEffectValues();
    if (m_elements != nullptr) m_elements->onResume();
    // A running event keeps the environment sound off; resumeAfterEvent refreshes it when the
    // event ends.
    if (!isFieldEventRunning()) selectEnvironmentSound();
    if (m_environment != nullptr) m_environment->reapplySky();
    note("resume");
}

void FMWorld::onEventStart() {
    // An event without an id leaves the environment sound and the voice playing. Everything below
    // is told of the start either way.
    if (fieldHasCurrentEventId()) {
        stopEnvironmentSound();
        stopVoice(1);
    }
    // The same three executors (camera, contrast, pictures) get onReset here and onDetach in
    // resumeAfterEvent. A new executor needs both calls.
    if (isFieldCameraActive() && m_camera->camera()->eventExec() != nullptr)
        m_camera->camera()->eventExec()->onReset();
    if (m_elements != nullptr) m_elements->onEventStart();
    if (m_contrast != nullptr) m_contrast->onReset();
    if (m_pictures != nullptr) m_pictures->onReset();
    if (FMAdvertiseCore* advertise = advertiseCoreOf(m_elements)) advertise->hidePromptIcon(true);
    note("onEventStart");
}

// Undoes what an event may have left on the player: collision and gravity off, queued commands,
// motions and face layers. Then it gives the camera back to the player. Without a player nothing
// is done, the camera included.
void FMWorld::resetPlayerAfterEvent() {
    FMCharacterCore* characters = characterCoreOf(m_elements);
    FMPlayer* player = characters != nullptr ? characters->getPlayer() : nullptr;
    if (player == nullptr) return;
    player->setCollisionEnabled(true);
    player->setGravityEnabled(true);
    player->eventExec().rootQueue().clear();
    // The player can exist without its engine character; only the motion clean-up depends on it.
    if (Chara* engine = player->chara) {
        engine->clearMotionQueue();
        engine->motionController.resetFaceLayers();
    }
    static_cast<void>(player->setMotion(kEventEndMotion, 0, kEventEndMotionBlend, true, false));
    note("player reset");
    if (isFieldCameraActive() && !cameraBlendRunning()) {
        if (CameraC* controller = m_camera->getController()) {
            // Target and enabled flag must both be set before followCameraTarget below, which
            // leaves a controller alone when its target is -1 or it is disabled.
            controller->setTargetId(player->charaId);
            controller->setEnabled(true);
            // Behind the leader, as on arrival.
            if (player->brain != nullptr) controller->setYaw(wrapYawOnce(player->yaw() + kWorldPi));
            note("camera target player");
        }
        // Sets the base position at once, so the camera does not keep the event's position until
        // the next update.
        followCameraTarget();
    }
}

// Runs in order: the executors and elements let go of the event, the player and camera are
// restored, then music, sounds, HUD and talk icons are brought back. The player comes after the
// detaching, so that no executor still attached can overwrite the reset.
void FMWorld::resumeAfterEvent() {
    if (isFieldCameraActive() && m_camera->camera()->eventExec() != nullptr)
        m_camera->camera()->eventExec()->onDetach();
    if (m_elements != nullptr) m_elements->onEventEnd();
    if (m_contrast != nullptr) m_contrast->onDetach();
    if (m_pictures != nullptr) m_pictures->onDetach();
    note("event end notified");
    resetPlayerAfterEvent();
    if (calendarHudSet) eventMenuServices().syncCalendarHudClock();
    selectMapBgm();
    note("selectMapBgm");
    refreshEnvironmentSound(true);
    prepareCharaRegistry(1, 1, 1);
    note("prepareCharaRegistry 1 1 1");
    // A false flag skips one rebuild only: it is set to true again right below, so the next event
    // end rebuilds as usual.
    if (minimapRefresh) {
        refreshMinimap(currentMap);
        updateCalendarKind(currentMap);
    }
    minimapRefresh = true;
    if (FMCharacterCore* characters = characterCoreOf(m_elements)) characters->refreshTalkIcons();
    if (m_stage != nullptr) m_stage->prefetchPackages();
    note("resumeAfterEvent");
}

// Lays the whole stored table over the parts now loaded, and can be repeated at any time. Without
// a field stage it does nothing and answers false, but the table is kept for a later call.
bool FMWorld::applyPartVisibility() {
    vantor::VNFieldStage* stage = m_stage != nullptr ? m_stage->fieldStage() : nullptr;
    bool touched = false;
    if (stage != nullptr) {
        vantor::VNCollisionScene* collision = m_stage->collisionScene();
        for (const auto& [prefix, visible] : m_partVisibility) {
            for (const auto& [name, part] : stage->parts().nameIndex()) {
                // The key may stand anywhere in the part's name, not just at its start: "fountain"
                // matches "fountain_a" and also "old_fountain". An empty key matches every part.
                // When two keys match one part, the one visited later decides.
                if (part == nullptr || name.find(prefix) == std::string::npos) continue;
                part->setVisible(visible, collision);
                // Set for each match, even if the part already had that visibility, so the answer
                // means "something matched" and not "something changed".
                touched = true;
            }
        }
    }
    if (touched) {
        // Once after all parts are set rather than once per part, because the respawn covers all
        // placed effects.
        if (FMEffectCore* effects = FMEffectCore::instance()) effects->respawnPlacedEffects();
        note("effects respawnPlacedEffects");
    }
    return touched;
}

void FMWorld::mergePartVisibility(const std::map<std::string, bool>& table) {
    // The newest value wins for a key already stored, and keys absent from the given table stay as
    // they are. Nothing changes on screen until applyPartVisibility runs.
    for (const auto& [prefix, visible] : table) m_partVisibility[prefix] = visible;
}

void FMWorld::setPartVisibility(const std::string& prefix, bool visible) {
    // Stored as well as applied, so that resume can set it again after a suspension.
    mergePartVisibility({{prefix, visible}});
    applyPartVisibility();
}

void FMWorld::applyAnimationVisibility(std::int32_t set, bool visible, bool store) {
    if (store) setEffectVisible(set, visible);
    std::map<std::string, bool> table;
    if (const FMDataAnimation* animations = FMDataAnimation::instance())
        animations->applySavedSwitch(set, currentMap, table);
    // Only the keys found for the set are used; their saved values are replaced by the asked one.
    // With store false the parts therefore change while the saved switch does not.
    for (auto& entry : table) entry.second = visible;
    mergePartVisibility(table);
    applyPartVisibility();
}

void FMWorld::queueProgramEvent(std::int32_t eventId) {
    // An id waits in the queue at most once. After runQueuedProgramEvent has taken it out, it can
    // be queued again.
    for (std::int32_t queued : m_programEvents)
        if (queued == eventId) return;
    m_programEvents.push_back(eventId);
}

// Handles one event per call, oldest first. True means that one was taken from the queue, not that
// it started: the result of the start is not looked at.
bool FMWorld::runQueuedProgramEvent() {
    if (m_programEvents.empty()) return false;
    const std::int32_t id = m_programEvents.front();
    // Taken out before the check, so an event that queues the same id again while starting is not
    // dropped as a duplicate.
    m_programEvents.pop_front();
    const EventStartParam chosen = checkEventTriggerProgram(id, true);
    note("checkEventTriggerProgram " + std::to_string(id));
    // The check may answer another event or none (-1). In both cases the queued id is started
    // directly with a record of its own.
    if (chosen.eventIndex != id) {
        EventStartParam record;
        record.eventIndex = id;
        record.variant = 1;
        record.postList = 1;
        record.priority = 100;
        startEventViaGameMode(record);
        note("startEventViaGameMode " + std::to_string(id));
    }
    return true;
}

void FMWorld::checkPositionEvents() {
    FMCharacterCore* characters = characterCoreOf(m_elements);
    FMPlayer* player = characters != nullptr ? characters->getPlayer() : nullptr;
    if (player == nullptr) return;
    const Vector4 at = player->getPosition();
    EventTriggerParam::Position position;
    position.x = at.x;
    position.y = at.y;
    position.z = at.z;
    position.w = at.w;
    // The chosen event is started here rather than by the check: an event that does not start
    // (its script unreadable) gets no event state, which would wait for an end that never comes.
    const EventStartParam chosen = checkEventTriggerField(getFieldMapId(), position, false);
    // -1 means that no trigger holds the player's position.
    if (chosen.eventIndex == -1) return;
    if (!startEventViaGameMode(chosen)) {
        note("event " + std::to_string(chosen.eventIndex) + " did not start");
        return;
    }
    if (FMStateCore* states = FMStateCore::instance())
        states->requestEvent(chosen.eventIndex, 0, 0);
    note("requestEvent " + std::to_string(chosen.eventIndex));
}

void FMWorld::storeSavePoint() {
    FMCharacterCore* characters = characterCoreOf(m_elements);
    FMPlayer* player = characters != nullptr ? characters->getPlayer() : nullptr;
    // Zeroed first, so without a player the record still goes out with the current map and a zero
    // position and facing.
    SavePointPosition record{};
    record.words[0] = currentMap;
    float facing = 0.0f;
    Vector4 at{};
    if (player != nullptr) {
        if (player->brain != nullptr) facing = player->yaw() * 57.29578f;
        at = player->getPosition();
    }
    // Scene units to metres: x = 250 is stored as 2.5.
    const float metres[3] = {at.x * 0.01f, at.y * 0.01f, at.z * 0.01f};
    // The words carry the bits of the floats; a plain assignment to an integer word would drop the
    // fraction. Word 1 is the facing in degrees (pi / 2 gives 90), words 2 to 4 are x, y and z.
    std::memcpy(&record.words[1], &facing, sizeof facing);
    std::memcpy(&record.words[2], metres, sizeof metres);
    storeFieldSavePoint(record);
}

void FMWorld::startContrast(std::int32_t mode, float seconds) {
    if (m_contrast != nullptr) m_contrast->start(mode, seconds);
}

bool FMWorld::isContrastRunning() { return m_contrast != nullptr && m_contrast->isRunning(); }

void FMWorld::updateCalendarKind(std::int32_t map) {
    // Shown at once, without looking at events or the hidden flags; the next update decides again
    // while calendarHudSet holds.
    eventMenuServices().setCalendarHudShown(true);
    eventMenuServices().setCalendarHudStyle(FMDataInfomation::isFieldMapKind19to21(map));
    note(std::string("calendar style ") +
         (FMDataInfomation::isFieldMapKind19to21(map) ? "town" : "field"));
}

void FMWorld::refreshMinimap(std::int32_t map) {
    if (m_minimap == nullptr) return;
    // The map must be set before the symbols are built, and the old ones cleared first, or they
    // would stay beside the new ones.
    m_minimap->setMap(map);
    m_minimap->clearSymbols();
    m_minimap->buildSymbols();
    note("minimap rebuild " + std::to_string(map));
}

// For changes within the same map: the symbols are rebuilt, the map itself is not set again.
void FMWorld::updateMinimapSymbols() {
    if (m_minimap == nullptr) return;
    m_minimap->clearSymbols();
    m_minimap->buildSymbols();
}

void FMWorld::followCameraTarget() {
    if (!isFieldCameraActive()) return;
    CameraC* controller = m_camera->getController();
    if (controller == nullptr || controller->getTargetId() == -1 || !controller->isEnabled())
        return;
    FMCharacterCore* characters = characterCoreOf(m_elements);
    const std::int32_t id = controller->getTargetId();
    // When the target is not among the characters, the base position stays where it was instead of
    // jumping to a default point.
    if (characters == nullptr || characters->findCharacter(id) == nullptr) return;
    controller->setBasePosition(characters->getCharacterPositionForCamera(id));
}

// Empties enemies and people first, then makes both again for the current map.
void FMWorld::reloadCharacters() {
    FMCharacterCore* characters = characterCoreOf(m_elements);
    if (characters != nullptr) {
        characters->removeAllEnemySymbols();
        characters->clearPeople();
    }
    // Symbols made while the flag is up wait for their first frame to be shown.
    m_reloadingCharacters = true;
    if (characters != nullptr) characters->spawnEnemyCandidates(false);
    if (m_elements != nullptr) m_elements->placePeople(currentMap);
    m_reloadingCharacters = false;
    // Enemies made during an event must wait like those that were there when it began.
    if (characters != nullptr && isFieldEventRunning()) characters->setEnemiesWaiting(true);
    note("reloadCharacters");
}

// Replaces the people only; enemy symbols stay. The map is the caller's choice and need not be the
// current one.
void FMWorld::rebuildPeople(std::int32_t map) {
    if (FMCharacterCore* characters = characterCoreOf(m_elements)) characters->clearPeople();
    m_reloadingCharacters = true;
    if (m_elements != nullptr) m_elements->placePeople(map);
    m_reloadingCharacters = false;
    note("rebuildPeople " + std::to_string(map));
}

void FMWorld::reloadCharactersOfArea() {
    FMCharacterCore* characters = characterCoreOf(m_elements);
    if (characters != nullptr) {
        characters->resetEnemySymbols();
        characters->clearPeople();
        // Without the table no new candidates are built, but the spawn and the placing of people
        // below still run.
        if (const FMDataInfomation* table = FMDataInfomation::instance()) {
            const std::int32_t area = getAreaKind();
            // Goes through every map number and builds candidates for each map whose area kind
            // equals the current one, then spawns once for all of them. People are placed for the
            // current map alone.
            for (std::int32_t map = 0; map < kMapCount; ++map)
                if (table->getAreaKind(map) == area) characters->buildEnemyCandidates(map);
        }
        characters->spawnEnemyCandidates(true);
    }
    if (m_elements != nullptr) m_elements->placePeople(currentMap);
    note("reloadCharactersOfArea");
}
