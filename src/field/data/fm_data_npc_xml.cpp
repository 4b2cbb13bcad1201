// The people store, its cache file (read, written) and its text dump.
#include "field/data/fm_data_npc_xml.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/memory/lazy_object.h"
#include "data/tables/tag_converters.h"
#include "field/data/fm_data_infomation.h"
#include "system/files/data_file_stream.h"
#include "system/files/file_faults.h"

namespace fm_data_npc_xml {

// Keeps the field people of each map and weekday in one store made on demand, and moves them to
// and from a binary cache. Reading goes from readCache or readCacheBytes into parse, which walks
// maps, weekdays and blocks and either fills the store from a whole file or leaves it empty.
// Writing goes from writeCacheTo through writeBlock and must put out the fields in the order the
// read helpers take them, since the format carries no field names. The dump follows the same walk
// but produces text that nothing here reads back.
vantor::LazyObject<FMDataNpcXml> g_store;

constexpr const char kNoMessage[] = "FIELDMAP_NPC_MESSAGE_NONE";
constexpr const char kNoQuestGroup[] = "QUEST_GROUP_NONE";
// Bound for the name lookup when writing: tags 0 to 632 are looked up, anything else is written as
// kNoMessage.
constexpr std::int32_t kMessageTags = 633;

// The least bytes each item takes in the file, so that a count is checked against what is left
// before it is looped on or allocated.
constexpr std::uint32_t kMinWeekday = 4 + 4 * 4;
constexpr std::uint32_t kMinMap = 4 + 4;
// Two strings, counted at four bytes each, and four floats: 24 bytes. A field added to the marker
// record must be added here as well, or the check in readBlock becomes too lax.
constexpr std::uint32_t kMinMarker = 4 + 4 + 16;
constexpr std::uint32_t kMinPeople = 4 + 4 + 24 + 4 + 4;
// Message tag, three numbers, first text, quest group name, second voice number, second text and
// next tag: 36 bytes. The record is used twice, behind a key in the message map and at the end of
// each placement.
constexpr std::uint32_t kMinMessageRecord = 4 + 12 + 4 + 4 + 4 + 4 + 4;
constexpr std::uint32_t kMinMessage = 4 + kMinMessageRecord;
// Marker name, 18 numbers, four floats, four one-byte flags, script name and the message: 4 + 72 +
// 16 + 4 + 4 + 36 = 136 bytes.
constexpr std::uint32_t kMinPlacement = 4 + 18 * 4 + 16 + 4 + 4 + kMinMessageRecord;

// Indexed by weekday like kWeekdayTexts, so both lists must keep the same order. These words
// become the last part of the placement table file names.
const char* const kWeekdayWords[] = {"sprout", "bud", "flower", "fruit", "seed"};
const char* const kWeekdayTexts[] = {"DAY_OF_THE_WEEK_SPROUT", "DAY_OF_THE_WEEK_BUD",
                                     "DAY_OF_THE_WEEK_FLOWER", "DAY_OF_THE_WEEK_FRUIT",
                                     "DAY_OF_THE_WEEK_SEED"};

struct MapRow {
    std::int32_t index;
    const char* name;
};
// The index is given explicitly because the numbering has gaps: T01_TOWN_04 is 3, and no row has 1
// or 2. The sources are read for these maps only.
constexpr MapRow kMaps[] = {
    {0, "T01_TOWN_01"},  {3, "T01_TOWN_04"},  {4, "T01_TOWN_05"},   {5, "T01_TOWN_06"},
    {6, "T01_TOWN_07"},  {7, "T01_TOWN_08"},  {8, "T01_TOWN_09"},   {9, "T01_TOWN_10"},
    {10, "T01_TOWN_11"}, {11, "T01_TOWN_12"}, {12, "T01_TOWN_13"},  {13, "T01_TOWN_14"},
    {14, "T01_TOWN_15"}, {15, "T01_TOWN_16"}, {20, "S01_PLAIN_01"}, {89, "L08_SEALEDTEMPLE_04"},
};

// A count the remaining bytes can back at the least size per item.
bool backed(const DataFileStream& in, std::uint32_t count, std::uint32_t minBytes) {
    // The product is taken in 64 bits, so a huge count cannot wrap round to a small size. With 100
    // bytes left, four markers (96) pass and five (120) do not; a count of zero passes as long as
    // the stream has not failed.
    const std::uint64_t left = in.loadedSize() - in.readPosition();
    return !in.failed() && static_cast<std::uint64_t>(count) * minBytes <= left;
}

// Keeps the bit pattern, so the -1 that writeInt stores as 0xFFFFFFFF comes back as -1.
std::int32_t readInt(DataFileStream& in) { return static_cast<std::int32_t>(in.readU32()); }

// Message tags and quest groups are stored by name and converted on reading, while the other tags
// are stored as plain numbers. A change in the numbering of those others therefore needs a rebuilt
// cache.
std::int32_t readMessageTag(DataFileStream& in) {
    return vantor::npcMessageTagToIndex(in.readString().c_str());
}

// Mirrors writeMessage field by field; a change in one needs the same change in the other, in
// kMinMessageRecord and in kVersion, so that older files are refused.
void readMessage(DataFileStream& in, FieldNpcMessage& m) {
    m.mesTag = readMessageTag(in);
    m.charaTag = readInt(in);
    m.nameTag = readInt(in);
    m.firstVoiceNo = readInt(in);
    m.firstMessage = in.readString();
    m.questGroupTag = vantor::questGroupTagToIndex(in.readString().c_str());
    m.secondVoiceNo = readInt(in);
    m.secondMessage = in.readString();
    m.NextMesTag = readMessageTag(in);
}

void readPlacement(DataFileStream& in, FieldNpcData& p) {
    p.markerName = in.readString();
    // The order of these pointers is the file order and must match the number list in writeBlock;
    // swapping two of them would exchange values without any read failing.
    std::int32_t* const ints[] = {
        &p.timeZone,        &p.charaTag,         &p.startEv,          &p.endEv,
        &p.firstExceptEvSt, &p.firstExceptEvEd,  &p.secondExceptEvSt, &p.secondExceptEvEd,
        &p.exceptWeather,   &p.charaMotionIndex, &p.addObjGroup,      &p.addObjIndex,
        &p.waitMotionTag,   &p.talkMotionTag,    &p.eCallTag,         &p.eTargetCharaTag,
        &p.senseRange,      &p.noiseRange};
    for (std::int32_t* value : ints) *value = readInt(in);
    p.posX = in.readFloat();
    p.posY = in.readFloat();
    p.posZ = in.readFloat();
    p.rotationY = in.readFloat();
    p.noGravityFlag = in.readU8();
    p.noCollisionFlag = in.readU8();
    p.noLookFlag = in.readU8();
    p.isTalk = in.readU8();
    p.scriptName = in.readString();
    readMessage(in, p.message);
}

// Reads the four sections in the order writeBlock puts them out, each behind its own count. On
// false the block may be half filled; parse then drops the whole store.
bool readBlock(DataFileStream& in, FIELDMAP_NPC_XML_DATA& block) {
    const std::uint32_t markers = in.readU32();
    if (!backed(in, markers, kMinMarker)) return false;
    for (std::uint32_t i = 0; i < markers && !in.failed(); ++i) {
        // The key comes before the record and is read separately from the name inside it. A
        // repeated key lands on the same entry, so the later record wins.
        FieldNpcMarker& marker = block.mapMarkerData[in.readString()];
        marker.markerName = in.readString();
        marker.posX = in.readFloat();
        marker.posY = in.readFloat();
        marker.posZ = in.readFloat();
        marker.rotationY = in.readFloat();
    }
    const std::uint32_t people = in.readU32();
    if (!backed(in, people, kMinPeople)) return false;
    for (std::uint32_t i = 0; i < people && !in.failed(); ++i) {
        FieldNpcPeople& person = block.mapPeopleData[in.readString()];
        person.peopleDataName = in.readString();
        person.charaTag = readInt(in);
        person.charaMotionIndex = readInt(in);
        person.addObjGroup = readInt(in);
        person.addObjIndex = readInt(in);
        person.waitMotionTag = readInt(in);
        person.talkMotionTag = readInt(in);
        person.noGravityFlag = in.readU8();
        person.noCollisionFlag = in.readU8();
        person.noLookFlag = in.readU8();
        person.isTalk = in.readU8();
        person.scriptName = in.readString();
    }
    const std::uint32_t messages = in.readU32();
    if (!backed(in, messages, kMinMessage)) return false;
    for (std::uint32_t i = 0; i < messages && !in.failed(); ++i) {
        // The key is read in full before readMessage starts, because an argument is evaluated
        // before the call. The record then brings its own mesTag, which may differ from the key.
        readMessage(in, block.mapMessageData[readMessageTag(in)]);
    }
    const std::uint32_t placements = in.readU32();
    if (!backed(in, placements, kMinPlacement)) return false;
    // Allocates only after the count was backed: with 1000 bytes left at most seven placements
    // (952 bytes) can be asked for. File order is kept and duplicates stay separate, unlike in the
    // three maps.
    block.vecNpcData.resize(placements);
    for (FieldNpcData& placement : block.vecNpcData) {
        // Records after a failed read keep their defaults; the final return reports the failure,
        // so they are not used.
        if (in.failed()) break;
        readPlacement(in, placement);
    }
    return !in.failed();
}

void writeMessageTag(DataFileStream& out, std::int32_t tag) {
    // The range is checked before the lookup, so -1, the value for no message, never reaches
    // npcMessageTagName.
    const char* name = tag >= 0 && tag < kMessageTags ? vantor::npcMessageTagName(tag) : nullptr;
    out.writeString(name != nullptr ? name : kNoMessage);
}

void writeInt(DataFileStream& out, std::int32_t value) {
    out.writeU32(static_cast<std::uint32_t>(value));
}

// Writes the four bytes as they lie in memory, so nothing is lost to rounding as it would be in
// text.
void writeFloat(DataFileStream& out, float value) { out.writeBytes(&value, 4); }

void writeMessage(DataFileStream& out, const FieldNpcMessage& m) {
    writeMessageTag(out, m.mesTag);
    writeInt(out, m.charaTag);
    writeInt(out, m.nameTag);
    writeInt(out, m.firstVoiceNo);
    out.writeString(m.firstMessage.c_str());
    // A negative group, or one for which the lookup gives null, is written as QUEST_GROUP_NONE.
    const char* group = m.questGroupTag >= 0 ? vantor::questGroupTagName(m.questGroupTag) : nullptr;
    out.writeString(group != nullptr ? group : kNoQuestGroup);
    writeInt(out, m.secondVoiceNo);
    out.writeString(m.secondMessage.c_str());
    writeMessageTag(out, m.NextMesTag);
}

// The maps are walked in key order, so the order in which entries were added does not affect the
// file.
void writeBlock(DataFileStream& out, const FIELDMAP_NPC_XML_DATA& block) {
    writeInt(out, static_cast<std::int32_t>(block.mapMarkerData.size()));
    for (const auto& [key, marker] : block.mapMarkerData) {
        out.writeString(key.c_str());
        out.writeString(marker.markerName.c_str());
        writeFloat(out, marker.posX);
        writeFloat(out, marker.posY);
        writeFloat(out, marker.posZ);
        writeFloat(out, marker.rotationY);
    }
    writeInt(out, static_cast<std::int32_t>(block.mapPeopleData.size()));
    for (const auto& [key, person] : block.mapPeopleData) {
        out.writeString(key.c_str());
        out.writeString(person.peopleDataName.c_str());
        for (std::int32_t value : {person.charaTag, person.charaMotionIndex, person.addObjGroup,
                                   person.addObjIndex, person.waitMotionTag, person.talkMotionTag})
            writeInt(out, value);
        for (std::uint8_t flag :
             {person.noGravityFlag, person.noCollisionFlag, person.noLookFlag, person.isTalk})
            out.writeU8(flag);
        out.writeString(person.scriptName.c_str());
    }
    writeInt(out, static_cast<std::int32_t>(block.mapMessageData.size()));
    for (const auto& [key, message] : block.mapMessageData) {
        // Written apart from the record's mesTag: an entry made empty by a placement has a key
        // while its mesTag is still -1.
        writeMessageTag(out, key);
        writeMessage(out, message);
    }
    writeInt(out, static_cast<std::int32_t>(block.vecNpcData.size()));
    for (const FieldNpcData& p : block.vecNpcData) {
        out.writeString(p.markerName.c_str());
        // Same order as the pointer list in readPlacement.
        for (std::int32_t value :
             {p.timeZone, p.charaTag, p.startEv, p.endEv, p.firstExceptEvSt, p.firstExceptEvEd,
              p.secondExceptEvSt, p.secondExceptEvEd, p.exceptWeather, p.charaMotionIndex,
              p.addObjGroup, p.addObjIndex, p.waitMotionTag, p.talkMotionTag, p.eCallTag,
              p.eTargetCharaTag, p.senseRange, p.noiseRange})
            writeInt(out, value);
        for (float value : {p.posX, p.posY, p.posZ, p.rotationY}) writeFloat(out, value);
        for (std::uint8_t flag : {p.noGravityFlag, p.noCollisionFlag, p.noLookFlag, p.isTalk})
            out.writeU8(flag);
        out.writeString(p.scriptName.c_str());
        writeMessage(out, p.message);
    }
}

// printf into a 4096-byte area, appended to the output.
[[gnu::format(printf, 2, 3)]] void text(DataFileStream& out, const char* format, ...) {
    char area[4096];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(area, sizeof area, format, args);
    va_end(args);
    // The result of vsnprintf is the length the full text would have had, not what fits. For a
    // text of 5000 bytes it returns 5000 while the area holds 4095, so the length is measured from
    // the area itself.
    if (n > 0) out.writeBytes(area, std::strlen(area));
}

// Ends with a line break, which also closes the line of a placement in dumpBlock.
void dumpMessage(DataFileStream& out, const FieldNpcMessage& m) {
    text(out,
         "mesTag=%d, charaTag=%d, nameTag=%d, firstVoiceNo=%d, firstMessage=%s, "
         "questGroupTag=%d, secondVoiceNo=%d, secondMessage=%s, NextMesTag=%d\n",
         m.mesTag, m.charaTag, m.nameTag, m.firstVoiceNo, m.firstMessage.c_str(), m.questGroupTag,
         m.secondVoiceNo, m.secondMessage.c_str(), m.NextMesTag);
}

// Prints tags as plain numbers, where the cache writes message tags and quest groups by name.
void dumpBlock(DataFileStream& out, const FIELDMAP_NPC_XML_DATA& block) {
    text(out, "// FIELDMAP_NPC_XML_DATA\n");
    text(out, "// mapMarkerData size=%d\n", static_cast<int>(block.mapMarkerData.size()));
    for (const auto& [key, m] : block.mapMarkerData) {
        text(out, "%s\n", key.c_str());
        text(out, "markerName=%s, posX=%f, posY=%f, posZ=%f, rotationY=%f\n", m.markerName.c_str(),
             m.posX, m.posY, m.posZ, m.rotationY);
    }
    text(out, "// mapPeopleData size=%d\n", static_cast<int>(block.mapPeopleData.size()));
    for (const auto& [key, p] : block.mapPeopleData) {
        text(out, "%s\n", key.c_str());
        text(out,
             "peopleDataName=%s, charaTag=%d, charaMotionIndex=%d, addObjGroup=%d, "
             "addObjIndex=%d, waitMotionTag=%d, talkMotionTag=%d, noGravityFlag=%d, "
             "noCollisionFlag=%d, noLookFlag=%d, isTalk=%d, scriptName=%s\n",
             p.peopleDataName.c_str(), p.charaTag, p.charaMotionIndex, p.addObjGroup, p.addObjIndex,
             p.waitMotionTag, p.talkMotionTag, p.noGravityFlag, p.noCollisionFlag, p.noLookFlag,
             p.isTalk, p.scriptName.c_str());
    }
    text(out, "// mapMessageData size=%d\n", static_cast<int>(block.mapMessageData.size()));
    for (const auto& [key, m] : block.mapMessageData) {
        text(out, "%d\n", key);
        dumpMessage(out, m);
    }
    text(out, "// vecNpcData size=%d\n", static_cast<int>(block.vecNpcData.size()));
    for (const FieldNpcData& p : block.vecNpcData) {
        // One placement is one line put together from three calls; the first two leave out the
        // line break. Each call has its own area, so a long text trims only its own part.
        text(out,
             "markerName=%s, timeZone=%d, charaTag=%d, startEv=%d, endEv=%d, "
             "firstExceptEvSt=%d, firstExceptEvEd=%d, secondExceptEvSt=%d, secondExceptEvEd=%d, "
             "exceptWeather=%d, charaMotionIndex=%d, addObjGroup=%d, addObjIndex=%d, "
             "waitMotionTag=%d, talkMotionTag=%d, eCallTag=%d, eTargetCharaTag=%d, "
             "senseRange=%d, noiseRange=%d, ",
             p.markerName.c_str(), p.timeZone, p.charaTag, p.startEv, p.endEv, p.firstExceptEvSt,
             p.firstExceptEvEd, p.secondExceptEvSt, p.secondExceptEvEd, p.exceptWeather,
             p.charaMotionIndex, p.addObjGroup, p.addObjIndex, p.waitMotionTag, p.talkMotionTag,
             p.eCallTag, p.eTargetCharaTag, p.senseRange, p.noiseRange);
        text(out,
             "posX=%f, posY=%f, posZ=%f, rotationY=%f, noGravityFlag=%d, noCollisionFlag=%d, "
             "noLookFlag=%d, isTalk=%d, scriptName=%s",
             p.posX, p.posY, p.posZ, p.rotationY, p.noGravityFlag, p.noCollisionFlag, p.noLookFlag,
             p.isTalk, p.scriptName.c_str());
        dumpMessage(out, p.message);
    }
}

}  // namespace fm_data_npc_xml

