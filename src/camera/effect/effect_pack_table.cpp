// The effect pack table and its reader.
#include "camera/effect/effect_pack_table.h"

#include <vector>

#include "data/tables/tag_converters.h"
#include "system/files/data/xml_table.h"

namespace {

// Loads rows that pair a tag with a pack number into two maps keyed by tag index, one for
// characters and one for events. load() parses into a local vector and touches the maps only once
// that has worked. Both lookups go through packIn, which searches without inserting, so a query
// never adds a key.
std::int32_t packIn(const std::map<std::int32_t, std::int32_t>& packs, std::int32_t key) {
    const auto found = packs.find(key);
    return found != packs.end() ? found->second : -1;
}

}  // namespace

EffectPackTable& EffectPackTable::instance() {
    // The lambda runs once, even when first calls coincide. load()'s result is dropped, so later
    // calls return the same table without another read.
    static EffectPackTable* const table = [] {
        auto* created = new EffectPackTable();
        created->load();
        return created;
    }();
    return *table;
}

bool EffectPackTable::load() {
    vantor::VNXMLTableReader<EffectPackRow> reader;
    reader.fields.add<vantor::XML_FIELD_INT>(&EffectPackRow::packNo, "pack_no");
    reader.fields.add<vantor::XML_FIELD_INT>(&EffectPackRow::tagType, "tag_type");
    reader.fields.add<vantor::XML_FIELD_STRING>(&EffectPackRow::tag, "tag");
    std::vector<EffectPackRow> rows;
    if (!reader.load(kEffectPackTableFile, rows, kEffectPackTableSlack)) return false;
    m_charaPacks.clear();
    m_eventPacks.clear();
    // A row without "tag_type" keeps the default 0 and so counts as a character row.
    for (const EffectPackRow& row : rows) {
        if (row.tagType == 0) {
            m_charaPacks[vantor::charaTagToIndex(row.tag.c_str())] = row.packNo;
        } else if (row.tagType == 1) {
            m_eventPacks[vantor::eventTagToIndex(row.tag.c_str())] = row.packNo;
        }
    }
    return true;
}

std::int32_t EffectPackTable::packForChara(std::int32_t chara) const {
    return packIn(m_charaPacks, chara);
}

std::int32_t EffectPackTable::packForEvent(std::int32_t event) const {
    return packIn(m_eventPacks, event);
}
