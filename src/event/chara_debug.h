// Development services of the game characters: the acquire with every request field, the
// characters' enumeration names, and the two costume-substitution switches that a character
// creation consults (both on unless a development screen turns them off). Game thread only.
#pragma once

#include <cstdint>

class Chara;

namespace mgfx {
class CScene;
}

// acquireChara with the request's first two fields given. The characters have no resources yet,
// so the request tag, the player-entry flag, the motion set, the weapon and the deferred update
// change nothing of what is made.
Chara* acquireCharaEx(std::int32_t requestTag, bool noPlayerEntry, std::int32_t charaId,
                      mgfx::CScene* scene, std::int32_t motionSet, std::int32_t weaponNo,
                      bool deferUpdate);

// The "CHARA_" enumeration name of a character id; an empty text for an id outside the
// enumeration. Never null.
const char* getCharaEnumName(std::int32_t charaId);

// The two costume-substitution switches (0 and 1); other numbers are ignored and read as off.
constexpr std::int32_t kCostumeSubstitutionSwitches = 2;
void setCostumeSubstitution(std::int32_t which, bool on);
bool isCostumeSubstitutionOn(std::int32_t which);
