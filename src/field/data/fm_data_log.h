// The notice texts of the field log (gathered and found items, help pages, tasks, discoveries,
// water sources, landmarks, life tasks, cleaning), 38 entries in fixed groups, texts in code
// page 932. load() writes the entries; loading twice gives the same. Read-only afterwards;
// game thread only.
#pragma once

#include <cstdint>

#include "app/memory/singleton.h"
#include "field/data/fm_idata.h"

struct FieldLogEntry {
    const char* text;  // code page 932
    std::int32_t key;  // compared by the group's lookup; -1 where taken by position
    std::int32_t reserved;
};

// The groups the field log looks entries up in by key: items (positions 0..12), help pages
// (13..21), discoveries (23..32), water sources (33..34), the life task (36) and the cleaning
// (37). The task (22) and the landmark (35) are taken by position.
enum class FieldLogGroup { item, help, discovery, waterSource, lifeTask, cleaning };

class FMDataLog : public FMIData, public vantor::VNSingleton<FMDataLog> {
public:
    static constexpr std::int32_t kEntryCount = 38;
    static constexpr std::int32_t kTaskEntry = 22;
    static constexpr std::int32_t kLandmarkEntry = 35;

    FMDataLog() : VNSingleton(this) {}
    ~FMDataLog() override = default;
    void load() override;

    // The entry at position 0..37; null otherwise.
    const FieldLogEntry* getEntry(std::int32_t position) const;
    // The first entry of the group, in position order, whose key equals key; null when none.
    const FieldLogEntry* findInGroup(FieldLogGroup group, std::int32_t key) const;

private:
    FieldLogEntry m_entries[kEntryCount]{};
};
