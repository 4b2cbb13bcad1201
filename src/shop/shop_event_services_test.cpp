// The shop kind of a shopkeeper: the first of the seven shops it keeps, -1 for a character that
// keeps none; the neutral services answer -1.
#include "shop/shop_event_services.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace shop_event_services_test {

TEST(ShopEventServices, TheKindIsTheFirstShopTheCharacterKeeps) {
    clearShopKeepers();
    setShopKeeper(0, 40);
    setShopKeeper(3, 12);
    setShopKeeper(5, 12);  // a second shop of the same keeper
    setShopKeeper(6, 0);
    setShopKeeper(7, 55);  // no such shop
    setShopKeeper(-1, 56);
    {
        const ScopedEventShopServices installed(&shopEventServices());
        struct Case {
            std::int32_t chara, kind;
        };
        const Case cases[] = {{40, 0}, {12, 3}, {0, 6}, {55, -1}, {56, -1}, {7, -1}, {-1, -1}};
        for (const Case& c : cases) {
            EXPECT_EQ(getShopKind(c.chara), c.kind) << c.chara;
            EXPECT_EQ(eventShopServices().shopKind(c.chara), c.kind) << c.chara;
        }
    }
    EXPECT_NE(&eventShopServices(), &shopEventServices());
    EXPECT_EQ(eventShopServices().shopKind(40), -1);
    clearShopKeepers();
    EXPECT_EQ(getShopKind(40), -1);
}

}  // namespace shop_event_services_test
