// The system data and options kinds.
#include "save/image/user_data_kinds.h"

void SystemData::write() {}
bool SystemData::read() { return true; }

void SystemDataOption::write() {}
bool SystemDataOption::read() { return true; }
