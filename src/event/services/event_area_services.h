// What the event commands and conditions ask of the areas above the event area: the field world
// and its environment, the world map, scripted battles, the quest board and rumors, the shops,
// the calendar HUD, doll making and the encyclopedia's clip list. One interface per area, each
// with neutral answers (no world, no mode, nothing done, false, -1); the area implements it in
// its own folder and the program's entry installs it at start-up. Tests install fakes
// (ScopedEventServices). Also the running field and world-map modes, read from the application's
// registry. Game thread only.
#pragma once

#include <cstdint>
#include <string>

// ---- Field world, its player character, its characters and its environment ------------------
class EventFieldServices {
public:
    virtual ~EventFieldServices() = default;

    // A field world exists (and its current map index, -1 without one).
    virtual bool hasFieldWorld() { return false; }
    virtual std::int32_t currentFieldMapId() { return -1; }
    // The field world's current area id; -1 without a field world.
    virtual std::int32_t fieldAreaId() { return -1; }
    // The field world reports itself ready (true without one: nothing to wait for).
    virtual bool isFieldWorldReady() { return true; }
    // Moves the field world to the map at the map's default position.
    virtual void changeMap(std::int32_t /*mapIndex*/) {}

    // The area kind of field map 0..335 (the first field of its information record); -1 out of
    // range or without a record.
    virtual std::int32_t areaKindOfMap(std::int32_t /*mapIndex*/) { return -1; }

    // The player character's position (x, y, z, w) and rotation value; false without one.
    virtual bool playerPosition(float (&/*position*/)[4]) { return false; }
    virtual void setPlayerPosition(const float (&/*position*/)[4]) {}
    virtual bool playerRotation(float& /*rotation*/) { return false; }
    virtual void setPlayerRotation(float /*rotation*/) {}
    // A character with the id is in the field's character lists.
    virtual bool hasCharacter(std::int32_t /*characterId*/) { return false; }

    // The field world has an environment; its current sky preset (-1 until one is set).
    virtual bool hasEnvironment() { return false; }
    virtual std::int32_t skyPreset() { return -1; }
    virtual void setSky(std::int32_t /*preset*/, bool /*immediately*/) {}
    // Makes the preset's weather the one to hold (the hold time starts with its default length
    // when none runs).
    virtual void holdWeather(std::int32_t /*preset*/) {}
    virtual void refreshEffects() {}
};

// ---- The world map -----------------------------------------------------------------------------
class EventWorldMapServices {
public:
    virtual ~EventWorldMapServices() = default;

    // Of the running world-map mode: the point it is on, that point's area and its route (-1
    // without one).
    virtual std::int32_t currentPointId() { return -1; }
    virtual std::int32_t currentPointArea() { return -1; }
    virtual std::int32_t currentRouteId() { return -1; }
    // The point has a record and it is record 0 of the point table.
    virtual bool isFirstWorldMapPoint(std::int32_t /*pointId*/) { return false; }
    // The field map the point's map link leads to; -1 when none.
    virtual std::int32_t linkedFieldMap(std::int32_t /*pointId*/) { return -1; }
    // A battle starts over the running world-map mode, and it is over (nothing without one).
    virtual void onBattleStart() {}
    virtual void onBattleEnd() {}
    // (The travel gate's place records and findMapLinkTarget are added here by the gate.)
    // A record of the compiled-in place table: kind (0 field map, otherwise world-map point),
    // map index or point id, facing in degrees and position in metres.
    struct Place {
        std::int32_t kind = 0;
        std::int32_t id = -1;
        float facing = 0.0f;
        float position[3] = {0.0f, 0.0f, 0.0f};
    };
    // The place record of the field map, and record n of the table; false when there is none.
    virtual bool placeOfMap(std::int32_t /*mapIndex*/, Place& /*out*/) { return false; }
    virtual bool placeAt(std::int32_t /*index*/, Place& /*out*/) { return false; }
    // The world-map point whose map link leads to the field map; -1 when none.
    virtual std::int32_t findMapLinkTarget(std::int32_t /*mapIndex*/) { return -1; }
};

// ---- Scripted battles --------------------------------------------------------------------------
class EventBattleServices {
public:
    virtual ~EventBattleServices() = default;

    // Each ignores -1; at most three entries are kept.
    virtual void addEventBattleEntry(std::int32_t /*id*/) {}
    virtual void addEventBattlePlacement(std::int32_t /*id*/, float /*x*/, float /*y*/,
                                         bool /*flag*/) {}
    virtual void setEventBattleLayout(std::int32_t /*value*/) {}
    // Starts a scripted battle from the entries, placements, layout and encounter value.
    virtual void startEventBattle(bool /*a*/, bool /*b*/) {}
    // A random row index among the encounter-table rows whose key is the key; -1 for none.
    virtual std::int32_t findEncounterByKey(std::int32_t /*key*/) { return -1; }

