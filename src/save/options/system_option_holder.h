// The start-up holder of the option table (loader step 13) and the preparation of the options
// that the loading step runs once the game data is loaded. Game thread and loading thread, one
// at a time.
#pragma once

class SystemDataOptionHolder {
public:
    // Created on first use (default heap), once whichever thread comes first.
    static SystemDataOptionHolder& instance();
    static bool exists();
    // Deletes the holder (the game data's release).
    static void destroy();

    // The holder's two loads have nothing to read; both succeed.
    bool loadTable() { return true; }
    bool loadValues() { return true; }
};

// Loader step 13: creates the holder and runs its two loads.
bool loadSystemDataOptionStep();

// Prepares the option table: the holder exists, the defaults are in place (set and applied once
// per run), a difficulty of 4 becomes 1 when no system file was read, and the options are marked
// prepared.
void loadSystemDataDefaults();
bool areSystemOptionsPrepared();
