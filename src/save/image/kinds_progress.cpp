// The event, calendar, clock, play-time, global, money, unlock, reward, achievement and
// music-selection kinds.
#include "save/image/user_data_kinds.h"

void UserDataEvent::write() {}
bool UserDataEvent::read() { return true; }

void UserDataEventCheck::write() {}
bool UserDataEventCheck::read() { return true; }

void UserDataDate::write() {}
bool UserDataDate::read() { return true; }

void UserDataTime::write() {}
bool UserDataTime::read() { return true; }

void UserDataGlobal::write() {}
bool UserDataGlobal::read() { return true; }

void UserDataMoney::write() {}
bool UserDataMoney::read() { return true; }

void UserDataSystem::write() {}
bool UserDataSystem::read() { return true; }

void UserDataBonus::write() {}
bool UserDataBonus::read() { return true; }

void UserDataAchievement::write() {}
bool UserDataAchievement::read() { return true; }

void UserDataDLCBgm::write() {}
bool UserDataDLCBgm::read() { return true; }