    // The encounter of a row, made for one battle and handed on to the battle request, or
    // null for a row outside the table (no battle then). Its words are read through the calls
    // below; releaseEncounter frees one the request did not take.
    virtual void* createEncounter(std::int32_t /*row*/) { return nullptr; }
    virtual void releaseEncounter(void* /*encounter*/) {}
    struct EncounterWords {
        std::int32_t firstStrike = 0;
        std::int32_t gatherLevel = 0;
        std::int32_t stage = 0;
        std::int32_t battleField = 0;
        std::int32_t entryFirst = 0;  // the first word of the encounter's entry
    };
    virtual EncounterWords encounterWords(const void* /*encounter*/) { return {}; }
    // Writes the first-strike, gathering-level, stage and battle-field words (not the entry's).
    virtual void setEncounterWords(void* /*encounter*/, const EncounterWords& /*words*/) {}
    // The row's monster slots (id -1 for an empty slot) and its count range, for the wand test;
    // false for a row outside the table.
    struct EncounterMonsters {
        std::int32_t ids[3] = {-1, -1, -1};
        std::int32_t counts[3] = {0, 0, 0};
        std::int32_t countMin = 0;
        std::int32_t countMax = 0;
    };
    virtual bool encounterMonsters(std::int32_t /*row*/, EncounterMonsters& /*out*/) {
        return false;
    }
};

// ---- Quests and rumors -------------------------------------------------------------------------
class EventQuestServices {
public:
    virtual ~EventQuestServices() = default;
    virtual void updateRumorsForNewDay() {}
    virtual void refreshQuestBoardForNewDay() {}
    // Whether a followed rumour points at the field map (the party's remark on arrival).
    virtual bool rumorPointsAtMap(std::int32_t /*map*/) { return false; }
    // The name of the quest (the field's ticker names it); empty for an unknown quest.
    virtual std::string questName(std::int32_t /*quest*/) { return {}; }
    // An item gathered on the field map: the taken item rumours of the map for the item add
    // delta to their remaining count (the field passes minus the stack count).
    virtual void countGatheredItem(std::int32_t /*map*/, std::int32_t /*item*/,
                                   std::int32_t /*delta*/) {}
    // A monster defeated in a battle over the field map: the slaying quests and the map's
    // monster rumours count it.
    virtual void countDefeatedMonster(std::int32_t /*map*/, std::int32_t /*monsterRow*/) {}
};

// ---- Shops -------------------------------------------------------------------------------------
class EventShopServices {
public:
    virtual ~EventShopServices() = default;
    // The shop's kind; -1 for an unknown shop.
    virtual std::int32_t shopKind(std::int32_t /*shopId*/) { return -1; }
};

// ---- Main menu: the calendar HUD ---------------------------------------------------------------
class EventMenuServices {
public:
    virtual ~EventMenuServices() = default;
    // Shows or hides the calendar HUD when it exists; false when it does not.
    virtual bool setCalendarHudShown(bool /*shown*/) { return false; }
    // Whether the calendar HUD exists; its frame; its style (the town style or the field's);
    // its clock taken from the game clock; its node refreshed before the field draws it; its
    // clock and time-of-day icon set (a new game's 10:00).
    virtual bool hasCalendarHud() { return false; }
    virtual void updateCalendarHud(float /*dt*/) {}
    virtual void setCalendarHudStyle(bool /*town*/) {}
    virtual void syncCalendarHudClock() {}
    virtual void refreshCalendarHudNode() {}
    virtual void setCalendarHudClock(std::int32_t /*hour*/, std::int32_t /*minute*/,
                                     std::int32_t /*period*/) {}
};

// ---- Encyclopedia: the clip list over the field -------------------------------------------------
class EventLibraryServices {
public:
    virtual ~EventLibraryServices() = default;
    // Whether the clip list may open: the encyclopedia's open mode is not 1 and event 192 has
    // been executed (without the encyclopedia: event 192 alone).
    virtual bool isLibraryClipAvailable();
    // Opens the clip window (ClipWindow::load), made when missing; false without one.
    virtual bool openClipWindow() { return false; }
    // The frame's input; false once the window has closed (and without a window).
    virtual bool clipWindowInput(float /*dt*/) { return false; }
    virtual void updateClipWindow(float /*dt*/) {}
    virtual void drawClipWindow() {}
    // The chosen bookmark as a library page request's four words; false when none is chosen.
    virtual bool clipWindowChoice(std::int32_t (&/*words*/)[4]) { return false; }
    // Closes the window: its input answers false from then on.
    virtual void closeClipWindow() {}
    // Destroys the window.
    virtual void releaseClipWindow() {}
};

