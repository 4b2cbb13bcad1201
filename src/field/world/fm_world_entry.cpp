// The field world's map entry: every arrival on a field map, the stage build and the arrival
// work on the home map.
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/framework/framework.h"
#include "app/framework/now_loading.h"
#include "camera/camera/camera.h"
#include "camera/camera/camera_controller.h"
#include "data/items/item_box.h"
#include "data/party/friendship.h"
#include "event/chara/chara_registry.h"
#include "field/chara/collect_level.h"
#include "field/chara/fm_animation_core.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_animation.h"
#include "field/data/fm_data_infomation.h"
#include "field/data/fm_data_npc_manager.h"
#include "field/element/fm_effect_core.h"
#include "field/element/fm_element_core.h"
#include "field/env/environment_manager.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_minimap.h"
#include "field/hud/fm_squad_status.h"
#include "field/state/fm_state_core.h"
#include "field/world/current_field_map.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "field/world/field_world_hooks.h"
#include "field/world/fm_portal_core.h"
#include "field/world/fm_sound_core.h"
#include "field/world/fm_world.h"
#include "save/achievement/achievement_event.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/global_state.h"
#include "save/state/party_accessors.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_knowledge.h"
#include "scene/collision/collision_scene.h"
#include "scene/manager/scene_manager.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr std::int32_t kEntryHomeMap = 0;
constexpr std::int32_t kShortcutMap = 228;
constexpr std::int32_t kKnownMapLevel = 10;
constexpr std::int32_t kHomeCounter = 10;
constexpr float kAdvertiseDisplaySeconds = 2.5f;

// The party panel is hidden on map 0 and on the maps of area kinds 19 to 21.
bool hudPartyPanelShown(std::int32_t map) {
    return map != kEntryHomeMap && !FMDataInfomation::isFieldMapKind19to21(map);
}

// The facing isn't part of the text. Floats are widened to double for %g, and snprintf cuts
// anything longer than the buffer instead of overrunning it.
std::string formatEntry(const FMEntryRecord& entry) {
    char text[128];
    std::snprintf(text, sizeof text, "field enter map %d at %g %g %g",
                  static_cast<int>(entry.mapIndex), static_cast<double>(entry.x),
                  static_cast<double>(entry.y), static_cast<double>(entry.z));
    return text;
}

// Into (-2 pi, 2 pi] by one step.
float wrapOnce(float yaw) {
    // One step is enough only for input in (-4 pi, 4 pi]. placePlayer passes a yaw plus pi: a
    // facing of 270 degrees gives 4.712 + 3.142 = 7.854, which comes back as 1.571.
    if (yaw > kTwoPi) return yaw - kTwoPi;
    if (yaw <= -kTwoPi) return yaw + kTwoPi;
    return yaw;
}

void kickLoadingIndicator() {
    if (vantor::VNNowLoading* indicator = vantor::getNowLoading()) indicator->kick();
}

}  // namespace

// Turns a bare map index into a full entry record and hands it to enterMap. Unlike enterMap it
// refuses -1, so it can't be used to move the player within the current map.
bool FMWorld::changeMap(std::int32_t mapIndex) {
    // The index comes from event data: one outside the tables changes nothing.
    if (mapIndex < 0 || mapIndex >= kMapCount) {
        note("changeMap refused " + std::to_string(mapIndex));
        return false;
    }
    FMEntryRecord entry;
    entry.mapIndex = mapIndex;
    const FMDataInfomation* table = FMDataInfomation::instance();
    // Without a table or a row for this map, the record keeps its default position. The facing is
    // left at its default in either case.
    if (const FMMapEntryRow* row = table != nullptr ? table->getMapEntry(mapIndex) : nullptr) {
        entry.x = row->entryPosition[0];
        entry.y = row->entryPosition[1];
        entry.z = row->entryPosition[2];
    }
    return enterMap(entry);
}

