// The achievement table: its instance and rows.
#include "save/achievement/achievement_table.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "data/tables/tag_converters.h"
#include "save/achievement/achievement_records.h"
#include "system/files/data/xml_table.h"

namespace {
// Room the decoder may need beyond the coded size.
constexpr std::uint32_t kAchievementDecodeSlack = 0x40000;

// One row as the file holds it: tags as text. The env columns are bound but not kept.
struct AchievementRowText {
    // The member order is free, since each column is bound by name in readFile.
    std::string name;
    std::int32_t cntPavin = 0;
    std::int32_t cntDunvo = 0;
    std::string startEv, endEv, condAc, condAcNot, map, area, bonus, workCond;
    std::string prm1, prm2, prm3, prm4, prm5;
    std::int32_t envChangeLv = 0;
    std::string envChangeType, envChangeShopTag, envChangeAreaTag;
};

// The table and the heap it came from go together: the heap is needed to free the table and to
// recognise the right retire call.
AchievementTable* g_table = nullptr;
mgfx::IMemoryAllocator* g_tableHeap = nullptr;

// Acts just for the heap that holds the table. When another heap retires, the table stays.
void retireAchievementTable(mgfx::IMemoryAllocator* heap) {
    if (g_table != nullptr && g_tableHeap == heap) AchievementTable::destroy();
}
}  // namespace

AchievementTable* AchievementTable::instance() {
    if (g_table == nullptr) {
        vantor::addHeapRetireHook(&retireAchievementTable);
        // Also fills in g_tableHeap. On failure g_table stays null, so the next call tries again.
        g_table = vantor::defaultHeapNew<AchievementTable>(g_tableHeap);
    }
    return g_table;
}

void AchievementTable::destroy() {
    AchievementTable* table = g_table;
    // Cleared before the object is destroyed, so the global never points at a table being torn
    // down. Rows handed out earlier are invalid from here on.
    g_table = nullptr;
    vantor::defaultHeapDestroy(table, g_tableHeap);
    g_tableHeap = nullptr;
}

// The reference points into m_rows, so it holds until the table is loaded, appended to, cleared or
// destroyed. The shared fallback row has isMain 0 and both counts 0, with -1 in the tag and prm
// columns.
const AchievementRow& AchievementTable::row(std::int32_t id) const {
    static const AchievementRow kMissingRow;
    // The negative check comes first, as the cast would turn -1 into a huge index.
    if (id < 0 || static_cast<std::size_t>(id) >= m_rows.size()) return kMissingRow;
    return m_rows[static_cast<std::size_t>(id)];
}

bool AchievementTable::load() {
    m_rows.clear();
    m_rows.reserve(1023);
    // Both results are stored before they are combined. Writing the calls straight into the &&
    // would skip the free file when the main one fails.
    const bool main = readFile(kMainFile, true);
    const bool free = readFile(kFreeFile, false);
    return main && free;
}

// A row's id is its position in m_rows, so the files must be read main first. If the main file
// fails, the free rows start at id 0.
bool AchievementTable::readFile(const char* path, bool isMain) {
    using vantor::XML_FIELD_INT;
    using vantor::XML_FIELD_STRING;
    using Text = AchievementRowText;
    vantor::VNXMLTableReader<Text> reader;
    auto& c = reader.fields;
    c.add<XML_FIELD_STRING>(&Text::name, "Name");
    c.add<XML_FIELD_INT>(&Text::cntPavin, "cntPavin");
    c.add<XML_FIELD_INT>(&Text::cntDunvo, "cntDunvo");
    c.add<XML_FIELD_STRING>(&Text::startEv, "startEv");
    c.add<XML_FIELD_STRING>(&Text::endEv, "endEv");
    c.add<XML_FIELD_STRING>(&Text::condAc, "condAc");
    c.add<XML_FIELD_STRING>(&Text::condAcNot, "condAcNot");
    c.add<XML_FIELD_STRING>(&Text::map, "map");
    c.add<XML_FIELD_STRING>(&Text::area, "area");
    c.add<XML_FIELD_STRING>(&Text::bonus, "Bonus");
    c.add<XML_FIELD_STRING>(&Text::workCond, "WorkCond");
    c.add<XML_FIELD_STRING>(&Text::prm1, "Prm1");
    c.add<XML_FIELD_STRING>(&Text::prm2, "Prm2");
    c.add<XML_FIELD_STRING>(&Text::prm3, "Prm3");
    c.add<XML_FIELD_STRING>(&Text::prm4, "Prm4");
    c.add<XML_FIELD_STRING>(&Text::prm5, "Prm5");
    c.add<XML_FIELD_INT>(&Text::envChangeLv, "envChangeLv");
    c.add<XML_FIELD_STRING>(&Text::envChangeType, "envChangeType");
    c.add<XML_FIELD_STRING>(&Text::envChangeShopTag, "envChangeShopTag");
    c.add<XML_FIELD_STRING>(&Text::envChangeAreaTag, "envChangeAreaTag");

    // Ids stop at 1022: rows past that in either file are not kept.
    const std::size_t limit = static_cast<std::size_t>(kAchievementCount);
    // With 1000 main rows read, 23 more fit. The comparison keeps the unsigned subtraction from
    // wrapping, and a full table gives room 0.
    const std::size_t room = m_rows.size() < limit ? limit - m_rows.size() : 0;
    std::vector<Text> texts;
    // Rows are parsed into a local list first, so returning here leaves m_rows as it was.
    if (!reader.load(path, texts, kAchievementDecodeSlack, room)) return false;

    for (const Text& text : texts) {
        AchievementRow row;
        row.name = text.name;
        row.isMain = isMain ? 1 : 0;
        row.cntPavin = text.cntPavin;
        row.cntDunvo = text.cntDunvo;
        row.startEv = vantor::eventTagToIndex(text.startEv.c_str());
        row.endEv = vantor::eventTagToIndex(text.endEv.c_str());
        row.condAc = vantor::achievementTagToIndex(text.condAc.c_str());
        row.condAcNot = vantor::achievementTagToIndex(text.condAcNot.c_str());
        row.map = vantor::fieldMapTagToIndex(text.map.c_str());
        row.area = vantor::fieldAreaTagToIndex(text.area.c_str());
        row.bonus = vantor::bonusTagToIndex(text.bonus.c_str());
        row.workCond = vantor::achievementWorkCondTagToIndex(text.workCond.c_str());
        const std::string* prms[5] = {&text.prm1, &text.prm2, &text.prm3, &text.prm4, &text.prm5};
        // Prm1 lands in prm[0]. A parameter may be a number or a tag: "42" gives 42, a known tag
        // gives its index, an unknown one -1.
        for (int i = 0; i < 5; ++i) row.prm[i] = vantor::tagValueFromString(prms[i]->c_str());
        m_rows.push_back(std::move(row));
    }
    return true;
}

bool loadAchievementTableStep() {
    AchievementTable* table = AchievementTable::instance();
    // The null check covers a failed allocation, which counts as a failed step.
    return table != nullptr && table->load();
}
