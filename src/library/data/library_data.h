// The encyclopedia's entry store: the notes, icons and permits of items, effects, traits,
// monsters, map links, facilities and help topics, read from seven files under
// "Saves/library/".
//
// Provisional: the load reads the seven files whole and keeps no rows yet; the rows come with
// the encyclopedia. The store is made on first use, whichever thread comes first; the start-up
// loader step loads it on the loading thread, and it is freed at shut-down.
#pragma once

class LibraryData {
public:
    // Table kinds 0..6 in reading order.
    static constexpr const char* kFiles[] = {
        "Saves/library/LibraryItem.xml", "Saves/library/LibraryEffDetail.xml",
        "Saves/library/LibraryEsp.xml",  "Saves/library/LibraryMonster.xml",
        "Saves/library/LibraryMap.xml",  "Saves/library/LibraryBuild.xml",
        "Saves/library/LibraryHelp.xml"};

    // The store, made (empty) on first use; null only when out of memory.
    static LibraryData* create();
    // The store when it exists, else null.
    static LibraryData* existing();
    static void destroy();

    // Reads the seven tables in order; false at the first that cannot be read.
    bool loadAll();
    // True once a load has read every table.
    bool isLoaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};

// The start-up loader step: makes the store when needed and loads it.
bool loadLibraryData();