// Sorts entries into refused, stay on the map (-1) and real arrivals. An accepted -1 still answers
// true when no map has been entered yet; then only the loading indicator is kicked.
bool FMWorld::enterMap(const FMEntryRecord& entry) {
    fieldTrace(formatEntry(entry));
    if (entry.mapIndex < -1 || entry.mapIndex >= kMapCount) {
        note("enterMap refused " + std::to_string(entry.mapIndex));
        return false;
    }
    // Read once and passed on, so all steps of one arrival agree on whether an event is running.
    const bool eventRunning = isFieldEventRunning();
    if (entry.mapIndex != -1) {
        enterMapSteps(entry, eventRunning);
    } else if (currentMap >= 0) {
        // Map -1 keeps the map: only the player moves, the camera behind it.
        placePlayer(entry);
    }
    kickLoadingIndicator();
    note("loading kick");
    return true;
}

// The player (created when missing) at the entry's position and facing, the camera behind it.
void FMWorld::placePlayer(const FMEntryRecord& entry) {
    // Entry records hold positions in units 100 times larger than the scene's: 1.5 becomes 150.
    const Vector4 position{entry.x * 100.0f, entry.y * 100.0f, entry.z * 100.0f, 0.0f};
    FMCharacterCore* characters = m_elements != nullptr ? m_elements->characterCore() : nullptr;
    FMPlayer* player = nullptr;
    const float yaw = entry.facing * kDegreesToRadians;
    if (characters != nullptr) {
        player = characters->createPlayer(getPlayerCharaId());
        characters->setPlayerPosition(position);
        characters->setPlayerYaw(yaw);
    }
    note("player at " + std::to_string(entry.mapIndex));
    // Needs the player placed and turned first, because the camera yaw is derived from the
    // player's yaw. Skipped while the field camera is inactive.
    if (CameraC* controller = isFieldCameraActive() ? m_camera->getController() : nullptr) {
        controller->setTargetId(characters != nullptr ? characters->getPlayerCharaId() : -1);
        // A player without a brain has no yaw to ask for, so the entry's own facing is used.
        const float playerYaw = player != nullptr && player->brain != nullptr ? player->yaw() : yaw;
        // Half a turn from the player's facing: facing 0 gives a camera yaw of pi.
        controller->setYaw(wrapOnce(playerYaw + kPi));
        note("camera behind the player");
    }
    followCameraTarget();
}

