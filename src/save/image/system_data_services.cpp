// The installed system-data services.
#include "save/image/system_data_services.h"

namespace {
SystemDataServices g_neutralSystemDataServices;
// Never null, so systemDataServices can dereference it unchecked. Only the pointer is kept; an
// installed object must stay alive until replaced.
SystemDataServices* g_systemDataServices = &g_neutralSystemDataServices;
}  // namespace

SystemDataServices& systemDataServices() { return *g_systemDataServices; }

void setSystemDataServices(SystemDataServices* services) {
    g_systemDataServices = services != nullptr ? services : &g_neutralSystemDataServices;
}
