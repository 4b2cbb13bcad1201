// The action-name banners.
#include "battle/hud/btl_hud_message.h"

BtlHudMessage::BtlHudMessage(vantor::UINode* root) : BtlHud(root), bannerParent(root) {}
bool BtlHudMessage::update(float) { return true; }
void BtlHudMessage::showBanner(const std::string& text, std::int32_t, bool) {
    shown.push_back(text);
    if (shown.size() > kKept) shown.erase(shown.begin());
}
void BtlHudMessage::showSkillName(std::int32_t, std::int32_t, bool) {}
void BtlHudMessage::showSkillDescription(std::int32_t skill) {
    showBanner("skill " + std::to_string(skill), 0, false);
}
void BtlHudMessage::showItemName(std::int32_t) {}
void BtlHudMessage::showItemNamePair(std::int32_t, std::int32_t) {}
void BtlHudMessage::showGathered(std::int32_t itemId) {
    showBanner("gathered " + std::to_string(itemId), 0, false);
}
void BtlHudMessage::showObtained(std::int32_t) {}
void BtlHudMessage::showFieldActMessage(std::int32_t number) {
    showBanner("field act " + std::to_string(number), 0, false);
}