// Runs an arrival in two stages. First the old content is cleared or the map is rebuilt, depending
// on whether the map is already loaded; then the shared steps place the player, fill the map,
// choose sound and publish the result. While an event runs, enemies, people, the environment loop
// and map knowledge are left out.
void FMWorld::enterMapSteps(const FMEntryRecord& entry, bool eventRunning) {
    const std::int32_t map = entry.mapIndex;
    const FMDataInfomation* table = FMDataInfomation::instance();

    // The selection depends on map and weekday, and is made before placePeople further down.
    if (FMDataNpcManager* people = FMDataNpcManager::existing())
        people->setMap(map, getCalendarDate().weekday);
    note("people select " + std::to_string(map));
    // Must come before the branches below: they deactivate or reset, and the later clearAll
    // empties the gimmicks whose states are saved here.
    if (FMGimmickCore* gimmicks = m_elements != nullptr ? m_elements->gimmickCore() : nullptr)
        gimmicks->saveCurrentMapStates();
    note("gimmicks saveCurrentMapStates");

    // Taken before buildMap loads the stage, since the animation step near the end needs the
    // answer from before the load. A missing stage counts as a different map.
    const bool mapDiffers = m_stage == nullptr || m_stage->loadedMap() != map;
    bool gimmickStep = true;
    // Three cases: loaded map without an event clears its characters, gimmicks and effects for a
    // fresh fill; loaded map during an event keeps them as they are; another map, or a raised
    // rebuild flag, goes through the full build.
    if (!mapDiffers && !rebuild) {
        if (!eventRunning) {
            if (FMCharacterCore* characters = m_elements ? m_elements->characterCore() : nullptr) {
                characters->removeAllEnemySymbols();
                characters->clearPeople();
            }
            if (FMGimmickCore* gimmicks = m_elements ? m_elements->gimmickCore() : nullptr)
                gimmicks->deactivateAll();
            if (FMEffectCore* effects = FMEffectCore::instance()) effects->killAllTracked();
            note("same map: characters, gimmicks and effects cleared");
        } else {
            gimmickStep = false;
            note("same map during an event");
        }
    } else {
        // Kept aside because buildMap overwrites currentMap, while the check below needs the map
        // being left.
        const std::int32_t leftMap = currentMap;
        reset();
        if (!eventRunning) {
            ++fieldWorldHooks().homeFlagClears;
            note("clearHomeFlags");
        }
        // Only on leaving the home map with nothing new in the basket: the new-item threshold
        // moves up to the current item serial.
        if (leftMap == kEntryHomeMap && vantor::itemBasket().countNew() == 0) {
            rebuildItemUnitIndex();
            setNewItemThreshold(userDataItem().itemSerial);
            note("rebuildItemUnitIndex");
        }
        // Ends the old map's loop together with its wait and fade flags, so neither carries over.
        // A new loop is chosen later, and only when no event runs.
        stopEnvironmentSound();
        environmentWait = false;
        environmentFade = false;
        rebuildCharaRegistry();
        note("rebuildCharaRegistry");
        const std::int32_t kind = table != nullptr ? table->getAreaKind(map) : -1;
        // Moving between maps of the same area kind skips this block, so the collect level carries
        // on. A raised rebuild flag always gets in, which is why it can be lowered inside.
        if (kind != currentAreaKind || rebuild) {
            currentAreaKind = kind;
            if (m_collectLevel != nullptr) {
                // The bound is inclusive: at level 2 the parts 0, 1 and 2 are set. It has to run
                // before restartForArea, as it reads the level reached in the old area.
                for (std::int32_t level = 0; level <= m_collectLevel->level(); ++level)
                    if (m_minimap != nullptr) m_minimap->lightCollectPart(level, true);
                m_collectLevel->restartForArea();
            }
            rebuild = false;
            note("area " + std::to_string(kind));
        }
        if (m_camera != nullptr) m_camera->setControllerKind(FMCamera::kFieldMapController);
        note("camera setControllerKind 8");
        // Sets currentMap, so it must precede every step that reads currentMap or getFieldMapId
        // for the new map. The camera's setupForMap and the environment binding also follow the
        // stage load.
        buildMap(map);
        CameraC* controller = isFieldCameraActive() ? m_camera->getController() : nullptr;
        if (controller != nullptr) controller->setupForMap(map);
        note("camera setupForMap " + std::to_string(map));
        if (m_environment != nullptr) {
            FMEffectCore* effects = FMEffectCore::instance();
            // Bound after the load to take the sky and scene manager the stage holds now. Parts
            // that don't exist are passed as null.
            m_environment->bind(isFieldCameraActive() ? m_camera->camera() : nullptr,
                                effects != nullptr ? effects->effectManager() : nullptr,
                                m_stage != nullptr ? m_stage->sky() : nullptr,
                                m_stage != nullptr ? m_stage->sceneManager() : nullptr);
            m_environment->setMap(map, eventRunning ? 1 : 0);
        }
        note("environment bind and setMap " + std::to_string(map));
        if (FMCharacterCore* characters = m_elements ? m_elements->characterCore() : nullptr) {
            // Old states go before the new candidates are built. The candidates are only spawned
            // further down, and not during an event.
            characters->clearEnemyStates();
            characters->buildEnemyCandidates(map);
        }
        note("characters enemy candidates " + std::to_string(map));
        if (FMAdvertiseCore* advertise = m_elements ? m_elements->advertiseCore() : nullptr) {
            advertise->setMapName(map);
            advertise->updateMapNameBanner(false, 0.0f);
            advertise->setMapNameHoldTime(kAdvertiseDisplaySeconds);
            if (FMSquadStatus* panel = advertise->squadStatus())
                panel->setEnabled(hudPartyPanelShown(getFieldMapId()), false);
        }
        note("advertise setMap " + std::to_string(map));
        refreshWorldShaderStates(m_stage != nullptr ? m_stage->sceneManager() : nullptr);
        note("shader lists refreshed");
    }

    // Shared by all three cases, so even an event's entry to the loaded map moves the player and
    // the camera.
    placePlayer(entry);
    FMCharacterCore* characters = m_elements != nullptr ? m_elements->characterCore() : nullptr;

    if (gimmickStep) {
        if (FMEffectCore* effects = FMEffectCore::instance()) effects->spawnPlacedEffects();
        if (FMGimmickCore* gimmicks = m_elements ? m_elements->gimmickCore() : nullptr) {
            // The old set is emptied before the map's gimmicks are created; respawn and activation
            // then work on the new ones.
            gimmicks->clearAll();
            gimmicks->createMapGimmicks(map);
            gimmicks->dailyRespawn();
            gimmicks->activateMap(map, -1);
        }
        note("effects and gimmicks of " + std::to_string(map));
        // During an event the effects and gimmicks above are still set up, but the map gets no
        // enemies or people from here.
        if (!eventRunning) {
            if (characters != nullptr) characters->spawnEnemyCandidates(true);
            if (m_elements != nullptr) m_elements->placePeople(map);
            note("enemies and people of " + std::to_string(map));
        }
        if (map == kShortcutMap) ++fieldWorldHooks().map228Resets;
        // Not reached for an entry to the loaded map during an event, so the previous record stays
        // in that case.
        fieldWorldHooks().hasLastFieldEntry = true;
        fieldWorldHooks().lastFieldEntry = entry;
        note("last field entry");
    }
    // Uses the answer from before the load, so rebuilding the map that was already loaded doesn't
    // come here.
    if (mapDiffers) {
        vantor::VNFieldStage* stage = m_stage != nullptr ? m_stage->fieldStage() : nullptr;
        if (m_animation != nullptr) {
            m_animation->setupAnimations(currentMap, stage);
            m_animation->collectBreakParts(stage);
            m_animation->collectGlowParts(stage);
        }
        note("animations of " + std::to_string(currentMap));
        if (!eventRunning && m_stage != nullptr) {
            m_stage->prefetchPackages();
            note("stage prefetchPackages");
        }
    }
    if (FMSoundCore* sound = FMSoundCore::instance()) sound->loadMapSounds(map);
    if (m_stage != nullptr && m_stage->collisionScene() != nullptr)
        m_stage->collisionScene()->markChanged();
    note("sound loadMapSounds " + std::to_string(map));
    // A one-shot switch: a caller that sets chooseMusic to false keeps the music for this entry
    // only, as it is raised again right after.
    if (chooseMusic) {
        selectMapBgm();
        note("selectMapBgm");
    }
    chooseMusic = true;
    if (map == kEntryHomeMap) onEnterHomeMap();
    // With program events queued, the present fields are left untouched rather than cleared.
    if (m_programEvents.empty()) pickReturnPresent();
    if (eventRunning) {
        if (FMSoundCore* sound = FMSoundCore::instance()) sound->setEnabled(false);
        note("sound disabled");
    } else {
        selectEnvironmentSound();
        setFieldMapKnowledge(map, kKnownMapLevel, false);
        note("map known " + std::to_string(map));
        if (map != kEntryHomeMap && !isAwayFromCorvell()) {
            std::vector<vantor::PartyMember*> members;
            collectActivePartyMembers(members);
            // The members are collected only for their number, which is added to the counter.
            fieldWorldHooks().partyFieldEntryRefreshes += static_cast<std::int32_t>(members.size());
            note("party field-entry refresh");
        }
    }
    if (FMStateCore* states = FMStateCore::instance()) states->skipNormalInput = true;
    fieldModeLink().requestFixedStep();
    note("arrival");
    if (m_minimap != nullptr) m_minimap->setShown(true);
    // From here on currentMap is used instead of the entry; on the same-map paths it was never
    // changed.
    refreshMinimap(currentMap);
    updateCalendarKind(currentMap);
    refreshPartyPanel();
    fieldModeLink().setRepeatPass(true);
    note("repeat pass");
    // Comes last so that the record shows the player and characters as this arrival placed them.
    writeCurrentMapRecord();
}