// ---- Doll making: costumes ---------------------------------------------------------------------
class EventDollMakeServices {
public:
    virtual ~EventDollMakeServices() = default;
    // The costume held by a costume slot (-1 without one), and putting one there.
    virtual std::int32_t costumeOfSlot(std::int32_t /*slot*/) { return -1; }
    virtual void setCostumeOfSlot(std::int32_t /*slot*/, std::int32_t /*costume*/) {}
    // Applies a costume change to the field and world-map characters.
    virtual void refreshCostumeCharacters() {}
    // Re-checks the costume unlock conditions with the trigger {kind, value} (kind 3: an event).
    virtual void recheckCostumeUnlocks(std::int32_t /*kind*/, std::int32_t /*value*/) {}
    // Whether the model is some doll body's model, and the model of the doll body in use (-1
    // none): the character tables put the second in place of the first.
    virtual bool isDollBodyModel(std::int32_t /*model*/) { return false; }
    virtual std::int32_t currentDollBodyCharaBase() { return -1; }
    // The costume-change entry (its selection key) whose character's model is the model, -1
    // none; and the model of the costume that entry has selected, -1 without one.
    virtual std::int32_t costumeEntryOfModel(std::int32_t /*model*/) { return -1; }
    virtual std::int32_t selectedCostumeModel(std::int32_t /*entry*/) { return -1; }
    // Whether the character wears its default costume (true without a costume table entry).
    virtual bool isWearingDefaultCostume(std::int32_t /*character*/) { return true; }
};

// The installed services (the neutral ones when none is installed). An install must outlive its
// use; null restores the neutral ones.
EventFieldServices& eventFieldServices();
void setEventFieldServices(EventFieldServices* services);
EventWorldMapServices& eventWorldMapServices();
void setEventWorldMapServices(EventWorldMapServices* services);
EventBattleServices& eventBattleServices();
void setEventBattleServices(EventBattleServices* services);
EventQuestServices& eventQuestServices();
void setEventQuestServices(EventQuestServices* services);
EventShopServices& eventShopServices();
void setEventShopServices(EventShopServices* services);
EventMenuServices& eventMenuServices();
void setEventMenuServices(EventMenuServices* services);
EventDollMakeServices& eventDollMakeServices();
void setEventDollMakeServices(EventDollMakeServices* services);
EventLibraryServices& eventLibraryServices();
void setEventLibraryServices(EventLibraryServices* services);

// The innermost live field mode and world-map mode of the application's registry (opaque), or
// null.
void* getRunningFieldMode();
void* getRunningWorldMapMode();

// Whether field map 0..335 is of area kind 19, 20 or 21 (through the field services); false for
// a negative or unknown index.
bool isFieldMapKind19to21(std::int32_t mapIndex);
// The weather kind of a sky preset: the index modulo 6; -1 stays -1.
std::int32_t skyIndexToWeather(std::int32_t preset);

// Installs the given services for a scope and restores the neutral ones after it (tests).
template <typename Services, void (*Install)(Services*)>
class ScopedEventAreaServices {
public:
    explicit ScopedEventAreaServices(Services* services) { Install(services); }
    ~ScopedEventAreaServices() { Install(nullptr); }
    ScopedEventAreaServices(const ScopedEventAreaServices&) = delete;
    ScopedEventAreaServices& operator=(const ScopedEventAreaServices&) = delete;
};
using ScopedEventFieldServices = ScopedEventAreaServices<EventFieldServices, setEventFieldServices>;
using ScopedEventWorldMapServices =
    ScopedEventAreaServices<EventWorldMapServices, setEventWorldMapServices>;
using ScopedEventBattleServices =
    ScopedEventAreaServices<EventBattleServices, setEventBattleServices>;
using ScopedEventQuestServices = ScopedEventAreaServices<EventQuestServices, setEventQuestServices>;
using ScopedEventShopServices = ScopedEventAreaServices<EventShopServices, setEventShopServices>;
using ScopedEventMenuServices = ScopedEventAreaServices<EventMenuServices, setEventMenuServices>;
using ScopedEventDollMakeServices =
    ScopedEventAreaServices<EventDollMakeServices, setEventDollMakeServices>;
using ScopedEventLibraryServices =
    ScopedEventAreaServices<EventLibraryServices, setEventLibraryServices>;
