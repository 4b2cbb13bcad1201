// The people of the visited field map: the messages and placements of the map and weekday last
// entered, copied out of the people store, and the questions the field asks of them (who stands
// where now, what they say, which call menu is closed).
//
// One manager for the run, made by the field data manager (or by the loading step that reads the
// store, whichever comes first); destroying it empties it and frees the store when that still
// exists. Game thread only, except that the loading step makes it.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "field/data/fm_data_npc_xml.h"

class FMDataNpcManager {
public:
    static constexpr std::int32_t kMapCount = 336;

    FMDataNpcManager() = default;
    virtual ~FMDataNpcManager();
    FMDataNpcManager(const FMDataNpcManager&) = delete;
    FMDataNpcManager& operator=(const FMDataNpcManager&) = delete;

    // The manager, made when there is none; null only when out of memory.
    static FMDataNpcManager* instance();
    // The manager when it exists, else null.
    static FMDataNpcManager* existing();
    // Frees the manager (and with it the store); the next instance() makes an empty one.
    static void destroy();

    // Empties messages and placements.
    void clear();
    // Copies the store's messages and placements of the map and weekday; false (and empty) when
    // the store has no entry for the map.
    bool setMap(std::int32_t map, std::int32_t weekday);
    // The current message with the tag; null for -1 or a missing tag.
    const FieldNpcMessage* findRecord(std::int32_t mesTag) const;
    // The placement's quest message tag, or -1.
    std::int32_t questMessageOf(const FieldNpcData& placement) const;
    // The placement has a call menu and its window rule fails.
    bool isCallMenuClosed(const FieldNpcData& placement) const;
    // The people to place now in the time zone, one per character, in source order; out is left
    // as it was when the manager has no placements.
    void selectPeople(std::vector<const FieldNpcData*>& out, std::int32_t timeZone) const;
    // The people of any map, weekday and time zone straight from the store, one per marker;
    // out is left as it was for a map outside 0..335.
    static void collectPeople(std::vector<const FieldNpcData*>& out, std::int32_t weekday,
                              std::int32_t timeZone, std::int32_t map);

    // Whether the placement's event windows let it appear.
    static bool passesWindowRule(const FieldNpcData& placement);

    // The store's last cache read filled it from a whole file.
    bool isRead() const;

    const std::map<std::int32_t, FieldNpcMessage>& messages() const { return m_messages; }
    const std::vector<FieldNpcData>& placements() const { return m_placements; }

private:
    std::map<std::int32_t, FieldNpcMessage> m_messages;
    std::vector<FieldNpcData> m_placements;
};

// Loader step 24's people: makes the manager when needed and loads the store from the cache;
// whether the cache was read whole.
bool loadFieldPeopleStep();
// The game data's release of the people: the manager and the store, each once.
void releaseFieldPeople();
