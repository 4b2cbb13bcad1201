// The sample people cache, written from records of our own.
#include "testing/gen/people_sample_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"
#include "testing/gen/sample_tags.h"
#include "testing/npc_cache_writer.h"

namespace z64test {

namespace {

// A person standing at its own marker in every time zone, with one message.
struct PersonSample {
    const char* marker;
    const char* people;
    const char* charaTag;
    std::array<float, 4> position;  // metres and the facing in degrees
    std::int32_t talkKind;          // -1 a plain talk
    std::int32_t message;           // its people message
    const char* text;
    const char* questGroup;  // a delivery with this second text when not null
    const char* deliveryText;
};

constexpr std::int32_t kPersonWaitMotion = 47;  // MOTION_F_WAIT
constexpr std::int32_t kPersonTalkMotion = 52;  // MOTION_TALK

void addPerson(NpcCacheBlock& block, const PersonSample& sample) {
    const std::int32_t chara = vantor::charaTagToIndex(sample.charaTag);
    if (chara < 0) throw std::runtime_error(std::string("no character tag ") + sample.charaTag);
    NpcCacheMessage m;
    m.mesTag = vantor::npcMessageTagName(sample.message);
    m.charaTag = chara;
    m.firstVoiceNo = -1;
    m.firstMessage = sample.text;
    m.secondVoiceNo = -1;
    if (sample.questGroup != nullptr) {
        m.questGroup = sample.questGroup;
        m.secondMessage = sample.deliveryText;
    }
    block.markers.push_back({sample.marker, sample.marker, sample.position});
    block.people.push_back({sample.people,
                            sample.people,
                            {chara, 0, 0, 0, kPersonWaitMotion, kPersonTalkMotion},
                            {0, 0, 0, 1},
                            ""});
    block.messages.push_back({m.mesTag, m});
    for (std::int32_t zone = 0; zone < 4; ++zone) {
        NpcCachePlacement p;
        p.markerName = sample.marker;
        p.values = {zone,
                    chara,
                    -1,
                    -1,
                    -1,
                    -1,
                    -1,
                    -1,
                    0,
                    0,
                    0,
                    0,
                    kPersonWaitMotion,
                    kPersonTalkMotion,
                    sample.talkKind,
                    -1,
                    300,
                    100};
        p.position = sample.position;
        p.flags = {0, 0, 0, 1};
        p.message = m;
        block.placements.push_back(p);
    }
}

// The block's markers, people and messages in key order, as the store keeps them.
void sortBlock(NpcCacheBlock& block) {
    std::sort(block.markers.begin(), block.markers.end(),
              [](const NpcCacheMarker& a, const NpcCacheMarker& b) { return a.key < b.key; });
    std::sort(block.people.begin(), block.people.end(),
              [](const NpcCachePeople& a, const NpcCachePeople& b) { return a.key < b.key; });
    std::sort(block.messages.begin(), block.messages.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Map 20's travelling merchant (a shop, talk kind 0) 4 m north-east of the entry at (20, 10) m,
// off the way east to the portal, facing the entry.
PersonSample merchantSample() {
    return {"M_MERCHANT",
            "P_MERCHANT",
            "CHARA_NPC002",
            {23.0f, 0.0f, 13.0f, 225.0f},
            0,
            5,
            "Goods from the coast! Take a look.",
            nullptr,
            nullptr};
}

// The workshop's people beside the baker, away from the gimmicks and the ways between them: by
// the west wall the doll maker (kind 8), the quest counter (kind 7) and the shy apprentice, whose
// talk-before event ends each talk; a courier with a delivery between the calendar and the sign;
// a friend in the east corner.
void addWorkshopPeople(NpcCacheBlock& block) {
    const PersonSample people[] = {
        {"M_COUNTER",
         "P_COUNTER",
         "CHARA_NPC003",
         {-5.2f, 0.0f, -1.7f, 90.0f},
         7,
         7,
         "Requests from the town are posted here.",
         nullptr,
         nullptr},
        {"M_DOLLS",
         "P_DOLLS",
         "CHARA_NPC004",
         {-5.2f, 0.0f, -3.0f, 90.0f},
         8,
         8,
         "Shall I make you a doll?",
         nullptr,
         nullptr},
        {"M_COURIER",
         "P_COURIER",
         "CHARA_NPC005",
         {-2.6f, 0.0f, 0.9f, 270.0f},
         -1,
         9,
         "The roads are busy today.",
         "QUEST_GROUP_ITEM_MAT_000",
         "A parcel for the workshop. Sign here, please."},
        {"M_SHY",
         "P_SHY",
         "CHARA_NPC006",
         {-5.2f, 0.0f, 0.2f, 90.0f},
         -1,
         10,
         "Oh! I did not see you there.",
         nullptr,
         nullptr},
    };
    for (const PersonSample& person : people) addPerson(block, person);
    // The friend who takes presents (friend index 2, the fourth character) in the room's east
    // corner, clear of the container, the barrel and the ways between the gimmicks.
    const std::string friendTag = sampleTag(vantor::TagList::Chara, 3);
    addPerson(block, {"M_FRIEND",
                      "P_FRIEND",
                      friendTag.c_str(),
                      {4.5f, 0.0f, -4.5f, 270.0f},
                      -1,
                      11,
                      "The kettle is on. Stay a while.",
                      nullptr,
                      nullptr});
}

// Map 20's person on every weekday and in every time zone: a farmer about 15 m from the entry
// at (12, 0, 24) m, clear of the gathering point at (14, 19) m, the symbols' homes and the field
// run's other paths, facing east where the leader comes from. It reacts to the leader within
// 3 m, stands in its idle under "ai_wait_npc" and talks through a chain of three messages (with
// a cycle, the last leads back to the first).
NpcCacheMap fieldPersonSample(bool cycle) {
    constexpr std::int32_t kMap = 20;
    constexpr std::int32_t kFarmerName = 31;
    constexpr std::int32_t kWaitMotion = 47;
    constexpr std::int32_t kTalkMotion = 52;
    constexpr std::int32_t kReactToLeader = 0;
    constexpr std::int32_t kReactRange = 3;
    const std::int32_t farmer = vantor::charaTagToIndex("CHARA_NPC001");
    const char* const lines[] = {"Morning! The beasts are restless beyond the rocks.",
                                 "They stay near their dens. Walk around them, or strike first.",
                                 "Take care out there, and mind the north road."};
    std::vector<NpcCacheMessage> chain;
    for (std::int32_t i = 0; i < 3; ++i) {
        NpcCacheMessage m;
        m.mesTag = vantor::npcMessageTagName(2 + i);
        m.charaTag = farmer;
        m.nameTag = kFarmerName;
        m.firstVoiceNo = -1;
        m.firstMessage = lines[i];
        m.secondVoiceNo = -1;
        if (i < 2) m.nextMesTag = vantor::npcMessageTagName(3 + i);
        if (i == 2 && cycle) m.nextMesTag = vantor::npcMessageTagName(2);
        chain.push_back(m);
    }
    if (farmer < 0 || vantor::npcMessageTagToIndex(chain[2].mesTag.c_str()) != 4)
        throw std::runtime_error("no message or character tags for map 20's person");
    NpcCacheMap map;
    map.map = kMap;
    for (std::int32_t weekday = 0; weekday < 5; ++weekday) {
        NpcCacheBlock block;
        block.weekday = weekday;
        block.markers = {{"M_FARMER", "M_FARMER", {12.0f, 0.0f, 24.0f, 90.0f}}};
        block.people = {{"P_FARMER",
                         "P_FARMER",
                         {farmer, 0, 0, 0, kWaitMotion, kTalkMotion},
                         {0, 0, 0, 1},
                         "ai_wait_npc"}};
        for (const NpcCacheMessage& m : chain) block.messages.push_back({m.mesTag, m});

        for (std::int32_t zone = 0; zone < 4; ++zone) {
            NpcCachePlacement p;
            p.markerName = "M_FARMER";
            p.values = {zone,        farmer, -1, -1, -1,          -1,          -1, -1,
                        0,           0,      0,  0,  kWaitMotion, kTalkMotion, -1, kReactToLeader,
                        kReactRange, 100};
            p.position = {12.0f, 0.0f, 24.0f, 90.0f};
            p.flags = {0, 0, 0, 1};
            p.scriptName = "ai_wait_npc";
            p.message = chain[0];
            block.placements.push_back(p);
        }
        addPerson(block, merchantSample());
        sortBlock(block);
        map.weekdays.push_back(block);
    }
    return map;
}

// The people of map 0 over two weekdays: a baker at her stall all day with a two-line talk, and
// a traveller by the gate in the morning of the second weekday only.
}  // namespace

std::vector<std::uint8_t> peopleSampleFile(const PeopleSampleOptions& options) {
    const std::string hello = vantor::npcMessageTagName(0);
    const std::string more = vantor::npcMessageTagName(1);
    const std::int32_t baker =
        vantor::charaTagToIndex(sampleTag(vantor::TagList::Chara, 1).c_str());
    const std::int32_t traveller =
        vantor::charaTagToIndex(sampleTag(vantor::TagList::Chara, 2).c_str());
    if (vantor::npcMessageTagToIndex(more.c_str()) != 1 || baker < 0 || traveller < 0)
        throw std::runtime_error("no message or character tags for the people");
    NpcCacheMessage first;
    first.mesTag = hello;
    first.charaTag = baker;
    first.firstMessage = "Fresh bread, still warm.";
    first.nextMesTag = more;
    NpcCacheMessage second;
    second.mesTag = more;
    second.charaTag = baker;
    second.firstMessage = "Come back tomorrow for the sweet rolls.";
    NpcCacheBlock day;
    day.markers = {{"M_GATE", "M_GATE", {-6.0f, 0.0f, 10.0f, 90.0f}},
                   {"M_STALL", "M_STALL", {2.0f, 0.0f, 3.0f, 180.0f}}};  // in key order
    day.people = {{"P_BAKER", "P_BAKER", {baker, 0, 0, 0, -1, -1}, {0, 0, 0, 1}, ""},
                  {"P_TRAVELLER", "P_TRAVELLER", {traveller, 0, 0, 0, -1, -1}, {0, 0, 0, 1}, ""}};
    day.messages = {{hello, first}, {more, second}};
    for (std::int32_t zone = 0; zone < 4; ++zone) {
        NpcCachePlacement p;
        p.markerName = "M_STALL";
        p.values = {zone, baker, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, -1, -1, -1, -1, 300, 100};
        p.position = {2.0f, 0.0f, 3.0f, 180.0f};
        p.flags = {0, 0, 0, 1};
        p.message = first;
        day.placements.push_back(p);
    }
    addWorkshopPeople(day);
    sortBlock(day);
    NpcCacheBlock next = day;
    next.weekday = 1;
    NpcCachePlacement guest = day.placements[0];
    guest.markerName = "M_GATE";
    guest.values[1] = traveller;
    guest.values[8] = 4;  // not out in the rain
    guest.position = {-6.0f, 0.0f, 10.0f, 90.0f};
    guest.message = {};
    next.placements.push_back(guest);
    // The other weekdays as the first.
    std::vector<NpcCacheBlock> week = {day, next};
    for (std::int32_t weekday = 2; weekday < 5; ++weekday) {
        week.push_back(day);
        week.back().weekday = weekday;
    }
    NpcCacheFile file;
    file.maps = {{0, week}, fieldPersonSample(options.chainCycle)};
    return writeNpcCache(file);
}

}  // namespace z64test
