// The field's enemy table: where the enemy symbols of each map stand in each time-of-day period
// (placements, rows 0..684) and how each kind of symbol behaves (behaviours, rows 0..338).
// load() copies the compiled-in rows (fm_data_enemy_rows.cpp); the table is read-only afterwards.
// Lookups answer null or nothing for an index or map outside the tables and for a period
// outside 0..3; the placement test reads the executed events of the save data. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/memory/singleton.h"
#include "data/party/party_services.h"
#include "field/data/fm_idata.h"

constexpr std::int32_t kEnemyPlacementCount = 685;
constexpr std::int32_t kEnemyBehaviourCount = 339;
// Time-of-day periods 0..3.
constexpr std::int32_t kEnemyPeriods = 4;

// One symbol slot of a map. -1 means none in the behaviour, group, event and rumor columns.
struct EnemyPlacement {
    std::int32_t id;  // the row index, except row 683 (684) and the zero row 684 (0)
    std::int32_t behaviour[kEnemyPeriods];       // behaviour id per period
    std::int32_t encounterGroup[kEnemyPeriods];  // encounter key per period
    std::int32_t weatherOnly;                    // weather bit mask the slot needs; 0 any weather
    std::int32_t weatherNot;                     // weather bit mask that removes the slot
    std::int32_t noRespawn;                      // 1: a removed symbol is not placed again
    std::int32_t startEvent;
    std::int32_t endEvent;
    std::int32_t vanishEvent;  // its execution removes the slot
    std::int32_t rumorA;       // when either is set, the slot needs one of them done
    std::int32_t rumorB;
    std::int32_t rumorNot;  // its completion removes the slot
    std::int32_t map;
    float position[3];  // field units; the field multiplies by 100
    float yaw;          // degrees
};

// One kind of symbol.
struct EnemyBehaviour {
    std::int32_t id;     // the row index
    std::int32_t chara;  // the symbol model's character id
    float scale;
    std::int32_t chance;  // percent, for chance-placed symbols
    std::int32_t kind;    // 0 placed by chance, 1..5 always placed
    float walkSpeed;
    float runSpeed;
    float idle;  // longest wait in seconds; a wait lasts idle x 0.5 .. idle
    std::int32_t flag;
    float roamRadius;
    float leashRadius;
    const char* chaseScript;
    const char* moveScript;
    const char* scriptArg;  // null or a constant string
    float sight;
    float viewAngle;  // full angle in degrees
    float iconX;
    float iconY;
};

// The compiled-in content (fm_data_enemy_rows.cpp).
extern const std::array<EnemyPlacement, kEnemyPlacementCount> kEnemyPlacementRows;
extern const std::array<EnemyBehaviour, kEnemyBehaviourCount> kEnemyBehaviourRows;

class FMDataEnemy : public FMIData, public vantor::VNSingleton<FMDataEnemy> {
public:
    FMDataEnemy() : VNSingleton(this) {}
    ~FMDataEnemy() override = default;

    // Copies the compiled-in rows; every field of placement row 684 is zero.
    void load() override;

    // Row 0..684 / 0..338; null outside.
    const EnemyPlacement* getPlacement(std::int32_t index) const;
    const EnemyBehaviour* getBehaviour(std::int32_t index) const;

    // True when (behaviourKey is -1 or the row's behaviour of the period), (map is -1 or the
    // row's map), the row's event window is open and its vanish event (if any) has not run.
    // Weather and rumors are the caller's. False for a row outside 0..684 or a period outside
    // 0..3.
    bool placementMatches(std::int32_t row, std::int32_t map, std::int32_t period,
                          std::int32_t behaviourKey) const;
    // The first placement row that matches; null when none.
    const EnemyPlacement* findPlacement(std::int32_t map, std::int32_t period,
                                        std::int32_t behaviourKey) const;

    // True when behaviour row 0..338 has the id and (chara is -1 or the row's chara).
    bool behaviourMatches(std::int32_t row, std::int32_t id, std::int32_t chara) const;
    // The first behaviour row that matches; null when none.
    const EnemyBehaviour* findBehaviour(std::int32_t id, std::int32_t chara) const;

    // Appends the id of every placement row of the map, in row order.
    void collectMapPlacements(std::int32_t map, std::vector<std::int32_t>& out) const;
    // For map 0..335 only: takes each id of collectMapPlacements as a row index and appends that
    // row's encounter group of the period when its rumorA and rumorB are both -1 (duplicates and
    // -1 included).
    void collectMapEncounterGroups(std::int32_t map, std::int32_t period,
                                   std::vector<std::int32_t>& out) const;

    // Replaces placement row 0..684 (tests); other indices are ignored.
    void setPlacement(std::int32_t index, const EnemyPlacement& row);
    // Replaces behaviour row 0..338 (tests); other indices are ignored.
    void setBehaviour(std::int32_t index, const EnemyBehaviour& row);

private:
    std::array<EnemyPlacement, kEnemyPlacementCount> placements_{};
    std::array<EnemyBehaviour, kEnemyBehaviourCount> behaviours_{};
};

// The party rules' view of a placement row: its fields as 23 words in order (5..8 the encounter
// groups, 12 the start event, 15 and 16 the rumors, 18 the map), floats by their bits.
vantor::EnemyPlacement toPartyPlacement(const EnemyPlacement& row);
