// The weather table: its life, its read and its lookup.
#include "field/env/weather_table.h"

#include <string>
#include <utility>
#include <vector>

#include "app/memory/lazy_object.h"
#include "data/tables/tag_converters.h"
#include "system/files/data/table_file_check.h"
#include "system/files/data/xml_table.h"

namespace {

// The one table of the program. instance() makes it, existing() only looks, and destroy() frees
// it, after which pointers obtained earlier must not be used.
vantor::LazyObject<WeatherTable> g_weatherTable;

// Given to both the readability check and the reader, so that they decode the file on the same
// terms.
constexpr std::uint32_t kWeatherDecodeSlack = 0x40000;

// A row as read, names still text.
struct WeatherRow {
    std::string tag;
    float cloud = 0.0f;
    float rain = 0.0f;
    float thunder = 0.0f;
    float clear = 0.0f;
    std::string beginEvent;
    std::string endEvent;
    float cloud2 = 0.0f;
    float rain2 = 0.0f;
    float thunder2 = 0.0f;
    float clear2 = 0.0f;
};

std::int32_t eventOf(const std::string& name) {
    // Without this an empty name would be looked up as the bare prefix.
    if (name.empty()) return -1;
    return vantor::eventTagToIndex(("EVENT_" + name).c_str());
}

}  // namespace

WeatherTable* WeatherTable::instance() { return g_weatherTable.get(); }
WeatherTable* WeatherTable::existing() { return g_weatherTable.existing(); }
void WeatherTable::destroy() { g_weatherTable.destroy(); }

bool WeatherTable::load() {
    // Done before reading, so a failed reload leaves no rows of the previous one. It also ends the
    // life of every record find() has handed out.
    m_records.clear();
    vantor::VNXMLTableReader<WeatherRow> reader;
    auto& f = reader.fields;
    f.add<vantor::XML_FIELD_STRING>(&WeatherRow::tag, "tag");
    f.add<vantor::XML_FIELD_FLOAT_OR_MAX>(&WeatherRow::cloud, "ratio_cloudy");
    f.add<vantor::XML_FIELD_FLOAT_OR_MAX>(&WeatherRow::rain, "ratio_rain");
    f.add<vantor::XML_FIELD_FLOAT_OR_MAX>(&WeatherRow::thunder, "ratio_thunder");
    f.add<vantor::XML_FIELD_FLOAT_OR_MAX>(&WeatherRow::clear, "ratio_clear");
    f.add<vantor::XML_FIELD_STRING>(&WeatherRow::beginEvent, "begin_event");
    f.add<vantor::XML_FIELD_STRING>(&WeatherRow::endEvent, "end_event");
    f.add<vantor::XML_FIELD_FLOAT_OR_MAX>(&WeatherRow::cloud2, "ratio_cloudy2");
    f.add<vantor::XML_FIELD_FLOAT_OR_MAX>(&WeatherRow::rain2, "ratio_rain2");
    f.add<vantor::XML_FIELD_FLOAT_OR_MAX>(&WeatherRow::thunder2, "ratio_thunder2");
    f.add<vantor::XML_FIELD_FLOAT_OR_MAX>(&WeatherRow::clear2, "ratio_clear2");
    // Rows are gathered here first and reach the table only after the whole read has succeeded.
    std::vector<WeatherRow> rows;
    // A document without a root element is no table, though it holds no rows either.
    m_loaded = vantor::isCodedXmlTableReadable(kFiles[0], kWeatherDecodeSlack) &&
               reader.load(kFiles[0], rows, kWeatherDecodeSlack);
    if (!m_loaded) return false;
    for (const WeatherRow& row : rows) {
        // The file leaves the prefix out: "D01_01" is looked up as "FIELDMAP_D01_01" and gives map
        // 20. A row without a tag looks up the prefix alone and is dropped below.
        const std::int32_t map = vantor::fieldMapTagToIndex(("FIELDMAP_" + row.tag).c_str());
        if (map < 0 || map >= kMapCount) continue;
        WeatherRecord record;
        record.cloud = row.cloud;
        record.rain = row.rain;
        record.thunder = row.thunder;
        record.clear = row.clear;
        record.beginEvent = eventOf(row.beginEvent);
        record.endEvent = eventOf(row.endEvent);
        record.cloud2 = row.cloud2;
        record.rain2 = row.rain2;
        record.thunder2 = row.thunder2;
        record.clear2 = row.clear2;
        // Assigning through the index overwrites an existing entry, which is what lets a later row
        // win; insert would keep the first.
        m_records[map] = record;
    }
    return true;
}

// The pointer goes into the map's own storage and holds until the next load() or destroy().
const WeatherRecord* WeatherTable::find(std::int32_t map) const {
    if (map < 0 || map >= kMapCount) return nullptr;
    const auto it = m_records.find(map);
    return it != m_records.end() ? &it->second : nullptr;
}

bool loadWeatherTable() {
    WeatherTable* table = WeatherTable::instance();
    // False means either that the table could not be made or that its file could not be read.
    return table != nullptr && table->load();
}
