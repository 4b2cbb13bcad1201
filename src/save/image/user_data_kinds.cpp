// The kinds of both lists: their keys and the list builders.
#include "save/image/user_data_kinds.h"

#include <utility>

// Gives each save kind the key of its block and builds the two lists that the image code walks.
// The key a kind returns here is used on both paths: writeKindBlock opens the block with it and
// readKindBlock looks the block up by it, so a changed string leaves blocks in existing images
// unfound and their kind is reported absent. The builders create the kinds one by one on the heap
// and hand back a list that owns them. Keys differ within a list, which keeps each kind on its own
// block.
const char* UserDataPlayGo::keyName() const { return "PlayGo"; }

const char* UserDataEvent::keyName() const { return "event"; }

const char* UserDataKnowledge::keyName() const { return "knowledge"; }

const char* UserDataMoney::keyName() const { return "money"; }

const char* UserDataParty::keyName() const { return "party"; }

const char* UserDataFMap::keyName() const { return "fieldmap"; }

const char* UserDataFriend::keyName() const { return "friend"; }

const char* UserDataLibrary::keyName() const { return "library"; }

const char* UserDataItem::keyName() const { return "item"; }

const char* UserDataTime::keyName() const { return "time"; }

const char* UserDataFMapEffect::keyName() const { return "fieldmap_effect"; }

const char* UserDataEventCheck::keyName() const { return "event_check"; }

const char* UserDataDate::keyName() const { return "date"; }

const char* UserDataGlobal::keyName() const { return "global"; }

const char* UserDataMixLv::keyName() const { return "mix_lv"; }

const char* UserDataExploreEquip::keyName() const { return "explore_equip"; }

const char* UserDataWMap::keyName() const { return "worldmap"; }

const char* UserDataBonus::keyName() const { return "bonus"; }

// Belongs to the user list; the system list's SystemData has the separate key "system_data".
const char* UserDataSystem::keyName() const { return "system"; }

const char* UserDataDLCBgm::keyName() const { return "dlcbgm"; }

const char* UserDataShop::keyName() const { return "shop"; }

const char* UserDataQuest::keyName() const { return "quest"; }

const char* UserDataMixRecipe::keyName() const { return "mix_recipe"; }

const char* UserDataAchievement::keyName() const { return "achievement"; }

const char* UserDataGrow::keyName() const { return "grow"; }

const char* UserDataRecipeIdea::keyName() const { return "RecipeIdea"; }

const char* UserDataRumor::keyName() const { return "rumor"; }

const char* UserDataDollmake::keyName() const { return "dollmake"; }

const char* UserDataEventManagement::keyName() const { return "event_management"; }

const char* UserDataInfo::keyName() const { return "Info"; }

const char* SystemData::keyName() const { return "system_data"; }

const char* SystemDataOption::keyName() const { return "option"; }

namespace {

// Creates one T and moves its ownership into the list; the pointer's deleter carries the heap it
// came from, so the list can destroy kinds without knowing their types.
template <class T>
void addUserDataKind(UserDataKindList& list) {
    UserDataKindPtr kind = makeUserDataKind<T>();
    // An empty pointer means the allocation failed; skipping it keeps null entries out, and the
    // later kinds move up one place.
    if (kind) list.push_back(std::move(kind));
}

}  // namespace

// The order of the calls is the order of the blocks in a written image. Reading does not depend on
// it, because readKindBlock binds each kind afresh after the header and searches by key.
UserDataKindList createUserKindList() {
    UserDataKindList list;
    // Room for the full list up front, so that push_back does not reallocate while the kinds are
    // added.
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
    // Constructed before SystemDataOption, so on the first build in a run the system data's
    // defaults are in place before the options' defaults are applied.
    addUserDataKind<SystemData>(list);
    addUserDataKind<SystemDataOption>(list);
    return list;
}
