// The marquee table: its life, its read and the short kind names.
#include "field/data/marquee_table.h"

#include <cstring>
#include <utility>
#include <vector>

#include "app/memory/lazy_object.h"
#include "data/tables/tag_converters.h"
#include "system/files/data/table_file_check.h"
#include "system/files/data/xml_table.h"

namespace fm_marquee_table {

// The single holder behind instance(), existing() and destroy(); the loader step reaches the same
// table through instance().
vantor::LazyObject<MarqueeTable> g_marqueeTable;

// One row as read: the kind and the events as names.
struct MarqueeRow {
    std::string kind;
    std::string startEvent;
    std::string endEvent;
    std::string message;
    std::int32_t num = 0;
};

constexpr const char kKindPrefix[] = "FM_MARQUEE_";

}  // namespace fm_marquee_table

MarqueeTable* MarqueeTable::instance() { return fm_marquee_table::g_marqueeTable.get(); }
MarqueeTable* MarqueeTable::existing() { return fm_marquee_table::g_marqueeTable.existing(); }
void MarqueeTable::destroy() { fm_marquee_table::g_marqueeTable.destroy(); }

// Looks without inserting, unlike entryOf(). The pointer is into the map, so it holds while other
// kinds are added but not past the next load() or destroy().
const MarqueeEntry* MarqueeTable::find(std::int32_t kind) const {
    const auto found = m_entries.find(kind);
    return found != m_entries.end() ? &found->second : nullptr;
}

bool MarqueeTable::load() {
    using fm_marquee_table::MarqueeRow;
    // Reset before the read, so a failed load leaves no entries and isLoaded() false instead of
    // the earlier contents.
    m_entries.clear();
    m_loaded = false;

    vantor::VNXMLTableReader<MarqueeRow> reader;
    auto& c = reader.fields;
    c.add<vantor::XML_FIELD_STRING>(&MarqueeRow::kind, "FM_MARQUEE_TAG");
    c.add<vantor::XML_FIELD_STRING>(&MarqueeRow::startEvent, "sEventTag");
    c.add<vantor::XML_FIELD_STRING>(&MarqueeRow::endEvent, "fEventTag");
    c.add<vantor::XML_FIELD_STRING>(&MarqueeRow::message, "Message");
    c.add<vantor::XML_FIELD_INT>(&MarqueeRow::num, "Num");
    std::vector<MarqueeRow> rows;
    // A document without a root element is no table, though it holds no rows either.
    if (!vantor::isCodedXmlTableReadable(kFile, kTableDecodeSlack) ||
        !reader.load(kFile, rows, kTableDecodeSlack))
        return false;

    for (MarqueeRow& row : rows) {
        // Over-long names must be skipped before the conversion, which would answer -1 for them
        // and let the row overwrite the entry shared by unknown kinds.
        if (row.kind.size() > kMaxShortTag) continue;
        // A repeated kind gets its existing entry back. All four fields are assigned below, so
        // nothing of the earlier row stays: a second row without fEventTag sets endEvent back to
        // -1.
        MarqueeEntry& entry = entryOf(marqueeShortTagToIndex(row.kind.c_str()));
        entry.startEvent = vantor::eventTagToIndex(row.startEvent.c_str());
        entry.endEvent = vantor::eventTagToIndex(row.endEvent.c_str());
        // Moves the text out of the row, which is why the loop takes the rows as non-const; they
        // are not used again.
        entry.message = std::move(row.message);
        entry.num = row.num;
    }
    m_loaded = true;
    return true;
}

std::int32_t marqueeShortTagToIndex(const char* name) {
    // Null is tested first because strlen needs a string. A name of 52 characters passes and one
    // of 53 is answered with -1.
    if (name == nullptr || std::strlen(name) > MarqueeTable::kMaxShortTag) return -1;
    // The prefix is added unconditionally, so a full name such as FM_MARQUEE_EV_CLEAR gets it
    // twice and is not found.
    const std::string tag = std::string(fm_marquee_table::kKindPrefix) + name;
    return vantor::marqueeTagToIndex(tag.c_str());
}

bool loadMarqueeTable() {
    MarqueeTable* table = MarqueeTable::instance();
    // Without a table the step reports failure and reads nothing.
    return table != nullptr && table->load();
}
