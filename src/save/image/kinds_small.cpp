// The doll-making, summary, play-go and recipe-idea kinds.
#include "save/image/user_data_kinds.h"

void UserDataDollmake::write() {}
bool UserDataDollmake::read() { return true; }

void UserDataInfo::write() {}
bool UserDataInfo::read() { return true; }

void UserDataPlayGo::write() {}
bool UserDataPlayGo::read() { return true; }

void UserDataRecipeIdea::write() {}
bool UserDataRecipeIdea::read() { return true; }