// The table must hold kWeekdays entries, as the range check relies on it: 0 gives
// DAY_OF_THE_WEEK_SPROUT, 4 gives DAY_OF_THE_WEEK_SEED and 5 gives null.
const char* npcWeekdayTextName(std::int32_t weekday) {
    return weekday >= 0 && weekday < FMDataNpcXml::kWeekdays
               ? fm_data_npc_xml::kWeekdayTexts[weekday]
               : nullptr;
}

// Fills only the names that steer loadXmlSources. The people data stays empty and isRead() false
// until a cache is read.
FMDataNpcXml::FMDataNpcXml() {
    for (const fm_data_npc_xml::MapRow& row : fm_data_npc_xml::kMaps)
        mapNames[row.index] = row.name;
    for (std::int32_t day = 0; day < kWeekdays; ++day)
        weekdayNames[day] = fm_data_npc_xml::kWeekdayWords[day];
}

FMDataNpcXml* FMDataNpcXml::instance() { return fm_data_npc_xml::g_store.get(); }

FMDataNpcXml* FMDataNpcXml::existing() { return fm_data_npc_xml::g_store.existing(); }

// References handed out by dataOf, messagesOf and placementsOf dangle after this.
void FMDataNpcXml::destroy() { fm_data_npc_xml::g_store.destroy(); }

