// The kinds of both lists: their keys, their (still empty) blocks and the list builders.
#include "save/image/user_data_kinds.h"

#include <utility>

const char* UserDataPlayGo::keyName() const { return "PlayGo"; }
void UserDataPlayGo::write() {}
bool UserDataPlayGo::read() { return true; }

const char* UserDataEvent::keyName() const { return "event"; }
void UserDataEvent::write() {}
bool UserDataEvent::read() { return true; }

const char* UserDataKnowledge::keyName() const { return "knowledge"; }
void UserDataKnowledge::write() {}
bool UserDataKnowledge::read() { return true; }

const char* UserDataMoney::keyName() const { return "money"; }
void UserDataMoney::write() {}
bool UserDataMoney::read() { return true; }

const char* UserDataParty::keyName() const { return "party"; }
void UserDataParty::write() {}
bool UserDataParty::read() { return true; }

const char* UserDataFMap::keyName() const { return "fieldmap"; }
void UserDataFMap::write() {}
bool UserDataFMap::read() { return true; }

const char* UserDataFriend::keyName() const { return "friend"; }
void UserDataFriend::write() {}
bool UserDataFriend::read() { return true; }

const char* UserDataLibrary::keyName() const { return "library"; }
void UserDataLibrary::write() {}
bool UserDataLibrary::read() { return true; }

const char* UserDataItem::keyName() const { return "item"; }
void UserDataItem::write() {}
bool UserDataItem::read() { return true; }

const char* UserDataTime::keyName() const { return "time"; }
void UserDataTime::write() {}
bool UserDataTime::read() { return true; }

const char* UserDataFMapEffect::keyName() const { return "fieldmap_effect"; }
void UserDataFMapEffect::write() {}
bool UserDataFMapEffect::read() { return true; }

const char* UserDataEventCheck::keyName() const { return "event_check"; }
void UserDataEventCheck::write() {}
bool UserDataEventCheck::read() { return true; }

const char* UserDataDate::keyName() const { return "date"; }
void UserDataDate::write() {}
bool UserDataDate::read() { return true; }

const char* UserDataGlobal::keyName() const { return "global"; }
void UserDataGlobal::write() {}
bool UserDataGlobal::read() { return true; }

const char* UserDataMixLv::keyName() const { return "mix_lv"; }
void UserDataMixLv::write() {}
bool UserDataMixLv::read() { return true; }

const char* UserDataExploreEquip::keyName() const { return "explore_equip"; }
void UserDataExploreEquip::write() {}
bool UserDataExploreEquip::read() { return true; }

const char* UserDataWMap::keyName() const { return "worldmap"; }
void UserDataWMap::write() {}
bool UserDataWMap::read() { return true; }

const char* UserDataBonus::keyName() const { return "bonus"; }
void UserDataBonus::write() {}
bool UserDataBonus::read() { return true; }

const char* UserDataSystem::keyName() const { return "system"; }
void UserDataSystem::write() {}
bool UserDataSystem::read() { return true; }

const char* UserDataDLCBgm::keyName() const { return "dlcbgm"; }
void UserDataDLCBgm::write() {}
bool UserDataDLCBgm::read() { return true; }

const char* UserDataShop::keyName() const { return "shop"; }
void UserDataShop::write() {}
bool UserDataShop::read() { return true; }

const char* UserDataQuest::keyName() const { return "quest"; }
void UserDataQuest::write() {}
bool UserDataQuest::read() { return true; }

const char* UserDataMixRecipe::keyName() const { return "mix_recipe"; }
void UserDataMixRecipe::write() {}
bool UserDataMixRecipe::read() { return true; }

const char* UserDataAchievement::keyName() const { return "achievement"; }
void UserDataAchievement::write() {}
bool UserDataAchievement::read() { return true; }

const char* UserDataGrow::keyName() const { return "grow"; }
void UserDataGrow::write() {}
bool UserDataGrow::read() { return true; }

const char* UserDataRecipeIdea::keyName() const { return "RecipeIdea"; }
void UserDataRecipeIdea::write() {}
bool UserDataRecipeIdea::read() { return true; }

const char* UserDataRumor::keyName() const { return "rumor"; }
void UserDataRumor::write() {}
bool UserDataRumor::read() { return true; }

const char* UserDataDollmake::keyName() const { return "dollmake"; }
void UserDataDollmake::write() {}
bool UserDataDollmake::read() { return true; }

const char* UserDataEventManagement::keyName() const { return "event_management"; }
void UserDataEventManagement::write() {}
bool UserDataEventManagement::read() { return true; }

const char* UserDataInfo::keyName() const { return "Info"; }
void UserDataInfo::write() {}
bool UserDataInfo::read() { return true; }

const char* SystemData::keyName() const { return "system_data"; }
void SystemData::write() {}
bool SystemData::read() { return true; }

const char* SystemDataOption::keyName() const { return "option"; }
void SystemDataOption::write() {}
bool SystemDataOption::read() { return true; }

namespace {

template <class T>
void addUserDataKind(UserDataKindList& list) {
    UserDataKindPtr kind = makeUserDataKind<T>();
    if (kind) list.push_back(std::move(kind));
}

}  // namespace

UserDataKindList createUserKindList() {
    UserDataKindList list;
    list.reserve(kUserKindCount);
    addUserDataKind<UserDataPlayGo>(list);
    addUserDataKind<UserDataEvent>(list);
    addUserDataKind<UserDataKnowledge>(list);
    addUserDataKind<UserDataMoney>(list);
    addUserDataKind<UserDataParty>(list);
    addUserDataKind<UserDataFMap>(list);
    addUserDataKind<UserDataFriend>(list);
    addUserDataKind<UserDataLibrary>(list);
    addUserDataKind<UserDataItem>(list);
    addUserDataKind<UserDataTime>(list);
    addUserDataKind<UserDataFMapEffect>(list);
    addUserDataKind<UserDataEventCheck>(list);
    addUserDataKind<UserDataDate>(list);
    addUserDataKind<UserDataGlobal>(list);
    addUserDataKind<UserDataMixLv>(list);
    addUserDataKind<UserDataExploreEquip>(list);
    addUserDataKind<UserDataWMap>(list);
    addUserDataKind<UserDataBonus>(list);
    addUserDataKind<UserDataSystem>(list);
    addUserDataKind<UserDataDLCBgm>(list);
    addUserDataKind<UserDataShop>(list);
    addUserDataKind<UserDataQuest>(list);
    addUserDataKind<UserDataMixRecipe>(list);
    addUserDataKind<UserDataAchievement>(list);
    addUserDataKind<UserDataGrow>(list);
    addUserDataKind<UserDataRecipeIdea>(list);
    addUserDataKind<UserDataRumor>(list);
    addUserDataKind<UserDataDollmake>(list);
    addUserDataKind<UserDataEventManagement>(list);
    addUserDataKind<UserDataInfo>(list);
    return list;
}

UserDataKindList createSystemKindList() {
    UserDataKindList list;
    list.reserve(kSystemKindCount);
    addUserDataKind<SystemData>(list);
    addUserDataKind<SystemDataOption>(list);
    return list;
}
