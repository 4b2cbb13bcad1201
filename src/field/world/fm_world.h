// The world of one field visit: it owns the stage core, the element core (characters, gimmicks,
// advertise HUD), the animation core, the camera holders, the gathering level, its event
// adapter, the HUD logs, the minimap, the overlay and picture layer and the environment, and
// updates and draws them in a fixed order each frame. Map entry, the music and environment
// loop, the event-command chain and the request polls are its other aspects
// (fm_world_entry.cpp, fm_world_music.cpp, fm_world_event.cpp).
//
// Made by the field mode at the start of a visit, deleted at its end; reached through its
// singleton (null: no visit). The field mode installs its link (field_mode_link.h) first. The
// world starts no threads. Game thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "app/memory/singleton.h"
#include "app/modes/core/event_exec.h"
#include "data/items/item_instance.h"
#include "field/world/fm_call_log.h"
#include "field/world/fm_entry_record.h"
#include "gfx/model/gfx_math.h"

class Contrast;
class EventQueryResult;
class FMAnimationCore;
class FMCamera;
class FMCameraNpcTalk;
class FMCollectLevelManager;
class FMElementCore;
class FMItemLog;
class FMMarqueeManager;
class FMMinimap;
class FMPortalCore;
class FMTweet;
class FMWorldEvent;
class EnvironmentManager;
class IpuManager;
namespace mgfx {
class CShader;
}
namespace vantor {
class IVNSceneManagerListener;
class VNSceneManager;
}  // namespace vantor

// A pending item use: a copy of the used item (after the use was taken off), 1, the user's
// character id and two bytes 1.
struct FMUseItemRecord {
    vantor::ItemInstance item;
    std::int32_t count = 1;
    std::int32_t userCharaId = 0;
    std::uint8_t flagA = 1;
    std::uint8_t flagB = 1;
    std::int32_t itemId() const { return item.itemId; }
};

class FMWorld : public vantor::VNSingleton<FMWorld> {
public:
    // Map indices of the per-map tables: 0 .. kMapCount - 1.
    static constexpr std::int32_t kMapCount = 336;

    FMWorld();
    ~FMWorld() override;

    // ---- Lifecycle (fm_world.cpp) --------------------------------------------------------------
    void initialize();
    bool reset();
    void unload();
    bool update(float dt);
    bool draw();
    void suspend();
    void resume();
    void onEventStart();
    void resumeAfterEvent();

    // ---- Part visibility, program events, triggers, save point, reloads ------------------------
    void setPartVisibility(const std::string& prefix, bool visible);
    void mergePartVisibility(const std::map<std::string, bool>& table);
    // Walks the table in key order, setting every map part whose name holds the entry's prefix;
    // the placed effects are spawned again when a part was set. Answers whether one was.
    bool applyPartVisibility();
    void applyAnimationVisibility(std::int32_t set, bool visible, bool store);
    void queueProgramEvent(std::int32_t eventId);
    bool runQueuedProgramEvent();
    void checkPositionEvents();
    void storeSavePoint();
    void startContrast(std::int32_t mode, float seconds);
    bool isContrastRunning();
    // The field's screen fades through the overlay: 0 white-out, 1 white-in, 2 black-out,
    // 3 black-in; 0 s applies the end colour at once.
    void startFade(std::int32_t mode, float seconds) { startContrast(mode, seconds); }
    bool isFading() { return isContrastRunning(); }
    void updateCalendarKind(std::int32_t map);
    void refreshMinimap(std::int32_t map);
    void updateMinimapSymbols();
    void followCameraTarget();
    void reloadCharacters();
    void reloadCharactersOfArea();
    // Provisional: the map's people placed again (those present cleared first) with the people
    // rebuild flag (isReloadingCharacters) raised for the call.
    void rebuildPeople(std::int32_t map);
    // Raised while reloadCharacters re-places people and symbols.
    bool isReloadingCharacters() const { return m_reloadingCharacters; }

