// Dynamics validity lists: the folder walk, the per-file read and the entry queries.
#include "data/tables/dynamics_validity.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "data/tables/tag_converters.h"
#include "system/files/data/xml_table.h"
#include "system/files/buffered_stream.h"
#include "system/fs/file_find.h"

namespace vantor {

namespace {

// Loads one XML file per character base into tables keyed by motion index, and answers whether a
// motion forces a cloth piece or chain on or off. load lists the folder first, then takes each
// kept name through tableFor, loadFile, parseText and dynamicsFill. The tables are raw pointers
// held with their heaps, and clear is what frees them. Pointers given out by find and findMotion
// lead into these tables, so they must not be kept across load, reload or clear.
constexpr int kDynamicsFilePriority = 2;
constexpr std::size_t kDynamicsColumns = 4 * DynamicsValidityEntry::kSlots;

DynamicsValidityXml* g_dynamicsMade = nullptr;  // the instance create() made
mgfx::IMemoryAllocator* g_dynamicsHeap = nullptr;

// One row as read: the motion tag and the forty numbers in entry order.
struct DynamicsRow {
    std::string motion;
    std::int32_t ec0, ec1, ec2, ec3, ec4, ec5, ec6, ec7, ec8, ec9;
    std::int32_t dc0, dc1, dc2, dc3, dc4, dc5, dc6, dc7, dc8, dc9;
    std::int32_t es0, es1, es2, es3, es4, es5, es6, es7, es8, es9;
    std::int32_t ds0, ds1, ds2, ds3, ds4, ds5, ds6, ds7, ds8, ds9;
};

using DynamicsColumn = std::int32_t DynamicsRow::*;
// The order ties three places together: this array, kDynamicsPrefixes and the lists in
// dynamicsFill. Column 23 is list 23 / 10 = 2, slot 23 % 10 = 3, so it is es3 here,
// "enable_sno_03" in the file and enableString[3] in the entry.
constexpr DynamicsColumn kDynamicsNumbers[kDynamicsColumns] = {
    &DynamicsRow::ec0, &DynamicsRow::ec1, &DynamicsRow::ec2, &DynamicsRow::ec3, &DynamicsRow::ec4,
    &DynamicsRow::ec5, &DynamicsRow::ec6, &DynamicsRow::ec7, &DynamicsRow::ec8, &DynamicsRow::ec9,
    &DynamicsRow::dc0, &DynamicsRow::dc1, &DynamicsRow::dc2, &DynamicsRow::dc3, &DynamicsRow::dc4,
    &DynamicsRow::dc5, &DynamicsRow::dc6, &DynamicsRow::dc7, &DynamicsRow::dc8, &DynamicsRow::dc9,
    &DynamicsRow::es0, &DynamicsRow::es1, &DynamicsRow::es2, &DynamicsRow::es3, &DynamicsRow::es4,
    &DynamicsRow::es5, &DynamicsRow::es6, &DynamicsRow::es7, &DynamicsRow::es8, &DynamicsRow::es9,
    &DynamicsRow::ds0, &DynamicsRow::ds1, &DynamicsRow::ds2, &DynamicsRow::ds3, &DynamicsRow::ds4,
    &DynamicsRow::ds5, &DynamicsRow::ds6, &DynamicsRow::ds7, &DynamicsRow::ds8, &DynamicsRow::ds9,
};
// The attribute prefixes of the four lists, in entry order.
constexpr const char* kDynamicsPrefixes[4] = {"enable_cno", "disable_cno", "enable_sno",
                                              "disable_sno"};

// The 41 columns: the motion tag, then "<prefix>_00".."<prefix>_09" of each list.
void dynamicsColumns(VNXMLTableReader<DynamicsRow>& reader) {
    reader.fields.add<XML_FIELD_STRING>(&DynamicsRow::motion, "motion_tag");
    for (std::size_t i = 0; i < kDynamicsColumns; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s_%02d",
                      kDynamicsPrefixes[i / DynamicsValidityEntry::kSlots],
                      static_cast<int>(i % DynamicsValidityEntry::kSlots));
        // An absent number must become -1 and not 0, because a 0 in an unused slot would match a
        // query for number 0.
        reader.fields.add<XML_FIELD_INT_OR_MINUS_ONE>(kDynamicsNumbers[i], name);
    }
}

// Replaces the table's content by the rows; a later row of a motion replaces an earlier one.
void dynamicsFill(const std::vector<DynamicsRow>& rows, DynamicsValidityTable& table) {
    table.clear();
    for (const DynamicsRow& row : rows) {
        // The file gives the motion without its prefix: "WAIT" is looked up as "MOTION_WAIT". A
        // row without a motion gives the bare "MOTION_", which no motion has, and lands under -1.
        const std::string tag = "MOTION_" + row.motion;
        DynamicsValidityEntry entry;
        std::int32_t* lists[4] = {entry.enableCloth, entry.disableCloth, entry.enableString,
                                  entry.disableString};
        // The entry has no initial values of its own; this loop writes all forty slots.
        for (std::size_t i = 0; i < kDynamicsColumns; ++i)
            lists[i / DynamicsValidityEntry::kSlots][i % DynamicsValidityEntry::kSlots] =
                row.*kDynamicsNumbers[i];
        table[motionTagToIndex(tag.c_str())] = entry;
    }
}

}  // namespace

DynamicsValidityXml::DynamicsValidityXml() : VNSingleton<DynamicsValidityXml>(this) {}

// The map holds plain pointers, so its own destructor would not free the tables.
DynamicsValidityXml::~DynamicsValidityXml() { clear(); }

