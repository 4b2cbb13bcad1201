// The installed gathering services.
#include "field/data/fm_data_collect_services.h"

namespace fm_data_collect_services {
FMDataCollectServices g_neutral;
// Never null: the setter swaps a null argument for the neutral object, so the getter can
// dereference it unchecked on a call before any install.
FMDataCollectServices* g_installed = &g_neutral;
}  // namespace fm_data_collect_services

FMDataCollectServices& fmDataCollectServices() { return *fm_data_collect_services::g_installed; }

void setFMDataCollectServices(FMDataCollectServices* services) {
    fm_data_collect_services::g_installed =
        services != nullptr ? services : &fm_data_collect_services::g_neutral;
}
