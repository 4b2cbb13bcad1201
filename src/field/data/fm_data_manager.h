// The field data tables holder: made once at start-up by the game-wide initialisation, it
// loads the field data tables (so far the field-map information records) and releases them at
// shut-down.
//
// Provisional: the other field data tables and the people data come with the field. Game
// thread only.
#pragma once

class FMDataManager {
public:
    // The holder; null while none exists.
    static FMDataManager* instance();
    // Makes the holder when none exists and loads its tables; false only when out of memory.
    static bool create();
    // Releases the tables (the field-map information records forgotten) and frees the holder;
    // nothing when none exists.
    static void destroy();
};
