// The town map tables: the town-map locations with their travel times, read from
// "Saves/townmap/TownMap.xml", and the location groups, read from
// "Saves/townmap/TownMapGroup.xml".
//
// Provisional: the load reads both files whole and keeps no rows yet; the rows come with the
// town map. The store is made on first use, whichever thread comes first; the start-up loader
// step loads it on the loading thread, and it is freed at shut-down.
#pragma once

class TownMapTables {
public:
    // The locations, then the groups.
    static constexpr const char* kFiles[] = {"Saves/townmap/TownMap.xml",
                                             "Saves/townmap/TownMapGroup.xml"};

    // The store, made (empty) on first use; null only when out of memory.
    static TownMapTables* instance();
    // The store when it exists, else null.
    static TownMapTables* existing();
    static void destroy();

    // Reads the location file and, only when that succeeded, the group file; true when both
    // were read.
    bool load();
    // True once a load has read both files.
    bool isLoaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};

// The start-up loader step: makes the store when needed and loads it.
bool loadTownMapTables();
