// The character data tables: nine coded tables under "Saves/chara/" that describe every animated
// character. Provisional: the load checks that each file reads as a table and keeps no rows yet;
// the rows and their look-ups come with the characters.
//
// One holder for the run, made on first use by whichever thread asks first (the loading step
// may meet a user that came earlier) and freed by the game data's release at shut-down.
#pragma once

#include <atomic>
#include <cstddef>

class CharaDataTable {
public:
    // In the order the load reads them.
    static constexpr const char* kFiles[] = {
        "Saves/chara/Chara.xml",
        "Saves/chara/CharaBase.xml",
        "Saves/chara/CharaDiv.xml",
        "Saves/chara/SubCharaDiv.xml",
        "Saves/chara/CharaEffect.xml",
        "Saves/chara/CharaPartsChange.xml",
        "Saves/chara/CharaPakaPaka.xml",
        "Saves/chara/CharaWeapon.xml",
        "Saves/chara/CharaSoundEffect.xml",
    };

    // The holder, made when there is none; null only when out of memory.
    static CharaDataTable* instance();
    // The holder when it exists, else null.
    static CharaDataTable* existing();
    // Frees the holder; the next instance() makes an empty one.
    static void destroy();

    // Reads the tables in order and stops at the first that cannot be read; true when all were.
    bool load();
    // The last load read every table.
    bool isRead() const { return m_read.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_read{false};
};

// Loader step 1: makes the holder when needed and loads it.
bool loadCharaDataStep();
