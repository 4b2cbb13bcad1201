// The field-map, field-effect, world-map, shop and quest kinds.
#include "save/image/user_data_kinds.h"

void UserDataFMap::write() {}
bool UserDataFMap::read() { return true; }

void UserDataFMapEffect::write() {}
bool UserDataFMapEffect::read() { return true; }

void UserDataWMap::write() {}
bool UserDataWMap::read() { return true; }

void UserDataShop::write() {}
bool UserDataShop::read() { return true; }

void UserDataQuest::write() {}
bool UserDataQuest::read() { return true; }
