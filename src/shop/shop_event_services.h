// The shop kind of a shopkeeper, and the shops' answers to event conditions (installed by the
// program's entry). Provisional: the shopkeeper of each of the seven shops is a plain value that
// tests set, until the shop list is read with the shops. Game thread only.
#pragma once

#include <cstdint>

#include "event/services/event_area_services.h"

// The shopkeeper of shop 0..6 (a character index; -1 none); other shops are ignored.
void setShopKeeper(std::int32_t shop, std::int32_t charaIndex);
// No shop has a shopkeeper.
void clearShopKeepers();
// The first shop 0..6 whose shopkeeper is the character; -1 when the character keeps no shop.
std::int32_t getShopKind(std::int32_t charaIndex);

class ShopEventServices : public EventShopServices {
public:
    std::int32_t shopKind(std::int32_t shopId) override;
};

// Lives for the whole run.
EventShopServices& shopEventServices();