DynamicsValidityXml* DynamicsValidityXml::create() {
    // An instance made elsewhere is returned but not noted in g_dynamicsMade, so destroy leaves it
    // to whoever made it.
    if (DynamicsValidityXml* existing = instance()) return existing;
    mgfx::IMemoryAllocator* heap = nullptr;
    DynamicsValidityXml* made = defaultHeapNew<DynamicsValidityXml>(heap);
    if (made == nullptr) return nullptr;
    g_dynamicsMade = made;
    g_dynamicsHeap = heap;
    return made;
}

void DynamicsValidityXml::destroy() {
    DynamicsValidityXml* made = g_dynamicsMade;
    if (made == nullptr) return;
    g_dynamicsMade = nullptr;
    defaultHeapDestroy(made, g_dynamicsHeap);
    g_dynamicsHeap = nullptr;
}

bool DynamicsValidityXml::load() {
    // Emptied before the folder is looked at, so a failed listing leaves no tables rather than the
    // old ones.
    clear();
    const std::string folder(kFolder);
    std::vector<std::string> names;
    mgfx::CFileFind find;
    const std::string pattern = "ROOT:" + folder + "/*";
    int result = find.findFirst(pattern.c_str(), 0, kDynamicsFilePriority, false);
    const bool listed = result == 0;
    while (result == 0) {
        const char* name = find.getFileName();
        // The test accepts ".xml" anywhere in the name, so "a.xml.bak" is kept as well; a
        // directory is skipped even when its name matches.
        if (name != nullptr && !find.isDirectory() && std::strstr(name, ".xml") != nullptr)
            names.emplace_back(name);
        result = find.findNext(false);
    }
    // Only a search that was opened is closed, and that happens before the first file is read.
    if (listed) find.finish(false);

    bool ok = listed;
    for (const std::string& name : names) {
        // A kept name holds ".xml", so it has at least four characters.
        const std::string base = "CHARA_BASE_" + name.substr(0, name.size() - 4);
        DynamicsValidityTable* table = tableFor(charaBaseTagToIndex(base.c_str()));
        const std::string path = folder + "/" + name;
        // A failure is noted and the loop goes on. The table was made before the read, so a base
        // whose only file fails still has one, empty.
        if (table == nullptr || !loadFile(path.c_str(), *table)) ok = false;
    }
    return ok;
}

bool DynamicsValidityXml::reload() {
    // The result of load is dropped: with the folder missing the lists end up empty and the answer
    // is still true.
    load();
    return true;
}

void DynamicsValidityXml::clear() {
    for (auto& [index, held] : m_tables) defaultHeapDestroy(held.table, held.heap);
    m_tables.clear();
}

DynamicsValidityTable* DynamicsValidityXml::tableFor(std::int32_t charaBase) {
    const auto it = m_tables.find(charaBase);
    if (it != m_tables.end()) return it->second.table;
    Held held;
    held.table = defaultHeapNew<DynamicsValidityTable>(held.heap);
    if (held.table == nullptr) return nullptr;
    // Stored only after the allocation succeeded, so the map never holds a null table.
    m_tables[charaBase] = held;
    return held.table;
}

const DynamicsValidityTable* DynamicsValidityXml::find(std::int32_t charaBase) const {
    const auto it = m_tables.find(charaBase);
    return it != m_tables.end() ? it->second.table : nullptr;
}

bool DynamicsValidityXml::loadFile(const char* path, DynamicsValidityTable& table) {
    // A null path is taken as empty, since a std::string must not be built from null.
    const std::string root = "ROOT:" + std::string(path != nullptr ? path : "");
    VNBufferedFileInputStreamMemory stream;
    if (!stream.open(root.c_str(), 0, kDynamicsFilePriority, 0) || stream.getData() == nullptr)
        return false;
    return parseText(reinterpret_cast<const char*>(stream.getData()), stream.getSize(), table);
}

bool DynamicsValidityXml::parseText(const char* text, std::size_t length,
                                    DynamicsValidityTable& table) {
    VNXMLTableReader<DynamicsRow> reader;
    dynamicsColumns(reader);
    std::vector<DynamicsRow> rows;
    // The table is not touched until the whole text has parsed, which is what keeps the old
    // content on failure.
    if (!reader.parse(text, length, rows)) return false;
    dynamicsFill(rows, table);
    return true;
}

const DynamicsValidityEntry* DynamicsValidityXml::findMotion(const DynamicsValidityTable* table,
                                                             std::int32_t motion) {
    if (table == nullptr) return nullptr;
    const auto it = table->find(motion);
    return it != table->end() ? &it->second : nullptr;
}

std::int32_t DynamicsValidityXml::checkCloth(const DynamicsValidityEntry& entry,
                                             std::int32_t cloth) {
    // The position counts before the kind of list: with 5 in enable slot 2 and disable slot 1,
    // slot 1 is met first and the answer is forced off. Within one slot the enable list wins.
    for (std::int32_t i = 0; i < DynamicsValidityEntry::kSlots; ++i) {
        if (entry.enableCloth[i] == cloth) return kForceOn;
        if (entry.disableCloth[i] == cloth) return kForceOff;
    }
    return kLeaveDefault;
}

std::int32_t DynamicsValidityXml::checkString(const DynamicsValidityEntry& entry,
                                              std::int32_t chain, std::int32_t* position) {
    // Declared outside the loop because it is also the reported position; without a match it ends
    // at kSlots, 10.
    std::int32_t i = 0;
    std::int32_t answer = kLeaveDefault;
    for (; i < DynamicsValidityEntry::kSlots; ++i) {
        if (entry.enableString[i] == chain) {
            answer = kForceOn;
            break;
        }
        if (entry.disableString[i] == chain) {
            answer = kForceOff;
            break;
        }
    }
    if (position != nullptr) *position = i;
    return answer;
}

}  // namespace vantor
