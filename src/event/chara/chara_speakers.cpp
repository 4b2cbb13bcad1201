// The balloon speakers: 96 name-plate records, the pairs that give characters their record, the
// one speaker group, and the look-ups over them.
#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "event/chara/chara_data_table.h"

namespace {

// The record names in speaker index order (party members, named townsfolk, generic speakers,
// guests, the system, then the townspeople with lines of their own).
constexpr const char* kSpeakerNames[] = {
    "Lena",
    "Oskar",
    "Mirelle",
    "Tobin",
    "Ysolde",
    "Garrick",
    "Petra",
    "Quill",
    "Hanne",
    "Aldo",
    "Brunhild",
    "Cosmo",
    "Dagny",
    "Elias",
    "Fenna",
    "Gustav",
    "Ilse",
    "Narrator",
    "Soldier",
    "Merchant",
    "Monster",
    "???",
    "Child",
    "Elder",
    "Guard",
    "Traveller",
    "Voice",
    "Crowd",
    "Shopkeeper",
    "Knight",
    "Scholar",
    "Farmer",
    "Guest A",
    "Guest B",
    "Guest C",
    "Guest D",
    "Guest E",
    "Guest F",
    "System",
    "Baker",
    "Baker's Son",
    "Baker's Wife",
    "Smith",
    "Smith's Apprentice",
    "Smith's Daughter",
    "Innkeeper",
    "Cook",
    "Maid",
    "Fisher",
    "Old Fisher",
    "Fisher's Boy",
    "Weaver",
    "Dyer",
    "Tailor",
    "Miller",
    "Miller's Wife",
    "Carter",
    "Herbalist",
    "Apothecary",
    "Nurse",
    "Sexton",
    "Bell Ringer",
    "Acolyte",
    "Mayor",
    "Clerk",
    "Herald",
    "Stablehand",
    "Groom",
    "Drover",
    "Shepherd",
    "Goatherd",
    "Beekeeper",
    "Bookbinder",
    "Copyist",
    "Archivist",
    "Boatman",
    "Ferrywoman",
    "Lockkeeper",
    "Tinker",
    "Peddler",
    "Juggler",
    "Lamplighter",
    "Watchman",
    "Night Guard",
    "Cooper",
    "Brewer",
    "Taster",
    "Mason",
    "Carpenter",
    "Roofer",
    "Potter",
    "Glazier",
    "Candlemaker",
    "Soapmaker",
    "Chandler",
    "Gardener",
};
static_assert(std::size(kSpeakerNames) == kSpeakerRecordCount);

constexpr SpeakerRecord makeSpeakerRecord(std::int32_t index) {
    // Party members have a plate of their own; everyone else shares the last kind.
    const std::int32_t plate = index < 9 ? index + 1 : 9;
    return {kSpeakerNames[index], plate, -1, 0, {255.0f, 255.0f, 255.0f, 255.0f}};
}

template <std::size_t... I>
constexpr auto makeSpeakerRecords(std::index_sequence<I...>) {
    return std::array<SpeakerRecord, sizeof...(I)>{
        makeSpeakerRecord(static_cast<std::int32_t>(I))...};
}

constexpr auto kSpeakerRecords =
    makeSpeakerRecords(std::make_index_sequence<static_cast<std::size_t>(kSpeakerRecordCount)>());

// (speaker record, character id) pairs; -1 where the record serves no character.
struct SpeakerPair {
    std::int32_t speaker;
    std::int32_t charaId;
};
constexpr std::int32_t kSpeakerPairCount = 98;
// Records 0..16 are characters 0..16 (the party and the named townsfolk), records 17..38 serve
// no character, records 39..95 are the townspeople characters 25..81; two more pairs keep the
// narrator and the system apart from any character.
constexpr auto kSpeakerPairs = [] {
    std::array<SpeakerPair, kSpeakerPairCount> pairs{};
    for (std::int32_t i = 0; i < kSpeakerRecordCount; ++i) {
        std::int32_t chara = -1;
        if (i <= 16) chara = i;
        if (i >= 39) chara = 25 + (i - 39);
        pairs[static_cast<std::size_t>(i)] = {i, chara};
    }
    pairs[96] = {17, -1};
    pairs[97] = {38, -1};
    return pairs;
}();

// The one speaker group: speaker id 0 stands for these members (-1 ends nothing, it is skipped).
constexpr std::int32_t kSpeakerGroupZero[] = {0};

}  // namespace

std::int32_t speakerIndexOf(std::int32_t charaId) {
    if (charaId == -1) return -1;
    for (const SpeakerPair& pair : kSpeakerPairs) {
        if (pair.charaId == charaId) return pair.speaker;
    }
    return -1;
}

const SpeakerRecord* getSpeakerRecord(std::int32_t index) {
    if (index < 0 || index >= kSpeakerRecordCount) return nullptr;
    return &kSpeakerRecords[static_cast<std::size_t>(index)];
}

const char* findSpeakerName(std::int32_t charaId) {
    const SpeakerRecord* record = getSpeakerRecord(speakerIndexOf(charaId));
    return record != nullptr ? record->name : nullptr;
}

const char* getSpeakerName(std::int32_t charaId) {
    const char* name = findSpeakerName(charaId);
    if (name != nullptr && name[0] != '\0') return name;
    return getCharaDisplayName(charaId);
}

bool speakerGroupOf(std::int32_t speakerId, std::vector<std::int32_t>& out) {
    out.clear();
    if (speakerId == 0) {
        for (const std::int32_t member : kSpeakerGroupZero) {
            if (member != -1) out.push_back(member);
        }
        return true;
    }
    out.push_back(speakerId);
    return false;
}
