// Development services of the game characters.
#include "event/chara_debug.h"

#include "event/chara/chara_data_table.h"
#include "event/chara/chara_services.h"

Chara* acquireCharaEx(std::int32_t requestTag, bool noPlayerEntry, std::int32_t charaId,
                      mgfx::CScene* scene, std::int32_t motionSet, std::int32_t weaponNo,
                      bool deferUpdate) {
    CharaCreateRequest request;
    request.requestTag = requestTag;
    request.noPlayerEntry = noPlayerEntry;
    request.charaId = charaId;
    request.modelId = charaModelIdOf(charaId);
    request.scene = scene;
    request.motionSet = motionSet;
    request.weaponNo = weaponNo;
    request.deferUpdate = deferUpdate;
    return getOrCreateChara(request);
}
