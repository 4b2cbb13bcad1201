// The friendship, rumor and event-management kinds.
#include "save/image/user_data_kinds.h"

void UserDataFriend::write() {}
bool UserDataFriend::read() { return true; }

void UserDataRumor::write() {}
bool UserDataRumor::read() { return true; }

void UserDataEventManagement::write() {}
bool UserDataEventManagement::read() { return true; }
