// The item, explore-equipment, party, growth, knowledge, library, alchemy-level and recipe kinds.
#include "save/image/user_data_kinds.h"

void UserDataItem::write() {}
bool UserDataItem::read() { return true; }

void UserDataExploreEquip::write() {}
bool UserDataExploreEquip::read() { return true; }

void UserDataParty::write() {}
bool UserDataParty::read() { return true; }

void UserDataGrow::write() {}
bool UserDataGrow::read() { return true; }

void UserDataKnowledge::write() {}
bool UserDataKnowledge::read() { return true; }

void UserDataLibrary::write() {}
bool UserDataLibrary::read() { return true; }

void UserDataMixLv::write() {}
bool UserDataMixLv::read() { return true; }

void UserDataMixRecipe::write() {}
bool UserDataMixRecipe::read() { return true; }