// Asking is enough to create the entry, so hasMap(map) answers true afterwards and writeCache
// stores the empty block. The reference stays valid while other entries are added, but not past
// the next read, which clears the store.
std::map<std::int32_t, FieldNpcMessage>& FMDataNpcXml::messagesOf(std::int32_t map,
                                                                  std::int32_t weekday) {
    return dataOf(map, weekday).mapMessageData;
}

std::vector<FieldNpcData>& FMDataNpcXml::placementsOf(std::int32_t map, std::int32_t weekday) {
    return dataOf(map, weekday).vecNpcData;
}

// Drops the answer of readCache, so an unusable cache does not stop the caller.
bool FMDataNpcXml::loadCache() {
    maps.clear();
    readCache();
    return true;
}

bool FMDataNpcXml::readCache() {
    maps.clear();
    // loadFile gets the name with its prefix, while writeCacheTo hands openForWrite the name
    // without it.
    const std::string path = std::string("ROOT:") + kCacheFile;
    DataFileStream in;
    in.loadFile(path.c_str());
    if (parse(in)) return true;
    // With its version word the file ends before what its counts say; without, it is another.
    DataFileStream head;
    // The first stream has already been read from, so a second one loads the file again to look at
    // the version word from the start.
    head.loadFile(path.c_str());
    // The size is tested first, so a file of two bytes counts as notOfFormat without a read beyond
    // its end.
    const bool versioned =
        head.loadedSize() >= 4 && static_cast<std::int32_t>(head.readU32()) == kVersion;
    vantor::reportUnreadableFile(
        "field people cache", path.c_str(),
        versioned ? vantor::FileFault::cutShort : vantor::FileFault::notOfFormat);
    return false;
}

