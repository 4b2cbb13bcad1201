// The user data's item block and the acquisition serials.
#include "save/state/user_data_item.h"

namespace {

ItemStateBlock g_itemBlock;
vantor::ItemInstance g_exploreUnits[kExploreUnits];

constexpr std::int16_t kSerialLast = 0x7fff;
constexpr std::int16_t kSerialRestart = 0x3fff;

}  // namespace

ItemStateBlock& userDataItem() { return g_itemBlock; }

std::int16_t nextItemSerial() {
    const std::int16_t serial = g_itemBlock.itemSerial;
    if (serial == kSerialLast) {
        g_itemBlock.itemSerial = kSerialRestart;
        g_itemBlock.itemNewThreshold = kSerialRestart;
    } else {
        g_itemBlock.itemSerial = static_cast<std::int16_t>(serial + 1);
    }
    return serial;
}

std::int16_t newItemThreshold() { return g_itemBlock.itemNewThreshold; }

void setNewItemThreshold(std::int16_t threshold) { g_itemBlock.itemNewThreshold = threshold; }

void setupItemBoxes() {
    vantor::ItemBoxArrays arrays{};
    arrays.basket = g_itemBlock.basket;
    arrays.basketImportant = g_itemBlock.basketImportant;
    arrays.container = g_itemBlock.container;
    arrays.containerImportant = g_itemBlock.containerImportant;
    arrays.material = g_itemBlock.material;
    arrays.tempContainer = g_itemBlock.tempContainer;
    vantor::initItemBoxes(arrays);
    g_itemBlock.limitSize = vantor::itemBasket().capacity();
}

vantor::ItemInstance* getExploreUnit(std::int32_t i) {
    if (i < 0 || i >= kExploreUnits) return nullptr;
    return &g_exploreUnits[i];
}

void resetItemBlock() {
    setupItemBoxes();
    g_itemBlock.itemSerial = 0;
    g_itemBlock.itemNewThreshold = 0;
    for (vantor::ItemInstance& unit : g_exploreUnits) unit.clear();
}
