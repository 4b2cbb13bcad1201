// The marquee table: per marquee kind the event window in which the field's ticker posts its
// news, the message format and the priority, read from "Saves/FieldMap/marquee/Marquee.xml".
//
// Provisional: the load reads the whole file and keeps no rows yet; the rows come with the
// ticker. The table is made on first use, whichever thread comes first; the start-up loader
// step loads it on the loading thread, and it is freed at shut-down.
#pragma once

class MarqueeTable {
public:
    static constexpr const char* kFiles[] = {"Saves/FieldMap/marquee/Marquee.xml"};

    // The table, made (empty) on first use; null only when out of memory.
    static MarqueeTable* instance();
    // The table when it exists, else null.
    static MarqueeTable* existing();
    static void destroy();

    // Reads the table; false when the file cannot be read.
    bool load();
    // True once a load has read the file.
    bool isLoaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};

// The start-up loader step: makes the table when needed and loads it.
bool loadMarqueeTable();
