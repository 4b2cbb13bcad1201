// The field's gimmick manager, as the rules outside the field reach it: it exists only while a
// field map is loaded, and a refresh rebuilds the gimmicks of one group of the current map (-1:
// all of them). Provisional: the manager is a record of the refreshes asked for, made and
// removed by the field world (tests make it directly); the gimmicks themselves come with the
// field. Game thread only.
#pragma once

#include <cstdint>
#include <map>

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

    // The per-(map, point) states of placed treasure and gathering points. A map takes states
    // once it is present (the core adds a map when it sets it up; tests add maps directly).
    void addTreasureMap(std::int32_t map);
    // -1 when the map or the point has no state.
    std::int32_t getTreasureState(std::int32_t map, std::int32_t point) const;
    // Stored only when the map is present.
    void setTreasureState(std::int32_t map, std::int32_t point, std::int32_t state);

private:
    std::int32_t m_refreshCount = 0;
    std::int32_t m_lastGroup = 0;
    std::map<std::int32_t, std::map<std::int32_t, std::int32_t>> m_treasureStates;
};