bool FMDataNpcXml::readCacheBytes(const void* data, std::size_t size) {
    maps.clear();
    DataFileStream in;
    // The stream takes a 32-bit size; a larger one would be cut by the cast and only part of the
    // bytes read. parse is not reached here, so m_read is reset by hand.
    if (size > 0xFFFFFFF0u) {
        m_read = false;
        return false;
    }
    in.loadBytes(data, static_cast<std::uint32_t>(size));
    return parse(in);
}

// The flag whole carries the outcome through both loops: once false, nothing more is read. The
// smallest file that passes is eight bytes, version 256 and a map count of 0, and gives an empty
// store with isRead() true. One map with one empty weekday takes 36 bytes.
bool FMDataNpcXml::parse(DataFileStream& in) {
    using namespace fm_data_npc_xml;
    m_read = false;
    bool whole = readInt(in) == kVersion;
    // The count is read only behind the right version, since another layout may have anything in
    // its place.
    const std::uint32_t mapCount = whole ? in.readU32() : 0;
    whole = whole && backed(in, mapCount, kMinMap);
    for (std::uint32_t i = 0; whole && i < mapCount; ++i) {
        const std::int32_t map = readInt(in);
        const std::uint32_t weekdays = in.readU32();
        whole = backed(in, weekdays, kMinWeekday);
        for (std::uint32_t d = 0; whole && d < weekdays; ++d) {
            const std::int32_t weekday = readInt(in);
            // The stream is checked before the store is touched, so a weekday number that could
            // not be read creates no entry. A pair listed twice reads into the same block.
            whole = !in.failed() && readBlock(in, maps[map][weekday]);
        }
    }
    // The position must be exactly at the end; bytes left over mean the file and this layout
    // disagree, even if each read succeeded.
    whole = whole && !in.failed() && in.readPosition() == in.loadedSize();
    // All or nothing: readers of the store never see the part that was read before a failure.
    if (!whole) maps.clear();
    m_read = whole;
    return whole;
}