// Loads the stage, works out which parts show, and only then makes the map current. The
// achievement event is sent after that, once currentMap already names the new map.
void FMWorld::buildMap(std::int32_t mapIndex) {
    if (m_stage != nullptr) m_stage->loadMap(mapIndex);
    note("stage loadMap " + std::to_string(mapIndex));
    if (m_stage != nullptr && m_stage->sceneManager() != nullptr)
        m_stage->sceneManager()->listener = m_listener;
    // Parts with this prefix start hidden; the switch results are written into the same table
    // afterwards.
    std::map<std::string, bool> table{{"xEV_", false}};
    if (const FMDataAnimation* animations = FMDataAnimation::instance()) {
        for (std::int32_t n = 0; n < FMDataAnimation::kSwitchCount; ++n) {
            const FieldObjectSwitch* record = animations->getSwitch(n);
            // Switches marked as event driven are passed over here; the others have their saved
            // state applied before evaluateSwitches runs over the table.
            if (record != nullptr && record->eventDriven == 0)
                animations->applySavedSwitch(n, mapIndex, table);
        }
        animations->evaluateSwitches(mapIndex, table);
    }
    // The merge must come first, because applyPartVisibility works from the world's stored table
    // and not from this local one.
    mergePartVisibility(table);
    applyPartVisibility();
    currentMap = mapIndex;
    AchievementEvent event;
    event.setFieldEntered();
    AchievementManager::instance().dispatchEvent(event);
    note("achievement field entered");
}

