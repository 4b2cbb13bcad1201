// Development services of the game characters.
#include "event/chara_debug.h"

#include "data/tables/tag_tables.h"
#include "event/chara_services.h"

namespace {

std::uint8_t g_costumeSubstitution[kCostumeSubstitutionSwitches] = {1, 1};

}  // namespace

Chara* acquireCharaEx(std::int32_t /*requestTag*/, bool /*noPlayerEntry*/, std::int32_t charaId,
                      mgfx::CScene* scene, std::int32_t /*motionSet*/, std::int32_t /*weaponNo*/,
                      bool /*deferUpdate*/) {
    return acquireChara(charaId, scene);
}

const char* getCharaEnumName(std::int32_t charaId) {
    const vantor::TagEnumeration& names = vantor::tagEnumeration(vantor::TagList::Chara);
    for (std::int32_t t = 0; t < names.tableCount; ++t) {
        const vantor::TagTable& table = names.tables[t];
        if (charaId >= table.base && charaId - table.base < table.count) {
            const char* name = table.rows[charaId - table.base];
            return name != nullptr ? name : "";
        }
    }
    return "";
}

void setCostumeSubstitution(std::int32_t which, bool on) {
    if (which >= 0 && which < kCostumeSubstitutionSwitches) g_costumeSubstitution[which] = on;
}

bool isCostumeSubstitutionOn(std::int32_t which) {
    return which >= 0 && which < kCostumeSubstitutionSwitches && g_costumeSubstitution[which] != 0;
}
