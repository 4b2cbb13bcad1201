// Achievement tables for tests: exactly 1023 rows, every column empty except those a test sets,
// written as the coded main and free files under a "ROOT:" host folder; and the tags of values
// of the tag lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "data/tables/tag_tables.h"
#include "save/achievement/achievement_records.h"
#include "save/achievement/achievement_table.h"
#include "testing/coded_file_writer.h"

namespace achievement_test {

// The tag of value n of a list; empty when the list has none.
inline std::string tagOf(vantor::TagList list, std::int32_t n) {
    const vantor::TagEnumeration& e = vantor::tagEnumeration(list);
    for (std::int32_t t = 0; t < e.tableCount; ++t) {
        const vantor::TagTable& table = e.tables[t];
        if (n >= table.base && n < table.base + table.count && table.rows[n - table.base])
            return table.rows[n - table.base];
    }
    return std::string();
}

inline std::string achievementTag(std::int32_t id) {
    return tagOf(vantor::TagList::Achievement, id);
}
inline std::string workCondTag(std::int32_t type) {
    return tagOf(vantor::TagList::AchievementWorkCond, type);
}

// The text columns of one row; an empty cell is left out of the file.
struct FixtureRow {
    std::string name, cntPavin, cntDunvo, startEv, endEv, condAc, condAcNot, map, area, bonus,
        workCond;
    std::string prm[5];
};

// A table of rows 0..1022 (fewer when a test cuts it), split into the main file (the first
// mainRows) and the free file (the rest).
class AchievementFixture {
public:
    explicit AchievementFixture(std::int32_t rowCount = kAchievementCount)
        : rows(static_cast<std::size_t>(rowCount)) {}

    FixtureRow& operator[](std::int32_t id) { return rows.at(static_cast<std::size_t>(id)); }

    // The XML text of rows [first, end).
    std::string text(std::int32_t first, std::int32_t end) const {
        std::vector<z64test::XmlRow> out;
        for (std::int32_t id = first; id < end; ++id) {
            const FixtureRow& r = rows.at(static_cast<std::size_t>(id));
            z64test::XmlRow cells;
            const auto cell = [&cells](const char* column, const std::string& value) {
                if (!value.empty()) cells.emplace_back(column, value);
            };
            cell("Name", r.name);
            cell("cntPavin", r.cntPavin);
            cell("cntDunvo", r.cntDunvo);
            cell("startEv", r.startEv);
            cell("endEv", r.endEv);
            cell("condAc", r.condAc);
            cell("condAcNot", r.condAcNot);
            cell("map", r.map);
            cell("area", r.area);
            cell("Bonus", r.bonus);
            cell("WorkCond", r.workCond);
            const char* const prmColumns[5] = {"Prm1", "Prm2", "Prm3", "Prm4", "Prm5"};
            for (int i = 0; i < 5; ++i) cell(prmColumns[i], r.prm[i]);
            out.push_back(std::move(cells));
        }
        return z64test::xmlTableText(out, "AchievementTable", "Achievement");
    }

    // Writes both coded files under the folder.
    void write(const std::filesystem::path& folder, std::int32_t mainRows) const {
        const auto count = static_cast<std::int32_t>(rows.size());
        z64test::writeCodedFile(folder, AchievementTable::kMainFile, text(0, mainRows));
        z64test::writeCodedFile(folder, AchievementTable::kFreeFile, text(mainRows, count));
    }

    std::vector<FixtureRow> rows;
};

}  // namespace achievement_test
