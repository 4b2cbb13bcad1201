// The people of the field maps: the records of one map and weekday, and the store of every
// map and weekday, read at start-up from the binary cache "Saves/FieldMap/npc/fm_data_npc.dat"
// (written by the rebuild from the per-map XML sources) and dumped as text for checking.
//
// The store is made on first use and freed by whichever of its two owners comes first (the
// people manager's destruction or the game data's release). It is filled on the loading thread
// before anything reads it and only read afterwards; no locks. Texts are code page 932.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class DataFileStream;

struct FieldNpcMarker {
    std::string markerName;
    float posX = 0.0f;
    float posY = 0.0f;
    float posZ = 0.0f;
    float rotationY = 0.0f;
};

struct FieldNpcPeople {
    std::string peopleDataName;
    std::int32_t charaTag = -1;
    std::int32_t charaMotionIndex = 0;
    std::int32_t addObjGroup = 0;
    std::int32_t addObjIndex = 0;
    std::int32_t waitMotionTag = -1;
    std::int32_t talkMotionTag = -1;
    std::uint8_t noGravityFlag = 0;
    std::uint8_t noCollisionFlag = 0;
    std::uint8_t noLookFlag = 0;
    std::uint8_t isTalk = 0;
    std::string scriptName;
};

struct FieldNpcMessage {
    std::int32_t mesTag = -1;
    std::int32_t charaTag = -1;
    std::int32_t nameTag = -1;
    std::int32_t firstVoiceNo = 0;
    std::string firstMessage;
    std::int32_t questGroupTag = -1;
    std::int32_t secondVoiceNo = 0;
    std::string secondMessage;
    std::int32_t NextMesTag = -1;
};

// One placement: a person at a marker in one time zone, self-contained once built.
struct FieldNpcData {
    std::string markerName;
    std::int32_t timeZone = -1;
    std::int32_t charaTag = -1;
    std::int32_t startEv = -1;
    std::int32_t endEv = -1;
    std::int32_t firstExceptEvSt = -1;
    std::int32_t firstExceptEvEd = -1;
    std::int32_t secondExceptEvSt = -1;
    std::int32_t secondExceptEvEd = -1;
    std::int32_t exceptWeather = 0;
    std::int32_t charaMotionIndex = 0;
    std::int32_t addObjGroup = 0;
    std::int32_t addObjIndex = 0;
    std::int32_t waitMotionTag = -1;
    std::int32_t talkMotionTag = -1;
    std::int32_t eCallTag = -1;
    std::int32_t eTargetCharaTag = -1;
    std::int32_t senseRange = 0;
    std::int32_t noiseRange = 0;
    float posX = 0.0f;
    float posY = 0.0f;
    float posZ = 0.0f;
    float rotationY = 0.0f;
    std::uint8_t noGravityFlag = 0;
    std::uint8_t noCollisionFlag = 0;
    std::uint8_t noLookFlag = 0;
    std::uint8_t isTalk = 0;
    std::string scriptName;
    FieldNpcMessage message;
};

// The people data of one map on one weekday.
struct FIELDMAP_NPC_XML_DATA {
    std::map<std::string, FieldNpcMarker> mapMarkerData;
    std::map<std::string, FieldNpcPeople> mapPeopleData;
    std::map<std::int32_t, FieldNpcMessage> mapMessageData;
    std::vector<FieldNpcData> vecNpcData;
};

class FMDataNpcXml {
public:
    static constexpr const char kCacheFile[] = "Saves/FieldMap/npc/fm_data_npc.dat";
    static constexpr std::int32_t kVersion = 256;
    static constexpr std::int32_t kWeekdays = 5;

    using WeekdayData = std::map<std::int32_t, FIELDMAP_NPC_XML_DATA>;

    FMDataNpcXml();

    // The store, made when there is none; null only when out of memory.
    static FMDataNpcXml* instance();
    // The store when it exists, else null.
    static FMDataNpcXml* existing();
    // Frees the store when it exists; the next instance() makes an empty one.
    static void destroy();

    bool hasMap(std::int32_t map) const { return maps.count(map) != 0; }
    // The entries of (map, weekday), made empty when missing.
    std::map<std::int32_t, FieldNpcMessage>& messagesOf(std::int32_t map, std::int32_t weekday);
    std::vector<FieldNpcData>& placementsOf(std::int32_t map, std::int32_t weekday);
    FIELDMAP_NPC_XML_DATA& dataOf(std::int32_t map, std::int32_t weekday) {
        return maps[map][weekday];
    }

    // Empties the store and reads the cache; true (the file's fate is isRead()).
    bool loadCache();
    // Empties the store and reads "ROOT:" + kCacheFile. A missing file, a version other than
    // 256, or a file that does not read whole (a count the bytes cannot back, a cut, bytes left
    // over) leaves the store empty, is reported (file_faults.h) and answers false.
    bool readCache();
    // The same from bytes at hand.
    bool readCacheBytes(const void* data, std::size_t size);
    // The last read filled the store from a whole file.
    bool isRead() const { return m_read; }
    // Writes the store to "ROOT:" + kCacheFile (or the given name); false when the file was not
    // kept (the old one then stays).
    bool writeCache() const;
    bool writeCacheTo(const char* name) const;
    // Writes the store as text to "ROOT:" + name.
    bool dump(const char* name) const;

    // The rebuild from the sources: the four passes, then the cache written and read back. False,
    // with nothing written, when a table cannot be read or the quit flag stops the passes (the
    // store then keeps what the passes put in it).
    bool rebuild();
    bool loadXmlSources();
    bool readMarkerXml(std::int32_t map, std::int32_t weekday, const char* mapName,
                       const char* weekdayWord);
    bool readPeopleXml(std::int32_t map, std::int32_t weekday, const char* mapName,
                       const char* weekdayWord);
    bool readMessageXml(std::int32_t map, std::int32_t weekday, const char* mapName,
                        const char* weekdayWord);
    bool readPlacementXml(std::int32_t map, std::int32_t weekday, const char* mapName,
                          const char* weekdayWord);
    // The quit check the passes poll before each table (null: the framework's exit request).
    static void setQuitCheck(bool (*quit)());

    std::map<std::int32_t, WeekdayData> maps;
    std::map<std::int32_t, std::string> mapNames;
    std::map<std::int32_t, std::string> weekdayNames;

private:
    bool parse(DataFileStream& in);

    bool m_read = false;
};

// The short tag names of the people sources: empty gives -1, otherwise the prefix and the value
// (the time zone's upper-cased) joined and converted; -1 for a name not in the table.
std::int32_t charaShortTagToIndex(const std::string& value);
std::int32_t nameShortTagToIndex(const std::string& value);
std::int32_t motionShortTagToIndex(const std::string& value);
std::int32_t eventShortTagToIndex(const std::string& value);
std::int32_t npcShortTagToIndex(const std::string& value);
std::int32_t questGroupShortTagToIndex(const std::string& value);
std::int32_t callMenuShortTagToIndex(const std::string& value);
std::int32_t timeZoneShortTagToIndex(const std::string& value);

// The day names of the texts ("DAY_OF_THE_WEEK_SPROUT" ... "DAY_OF_THE_WEEK_SEED"); null
// outside 0..4.
const char* npcWeekdayTextName(std::int32_t weekday);
