// Development services of the game characters: the acquire with every request field. Game thread
// only.
#pragma once

#include <cstdint>

class Chara;

namespace mgfx {
class CScene;
}

// acquireChara with the request's first two fields given.
Chara* acquireCharaEx(std::int32_t requestTag, bool noPlayerEntry, std::int32_t charaId,
                      mgfx::CScene* scene, std::int32_t motionSet, std::int32_t weaponNo,
                      bool deferUpdate);
