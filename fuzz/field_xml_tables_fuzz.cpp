// Fuzz target of the field's XML tables. The input splits at its NUL bytes into the XML texts of
// the footstep areas, the marquee kinds, the point sounds, the sound lines, and one map's people
// sources (markers, people, messages, the first weekday's placements), each written as a coded
// file (a missing part leaves no file) and read by its loader. Every key and converted column
// must lie in its list, a failed read leaves its table empty, the sound rows keep the order of a
// plain parse of the same text, the group lookup answers exactly its segments, and every
// placement's marker, person and message have their entries.
#include <tinyxml2.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/tag_converters.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/data/fm_sound_table.h"
#include "field/data/footstep_table.h"
#include "field/data/marquee_table.h"
#include "fuzz_decode.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_field_xml_tables {

namespace {

// 32768 bytes; both entry points turn away anything longer before a file is written. The bound
// also limits checkLineSounds, which compares a sound's segments pairwise, so its work grows with
// the square of their number.
constexpr std::size_t kMaxInput = 1 << 15;
// These counts are exclusive upper bounds for checkKey: a map index runs from 0 to 335, with -1
// accepted beside it.
constexpr std::int32_t kMaps = 336;
constexpr std::int32_t kSes = 384;
constexpr std::int32_t kMarqueeKinds = 5;
constexpr std::int32_t kNpcMessages = 633;
constexpr std::int32_t kTimeZones = 4;
constexpr std::int32_t kCallMenus = 9;
// The map and weekday whose people sources the input holds.
constexpr std::int32_t kPeopleMap = 0;
constexpr std::int32_t kPeopleWeekday = 0;
// The word forms go into the file paths and to the readers, the numbers above go to the readers
// and to dataOf, so a change of map or weekday has to touch both.
constexpr const char kPeopleMapName[] = "T01_TOWN_01";
constexpr const char kPeopleWeekdayWord[] = "sprout";

using z64test::fuzzCheck;

// The table files in input order.
constexpr const char* kFieldTableFiles[] = {
    FootstepTable::kFile,
    MarqueeTable::kFile,
    FMSoundTable::kPointFile,
    FMSoundTable::kLineFile,
};
// Also the index of the first people part: the input's parts 0 to 3 are the tables, 4 to 7 the
// people sources. Adding a table file shifts the people parts and so changes what a stored input
// means.
constexpr std::size_t kFieldTableParts = std::size(kFieldTableFiles);
// The people source kinds in input order, after the tables above.
constexpr const char* kPeopleKinds[] = {"marker", "people", "message", kPeopleWeekdayWord};
constexpr std::size_t kPeopleParts = std::size(kPeopleKinds);

// The map name appears twice, as folder and as file prefix: "marker" gives
// Saves/FieldMap/npc/T01_TOWN_01/T01_TOWN_01_marker.xml.
std::string peopleFile(const char* kind) {
    return std::string("Saves/FieldMap/npc/") + kPeopleMapName + "/" + kPeopleMapName + "_" + kind +
           ".xml";
}

// Says which reads succeeded for one input. The tables are shared instances that outlive an input,
// so the checks need these flags to tell what may be expected in them. The people flags follow the
// order of kPeopleKinds: marker, people, message, placement.
struct FieldTableResults {
    bool footsteps = false;
    bool marquee = false;
    bool points = false;
    bool lines = false;
    bool sounds = false;  // the loader step's answer
    bool people[kPeopleParts] = {};
};

// Writes the four files and runs the loaders.
FieldTableResults loadFieldTables(const std::vector<std::string_view>& parts) {
    z64test::fuzzDataRoot();
    // Runs over the table files and not over the parts, so an input with fewer parts still reaches
    // every file, and one placed by an earlier input is not read again as this one's.
    for (std::size_t i = 0; i < kFieldTableParts; ++i)
        z64test::placeCodedPart(kFieldTableFiles[i], parts, i);
    FieldTableResults results;
    FootstepTable* footsteps = FootstepTable::instance();
    MarqueeTable* marquee = MarqueeTable::instance();
    fuzzCheck(footsteps != nullptr && marquee != nullptr);
    results.footsteps = footsteps->load();
    results.marquee = marquee->load();
    results.sounds = loadFieldSoundTables();
    const FMSoundTable* sounds = FMSoundTable::existing();
    fuzzCheck(sounds != nullptr);
    results.points = sounds->arePointSoundsRead();
    // The line flag counts only after a successful point read. When the points fail the lines are
    // not read, and the table's own flag may still speak of an earlier input.
    results.lines = results.points && sounds->areLineSoundsRead();
    // The loader step must report success exactly when both files were read; one failed file makes
    // the whole answer false.
    fuzzCheck(results.sounds == (results.points && results.lines));

    FMDataNpcXml* store = FMDataNpcXml::instance();
    fuzzCheck(store != nullptr);
    for (std::size_t k = 0; k < kPeopleParts; ++k) {
        z64test::placeCodedPart(peopleFile(kPeopleKinds[k]).c_str(), parts, kFieldTableParts + k);
    }
    const std::int32_t m = kPeopleMap;
    const std::int32_t w = kPeopleWeekday;
    // The placements come last because they refer to the other three sources: checkPeople looks up
    // each placement's marker name in the marker map.
    results.people[0] = store->readMarkerXml(m, w, kPeopleMapName, kPeopleWeekdayWord);
    results.people[1] = store->readPeopleXml(m, w, kPeopleMapName, kPeopleWeekdayWord);
    results.people[2] = store->readMessageXml(m, w, kPeopleMapName, kPeopleWeekdayWord);
    results.people[3] = store->readPlacementXml(m, w, kPeopleMapName, kPeopleWeekdayWord);
    return results;
}

// -1 passes as the key of a tag without an index, count itself does not: with kSes, -1 and 383
// pass while -2 and 384 fail.
void checkKey(std::int32_t key, std::int32_t count) { fuzzCheck(key >= -1 && key < count); }

// The row elements of a plain parse of the part, or none when it does not parse.
std::vector<const tinyxml2::XMLElement*> plainRows(tinyxml2::XMLDocument& document,
                                                   std::string_view text) {
    // The pointers belong to the caller's document, which must therefore outlive the returned
    // rows. Any child element of the root counts as a row whatever its name; text and comments
    // between them are skipped.
    std::vector<const tinyxml2::XMLElement*> rows;
    // The length is passed because the text is a view into the input and need not end in a zero.
    // An empty text is a parse error too and gives no rows.
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return rows;
    const tinyxml2::XMLElement* root = document.RootElement();
    for (const tinyxml2::XMLElement* row = root != nullptr ? root->FirstChildElement() : nullptr;
         row != nullptr; row = row->NextSiblingElement())
        rows.push_back(row);
    return rows;
}

// Attribute returns null for a missing attribute, and comparing a string with null is undefined,
// so a missing column reads as empty text.
const char* attributeOr(const tinyxml2::XMLElement& row, const char* name) {
    const char* value = row.Attribute(name);
    return value != nullptr ? value : "";
}

// Works in two passes: first every list the table answers is checked and counted, then a plain
// parse of the same text is walked beside the table. The second pass needs a successful read and a
// part in the input.
void checkPointSounds(const FMSoundTable& table, bool read, const std::string_view* text) {
    std::size_t total = 0;
    // Starts one below and ends one above the accepted keys: -2 and 336 must answer null, since a
    // list found there fails the range check below. After a failed read no map may answer a list
    // at all.
    for (std::int32_t map = -2; map <= kMaps; ++map) {
        const FMPointSoundList* list = table.findPointSounds(map);
        if (list == nullptr) continue;
        fuzzCheck(read && map >= -1 && map < kMaps && !list->empty());
        for (const FMPointSound& sound : *list) checkKey(sound.seIndex, kSes);
        total += list->size();
    }
    if (!read || text == nullptr) return;
    tinyxml2::XMLDocument document;
    const std::vector<const tinyxml2::XMLElement*> rows = plainRows(document, *text);
    if (rows.empty()) return;
    // Equal totals show that no row was dropped or added; the walk below then shows that each lies
    // in its map's list at the right place.
    fuzzCheck(rows.size() == total);
    // Holds the next unread position per map, starting at 0 on first use. Rows for maps 5, 8, 5
    // are compared with entry 0 of map 5, entry 0 of map 8 and entry 1 of map 5, so maps may be
    // mixed in the document while the order within one map must hold.
    std::map<std::int32_t, std::size_t> next;
    for (const tinyxml2::XMLElement* row : rows) {
        const std::int32_t map = vantor::fieldMapTagToIndex(attributeOr(*row, "mapTag"));
        const FMPointSoundList* list = table.findPointSounds(map);
        fuzzCheck(list != nullptr && next[map] < list->size());
        const FMPointSound& sound = (*list)[next[map]++];
        fuzzCheck(sound.objectName == attributeOr(*row, "objectName"));
        fuzzCheck(sound.seIndex == vantor::seTagToIndex(attributeOr(*row, "seTag")));
    }
}

// Follows the same two passes as checkPointSounds, but the lists lie one level deeper, by map and
// then by sound. The caller must skip it when the point read failed.
void checkLineSounds(const FMSoundTable& table, bool read, const std::string_view* text) {
    std::size_t total = 0;
    FMLineSoundList group;
    for (std::int32_t map = -2; map <= kMaps; ++map) {
        const FMMapLineSounds* lines = table.findMapLines(map);
        if (lines == nullptr) continue;
        fuzzCheck(read && map >= -1 && map < kMaps && !lines->empty());
        for (const auto& [se, list] : *lines) {
            checkKey(se, kSes);
            fuzzCheck(!list.empty());
            total += list.size();
            // Each segment's group answers exactly the segments with that number, in order.
            for (const FMLineSound& line : list) {
                // Three leftover entries go in first, so a collectLineGroup that appends instead
                // of replacing is caught by the size check. For group numbers 1, 2, 1, asking for
                // 1 must give the first and third segment and k ends at 2.
                group.assign(3, line);
                table.collectLineGroup(map, se, line.groupNo, group);
                std::size_t k = 0;
                for (const FMLineSound& other : list) {
                    if (other.groupNo != line.groupNo) continue;
                    fuzzCheck(k < group.size() && group[k].objectName == other.objectName);
                    ++k;
                }
                fuzzCheck(k == group.size());
            }
        }
        // kSes is one past the last sound, so nothing can match. The group still holds the last
        // segment's answer here, which shows that a miss empties it as well.
        table.collectLineGroup(map, kSes, 0, group);
        fuzzCheck(group.empty());
    }
    if (!read || text == nullptr) return;
    tinyxml2::XMLDocument document;
    const std::vector<const tinyxml2::XMLElement*> rows = plainRows(document, *text);
    if (rows.empty()) return;
    fuzzCheck(rows.size() == total);
    // Positions are counted per pair of map and sound, because the document order is kept only
    // within one such list.
    std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> next;
    for (const tinyxml2::XMLElement* row : rows) {
        const std::int32_t map = vantor::fieldMapTagToIndex(attributeOr(*row, "mapTag"));
        const std::int32_t se = vantor::seTagToIndex(attributeOr(*row, "seTag"));
        const FMMapLineSounds* lines = table.findMapLines(map);
        // The count is asked before at(), which would throw for a missing sound instead of failing
        // the check.
        fuzzCheck(lines != nullptr && lines->count(se) != 0);
        const FMLineSoundList& list = lines->at(se);
        std::size_t& at = next[{map, se}];
        fuzzCheck(at < list.size());
        fuzzCheck(list[at++].objectName == attributeOr(*row, "objectName"));
    }
}

void checkPeople(const FieldTableResults& results) {
    const FIELDMAP_NPC_XML_DATA& data =
        FMDataNpcXml::instance()->dataOf(kPeopleMap, kPeopleWeekday);
    // The other maps are required to be empty only when the placement read failed too. After a
    // successful one, a placement must find its marker's entry even if the marker file was not
    // read, so the marker map may hold entries despite its own failed read.
    if (!results.people[3]) {
        fuzzCheck(data.vecNpcData.empty());
        if (!results.people[0]) fuzzCheck(data.mapMarkerData.empty());
        if (!results.people[1]) fuzzCheck(data.mapPeopleData.empty());
        if (!results.people[2]) fuzzCheck(data.mapMessageData.empty());
    }
    for (const auto& [tag, message] : data.mapMessageData) {
        checkKey(tag, kNpcMessages);
        checkKey(message.NextMesTag, kNpcMessages);
    }
    for (const FieldNpcData& p : data.vecNpcData) {
        checkKey(p.timeZone, kTimeZones);
        checkKey(p.eCallTag, kCallMenus);
        checkKey(p.message.mesTag, kNpcMessages);
        // The marker the placement names has its entry, with the placement's position.
        const auto marker = data.mapMarkerData.find(p.markerName);
        fuzzCheck(marker != data.mapMarkerData.end());
        // Compares the bits, not the values: a NaN read from the text equals its own copy, and 0
        // and -0 count as different.
        fuzzCheck(std::memcmp(&marker->second.posX, &p.posX, sizeof p.posX) == 0);
    }
}

void checkFieldTables(const FieldTableResults& results,
                      const std::vector<std::string_view>& parts) {
    // Every existing() here is dereferenced without a null check; loadFieldTables must have run
    // before, as it makes the instances.
    const FootstepTable& footsteps = *FootstepTable::existing();
    if (!results.footsteps) fuzzCheck(footsteps.areas().empty());
    for (const auto& [map, areas] : footsteps.areas()) {
        checkKey(map, kMaps);
        for (const FieldFootstepArea& area : areas) checkKey(area.se, kSes);
    }
    const MarqueeTable& marquee = *MarqueeTable::existing();
    if (!results.marquee) fuzzCheck(marquee.entries().empty());
    for (const auto& [kind, entry] : marquee.entries()) {
        checkKey(kind, kMarqueeKinds);
        // The lookup must answer the stored entry itself, so addresses are compared and not
        // contents.
        fuzzCheck(marquee.find(kind) == &entry);
    }
    const FMSoundTable& sounds = *FMSoundTable::existing();
    // A part the input does not have is passed as null, which leaves out the comparison with the
    // plain parse but keeps the range checks.
    checkPointSounds(sounds, results.points, parts.size() > 2 ? &parts[2] : nullptr);
    // A failed point file keeps the line file unread: its table holds the previous input's.
    if (results.points)
        checkLineSounds(sounds, results.lines, parts.size() > 3 ? &parts[3] : nullptr);
    checkPeople(results);
}

void appendLine(std::vector<std::uint8_t>& out, const std::string& line) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\n');
}

