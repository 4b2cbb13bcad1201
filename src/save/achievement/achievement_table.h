// The achievement table: one row per achievement id 0..1022, read at start-up from the main and
// then the free file ("Saves/achievement/MainAchievement.xml" and "FreeAchievement.xml", coded),
// each row's tags converted to indices (-1 for empty or unknown). A row missing from the files
// reads as a row whose columns are all -1. One instance for the run, made empty on first use from
// the default heap (tag 45) and freed by destroy (or when its heap retires). Loaded on the
// loading thread before any game mode runs, then only read on the game thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AchievementRow {
    std::string name;
    std::int32_t isMain = 0;
    std::int32_t cntPavin = 0;
    std::int32_t cntDunvo = 0;
    std::int32_t startEv = -1;
    std::int32_t endEv = -1;
    std::int32_t condAc = -1;
    std::int32_t condAcNot = -1;
    std::int32_t map = -1;
    std::int32_t area = -1;
    std::int32_t bonus = -1;
    std::int32_t workCond = -1;
    std::int32_t prm[5] = {-1, -1, -1, -1, -1};
};

class AchievementTable {
public:
    static constexpr const char* kMainFile = "Saves/achievement/MainAchievement.xml";
    static constexpr const char* kFreeFile = "Saves/achievement/FreeAchievement.xml";

    // The table, made empty when there is none; null only when it cannot be allocated.
    static AchievementTable* instance();
    static void destroy();

    // Empties the table, then reads the main file (isMain 1) and the free file (isMain 0), both
    // always attempted; true only when both were read.
    bool load();
    // Reads one file (path under "ROOT:", ".e" appended by the coded-file loader) and appends
    // its rows; false (nothing appended) when it cannot be loaded, decoded or parsed.
    bool readFile(const char* path, bool isMain);

    // The row of an id; the all -1 row for an id without a row.
    const AchievementRow& row(std::int32_t id) const;
    std::size_t size() const { return m_rows.size(); }
    void clear() { m_rows.clear(); }
    // Appends a row as it is (tests).
    void appendRow(const AchievementRow& row) { m_rows.push_back(row); }

private:
    std::vector<AchievementRow> m_rows;
};

// The start-up loader step: the table made, then loaded once; false when a file failed.
bool loadAchievementTableStep();
