// The people sources: the per-map marker, people, message and placement tables, their short tag
// names, and the rebuild of the cache from them.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "app/framework/game_data_loaders.h"
#include "data/tables/tag_converters.h"
#include "field/data/fm_data_npc_xml.h"
#include "system/files/data/xml_table.h"

namespace fm_data_npc_xml_sources {

// Builds the people store from XML tables and turns it into the binary cache. loadXmlSources runs
// four passes over the named maps and weekdays; each reader loads one table into plain rows, turns
// short tag names into indices and puts the records into the block of that map and weekday. The
// placement pass must come last, because it copies marker, person and message data already in the
// block into each placement. rebuild then writes the cache and reads it back, but writes nothing
// when a pass stops early.
constexpr std::uint32_t kDecodeSlack = 0x40000;

// Kept outside the store, so destroying the store does not reset it.
bool (*g_quitCheck)() = nullptr;

bool quitting() { return g_quitCheck != nullptr ? g_quitCheck() : vantor::gameDataExitRequested(); }

// Empty: -1; otherwise the prefix and the value joined, through the converter.
std::int32_t shortTag(const std::string& value, const char* prefix,
                      std::int32_t (*convert)(const char*)) {
    // Without this test the bare prefix, such as "EVENT_", would be looked up as if it were a
    // name.
    if (value.empty()) return -1;
    // The joined text is a temporary that lives until the call returns, so the converter may read
    // the pointer but must not keep it.
    return convert((prefix + value).c_str());
}

// For T01_TOWN_01 and "marker" this gives Saves/FieldMap/npc/T01_TOWN_01/T01_TOWN_01_marker.xml.
// The placement pass gives the weekday word as the kind, so its file ends in _sprout.xml for
// weekday 0.
std::string path(const char* mapName, const char* kind) {
    return std::string("Saves/FieldMap/npc/") + mapName + "/" + mapName + "_" + kind + ".xml";
}

// The row types hold a table line as it was read, with tags still as text; the readers convert
// them when they copy a row into the store.
struct MarkerRow {
    std::string name;
    float posX = 0.0f, posY = 0.0f, posZ = 0.0f, rotateY = 0.0f;
};

struct PeopleRow {
    std::string name, chara;
    std::int32_t motion = 0, obj1 = 0, obj2 = 0;
    std::string wait, talk;
    bool gravity = false, collision = false, notTurn = false, talkable = false;
    std::string script;
};

struct MessageRow {
    std::string tag, chara, name;
    std::int32_t voice1 = 0;
    std::string message1, quest;
    std::int32_t voice2 = 0;
    std::string message2, next;
};

// Marker, person and message are named here, not contained; readPlacementXml resolves them against
// the same map and weekday.
struct PlacementRow {
    std::string marker, dayTime, people, startEv, endEv, ex1Start, ex1End, ex2Start, ex2End;
    std::int32_t exWeather = 0;
    std::string callMenu, target;
    std::int32_t sense = 0, noise = 0;
    std::string message;
};

}  // namespace fm_data_npc_xml_sources

std::int32_t charaShortTagToIndex(const std::string& value) {
    return fm_data_npc_xml_sources::shortTag(value, "CHARA_", &vantor::charaTagToIndex);
}
std::int32_t nameShortTagToIndex(const std::string& value) {
    return fm_data_npc_xml_sources::shortTag(value, "NAME_", &vantor::nameTagToIndex);
}
std::int32_t motionShortTagToIndex(const std::string& value) {
    return fm_data_npc_xml_sources::shortTag(value, "MOTION_", &vantor::motionTagToIndex);
}
std::int32_t eventShortTagToIndex(const std::string& value) {
    return fm_data_npc_xml_sources::shortTag(value, "EVENT_", &vantor::eventTagToIndex);
}
// The prefix is that of the names written to the cache, so a value of "NONE" asks for
// FIELDMAP_NPC_MESSAGE_NONE, the name used there for no message.
std::int32_t npcShortTagToIndex(const std::string& value) {
    return fm_data_npc_xml_sources::shortTag(value, "FIELDMAP_NPC_MESSAGE_",
                                             &vantor::npcMessageTagToIndex);
}
std::int32_t questGroupShortTagToIndex(const std::string& value) {
    return fm_data_npc_xml_sources::shortTag(value, "QUEST_GROUP_", &vantor::questGroupTagToIndex);
}
std::int32_t callMenuShortTagToIndex(const std::string& value) {
    return fm_data_npc_xml_sources::shortTag(value, "FM_CALLMENU_", &vantor::callMenuTagToIndex);
}
// The time zone alone may be written in any case: "noon" asks for TIME_ZONE_NOON. The other short
// tags are looked up exactly as spelled.
std::int32_t timeZoneShortTagToIndex(const std::string& value) {
    std::string upper = value;
    // The cast to unsigned char is needed because the texts may hold bytes above 127, and toupper
    // is undefined for the negative values a signed char would give.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return fm_data_npc_xml_sources::shortTag(upper, "TIME_ZONE_", &vantor::timeZoneTagToIndex);
}

