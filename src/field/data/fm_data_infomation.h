// The field-map information table: for every field map 0..335 its entry row (name, sky sets,
// entry position, indoor flag, minimap placement) and its information row (area kind, music,
// ambient loops, footsteps, battle stage, gimmick placements, limits, display name), beside the
// 25 areas, the 10 footstep rows and the shortcut row.
//
// Built in code by load() from compiled-in rows (the map rows and gimmick placement lists come
// from fm_data_infomation_rows.cpp); no file is read. Filled on the game thread during the
// application's initialisation, read-only afterwards; row pointers stay valid until the table
// is loaded again or deleted. Every lookup treats a map index outside 0..335 as no map.
#pragma once

#include <cstdint>
#include <vector>

#include "app/memory/singleton.h"
#include "field/data/fm_idata.h"

constexpr std::int32_t kFieldMapCount = 336;
constexpr std::int32_t kFieldAreaCount = 25;
constexpr std::int32_t kFieldFootstepCount = 10;
constexpr std::int32_t kFieldShortcutCount = 1;
constexpr std::int32_t kFieldMapSkySets = 4;

// Area kind 19: the home town.
constexpr std::int32_t kFieldAreaKindTown = 19;
// Area kind 21: the special maps (battle stages, world map, event and extra maps).
constexpr std::int32_t kFieldAreaKindSpecial = 21;

struct FMAreaRow {
    const char* name;
};

struct FMMapEntryRow {
    const char* name;                       // folder, package and settings file name
    const char* skySets[kFieldMapSkySets];  // clear, cloudy, night, distant mountains; null: none
    float slopeLimit;                       // degrees
    float entryPosition[3];                 // metres
    std::int32_t indoor;
    float minimapOffset[2];  // x, z
    float minimapScale;      // percent
    float minimapRotation;   // degrees
};

// The destination of a map-change gimmick.
struct FMMapChangeTarget {
    std::int32_t map;  // -1: the world map
    float rotation;    // degrees
    float position[3];
    std::int32_t reserved;
    std::int32_t worldMapLocation;
};

// One placed gimmick of a map; a map's list ends with a record of kind -1.
struct FMGimmickPlacement {
    std::int32_t kind;  // 0..68
    std::int32_t facing;
    float rotation;  // degrees
    std::int32_t chance;
    float position[3];  // metres
    float size[3];      // any negative component: the kind's default size
    std::int32_t windowStart;
    std::int32_t windowEnd;
    std::int32_t character;
    std::int32_t sound;
    std::uint8_t reserved0;
    std::uint8_t keepState;
    std::uint8_t revive;
    std::uint8_t reserved1;
    const std::int32_t* paramsA;  // five words, or null
    const std::int32_t* paramsB;  // five words, or null
    const FMMapChangeTarget* target;
    const char* const* texts;  // null-terminated
    std::int32_t event;
    std::int32_t shape;  // 1: vertical cylinder, else box
};

struct FMMapInfoRow {
    std::int32_t areaKind;
    std::int32_t dayMusic;
    std::int32_t nightMusic;
    std::int32_t musicCrossFade;
    std::int32_t dayAmbient;
    float dayAmbientVolume;
    std::int32_t nightAmbient;
    float nightAmbientVolume;
    std::int32_t footstepSet;
    std::int32_t battleStage;            // -1: the encounter's own stage
    const FMGimmickPlacement* gimmicks;  // null: none
    std::uint8_t remarks;
    std::uint8_t gatherCount;
    std::uint8_t enemyLimit;
    const char* name;  // display name
};

// Run with foot 0, run with foot 1, walk with foot 0, walk with foot 1.
struct FMFootstepRow {
    std::int32_t sounds[4];
};

struct FMShortcutRow {
    std::int32_t map;
    std::int32_t destination;    // world-map place
    std::int32_t requiredEvent;  // -1 none
};

class FMDataInfomation : public FMIData, public vantor::VNSingleton<FMDataInfomation> {
public:
    FMDataInfomation();
    ~FMDataInfomation() override = default;
    // Empties the five tables and appends the compiled-in rows; loading twice gives the same.
    void load() override;

    // The area kind of the map; -1 for no map.
    std::int32_t getAreaKind(std::int32_t mapIndex) const;
    const FMMapEntryRow* getMapEntry(std::int32_t mapIndex) const;
    const FMMapInfoRow* getMapInfo(std::int32_t mapIndex) const;
    // The row to rewrite (tests); null for no map.
    FMMapInfoRow* mapInfoForTest(std::int32_t mapIndex) {
        return const_cast<FMMapInfoRow*>(getMapInfo(mapIndex));
    }
    // The footstep row of the map's set; null for no map or a set outside the rows.
    const FMFootstepRow* getFootstepSet(std::int32_t mapIndex) const;
    // Appends, in index order, every map of the area kind; with skipPresent an index already in
    // the list is not appended again.
    void collectMapsOfArea(std::int32_t areaKind, std::vector<std::int32_t>& list,
                           bool skipPresent) const;
    // The area row of kind 0..24; null outside.
    const FMAreaRow* getArea(std::int32_t areaKind) const;
    const std::vector<FMAreaRow>& areas() const { return m_areas; }
    const std::vector<FMShortcutRow>& shortcuts() const { return m_shortcuts; }

    // The map's FIELDMAP_ tag name; null outside 0..335.
    static const char* getMapTagName(std::int32_t mapIndex);
    // True when the table exists and the map's area kind is 19, 20 or 21.
    static bool isFieldMapKind19to21(std::int32_t mapIndex);
    // The map's default entry placement: the entry position's three words as they are (the
    // form of the request record's map lookup); false, placement untouched, without the table
    // or for no map.
    static bool getDefaultEntryPlacement(std::int32_t mapIndex, std::int32_t placement[3]);

private:
    std::vector<FMAreaRow> m_areas;
    std::vector<FMMapEntryRow> m_entries;
    std::vector<FMMapInfoRow> m_infos;
    std::vector<FMFootstepRow> m_footsteps;
    std::vector<FMShortcutRow> m_shortcuts;
};

// The compiled-in map content (fm_data_infomation_rows.cpp), one row per map 0..335.
namespace fm_data_infomation_rows {
extern const FMMapEntryRow kFMMapEntryRows[kFieldMapCount];
extern const FMMapInfoRow kFMMapInfoRows[kFieldMapCount];
}  // namespace fm_data_infomation_rows