bool FMDataNpcXml::writeCache() const { return writeCacheTo(kCacheFile); }

// Puts out version, map count, then for each map its number and weekday count, then for each
// weekday its number and block, just as parse expects it.
bool FMDataNpcXml::writeCacheTo(const char* name) const {
    using namespace fm_data_npc_xml;
    DataFileStream out;
    if (!out.openForWrite(name)) return false;
    writeInt(out, kVersion);
    writeInt(out, static_cast<std::int32_t>(maps.size()));
    for (const auto& [map, weekdays] : maps) {
        writeInt(out, map);
        writeInt(out, static_cast<std::int32_t>(weekdays.size()));
        for (const auto& [weekday, block] : weekdays) {
            writeInt(out, weekday);
            writeBlock(out, block);
        }
    }
    // The single writes are not checked one by one; the answer comes from finish().
    return out.finish();
}

bool FMDataNpcXml::dump(const char* name) const {
    using namespace fm_data_npc_xml;
    DataFileStream out;
    if (!out.openForWrite(name)) return false;
    text(out, "\nFMDataNpcXml::dump()\n");
    for (const auto& [map, weekdays] : maps) {
        // A map without a name gets an empty line, because a null passed for %s is undefined. The
        // weekday name is treated the same way.
        const char* mapName = FMDataInfomation::getMapTagName(map);
        text(out, "%s\n", mapName != nullptr ? mapName : "");
        for (const auto& [weekday, block] : weekdays) {
            const char* day = npcWeekdayTextName(weekday);
            text(out, "\t%s\n", day != nullptr ? day : "");
            dumpBlock(out, block);
        }
    }
    text(out, "\n\n");
    return out.finish();
}