void FMDataNpcXml::setQuitCheck(bool (*quit)()) { fm_data_npc_xml_sources::g_quitCheck = quit; }

// A failed write returns before the read, so the store still holds what the passes built.
bool FMDataNpcXml::rebuild() {
    if (!loadXmlSources()) return false;
    if (!writeCache()) return false;
    // Replaces the built data with what the file gives back, so the store matches a later start
    // from the cache. The answer is not passed on: true means the cache was written, and isRead()
    // tells whether it could be read.
    readCache();
    return true;
}

// Does not empty the store first: each pass clears only its own section of the blocks it visits,
// so data of maps not in mapNames stays and is written too. m_read is left alone as well, since it
// speaks of the cache.
bool FMDataNpcXml::loadXmlSources() {
    using Reader = bool (FMDataNpcXml::*)(std::int32_t, std::int32_t, const char*, const char*);
    const Reader passes[] = {&FMDataNpcXml::readMarkerXml, &FMDataNpcXml::readPeopleXml,
                             &FMDataNpcXml::readMessageXml, &FMDataNpcXml::readPlacementXml};
    // Each pass covers all maps and weekdays before the next begins. With the 16 maps and five
    // weekdays set by the constructor that is 320 table loads, with the quit check asked before
    // each.
    for (Reader pass : passes) {
        for (const auto& [map, mapName] : mapNames) {
            for (const auto& [weekday, word] : weekdayNames) {
                // Stopped early: the store is partly filled, so nothing may be written from it.
                if (fm_data_npc_xml_sources::quitting()) return false;
                // One unreadable table ends the whole run, so every map in mapNames needs its
                // tables for each weekday.
                if (!(this->*pass)(map, weekday, mapName.c_str(), word.c_str())) return false;
            }
        }
    }
    return true;
}

// The weekday word is not used: a map has one marker table, which is loaded again for each weekday
// and stored as a separate copy.
bool FMDataNpcXml::readMarkerXml(std::int32_t map, std::int32_t weekday, const char* mapName,
                                 const char*) {
    using fm_data_npc_xml_sources::MarkerRow;
    auto& markers = dataOf(map, weekday).mapMarkerData;
    // Cleared before loading, so a failed load leaves the section empty and a second rebuild keeps
    // no markers that have left the table. This also drops the empty ones an earlier placement
    // pass added.
    markers.clear();
    vantor::VNXMLTableReader<MarkerRow> reader;
    // Ties a column name to a row member. The name must match the table; the member names are
    // free, as with rotate_y, which ends up in rotationY.
    reader.fields.add<vantor::XML_FIELD_STRING>(&MarkerRow::name, "marker_data");
    reader.fields.add<vantor::XML_FIELD_FLOAT>(&MarkerRow::posX, "pos_x");
    reader.fields.add<vantor::XML_FIELD_FLOAT>(&MarkerRow::posY, "pos_y");
    reader.fields.add<vantor::XML_FIELD_FLOAT>(&MarkerRow::posZ, "pos_z");
    reader.fields.add<vantor::XML_FIELD_FLOAT>(&MarkerRow::rotateY, "rotate_y");
    std::vector<MarkerRow> rows;
    const std::string file = fm_data_npc_xml_sources::path(mapName, "marker");
    if (!reader.load(file.c_str(), rows, fm_data_npc_xml_sources::kDecodeSlack)) return false;
    for (const MarkerRow& row : rows) {
        // A name that occurs twice shares one entry, and the later row overwrites the earlier.
        FieldNpcMarker& marker = markers[row.name];
        marker.markerName = row.name;
        marker.posX = row.posX;
        marker.posY = row.posY;
        marker.posZ = row.posZ;
        marker.rotationY = row.rotateY;
    }
    return true;
}

