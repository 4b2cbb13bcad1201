// The residents of the current map for the time of day, placed by the element core. The people
// ids 302..306 stand for another member of the player's party, drawn once and then kept.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/memory/random.h"
#include "data/party/party_member.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_npc.h"
#include "field/data/fm_data_npc_manager.h"
#include "field/element/fm_element_core.h"
#include "save/state/game_clock.h"
#include "save/state/party_accessors.h"

namespace fm_resident_people {

// Goes through the entries selected for the current time zone and makes a person for each id not
// yet on the map. Ids outside the reserved range are used as they stand. A reserved id is replaced
// by another party member drawn at random, and peopleIdOverride holds that choice for later
// entries and later placings.
constexpr std::int32_t kPartyIdFirst = 302;
constexpr std::int32_t kPartyIdLast = 306;
// Only the first members of the squad list can stand in.
constexpr std::int32_t kMaxCandidates = 3;
constexpr std::int32_t kTries = 4;

FMNpc* createFrom(FMCharacterCore& characters, std::int32_t charaId, const FieldNpcData& entry,
                  std::int32_t placedAs, bool partyMember) {
    FMNpc* person =
        characters.createPerson(charaId, entry.charaMotionIndex, &entry, {0.0f, 0.0f, 0.0f, 0.0f});
    if (person == nullptr) return nullptr;
    person->placedAsId = placedAs;
    if (partyMember) person->partyMember = 1;
    return person;
}

}  // namespace fm_resident_people

void FMElementCore::placePeople(std::int32_t map) {
    calls.add("placePeople " + std::to_string(map));
    using namespace fm_resident_people;
    const FMDataNpcManager* people = FMDataNpcManager::existing();
    if (people == nullptr || m_characters == nullptr) return;
    FMCharacterCore& characters = *m_characters;
    std::vector<const FieldNpcData*> list;
    people->selectPeople(list, getTimeZone());
    for (const FieldNpcData* entry : list) {
        if (entry == nullptr) continue;
        const std::int32_t c = entry->charaTag;
        if (c < kPartyIdFirst || c > kPartyIdLast) {
            if (characters.findPerson(c) == nullptr) createFrom(characters, c, *entry, c, false);
            continue;
        }
        // -1 means nobody has been drawn yet. Once set, reserved entries share this one id, so
        // after 302 made the member, 304 finds them present and makes nobody.
        if (peopleIdOverride != -1) {
            if (characters.findPerson(peopleIdOverride) == nullptr)
                createFrom(characters, peopleIdOverride, *entry, c, true);
            continue;
        }
        std::vector<std::int32_t> candidates;
        getOtherPartyMembers(candidates);
        const std::int32_t n =
            std::min(static_cast<std::int32_t>(candidates.size()), kMaxCandidates);
        // Without this, a party of one would ask for a random index in 0..-1.
        if (n < 1) continue;
        // An invalid or already present pick uses up a try, so the entry can stay empty even while
        // another candidate is free.
        for (std::int32_t t = 0; t < kTries; ++t) {
            const std::int32_t pick = vantor::randomIntRange(0, n - 1);
            const std::int32_t id = vantor::partyIndexValid(candidates[pick]);
            if (id == -1 || characters.findPerson(id) != nullptr) continue;
            // The choice is kept only if the person was really made; the tries end either way.
            if (createFrom(characters, id, *entry, c, true) != nullptr) peopleIdOverride = id;
            break;
        }
    }
}
