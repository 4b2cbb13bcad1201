// The field-map information table: one record per field map 0..335 with its area kind, its
// display name (the save summary's place), its entry name (folder and package), the four sky
// sets loaded from "Field/C_SPHERE/" (clear, cloudy, night, distant mountains; empty: none) and
// the default entry position, whose three words a field request takes as its entry placement.
//
// Provisional: the compiled-in records are our own few town maps (map 3 holds the title's four
// sky sets); the other maps have no record until the field's map table lands. load() fills the
// compiled-in records when the field data tables are made at start-up; tests set records.
// Filled on the game thread before any field code runs; read-only afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "app/memory/singleton.h"
#include "field/data/fm_idata.h"

constexpr std::int32_t kFieldMapCount = 336;
constexpr std::int32_t kFieldMapSkySets = 4;

// Area kind 19: a town.
constexpr std::int32_t kFieldAreaKindTown = 19;

struct FMDataInfomationRecord {
    std::string name;
    std::string entryName;
    std::string skySets[kFieldMapSkySets];
    float entryPosition[3] = {0.0f, 0.0f, 0.0f};
    std::int32_t areaKind = -1;
};

class FMDataInfomation : public FMIData, public vantor::VNSingleton<FMDataInfomation> {
public:
    FMDataInfomation() : VNSingleton(this) {}
    ~FMDataInfomation() override = default;
    // Fills the compiled-in records.
    void load() override { loadRecords(); }

    // The record of map 0..335, null outside or while the map has no record.
    static const FMDataInfomationRecord* getRecord(std::int32_t mapIndex);
    // Stores a record for map 0..335 (tests); other indices are ignored.
    static void setRecord(std::int32_t mapIndex, const FMDataInfomationRecord& record);
    // Forgets every record.
    static void clearRecords();
    // The number of maps that have a record.
    static std::int32_t recordCount();
    // Forgets every record, then stores the compiled-in ones; loading twice gives the same.
    static void loadRecords();
    // The map's default entry placement: the entry position's three words as they are (the
    // form of the request record's map lookup); false, placement untouched, when the map has
    // no record.
    static bool getDefaultEntryPlacement(std::int32_t mapIndex, std::int32_t placement[3]);
    // The area kind of map 0..335; -1 outside or while the map has no record.
    static std::int32_t getAreaKind(std::int32_t mapIndex);
};
