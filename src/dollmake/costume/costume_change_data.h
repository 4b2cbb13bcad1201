// The costume change's working copy: for the costume character, the choice last read from or
// written to the system data (saved) and the choice as changed on screen (edited), each the
// clothes, head and face accessory rows.
//
// Provisional: the lists of available rows come with the costume change. Made on first use,
// whichever thread comes first; the application's load step loads it on the loading thread
// once the system data has been read, and its finalise step releases it.
#pragma once

#include <cstdint>

struct CostumeChoice {
    std::int32_t clothes = 0;
    std::int32_t head = 0;
    std::int32_t face = 0;
};

class CostumeChangeData {
public:
    // The working copy, made on first use; null only when out of memory.
    static CostumeChangeData* instance();
    // The working copy when it exists, else null.
    static CostumeChangeData* existing();
    static void destroy();

    // Reads what the costume character wears from the system data into both choices.
    void load();
    const CostumeChoice& saved() const { return m_saved; }
    const CostumeChoice& edited() const { return m_edited; }

private:
    CostumeChoice m_saved;
    CostumeChoice m_edited;
};

// The application's load step: makes the working copy when needed and loads it; false only
// when out of memory.
bool loadCostumeState();