// std::to_string writes six decimals, so (1.5, 0, -2) becomes 1.500000,0.000000,-2.000000. Without
// spaces the vector stays one column of its line, and differences below the sixth decimal do not
// show.
std::string vectorText(const vantor::Vector3& v) {
    return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(field_xml_tables)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    const std::vector<std::string_view> parts = z64test::splitAtNul(data, size);
    const FieldTableResults results = loadFieldTables(parts);
    checkFieldTables(results, parts);
    // One input in eight drops the tables: the next load makes new ones.
    if (size % 8 == 7) {
        // Sizes such as 7 or 15 come here. After other sizes the instances stay, so the next input
        // is loaded over filled tables and both ways of loading are exercised.
        FootstepTable::destroy();
        MarqueeTable::destroy();
        FMSoundTable::destroy();
        FMDataNpcXml::destroy();
        fuzzCheck(FMSoundTable::existing() == nullptr && FMDataNpcXml::existing() == nullptr);
    }
    return 0;
}

// What an input reads: each loader's result, then the sounds' rows by map (and sound), with
// their columns, and the footstep and marquee keys.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    const std::vector<std::string_view> parts = z64test::splitAtNul(data, size);
    // The sound rows are printed below without asking whether they were read. After a failed point
    // file the table would still hold an earlier input's lines, and the output would depend on the
    // order of the replayed inputs. A failed footstep or marquee read leaves its table empty, so
    // those can stay.
    FMSoundTable::destroy();
    const FieldTableResults results = loadFieldTables(parts);
    out.clear();
    appendLine(out, "footsteps " + std::to_string(results.footsteps) + " marquee " +
                        std::to_string(results.marquee) + " points " +
                        std::to_string(results.points) + " lines " + std::to_string(results.lines));
    for (const auto& [map, areas] : FootstepTable::existing()->areas())
        appendLine(out, "footstep map " + std::to_string(map) + " " + std::to_string(areas.size()));
    for (const auto& [kind, entry] : MarqueeTable::existing()->entries())
        appendLine(out, "marquee " + std::to_string(kind) + " " + std::to_string(entry.num) + " " +
                            entry.message);
    const FIELDMAP_NPC_XML_DATA& people =
        FMDataNpcXml::instance()->dataOf(kPeopleMap, kPeopleWeekday);
    // The four flags are written without spaces in the order of kPeopleKinds: 1101 means that only
    // the message file failed.
    appendLine(out, "people " + std::to_string(results.people[0]) +
                        std::to_string(results.people[1]) + std::to_string(results.people[2]) +
                        std::to_string(results.people[3]) + " markers " +
                        std::to_string(people.mapMarkerData.size()) + " people " +
                        std::to_string(people.mapPeopleData.size()) + " messages " +
                        std::to_string(people.mapMessageData.size()) + " placements " +
                        std::to_string(people.vecNpcData.size()));
    for (const FieldNpcData& p : people.vecNpcData)
        appendLine(out, "placement " + p.markerName + " " + std::to_string(p.timeZone) + " " +
                            std::to_string(p.charaTag) + " " + std::to_string(p.message.mesTag));
    const FMSoundTable& sounds = *FMSoundTable::existing();
    // Starts at -1 so that rows stored under that key are printed too; checkPointSounds and
    // checkLineSounds allow no list outside this range.
    for (std::int32_t map = -1; map < kMaps; ++map) {
        if (const FMPointSoundList* list = sounds.findPointSounds(map)) {
            for (const FMPointSound& s : *list)
                appendLine(out, "point " + std::to_string(map) + " " + s.objectName + " " +
                                    vectorText(s.offset) + " " + std::to_string(s.seIndex) + " " +
                                    std::to_string(s.maxDistance) + " " +
                                    std::to_string(s.minDistance) + " " + std::to_string(s.volume));
        }
        if (const FMMapLineSounds* lines = sounds.findMapLines(map)) {
            for (const auto& [se, list] : *lines) {
                for (const FMLineSound& l : list)
                    appendLine(out, "line " + std::to_string(map) + " " + std::to_string(se) + " " +
                                        l.objectName + " " + vectorText(l.startPos) + " " +
                                        vectorText(l.endPos) + " " + std::to_string(l.groupNo) +
                                        " " + std::to_string(l.maxDistance) + " " +
                                        std::to_string(l.minDistance) + " " +
                                        std::to_string(l.volume));
            }
        }
    }
    return true;
}

}  // namespace z64fuzz_field_xml_tables
