// The gimmick core: every gimmick of the current field visit. It builds a map's gimmicks from
// the map's placement records and the states stored in the user data, decides which of them are
// placed on this visit (chance, event window, party leader, respawn day, work flags), updates
// them every frame, runs the trigger test and hands the nearest triggered one to the field
// state stack, keeps the button hint and the highlight, writes the states back to the user data,
// and makes the run-time gimmicks: drop treasure, gathering points and footstep areas, with the
// per-(map, point) gathering states the gathering table reads.
//
// Gimmick ids: placement records take 0, 1, 2 ... in order (last id + 1); run-time gimmicks the
// last id + 101 (footstep areas + 1). Only ids 0..31 of placements that keep their state are
// stored. One instance while a field visit exists (the element core makes it; tests make it
// directly); null otherwise. Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "data/items/item_instance.h"
#include "gfx/model/gfx_math.h"

class FMAdvertise;
class FMGimmick;
struct FieldFootstepArea;

class FMGimmickCore {
public:
    // The core while one exists, else null.
    static FMGimmickCore* instance();
    // Makes the core unless one exists.
    static void create();
    static void destroy();

    FMGimmickCore();
    // clearAll, releaseActive, the hint element.
    ~FMGimmickCore();
    FMGimmickCore(const FMGimmickCore&) = delete;
    FMGimmickCore& operator=(const FMGimmickCore&) = delete;

    // ---- life of a visit
    void resetHint();
    // Tears down every placed gimmick with its placement (from the back) and the hint layout.
    void releaseActive();
    // The same teardown without the hint; the gimmicks stay in their map list.
    void deactivateAll(bool freePlacement = true);
    void createMapGimmicks(std::int32_t map);
    // kind -1: every kind. False when the map has no list.
    bool activateMap(std::int32_t map, std::int32_t kind);
    void dailyRespawn();
    void saveCurrentMapStates();
    // kind -1: every kind, over every map list.
    void saveStates(std::int32_t kind);
    // The field states' name of saveStates.
    void saveGimmickStates(std::int32_t kind) { saveStates(kind); }
    // After an event: the map-effect gimmicks follow the flag (setMapEffectsEnabled). Counted,
    // with the last flag, for tests.
    void refreshStateGimmicks(std::int32_t flag);
    std::int32_t refreshStateGimmicksCount = 0;
    std::int32_t lastRefreshStateGimmicksFlag = 0;
    void clearMap(std::int32_t map);
    void clearAll();
    void removeKind(std::int32_t kind, bool freePlacement);
    // kind -1 rebuilds everything from the user data; a kind keeps its placed states.
    void rebuild(std::int32_t kind);
    void rebuildKind(std::int32_t map, std::int32_t kind);

    // ---- per frame
    void update(float dt);
    // The world's late step: nothing to do.
    void lateUpdate(float /*dt*/) {}
    // True when it requested a gimmick execution this frame: the envelope for the nearest
    // reachable gimmick whose action type is not handled at once (0, 14, 15, 18, 43).
    bool checkPlayerContact();
    bool checkTriggers() { return checkPlayerContact(); }
    void updateHint(FMGimmick* gimmick);

    // ---- execution and outcome
    // The gimmick's contact handler or activation; true for an id no gimmick has.
    bool execute(std::int32_t id);
    // The envelope's activation: execute, nothing for an id no gimmick has.
    bool activateGimmick(std::int32_t id) { return execute(id); }
    // Achievement event kind 14 with the gimmick's event key, kind and action type.
    void reportAchievement(std::int32_t id);
    void reportGimmickAccess(std::int32_t id) { reportAchievement(id); }
    // The gimmick's event key (its placement's event number); -1 when no placed gimmick has
    // the id.
    std::int32_t gimmickEventKey(std::int32_t id) const;
    // Lookups walk the placed list from the front; null when no placed gimmick has the id.
    FMGimmick* findGimmick(std::int32_t id) const;
    // Null when the map has no list.
    const std::vector<FMGimmick*>* getMapList(std::int32_t map) const;
    void listByAction(std::int32_t action, std::vector<FMGimmick*>& out) const;
    void setGimmickActive(std::int32_t id, bool active);
    void setGimmickState(std::int32_t id, std::int32_t value, bool force);
    void setGimmickEnabled(std::int32_t id, bool enabled);
    void setGimmickVisible(std::int32_t id, bool visible);
    void setRespawnDay(std::int32_t id);
    void scheduleGimmickRespawn(std::int32_t id) { setRespawnDay(id); }
    void fadeOutGimmick(std::int32_t id);
    void setMapEffectsEnabled(bool enabled);
    void renewItems(std::int32_t action, bool clear);
    void onTimePassed();
    std::int32_t countGatherPoints() const;
    // The enabled gathering points (data row 67) placed.
    std::int32_t countActiveCollectibles() const;

    // ---- run-time gimmicks
    // position in centimetres, rotation in degrees; the new box, or null.
    FMGimmick* appearTreasure(std::int32_t map, const Vector4& position, float rotation,
                              const std::vector<vantor::ItemRef>& items);
    void removeOldestDrop(std::int32_t map);
    FMGimmick* createGatherGimmick(std::int32_t map, std::int32_t point, bool setUpNow);
    void addGatherPoint(std::int32_t map);
    bool respawnGatherPoints(std::int32_t map, std::int32_t weatherBefore,
                             std::int32_t weatherAfter);
    void createFootstepAreas(std::int32_t map, const std::vector<FieldFootstepArea>& rows);
    // Ignored unless the map has gathering states (the point's entry is made when missing).
    void setGatherPointState(std::int32_t map, std::int32_t point, std::int32_t state);
    // -1 when the map or the point has no entry.
    std::int32_t getGatherPointState(std::int32_t map, std::int32_t point) const;
    // Makes the map's gathering-state entry (map entry does this; tests too).
    void addGatherMap(std::int32_t map);

    // ---- the player's footsteps
    // The first placed footstep area (kind 20) holding a character of the radius at the point;
    // null for none.
    const FMGimmick* findFootstepArea(const Vector4& point, float radius) const;

    // The placed gimmicks, in placement order (not owning).
    const std::vector<FMGimmick*>& activeList() const { return m_active; }
    // Enabled flags kept by the element core's save and restore commands.
    std::map<std::int32_t, std::uint8_t> savedEnabled;
    // While an event with an event id runs every gimmick's HUD icon takes this value.
    bool iconsDuringEvents = false;

private:
    std::int32_t nextId(std::int32_t map, std::int32_t step) const;
    std::vector<FMGimmick*>& mapList(std::int32_t map);

    std::vector<FMGimmick*> m_active;
    std::map<std::int32_t, std::vector<FMGimmick*>> m_maps;  // owning
    std::unique_ptr<FMAdvertise> m_hint;
    std::map<std::int32_t, std::map<std::int32_t, std::int32_t>> m_gatherStates;
};

// 47 below rank 3, 48 for 3 and 4, 49 from 5 up.
std::int32_t dropKindForRank(std::int32_t rank);
