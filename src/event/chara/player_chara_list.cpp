// The character registry calls' log and the player character list.
#include "event/chara/player_chara_list.h"

std::vector<std::string>& charaRegistryLog() {
    static std::vector<std::string> log;
    return log;
}

void clearCharaRegistryLog() { std::vector<std::string>().swap(charaRegistryLog()); }

void emptyCharaRegistry(int list) { charaRegistryLog().push_back("empty " + std::to_string(list)); }

void prepareCharaRegistry(int list, int defer) {
    charaRegistryLog().push_back("prepare " + std::to_string(list) + " " + std::to_string(defer));
}

namespace {
struct PlayerCharaEntry {
    std::int32_t id;
    bool attachmentsSetUp;
};
std::vector<PlayerCharaEntry>& playerCharas() {
    static std::vector<PlayerCharaEntry> list;
    return list;
}
}  // namespace

void addPlayerChara(std::int32_t id, bool attachmentsSetUp) {
    playerCharas().push_back({id, attachmentsSetUp});
}

std::size_t playerCharaCount() { return playerCharas().size(); }

std::size_t resetPlayerCharaList() {
    std::size_t deleted = 0;
    for (const PlayerCharaEntry& entry : playerCharas())
        if (!entry.attachmentsSetUp) ++deleted;
    std::vector<PlayerCharaEntry>().swap(playerCharas());
    return deleted;
}
