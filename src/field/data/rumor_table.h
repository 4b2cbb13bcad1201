// The rumor table: per rumor id its offer count, deadline, reappearance interval and the "redo"
// and "register" flags, read from "Saves/rumor/rumor.xml".
//
// Provisional: the load reads the whole file and keeps no rows yet (the rows come with the
// rumors); rows and names are those a test sets. The table is made on first use, whichever thread comes
// first; the start-up loader step loads it on the loading thread, the game thread reads it
// afterwards, and it is freed at shut-down.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct RumorRow {
    std::int32_t count = 0;
    std::int32_t deadline = 0;
    std::int32_t interval = 0;
    bool redo = false;
    bool registered = false;
};

class RumorTable {
public:
    static constexpr const char* kFiles[] = {"Saves/rumor/rumor.xml"};

    // The table, made (empty) on first use. Out of memory: a spare empty table that no step
    // loads.
    static RumorTable& instance();
    // The table when it exists, else null.
    static RumorTable* existing();
    static void destroy();

    // Reads the data file; false when it cannot be read (the rows are kept).
    bool load();
    // True once a load has read the file.
    bool isLoaded() const { return m_loaded; }

    // The row of the id; null when the table has none.
    const RumorRow* row(std::int32_t id) const;
    void setRow(std::int32_t id, const RumorRow& row);
    // The rumor's name (the field's ticker shows it); empty when the table has none.
    std::string nameOf(std::int32_t id) const;
    void setName(std::int32_t id, const std::string& name);
    // Every row and name.
    void clear();

private:
    std::map<std::int32_t, RumorRow> m_rows;
    std::map<std::int32_t, std::string> m_names;
    bool m_loaded = false;
};

// The start-up loader step: makes the table when needed and loads it.
bool loadRumorTable();
