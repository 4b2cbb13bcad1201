// Test writer of the people cache file, independent of the game's writer: stores built from
// records (tag names as text, strings as the UTF-8 bytes they are stored as), with faults on
// demand: a wrong version, any count or string length off, a cut anywhere.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace z64test {

struct NpcCacheMessage {
    std::string mesTag = "FIELDMAP_NPC_MESSAGE_NONE";
    std::int32_t charaTag = -1;
    std::int32_t nameTag = -1;
    std::int32_t firstVoiceNo = 0;
    std::string firstMessage;
    std::string questGroup = "QUEST_GROUP_NONE";
    std::int32_t secondVoiceNo = 0;
    std::string secondMessage;
    std::string nextMesTag = "FIELDMAP_NPC_MESSAGE_NONE";
};

struct NpcCacheMarker {
    std::string key;
    std::string markerName;
    std::array<float, 4> position{};  // posX, posY, posZ, rotationY
};

struct NpcCachePeople {
    std::string key;
    std::string peopleDataName;
    // charaTag, charaMotionIndex, addObjGroup, addObjIndex, waitMotionTag, talkMotionTag
    std::array<std::int32_t, 6> values{-1, 0, 0, 0, -1, -1};
    std::array<std::uint8_t, 4> flags{};
    std::string scriptName;
};

struct NpcCachePlacement {
    std::string markerName;
    // timeZone, charaTag, startEv, endEv, the two exception windows, exceptWeather,
    // charaMotionIndex, addObjGroup, addObjIndex, waitMotionTag, talkMotionTag, eCallTag,
    // eTargetCharaTag, senseRange, noiseRange
    std::array<std::int32_t, 18> values{0, -1, -1, -1, -1, -1, -1, -1, 0,
                                        0, 0,  0,  -1, -1, -1, -1, 0,  0};
    std::array<float, 4> position{};
    std::array<std::uint8_t, 4> flags{};
    std::string scriptName;
    NpcCacheMessage message;
};

struct NpcCacheBlock {
    std::int32_t weekday = 0;
    std::vector<NpcCacheMarker> markers;
    std::vector<NpcCachePeople> people;
    std::vector<std::pair<std::string, NpcCacheMessage>> messages;  // key name, record
    std::vector<NpcCachePlacement> placements;
};

struct NpcCacheMap {
    std::int32_t map = 0;
    std::vector<NpcCacheBlock> weekdays;
};

struct NpcCacheFile {
    std::uint32_t version = 256;
    std::vector<NpcCacheMap> maps;
};

struct NpcCacheFaults {
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    // The n-th count written (in file order, from 0) gets countDelta added.
    std::size_t wrongCount = kNone;
    std::int32_t countDelta = 1;
    // The n-th string length written (in file order, from 0) is replaced by wrongLength.
    std::size_t wrongLengthAt = kNone;
    std::uint32_t wrongLength = 0;
    // The file ends after this many bytes.
    std::size_t cutAt = kNone;
};

std::vector<std::uint8_t> writeNpcCache(const NpcCacheFile& file,
                                        const NpcCacheFaults& faults = {});

// How many counts and string lengths a file of the records holds (for tables of faults).
std::size_t npcCacheCountCount(const NpcCacheFile& file);
std::size_t npcCacheStringCount(const NpcCacheFile& file);

}  // namespace z64test
