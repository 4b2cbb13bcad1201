// The footstep areas' table: its life and its read.
#include "field/data/footstep_table.h"

#include <string>

#include "app/memory/lazy_object.h"
#include "data/tables/tag_converters.h"
#include "system/files/data/table_file_check.h"
#include "system/files/data/xml_table.h"

namespace fm_footstep_table {

// The single holder behind instance(), existing() and destroy(), so all three act on the same
// table.
vantor::LazyObject<FootstepTable> g_footstepTable;

// One row as read: the map and the sound as names.
struct FootstepRow {
    std::string map;
    // A column missing from a row leaves the value given here, so a row that names only its map
    // becomes an area of form 0 with zero sizes.
    std::int32_t form = 0;
    float odir = 0.0f;
    float posX = 0.0f, posY = 0.0f, posZ = 0.0f;
    float sizeX = 0.0f, sizeY = 0.0f, sizeZ = 0.0f;
    std::string se;
};

}  // namespace fm_footstep_table

FootstepTable* FootstepTable::instance() { return fm_footstep_table::g_footstepTable.get(); }

FootstepTable* FootstepTable::existing() { return fm_footstep_table::g_footstepTable.existing(); }

void FootstepTable::destroy() { fm_footstep_table::g_footstepTable.destroy(); }

bool FootstepTable::load() {
    using fm_footstep_table::FootstepRow;
    // The areas and the flag are reset before the file is touched, so the early return below
    // leaves an empty table and isRead() false even after an earlier good load.
    m_areas.clear();
    m_read.store(false, std::memory_order_release);

    vantor::VNXMLTableReader<FootstepRow> reader;
    auto& c = reader.fields;
    c.add<vantor::XML_FIELD_STRING>(&FootstepRow::map, "field_map_tag");
    c.add<vantor::XML_FIELD_INT>(&FootstepRow::form, "form");
    c.add<vantor::XML_FIELD_FLOAT>(&FootstepRow::odir, "odir");
    c.add<vantor::XML_FIELD_FLOAT>(&FootstepRow::posX, "pos_x");
    c.add<vantor::XML_FIELD_FLOAT>(&FootstepRow::posY, "pos_y");
    c.add<vantor::XML_FIELD_FLOAT>(&FootstepRow::posZ, "pos_z");
    c.add<vantor::XML_FIELD_FLOAT>(&FootstepRow::sizeX, "size_x");
    c.add<vantor::XML_FIELD_FLOAT>(&FootstepRow::sizeY, "size_y");
    c.add<vantor::XML_FIELD_FLOAT>(&FootstepRow::sizeZ, "size_z");
    c.add<vantor::XML_FIELD_STRING>(&FootstepRow::se, "se");
    std::vector<FootstepRow> rows;
    // A document without a root element is no table, though it holds no rows either.
    if (!vantor::isCodedXmlTableReadable(kFile, kTableDecodeSlack) ||
        !reader.load(kFile, rows, kTableDecodeSlack))
        return false;

    for (const FootstepRow& row : rows) {
        FieldFootstepArea area;
        area.form = row.form;
        area.odir = row.odir;
        area.posX = row.posX;
        area.posY = row.posY;
        area.posZ = row.posZ;
        area.sizeX = row.sizeX;
        area.sizeY = row.sizeY;
        area.sizeZ = row.sizeZ;
        // A sound name that is empty or unknown converts to -1, and the area is still kept.
        area.se = vantor::seTagToIndex(row.se.c_str());
        // The index operator makes the map's list at its first row and push_back keeps file order
        // inside it: rows for maps 0, 335 and 0 give two keys, with two areas under 0.
        m_areas[vantor::fieldMapTagToIndex(row.map.c_str())].push_back(area);
    }
    // Stored last and with release order: a thread that sees true through the acquire load in
    // isRead() also sees the filled areas. A table without rows gets here too and counts as read.
    m_read.store(true, std::memory_order_release);
    return true;
}

bool loadFootstepTableStep() {
    // Goes through instance(), not existing(), because this step may be the first user; a null
    // table makes the step fail without a read.
    FootstepTable* table = FootstepTable::instance();
    return table != nullptr && table->load();
}