    // ---- Map entry (fm_world_entry.cpp) ------------------------------------------------------
    // True; map -1 only kicks the loading indicator, a map outside -1..kMapCount - 1 changes
    // nothing (false).
    bool enterMap(const FMEntryRecord& entry);
    // Outside 0 .. kMapCount - 1 changes nothing (false).
    bool changeMap(std::int32_t mapIndex);
    void buildMap(std::int32_t mapIndex);
    void onEnterHomeMap();
    // Every map entry without queued program events: the friendship rules' return present (the
    // friend in presentPerson, its collect tag in presentValue), armed when there is one.
    void pickReturnPresent();
    // The party panel shown or hidden for the current map, as on map entry.
    void refreshPartyPanel();

    // ---- Music and environment loop (fm_world_music.cpp) ---------------------------------------
    void selectMapBgm();
    void flushPendingBgm();
    void selectEnvironmentSound();
    void playEnvironmentSound(std::int32_t id, float volume);
    void stopEnvironmentSound();
    void refreshEnvironmentSound(bool alsoChooseMapLoop);
    void tickEnvironmentSound(float dt);

    // ---- Event commands and requests (fm_world_event.cpp) --------------------------------------
    // The executors in order: the world's own, the game camera's (while the field camera is
    // active), the element core, the overlay and the picture layer. A start or continue taken
    // by one of the first two answers true; else the last three each get it and the answer is
    // false. The light colour wait (0x71000024) is answered here.
    bool dispatchStart(const EventCommand& cmd);
    bool dispatchContinue(float dt, const EventCommand& cmd);
    bool acceptsCommand(const EventCommand& cmd);
    void runQueue(float dt);
    bool queryWait(const EventCommand& cmd, bool& done);
    bool queryValue(const EventCommand& cmd, EventQueryResult* result);
    // Appends a record of the item and the user to the item-use queue.
    void pushUseItemRequest(const vantor::ItemInstance& item, std::int32_t userCharaId);
    // The request polls of the normal field state: true when one pushed a field state.
    bool pollReadBookRequest();
    bool pollEncountRequest();
    // With a non-empty item-use queue: the use-item state of the first record's item (356..360;
    // another id starts nothing), and the whole queue emptied.
    bool pollUseItemRequest();
    // On map 0 with a return present armed: its state (collect tag, friend). Always disarms, so a
    // return due on entering another map is dropped.
    bool pollPresentReturnRequest();
    bool pollRecipeIdeaLearnRequest();
    bool pollRecipeIdeaRequest();
    bool pollShopAutoRepRequest();
    bool pollCalendarRequest();
    bool pollThrowContainerRequest();

    // ---- Accessors
    // -------------------------------------------------------------------------------- The override
    // map while set (not -1), else the current map.
    std::int32_t getFieldMapId() const { return overrideMap != -1 ? overrideMap : currentMap; }
    std::int32_t getAreaKind() const {
        return overrideAreaKind != -1 ? overrideAreaKind : currentAreaKind;
    }
    FMPortalCore* stageCore() const { return m_stage; }
    FMElementCore* elementCore() const { return m_elements; }
    FMAnimationCore* animationCore() const { return m_animation; }
    FMCamera* fieldCamera() const { return m_camera; }
    FMCameraNpcTalk* talkCamera() const { return m_talkCamera; }
    FMCollectLevelManager* collectLevel() const { return m_collectLevel; }
    FMWorldEvent* eventAdapter() const { return m_event; }
    FMItemLog* itemLog() const { return m_itemLog; }
    FMTweet* tweet() const { return m_tweet; }
    FMMarqueeManager* marquee() const { return m_marquee; }
    EnvironmentManager* environment() const { return m_environment; }
    Contrast* contrast() const { return m_contrast; }
    IpuManager* pictureLayer() const { return m_pictures; }
    FMMinimap* minimap() const { return m_minimap; }
    // Whether the field camera holder has a camera (the field camera is active).
    bool isFieldCameraActive() const;
    const std::map<std::string, bool>& partVisibility() const { return m_partVisibility; }
    const std::deque<std::int32_t>& programEvents() const { return m_programEvents; }
    const std::deque<FMUseItemRecord>& useItemQueue() const { return m_useItems; }
    // The index of "HdrRangeInv" in the "V9E" shader's constants; -1 without a table.
    std::int32_t hdrParameter() const { return m_hdrParameter; }