// Like the markers, one table for each map, copied into each weekday.
bool FMDataNpcXml::readPeopleXml(std::int32_t map, std::int32_t weekday, const char* mapName,
                                 const char*) {
    using fm_data_npc_xml_sources::PeopleRow;
    auto& people = dataOf(map, weekday).mapPeopleData;
    people.clear();
    vantor::VNXMLTableReader<PeopleRow> reader;
    auto& c = reader.fields;
    c.add<vantor::XML_FIELD_STRING>(&PeopleRow::name, "people_data");
    c.add<vantor::XML_FIELD_STRING>(&PeopleRow::chara, "chara_tag");
    c.add<vantor::XML_FIELD_INT>(&PeopleRow::motion, "mot_idx");
    c.add<vantor::XML_FIELD_INT>(&PeopleRow::obj1, "add_obj1");
    c.add<vantor::XML_FIELD_INT>(&PeopleRow::obj2, "add_obj2");
    c.add<vantor::XML_FIELD_STRING>(&PeopleRow::wait, "wait_mot");
    c.add<vantor::XML_FIELD_STRING>(&PeopleRow::talk, "talk_mot");
    c.add<vantor::XML_FIELD_BOOL>(&PeopleRow::gravity, "gravity");
    c.add<vantor::XML_FIELD_BOOL>(&PeopleRow::collision, "collision");
    c.add<vantor::XML_FIELD_BOOL>(&PeopleRow::notTurn, "notTurn");
    c.add<vantor::XML_FIELD_BOOL>(&PeopleRow::talkable, "talk");
    c.add<vantor::XML_FIELD_STRING>(&PeopleRow::script, "script");
    std::vector<PeopleRow> rows;
    const std::string file = fm_data_npc_xml_sources::path(mapName, "people");
    if (!reader.load(file.c_str(), rows, fm_data_npc_xml_sources::kDecodeSlack)) return false;
    for (const PeopleRow& row : rows) {
        FieldNpcPeople& person = people[row.name];
        person.peopleDataName = row.name;
        // Converted once here, so placements and the cache carry the index and the short name is
        // not kept.
        person.charaTag = charaShortTagToIndex(row.chara);
        person.charaMotionIndex = row.motion;
        // The column names do not show it, but add_obj1 is the group and add_obj2 the index within
        // the pair.
        person.addObjGroup = row.obj1;
        person.addObjIndex = row.obj2;
        person.waitMotionTag = motionShortTagToIndex(row.wait);
        person.talkMotionTag = motionShortTagToIndex(row.talk);
        // The flags are taken over without inversion: true in the gravity column sets
        // noGravityFlag to 1, and collision and notTurn work the same way.
        person.noGravityFlag = row.gravity ? 1 : 0;
        person.noCollisionFlag = row.collision ? 1 : 0;
        person.noLookFlag = row.notTurn ? 1 : 0;
        person.isTalk = row.talkable ? 1 : 0;
        person.scriptName = row.script;
    }
    return true;
}

bool FMDataNpcXml::readMessageXml(std::int32_t map, std::int32_t weekday, const char* mapName,
                                  const char*) {
    using fm_data_npc_xml_sources::MessageRow;
    auto& messages = dataOf(map, weekday).mapMessageData;
    messages.clear();
    vantor::VNXMLTableReader<MessageRow> reader;
    auto& c = reader.fields;
    c.add<vantor::XML_FIELD_STRING>(&MessageRow::tag, "message_data");
    c.add<vantor::XML_FIELD_STRING>(&MessageRow::chara, "chara_tag");
    c.add<vantor::XML_FIELD_STRING>(&MessageRow::name, "name_tag");
    c.add<vantor::XML_FIELD_INT>(&MessageRow::voice1, "voice_no1");
    c.add<vantor::XML_FIELD_STRING>(&MessageRow::message1, "message1");
    c.add<vantor::XML_FIELD_STRING>(&MessageRow::quest, "quest_tag");
    c.add<vantor::XML_FIELD_INT>(&MessageRow::voice2, "voice_no2");
    c.add<vantor::XML_FIELD_STRING>(&MessageRow::message2, "message2");
    c.add<vantor::XML_FIELD_STRING>(&MessageRow::next, "next_message_tag");
    std::vector<MessageRow> rows;
    const std::string file = fm_data_npc_xml_sources::path(mapName, "message");
    if (!reader.load(file.c_str(), rows, fm_data_npc_xml_sources::kDecodeSlack)) return false;
    for (const MessageRow& row : rows) {
        // The index is the key, so rows with an empty tag all meet at -1 and the last of them
        // remains.
        const std::int32_t tag = npcShortTagToIndex(row.tag);
        FieldNpcMessage& message = messages[tag];
        message.mesTag = tag;
        message.charaTag = charaShortTagToIndex(row.chara);
        message.nameTag = nameShortTagToIndex(row.name);
        message.firstVoiceNo = row.voice1;
        message.firstMessage = row.message1;
        message.questGroupTag = questGroupShortTagToIndex(row.quest);
        message.secondVoiceNo = row.voice2;
        message.secondMessage = row.message2;
        // Stored as an index only; whether that message exists in this block is not checked here.
        message.NextMesTag = npcShortTagToIndex(row.next);
    }
    return true;
}