// Goes by getFieldMapId, so an override map decides while one is set: with override 0 the panel is
// hidden even if the current map would show it.
void FMWorld::refreshPartyPanel() {
    if (FMAdvertiseCore* advertise = m_elements ? m_elements->advertiseCore() : nullptr) {
        if (FMSquadStatus* panel = advertise->squadStatus())
            panel->setEnabled(hudPartyPanelShown(getFieldMapId()), false);
    }
}

void FMWorld::onEnterHomeMap() {
    FieldWorldHooks& hooks = fieldWorldHooks();
    ++hooks.homeSlotRestores;
    hooks.homeCounter = kHomeCounter;
    if (hooks.homeDay != getCalendarDay()) hooks.homeDay = getCalendarDay();
    // These lines only arm the checks; nothing is carried out during the arrival itself.
    containerCheckArmed = true;
    autoReplenishCheckArmed = true;
    recipeIdeaCheckArmed = true;
    note("home map arrival");
}

// A result of -1 means no present and also disarms one left from an earlier entry. Any other value
// arms the check, which the present poll later consumes.
void FMWorld::pickReturnPresent() {
    presentValue = vantor::FriendshipManager().pickReturnGift(presentPerson);
    presentCheckArmed = presentValue != -1;
    if (presentCheckArmed)
        fieldTrace("field present return due " + std::to_string(presentPerson) + " tag " +
                   std::to_string(presentValue));
}

// Publishes map, area, player and character ids for readers outside the world. Map and area are
// written first, so they are current even when the rest can't be.
void FMWorld::writeCurrentMapRecord() {
    setCurrentFieldMap(getFieldMapId(), getAreaKind());
    setCurrentFieldArea(getAreaKind());
    FMCharacterCore* characters = m_elements != nullptr ? m_elements->characterCore() : nullptr;
    // Without a character core the player and character records keep their earlier contents.
    if (characters == nullptr) return;
    if (FMPlayer* player = characters->getPlayer()) {
        const Vector4 at = player->getPosition();
        const float where[4] = {at.x, at.y, at.z, at.w};
        // A player without a brain is recorded with yaw 0.
        setCurrentFieldPlayer(where, player->brain != nullptr ? player->yaw() : 0.0f);
    }
    std::vector<FMICharacter*> listed;
    characters->collectCharacters(listed);
    std::vector<std::int32_t> ids;
    ids.reserve(listed.size());
    for (const FMICharacter* character : listed) ids.push_back(character->charaId);
    // Written even when there is no player, and as an empty list when no characters were
    // collected.
    setCurrentFieldCharacters(ids);
}
