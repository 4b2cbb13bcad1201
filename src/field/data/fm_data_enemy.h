// The field's enemy placements: 685 records of 23 words (5..8 the four enemy groups, 12 the
// event required, 15 and 16 further conditions, 18 the field map 0..335; -1 none).
// Provisional: every record empty (-1) but a few compiled-in placements over a few maps, naming
// the event area's provisional enemy groups; the field tables that fill them come later. Tests
// set records through the seam. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/memory/singleton.h"
#include "data/party/party_services.h"
#include "field/data/fm_idata.h"

constexpr std::int32_t kPlacementWordGroup = 5;  // words 5..8
constexpr std::int32_t kPlacementGroups = 4;
constexpr std::int32_t kPlacementWordEvent = 12;
constexpr std::int32_t kPlacementWordCondition = 15;  // words 15 and 16
constexpr std::int32_t kPlacementWordMap = 18;

class FMDataEnemy : public FMIData, public vantor::VNSingleton<FMDataEnemy> {
public:
    FMDataEnemy() : VNSingleton(this) {}
    ~FMDataEnemy() override = default;
    void load() override { resetPlacements(); }

    // Placement id 0..684; null outside.
    static const vantor::EnemyPlacement* getPlacement(std::int32_t id);

    // Stores a record at id 0..684 (tests); anything else is ignored.
    static void setPlacement(std::int32_t id, const vantor::EnemyPlacement& record);
    // Restores the compiled-in records.
    static void resetPlacements();
};

// An empty record (every word -1).
vantor::EnemyPlacement emptyEnemyPlacement();

// Appends the ids of the placements whose map is m, in id order.
void enemyPlacementsOfMap(std::int32_t m, std::vector<std::int32_t>& list);
