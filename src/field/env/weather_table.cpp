// The weather table: its life and its read.
#include "field/env/weather_table.h"

#include <iterator>

#include "app/memory/lazy_object.h"
#include "system/files/data/table_file_check.h"

namespace {
vantor::LazyObject<WeatherTable> g_weatherTable;
}  // namespace

WeatherTable* WeatherTable::instance() { return g_weatherTable.get(); }
WeatherTable* WeatherTable::existing() { return g_weatherTable.existing(); }
void WeatherTable::destroy() { g_weatherTable.destroy(); }

bool WeatherTable::load() {
    m_loaded = vantor::areCodedXmlTablesReadable(kFiles, std::size(kFiles));
    return m_loaded;
}

bool loadWeatherTable() {
    WeatherTable* table = WeatherTable::instance();
    return table != nullptr && table->load();
}