    // ---- Fields the field states and the clock read and write ----------------------------------
    std::int32_t currentMap = -1;
    std::int32_t currentAreaKind = -1;
    std::int32_t overrideMap = -1;
    std::int32_t overrideAreaKind = -1;
    bool calendarHudSet = false;  // field 18: set by reset when the calendar HUD exists
    // The due return present: the friend index and the collect tag (-1 none).
    std::int32_t presentPerson = -1;
    std::int32_t presentValue = -1;
    std::int32_t encounterGroup = -1;
    std::int32_t encounterRows = -1;
    bool chooseMusic = true;
    std::int32_t environmentLoop = -1;
    std::int32_t pendingMusic = -1;
    bool environmentWait = false;
    bool environmentFade = false;
    bool hudHidden = false;
    // Set while a shop or quest talk runs: the calendar HUD stays hidden (the rest of the HUD
    // draws).
    bool talkHudHidden = false;
    bool containerCheckArmed = false;
    bool autoReplenishCheckArmed = false;
    bool recipeIdeaCheckArmed = false;
    bool presentCheckArmed = false;
    std::int32_t counters[2] = {0, 0};
    bool drawPass = true;
    float displayDistances[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    float environmentWaitTimer = 0.0f;
    bool minimapRefresh = true;
    bool rebuild = false;
    bool hudShownThisFrame = false;
    // Provisional: new items wait to be seen in the main menu (cleared when it opens).
    bool pendingNewItems = false;

    // The scene's two extra light vectors (commands 0x7100002f to 0x71000032).
    Vector4 extraLightVectors[2] = {};

    // The values "HdrRangeInv" was given, newest last (tests read the draw's 0.5 and 1.0).
    FMCallLog hdrLog;
    // The world's calls into its parts and services, in order ("characters update 0.016",
    // "stage loadMap 20", ...), bounded; the tests read the orders from it.
    FMCallLog calls;

private:
    bool m_reloadingCharacters = false;
    void note(const std::string& line) { calls.add(line); }
    void enterMapSteps(const FMEntryRecord& entry, bool eventRunning);
    void placePlayer(const FMEntryRecord& entry);
    void resetPlayerAfterEvent();
    bool cameraBlendRunning() const;
    void setHdrRange(float value);
    void writeCurrentMapRecord();

    FMPortalCore* m_stage = nullptr;
    FMElementCore* m_elements = nullptr;
    FMAnimationCore* m_animation = nullptr;
    FMCamera* m_camera = nullptr;
    FMCameraNpcTalk* m_talkCamera = nullptr;
    FMCollectLevelManager* m_collectLevel = nullptr;
    FMWorldEvent* m_event = nullptr;
    FMItemLog* m_itemLog = nullptr;
    FMTweet* m_tweet = nullptr;
    FMMarqueeManager* m_marquee = nullptr;
    EnvironmentManager* m_environment = nullptr;
    Contrast* m_contrast = nullptr;
    IpuManager* m_pictures = nullptr;
    FMMinimap* m_minimap = nullptr;
    std::deque<FMUseItemRecord> m_useItems;
    std::deque<std::int32_t> m_programEvents;
    std::map<std::string, bool> m_partVisibility;
    vantor::IVNSceneManagerListener* m_listener = nullptr;  // owned
    mgfx::CShader* m_hdrShader = nullptr;                   // borrowed from the shader list
    std::int32_t m_hdrParameter = -1;
};

// The map music after the story, the period, the weekday, the work flags and the first-play
// table have had their say (a first-play number is marked played and becomes n + 1).
std::int32_t adjustMapMusic(std::int32_t music);
// Re-selects the state sets of the two shader lists the world keeps in step with the lights;
// nothing without a scene.
void refreshWorldShaderStates(vantor::VNSceneManager* scene);
