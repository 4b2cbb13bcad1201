// One part of a character shown or hidden by a bone: shown while the bone's first matrix
// element (its x scale when unrotated) is at least 0.5, or always when forced. The owner sets
// the name and the bone, binds the switch to a character and a part name, then evaluates and
// applies it each update. Game thread only.
#pragma once

#include <cstdint>
#include <string>

namespace vantor {

class VNCharacterBase;

class VNPartSwitch {
public:
    // The initial values: empty name, state 1, not forced, no character, bone and part -1.
    void init();
    // Keeps the character and answers the first part whose name contains the text (-1: none).
    std::int32_t bind(VNCharacterBase* target, const char* partName);
    // Reads the bone and answers the new state. Bone 0 or less, or a bone outside the
    // character's bones, reads nothing and answers the stored state.
    bool evaluate();
    // Shows the part when the state or forced is set, else hides it; nothing without a part.
    void apply();

    std::string name;
    std::uint8_t state = 1;
    std::uint8_t forced = 0;
    VNCharacterBase* character = nullptr;
    std::int32_t bone = -1;
    std::int32_t part = -1;
};

}  // namespace vantor
