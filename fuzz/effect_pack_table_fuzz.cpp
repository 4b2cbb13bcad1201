// Fuzz target of the effect pack table. The input is the XML text of
// "Saves/effect/eff_pack_data.xml", written as a coded file and read into a table kept across
// inputs. A failed read must leave the maps as they were; a read must give the maps that the
// same text parsed on its own gives (rows in order, the later row of a key winning, tag types
// other than 0 and 1 ignored). Then every query is made over the keys and around them.
#include <tinyxml2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "camera/effect/effect_pack_table.h"
#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"
#include "fuzz_decode.h"
#include "testing/coded_file_writer.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_effect_pack_table {

namespace {

constexpr std::size_t kMaxInput = 1 << 15;

using PackMap = std::map<std::int32_t, std::int32_t>;
using z64test::fuzzCheck;

bool packTableFuzzLoad(EffectPackTable& table, const std::uint8_t* data, std::size_t size) {
    z64test::writeCodedFile(z64test::fuzzDataRoot(), kEffectPackTableFile,
                            std::span<const std::uint8_t>(data, size));
    return table.load();
}

// An integer column as the table reader reads it (atoi's number, held to the 32-bit range),
// 0 when absent.
std::int32_t packTableFuzzInt(const tinyxml2::XMLElement& row, const char* name) {
    const char* text = row.Attribute(name);
    if (text == nullptr) return 0;
    const long long wide = std::strtoll(text, nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(wide, INT32_MIN, INT32_MAX));
}

// The maps the text gives, from a plain parse of it; false when it does not parse.
bool packTableFuzzExpected(const std::uint8_t* data, std::size_t size, PackMap& charas,
                           PackMap& events) {
    tinyxml2::XMLDocument document;
    if (document.Parse(reinterpret_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr) return true;
    for (const tinyxml2::XMLElement* row = root->FirstChildElement(); row != nullptr;
         row = row->NextSiblingElement()) {
        const std::int32_t pack = packTableFuzzInt(*row, "pack_no");
        const std::int32_t type = packTableFuzzInt(*row, "tag_type");
        const char* tag = row->Attribute("tag");
        if (tag == nullptr) tag = "";
        if (type == 0) charas[vantor::charaTagToIndex(tag)] = pack;
        if (type == 1) events[vantor::eventTagToIndex(tag)] = pack;
    }
    return true;
}

// Every query around the keys of both maps and over a fixed range.
void packTableFuzzQueries(const EffectPackTable& table) {
    for (const PackMap* map : {&table.charaPacks(), &table.eventPacks()}) {
        const bool chara = map == &table.charaPacks();
        std::vector<std::int32_t> probes;
        for (std::int32_t key = -2; key < 64; ++key) probes.push_back(key);
        for (const auto& [key, pack] : *map) {
            fuzzCheck(key >= -1);
            probes.push_back(key);
            if (key < INT32_MAX) probes.push_back(key + 1);
            (void)pack;
        }
        probes.push_back(INT32_MIN);
        probes.push_back(INT32_MAX);
        for (const std::int32_t key : probes) {
            const auto found = map->find(key);
            const std::int32_t expected = found != map->end() ? found->second : -1;
            fuzzCheck((chara ? table.packForChara(key) : table.packForEvent(key)) == expected);
        }
    }
}

EffectPackTable& packTableFuzzTable() {
    static EffectPackTable table;
    return table;
}

// The tag text of a key of the list, "-1" for the unknown key.
std::string packTableFuzzTag(vantor::TagList list, std::int32_t key) {
    const vantor::TagEnumeration& e = vantor::tagEnumeration(list);
    for (std::int32_t t = 0; t < e.tableCount; ++t) {
        const vantor::TagTable& table = e.tables[t];
        if (key >= table.base && key - table.base < table.count && table.rows[key - table.base])
            return table.rows[key - table.base];
    }
    return std::to_string(key);
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(effect_pack_table)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    EffectPackTable& table = packTableFuzzTable();
    const PackMap charasBefore = table.charaPacks();
    const PackMap eventsBefore = table.eventPacks();
    const bool loaded = packTableFuzzLoad(table, data, size);
    PackMap charas, events;
    const bool parsed = packTableFuzzExpected(data, size, charas, events);
    if (!loaded) {
        fuzzCheck(table.charaPacks() == charasBefore && table.eventPacks() == eventsBefore);
    } else if (parsed) {
        fuzzCheck(table.charaPacks() == charas && table.eventPacks() == events);
    }
    packTableFuzzQueries(table);
    return 0;
}

// What an input reads into a fresh table: the load's result and both map sizes, then one line
// per entry, sorted as text: "chara <tag> <pack>" or "event <tag> <pack>".
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    EffectPackTable table;
    const bool loaded = packTableFuzzLoad(table, data, size);
    std::vector<std::string> lines;
    for (const auto& [key, pack] : table.charaPacks())
        lines.push_back("chara " + packTableFuzzTag(vantor::TagList::Chara, key) + " " +
                        std::to_string(pack));
    for (const auto& [key, pack] : table.eventPacks())
        lines.push_back("event " + packTableFuzzTag(vantor::TagList::Event, key) + " " +
                        std::to_string(pack));
    std::sort(lines.begin(), lines.end());
    std::string text = "loaded " + std::to_string(loaded) + " " +
                       std::to_string(table.charaPacks().size()) + " " +
                       std::to_string(table.eventPacks().size()) + "\n";
    for (const std::string& line : lines) text += line + "\n";
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace z64fuzz_effect_pack_table
