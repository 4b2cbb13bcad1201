// What the game state asks of the areas above the save data: when the clock moves, the field's
// environment, weather, music and remarks, the world map's time of day, the quest board's and
// rumors' new day, the calendar display and the last location; the field log of executed
// events; for the achievements the field world's area and synthesis's recipe ideas and skills;
// and for the world, field, shop and music state the field's music cache and its switchable objects,
// the world map's route gimmicks, gimmick keys and map links, and the shops' tables. The
// program's entry installs the areas' implementation for the run; tests install their own.
// Until then, and after a null install, the neutral services answer: no field world, no
// environment, no world map, no table rows, nothing shown. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "save/state/world_state_records.h"

class ClockWorldServices {
public:
    virtual ~ClockWorldServices() = default;

    // The calendar display shows the day, hour and minute; and the period's time-of-day image.
    virtual void showCalendarDateTime(std::int32_t, std::int32_t, std::int32_t) {}
    virtual void showTimeOfDayIcon(std::int32_t) {}

    // The field's environment: whether it exists, its weather (-1 none), and its advance by
    // (zone changed, days, hours, minutes, cause).
    virtual bool environmentExists() { return false; }
    virtual std::int32_t environmentWeather() { return -1; }
    virtual void advanceEnvironmentTime(bool, std::int32_t, std::int32_t, std::int32_t,
                                        std::int32_t) {}
    // Sets the field's environment-changed flag.
    virtual void setEnvironmentChanged() {}
    // The environment takes the period (applied at once when the flag is set).
    virtual void setEnvironmentTimeOfDay(std::int32_t, bool) {}
    // Whether the environment's state record exists (the field's music follows it).
    virtual bool environmentStateExists() { return false; }

    // The field world and its current map.
    virtual bool fieldWorldExists() { return false; }
    virtual std::int32_t currentFieldMapId() { return -1; }
    virtual bool isCurrentFieldMapKind19to21() { return false; }
    virtual bool isCurrentFieldMapZero() { return false; }
    virtual bool isEventRunning() { return false; }
    // The field world's current area (-1 without one).
    virtual std::int32_t currentFieldAreaIndex() { return -1; }

    // The field's reactions to a new period or weather.
    virtual void refreshEnemySymbols() {}
    // (map, old weather, new weather); true when the gathering points changed.
    virtual bool onFieldWeatherChange(std::int32_t, std::int32_t, std::int32_t) { return false; }
    virtual void updateMinimapSymbols() {}
    virtual void refreshFieldTimeOfDayObjects() {}
    virtual void selectMapBgm() {}
    virtual void flushPendingBgm() {}
    virtual void refreshMusicObjects() {}
    // The field remark log: whether it exists, and a remark of the kind for the period.
    virtual bool remarkLogExists() { return false; }
    virtual void pickTimeOfDayTweet(std::int32_t, std::int32_t) {}

    // The world map: whether its mode is active, and its time-of-day refresh.
    virtual bool isWorldMapActive() { return false; }
    virtual void refreshWorldMapTimeOfDay() {}

    // The day-change refreshes of the quest board (even days) and the rumors (odd days).
    virtual void refreshQuestBoardForNewDay() {}
    virtual void updateRumorsForNewDay() {}

    // The last location := (0, 0, 0).
    virtual void resetLastLocation() {}

    // The field log's entries tied to an event that has just been marked executed.
    virtual void onFieldLogEventExecuted(std::int32_t) {}

    // Synthesis: the recipe ideas in a learned state, and a synthesis skill's type (-1 for a
    // skill without data).
    virtual std::int32_t learnedRecipeIdeaCount() { return 0; }
    virtual std::int32_t mixSkillType(std::int32_t) { return -1; }

    // The field world's two cached music-selection values := 0 (nothing without a field world).
    virtual void resetFieldMusicCache() {}
    // The new-game state (1 on, 0 off) of switchable field object 0..13; -1 without an answer
    // (no field table here), which the save side takes as on.
    virtual std::int32_t animationInitialVisibility(std::int32_t) { return -1; }

    // The world map: appends the route's gimmick candidates whose event window is open today.
    virtual void collectRouteGimmickCandidates(std::vector<RouteGimmickCandidate>&, std::int32_t) {}
    // The gimmick table index of a world-map gimmick key; -1 when unknown.
    virtual std::int32_t gimmickKeyToIndex(std::int32_t) { return -1; }
    // A world point has up to four map links; link 0..3 of the point gives the field map it
    // leads to, -1 when the link is absent or leads to no field map.
    virtual std::int32_t mapLinkFieldMap(std::int32_t, std::int32_t) { return -1; }

    // The shops' goods table: the goods definition of (shop 0..6, goods index), counted in rows
    // from the shop's first row (null without a row); the shop's first row (-1 none); any row by
    // its number (null past the end).
    virtual const ShopGoodsDefinition* shopGoods(std::int32_t, std::int32_t) { return nullptr; }
    virtual std::int32_t shopFirstRow(std::int32_t) { return -1; }
    virtual const ShopGoodsDefinition* shopRow(std::int32_t) { return nullptr; }
    // The random-item template of (item-list name, item id); null when none.
    virtual const ShopItemTemplate* findShopItemTemplate(const std::string&, std::int32_t) {
        return nullptr;
    }
    // Replaces the list with the item ids of the item list's rows, in table order.
    virtual void parseShopItemList(const std::string&, std::vector<std::int32_t>& list) {
        list.clear();
    }
};

// The installed services (the neutral ones when none is installed).
ClockWorldServices& clockWorldServices();
// Installs services that outlive their use; null restores the neutral ones.
void setClockWorldServices(ClockWorldServices* services);
