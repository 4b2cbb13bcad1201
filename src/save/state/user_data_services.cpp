// The installed user-data services.
#include "save/state/user_data_services.h"

namespace {
// Keeps one replaceable pointer to the user-data services; it starts at a neutral object and
// returns there on null, so callers need no check.
UserDataWorldServices g_neutralUserDataServices;
UserDataWorldServices* g_userDataServices = &g_neutralUserDataServices;
}  // namespace

UserDataWorldServices& userDataWorldServices() { return *g_userDataServices; }

void setUserDataWorldServices(UserDataWorldServices* services) {
    g_userDataServices = services != nullptr ? services : &g_neutralUserDataServices;
}
