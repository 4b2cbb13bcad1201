// The player character list as the save data and the main menu see it.
#include "event/chara/player_chara_list.h"

#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_services.h"

void addPlayerChara(std::int32_t id, bool attachmentsSetUp) {
    CharaRegistryList* list = charaRegistryList(0);
    if (list == nullptr) return;
    Chara* chara = createChara(0, id, charaModelIdOf(id), nullptr, -1, -1, true);
    if (chara == nullptr) return;
    chara->attachmentsReady = attachmentsSetUp ? 1 : 0;
    list->charas.push_back(chara);
}

std::size_t playerCharaCount() {
    const CharaRegistryList* list = charaRegistryList(0);
    return list != nullptr ? list->size() : 0;
}
