// The system message tables: their one instance, the three plain table reads and the lookup.
#include "data/tables/system_messages.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "data/tables/tag_converters.h"
#include "system/files/data/xml_table.h"
#include "system/files/buffered_stream.h"
#include "system/files/file_faults.h"

namespace vantor {

namespace {

// Read priority of the plain table files, as for the other plain XML reads.
constexpr int kSysMessFilePriority = 2;

SystemMessageTables* g_sysMessTables = nullptr;
mgfx::IMemoryAllocator* g_sysMessHeap = nullptr;

// One SysMess.xml row as read: the tags still as text.
struct SysMessRow {
    std::string charaTag, nameTag, bucTag, balloonModeTag;
    std::int32_t voiceNo = 0;
    std::string text;
};

struct SysMessTextRow {
    std::string text;
};

// The plain table "ROOT:" + name read into rows; false (nothing added) when the file cannot be
// read or does not parse.
template <class Record>
bool sysMessReadPlain(VNXMLTableReader<Record>& reader, const char* name,
                      std::vector<Record>& rows) {
    std::string path("ROOT:");
    path += name;
    VNBufferedFileInputStreamMemory stream;
    // A document that parses, yet whose rows the reader refuses, is refused by its check.
    if (!stream.open(path.c_str(), 0, kSysMessFilePriority, 0) || stream.getData() == nullptr ||
        stream.getSize() == 0 ||
        !reader.parse(reinterpret_cast<const char*>(stream.getData()), stream.getSize(), rows)) {
        reportUnreadableFile("system message table", path.c_str(), FileFault::refused);
        return false;
    }
    return true;
}

// Empties the list, then appends the texts of the file's rows under the column.
bool sysMessLoadTexts(std::vector<std::string>& list, const char* file, const char* column) {
    list.clear();
    VNXMLTableReader<SysMessTextRow> reader;
    reader.fields.add<XML_FIELD_STRING>(&SysMessTextRow::text, column);
    std::vector<SysMessTextRow> rows;
    if (!sysMessReadPlain(reader, file, rows)) return false;
    list.reserve(rows.size());
    for (SysMessTextRow& row : rows) list.push_back(std::move(row.text));
    return true;
}

}  // namespace

SystemMessageTables* SystemMessageTables::instance() {
    create();
    return g_sysMessTables;
}

void SystemMessageTables::create() {
    if (g_sysMessTables != nullptr) return;
    mgfx::IMemoryAllocator* heap = nullptr;
    SystemMessageTables* tables = defaultHeapNew<SystemMessageTables>(heap);
    if (tables == nullptr) return;  // out of memory: no message, loads fail
    g_sysMessTables = tables;
    g_sysMessHeap = heap;
}

void SystemMessageTables::destroy() {
    SystemMessageTables* tables = g_sysMessTables;
    if (tables == nullptr) return;
    g_sysMessTables = nullptr;
    defaultHeapDestroy(tables, g_sysMessHeap);
    g_sysMessHeap = nullptr;
}

bool SystemMessageTables::loadAll() { return loadMessages() && loadInfoTexts() && loadLineHelp(); }

bool SystemMessageTables::loadMessages() {
    SystemMessageTables* tables = instance();
    if (tables == nullptr) return false;
    VNXMLTableReader<SysMessRow> reader;
    reader.fields.add<XML_FIELD_STRING>(&SysMessRow::charaTag, "CharaTag");
    reader.fields.add<XML_FIELD_STRING>(&SysMessRow::nameTag, "NameTag");
    reader.fields.add<XML_FIELD_STRING>(&SysMessRow::bucTag, "BucTag");
    reader.fields.add<XML_FIELD_STRING>(&SysMessRow::balloonModeTag, "BalloonMode");
    reader.fields.add<XML_FIELD_INT>(&SysMessRow::voiceNo, "VoiceNo");
    reader.fields.add<XML_FIELD_STRING>(&SysMessRow::text, "Text");
    std::vector<SysMessRow> rows;
    if (!sysMessReadPlain(reader, kMessagesFile, rows)) return false;

    std::vector<SystemMessage>& messages = tables->messages;
    messages.clear();
    messages.reserve(rows.size());
    for (SysMessRow& row : rows) {
        SystemMessage& message = messages.emplace_back();
        message.chara = charaTagToIndex(row.charaTag.c_str());
        message.name = nameTagToIndex(row.nameTag.c_str());
        message.buc = bucTagToIndex(row.bucTag.c_str());
        message.balloonMode = balloonModeTagToIndex(row.balloonModeTag.c_str());
        message.voiceNo = row.voiceNo;
        message.text = std::move(row.text);
    }
    return true;
}

bool SystemMessageTables::loadInfoTexts() {
    SystemMessageTables* tables = instance();
    if (tables == nullptr) return false;
    return sysMessLoadTexts(tables->infoTexts, kInfoTextsFile, "Text");
}

bool SystemMessageTables::loadLineHelp() {
    SystemMessageTables* tables = instance();
    if (tables == nullptr) return false;
    return sysMessLoadTexts(tables->lineHelpTexts, kLineHelpFile, "LineHelp");
}

const SystemMessage* getSystemMessage(std::int32_t index) {
    const SystemMessageTables* tables = SystemMessageTables::instance();
    if (tables == nullptr || index < 0) return nullptr;
    if (static_cast<std::size_t>(index) >= tables->messages.size()) return nullptr;
    return &tables->messages[static_cast<std::size_t>(index)];
}

}  // namespace vantor
