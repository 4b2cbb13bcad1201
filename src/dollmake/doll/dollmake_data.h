// The doll-making data: the doll bodies, the doll's reactions and message voices, its motion
// recipes and the music by number of bodies obtained, read from five files under
// "Saves/dollmake/".
//
// Provisional: the load reads the five files whole and keeps no rows yet; the rows come with
// doll making. The store is made on first use, whichever thread comes first; the start-up
// loader step loads it on the loading thread, and it is freed at shut-down.
#pragma once

class DollMakeData {
public:
    // In reading order: bodies, reactions, messages, motions, music.
    static constexpr const char* kFiles[] = {
        "Saves/dollmake/dollmake_change.xml", "Saves/dollmake/dollmake_reaction.xml",
        "Saves/dollmake/dollmake_message.xml", "Saves/dollmake/dollmakeMotionData.xml",
        "Saves/dollmake/dollmakeBgmData.xml"};

    // The store, made (empty) when none exists; null only when out of memory.
    static DollMakeData* create();
    // The store when it exists, else null.
    static DollMakeData* existing();
    static void destroy();

    // Reads the five files in order; false at the first that cannot be read.
    bool loadAll();
    // True once a load has read every file.
    bool isLoaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};

// The start-up loader step: makes the store when needed and loads it.
bool loadDollMakeData();
