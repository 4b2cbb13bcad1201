// The field's gimmick manager, as the rules outside the field and the field world reach it: it
// exists only while a field visit is active, and a refresh rebuilds the gimmicks of one group of
// the current map (-1: all of them). Provisional: the manager is a record of the calls asked of
// it (map entry, the world's frame, the refreshes) and of the per-(map, point) treasure states;
// the gimmicks themselves come later. The element core makes and removes it (tests make it
// directly). Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "field/world/fm_call_log.h"
#include "gfx/model/gfx_math.h"

// A footstep area (a gimmick of action type 17): inside it the player's footsteps and landings
// play its sound. Shape 1 is a cylinder of diameter size.x, any other a box of size.x by size.z
// turned by rotation (radians) about y; both reach size.y / 2 + 10 above and below position.
struct FMFootstepArea {
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 size{0.0f, 0.0f, 0.0f, 0.0f};
    float rotation = 0.0f;
    std::int32_t shape = 1;
    std::int32_t soundId = -1;
};

class FMGimmickCore {
public:
    // The manager while one exists, else null.
    static FMGimmickCore* instance();
    static void create();
    static void destroy();

    // Rebuilds the gimmicks of a group of the current map; -1 rebuilds all.
    void refresh(std::int32_t group);

    // The refreshes asked for since creation, and the group of the last one.
    std::int32_t refreshCount() const { return m_refreshCount; }
    std::int32_t lastRefreshGroup() const { return m_lastGroup; }

    // Map entry and the world's frame (recorded).
    void saveCurrentMapStates();
    // -1: every kind.
    void saveStates(std::int32_t list);
    void deactivateAll();
    void clearAll();
    void createMapGimmicks(std::int32_t map);
    void dailyRespawn();
    // kind -1: every kind.
    void activateMap(std::int32_t map, std::int32_t group);
    void update(float dt);
    void lateUpdate(float dt);
    // Whether a gimmick execution was requested this frame: none yet.
    bool checkTriggers();

    // The per-(map, point) states of placed treasure and gathering points. A map takes states
    // once it is present (the core adds a map when it sets it up; tests add maps directly).
    void addTreasureMap(std::int32_t map);
    // -1 when the map or the point has no state.
    std::int32_t getTreasureState(std::int32_t map, std::int32_t point) const;
    // Stored only when the map is present.
    void setTreasureState(std::int32_t map, std::int32_t point, std::int32_t state);

    // The first footstep area holding a character of the radius standing at the point; null
    // for none.
    const FMFootstepArea* findFootstepArea(const Vector4& point, float radius) const;

    FMCallLog calls;
    // Provisional: the footstep areas, filled by tests until the gimmicks come.
    std::vector<FMFootstepArea> footstepAreas;

private:
    std::int32_t m_refreshCount = 0;
    std::int32_t m_lastGroup = 0;
    std::map<std::int32_t, std::map<std::int32_t, std::int32_t>> m_treasureStates;
};
