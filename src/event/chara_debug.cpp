// Development services of the game characters.
#include "event/chara_debug.h"

#include "event/chara/chara_services.h"

// Fills an ordinary request from the shared arguments, then sets the tag and the player-entry flag
// before getOrCreateChara reads them; its result, null included, is passed on unchanged.
Chara* acquireCharaEx(std::int32_t requestTag, bool noPlayerEntry, std::int32_t charaId,
                      mgfx::CScene* scene, std::int32_t motionSet, std::int32_t weaponNo,
                      bool deferUpdate) {
    CharaCreateRequest request = charaRequestOf(charaId, scene, motionSet, weaponNo, deferUpdate);
    request.requestTag = requestTag;
    request.noPlayerEntry = noPlayerEntry;
    return getOrCreateChara(request);
}
