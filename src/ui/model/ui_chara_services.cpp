// The installed character services of the model nodes.
#include "ui/model/ui_chara_services.h"

namespace vantor {

namespace {
UICharaServices g_uiNeutralCharaServices;
UICharaServices* g_uiCharaServices = nullptr;
}  // namespace

UICharaServices& uiCharaServices() {
    return g_uiCharaServices != nullptr ? *g_uiCharaServices : g_uiNeutralCharaServices;
}

UICharaServices* setUICharaServices(UICharaServices* services) {
    UICharaServices* previous = g_uiCharaServices;
    g_uiCharaServices = services;
    return previous;
}

}  // namespace vantor
