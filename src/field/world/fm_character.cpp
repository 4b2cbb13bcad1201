// The least field-character registry.
#include "field/world/fm_character.h"

#include <map>

namespace {

// Maps event ids to borrowed character pointers. Registering null erases the id, so the map holds
// no null entry.
std::map<std::int32_t, FMICharacter*>& fieldCharacterRegistry() {
    static std::map<std::int32_t, FMICharacter*> registry;
    return registry;
}

}  // namespace

void registerFieldCharacter(std::int32_t eventId, FMICharacter* character) {
    if (character == nullptr) {
        unregisterFieldCharacter(eventId);
        return;
    }
    fieldCharacterRegistry()[eventId] = character;
}

// Erasing an id that is not registered does nothing.
void unregisterFieldCharacter(std::int32_t eventId) { fieldCharacterRegistry().erase(eventId); }

void clearFieldCharacters() { fieldCharacterRegistry().clear(); }

FMICharacter* findFieldCharacter(std::int32_t eventId) {
    // Checked before the map, so -1 finds nothing even when a character was registered under it.
    if (eventId == -1) return nullptr;
    const auto& registry = fieldCharacterRegistry();
    const auto found = registry.find(eventId);
    return found != registry.end() ? found->second : nullptr;
}
