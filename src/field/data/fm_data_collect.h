// The field table of the gathering points of every map and the item entries they yield, and the
// rules that turn them into play: which points of a map are placed (weather, period, events,
// rumors, chance, the map's limit) and what a gathering, a treasure or a map's random item
// gives (weighted entries, quality, effects, traits, size and uses by the gathering level).
// Built in code by load() from the constant rows; read-only afterwards. The rolls draw from the
// calling thread's C runtime generator. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "app/memory/singleton.h"
#include "data/items/item_instance.h"
#include "field/data/fm_idata.h"

constexpr std::int32_t kGatherPointCount = 1102;
constexpr std::int32_t kGatherEntryCount = 1203;
// Four time-of-day periods; a point's group for a period outside 0..3 counts as none.
constexpr std::int32_t kGatherPeriods = 4;
// A point's group of this or more counts as none when placing points.
constexpr std::int32_t kGatherGroupLimit = 452;

struct GatherPoint {
    std::int32_t groups[kGatherPeriods];  // item group per period; -1 not placed then
    std::int32_t weatherOnly;             // weather bits the point needs; 0 any
    std::int32_t weatherNot;              // weather bits that remove the point; 0 none
    std::int32_t startEvent;              // -1 from the start
    std::int32_t endEvent;                // -1 never ends
    std::int32_t rumor;                   // must be done; -1 none
    std::int32_t rumorNot;                // done removes the point; -1 none
    std::int32_t gatherMin;
    std::int32_t gatherMax;
    std::int32_t map;
    float spareFloat;
    std::int32_t chance;     // percent; 0 never placed
    std::uint8_t noRespawn;  // 1: skipped when a single point is added again
    std::uint8_t spare[3];
    std::int32_t linkedId;
    float position[3];
    float extent[3];
};

struct GatherItemEntry {
    std::int32_t group;
    std::int32_t item;  // -1: the entry gives value to a treasure instead
    std::int32_t value;
    std::int32_t qualityMin, qualityMax;
    std::int32_t sizeMin, sizeMax;
    std::int32_t uses;  // above 0: the item's base and current uses
    std::int32_t traitCountMin, traitCountMax;
    std::int32_t traitLevelMin, traitLevelMax;
    std::int32_t weight;  // 0..100 within the group
    std::int32_t startEvent, endEvent;
    std::int32_t spare1, spare2;
    std::int32_t fixedTrait;  // -1: random by level
    std::int32_t effects[4];  // -1 none
};

// One element of a treasure's item list.
struct TreasureItem {
    vantor::ItemInstance item;
    std::int32_t count = 1;
    std::int32_t spare = 0;
    std::uint8_t flag1 = 1;
    std::uint8_t flag2 = 1;
};

// The constant rows load() copies.
extern const GatherPoint kGatherPointRows[kGatherPointCount];
extern const GatherItemEntry kGatherEntryRows[kGatherEntryCount];

class FMDataCollect : public FMIData, public vantor::VNSingleton<FMDataCollect> {
public:
    FMDataCollect() : VNSingleton(this) {}
    ~FMDataCollect() override = default;
    void load() override;

    // Point 0..1101; null otherwise.
    const GatherPoint* getPoint(std::int32_t point) const;
    // (rumor is -1 or done) and not (rumorNot is set and done).
    static bool rumorsAllow(const GatherPoint& point);
    // chance >= 100 with a required rumor.
    static bool isGuaranteedPoint(const GatherPoint& point);

    // Appends in index order the points of the map with chance > 0, an open event window and
    // rumorsAllow (no weather, period or placement test).
    void collectGatherPoints(std::int32_t map, std::vector<std::int32_t>& out) const;
    void collectListedPoints(std::int32_t map, std::vector<std::int32_t>& out) const;
    // Whether an entry of the item with an open window is in one of the point's four groups.
    bool isItemAtPoint(std::int32_t point, std::int32_t item) const;

    // Rolls count items of the point's group for the current period; false outside 0..1101.
    bool rollAtPoint(std::int32_t point, std::vector<vantor::ItemInstance>& out, std::int32_t count,
                     bool useExplore) const;
    // Appends count items drawn by weight from the group's open entries (with useExplore the
    // explore equipment adds to the count and the quality; with takeAll one draw per entry);
    // true when one was appended.
    bool rollGatherItems(std::int32_t group, std::vector<vantor::ItemInstance>& out,
                         std::int32_t count, bool useExplore, bool takeAll) const;
    // Gives a newly built item its traits: the entry's fixed trait, else drawn by level.
    static void rollTraits(vantor::ItemInstance& item, const GatherItemEntry& entry,
                           std::int32_t levelMin, std::int32_t levelMax);

    // Appends the points of the map to place, up to the map's limit (its gathering count plus
    // the rumor bonus, modulo 256): guaranteed points first, then the others by chance. Points
    // in skipState are left out; singleShot adds one point and leaves out noRespawn points. A
    // map without an information record places nothing.
    void selectActivePoints(std::int32_t map, std::vector<std::int32_t>& out,
                            std::int32_t skipState, bool singleShot) const;
    // Whether a weather mask of a point of the map tells the two weather kinds apart.
    bool weatherChangeMatters(std::int32_t map, std::int32_t oldWeather,
                              std::int32_t newWeather) const;

    // Empties both lists, then draws count entries of the group: items into outItems, the value
    // of an entry without an item into outValues. False when nothing was drawn.
    bool buildTreasure(std::int32_t group, std::vector<TreasureItem>& outItems,
                       std::vector<std::int32_t>& outValues, std::int32_t count) const;
    // An item from one of the open entries of the map's open points, uniformly; false (item
    // cleared) when there is none.
    bool rollMapItem(std::int32_t map, vantor::ItemInstance& item) const;
    // Inserts the item ids of the open entries in the groups of the map's listed points.
    void collectMapItems(std::set<std::int32_t>& out, std::int32_t map) const;

    // Rows to rewrite (tests); null outside the table.
    GatherPoint* pointForTest(std::int32_t point);
    GatherItemEntry* entryForTest(std::int32_t entry);

private:
    std::array<GatherPoint, kGatherPointCount> m_points{};
    std::array<GatherItemEntry, kGatherEntryCount> m_entries{};
};