bool FMDataNpcXml::readPlacementXml(std::int32_t map, std::int32_t weekday, const char* mapName,
                                    const char* weekdayWord) {
    using fm_data_npc_xml_sources::PlacementRow;
    // The whole block is taken, not just the placements, because rows look up the three sections
    // filled by the earlier passes.
    FIELDMAP_NPC_XML_DATA& data = dataOf(map, weekday);
    data.vecNpcData.clear();
    vantor::VNXMLTableReader<PlacementRow> reader;
    auto& c = reader.fields;
    c.add<vantor::XML_FIELD_STRING>(&PlacementRow::marker, "marker_data");
    c.add<vantor::XML_FIELD_STRING>(&PlacementRow::dayTime, "day_time");
    c.add<vantor::XML_FIELD_STRING>(&PlacementRow::people, "people_data");
    c.add<vantor::XML_FIELD_STRING>(&PlacementRow::startEv, "start_ev");
    c.add<vantor::XML_FIELD_STRING>(&PlacementRow::endEv, "end_ev");
    c.add<vantor::XML_FIELD_STRING>(&PlacementRow::ex1Start, "ex1_start_ev");
    c.add<vantor::XML_FIELD_STRING>(&PlacementRow::ex1End, "ex1_end_ev");
    c.add<vantor::XML_FIELD_STRING>(&PlacementRow::ex2Start, "ex2_start_ev");
    c.add<vantor::XML_FIELD_STRING>(&PlacementRow::ex2End, "ex2_end_ev");
    c.add<vantor::XML_FIELD_INT>(&PlacementRow::exWeather, "ex_weather");
    c.add<vantor::XML_FIELD_STRING>(&PlacementRow::callMenu, "call_menu");
    c.add<vantor::XML_FIELD_STRING>(&PlacementRow::target, "target_chara");
    c.add<vantor::XML_FIELD_INT>(&PlacementRow::sense, "sense_range");
    c.add<vantor::XML_FIELD_INT>(&PlacementRow::noise, "noise_range");
    c.add<vantor::XML_FIELD_STRING>(&PlacementRow::message, "message_data");
    std::vector<PlacementRow> rows;
    // The only table that differs by weekday, hence the weekday word in its name.
    const std::string file = fm_data_npc_xml_sources::path(mapName, weekdayWord);
    if (!reader.load(file.c_str(), rows, fm_data_npc_xml_sources::kDecodeSlack)) return false;
    for (const PlacementRow& row : rows) {
        // Fresh for each row, so a value from the previous placement cannot carry over.
        FieldNpcData p;
        p.markerName = row.marker;
        p.timeZone = timeZoneShortTagToIndex(row.dayTime);
        p.startEv = eventShortTagToIndex(row.startEv);
        p.endEv = eventShortTagToIndex(row.endEv);
        p.firstExceptEvSt = eventShortTagToIndex(row.ex1Start);
        p.firstExceptEvEd = eventShortTagToIndex(row.ex1End);
        p.secondExceptEvSt = eventShortTagToIndex(row.ex2Start);
        p.secondExceptEvEd = eventShortTagToIndex(row.ex2End);
        p.exceptWeather = row.exWeather;
        p.eCallTag = callMenuShortTagToIndex(row.callMenu);
        p.eTargetCharaTag = charaShortTagToIndex(row.target);
        p.senseRange = row.sense;
        p.noiseRange = row.noise;
        // Missing rows are made empty, so the cache holds them too.
        const FieldNpcMarker& marker = data.mapMarkerData[row.marker];
        p.posX = marker.posX;
        p.posY = marker.posY;
        p.posZ = marker.posZ;
        p.rotationY = marker.rotationY;
        // The table has no character column, so the character comes from the person. An unknown
        // name gives charaTag -1 and no motion tags.
        const FieldNpcPeople& person = data.mapPeopleData[row.people];
        p.charaTag = person.charaTag;
        p.charaMotionIndex = person.charaMotionIndex;
        p.addObjGroup = person.addObjGroup;
        p.addObjIndex = person.addObjIndex;
        p.waitMotionTag = person.waitMotionTag;
        p.talkMotionTag = person.talkMotionTag;
        p.noGravityFlag = person.noGravityFlag;
        p.noCollisionFlag = person.noCollisionFlag;
        p.noLookFlag = person.noLookFlag;
        p.isTalk = person.isTalk;
        p.scriptName = person.scriptName;
        // A full copy, so later changes to the message map do not reach the placement. An empty
        // message name looks up key -1, and an entry made here has mesTag -1 whatever its key.
        p.message = data.mapMessageData[npcShortTagToIndex(row.message)];
        // Table order is kept and repeated rows stay separate. Moving hands over the strings
        // instead of copying them; p is not used again.
        data.vecNpcData.push_back(std::move(p));
    }
    return true;
}
