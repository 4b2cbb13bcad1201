// The shopkeepers of the seven shops and the shops' event services.
#include "shop/shop_event_services.h"

#include "shop/shop_data_tables.h"

namespace {

// Holds one keeper per shop, with -1 for none, and finds a character's shop by scanning from shop
// 0 up, so the lowest shop wins.
std::int32_t g_shopKeepers[kShopTableShops] = {-1, -1, -1, -1, -1, -1, -1};
ShopEventServices g_shopEventServices;

}  // namespace

void setShopKeeper(std::int32_t shop, std::int32_t charaIndex) {
    if (shop >= 0 && shop < kShopTableShops) g_shopKeepers[shop] = charaIndex;
}

void clearShopKeepers() {
    for (std::int32_t& keeper : g_shopKeepers) keeper = -1;
}

std::int32_t getShopKind(std::int32_t charaIndex) {
    // Without this test -1 would match the first shop that has no keeper.
    if (charaIndex == -1) return -1;
    for (std::int32_t shop = 0; shop < kShopTableShops; ++shop)
        if (g_shopKeepers[shop] == charaIndex) return shop;
    return -1;
}

std::int32_t ShopEventServices::shopKind(std::int32_t shopId) { return getShopKind(shopId); }

EventShopServices& shopEventServices() { return g_shopEventServices; }
