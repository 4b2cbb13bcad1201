// The damage numbers and tags.
#include "battle/hud/btl_hud_damage.h"

#include "battle/chara/btl_chara.h"

struct BtlHudDamage::Popup {};

namespace {

std::int32_t idOf(const BtlChara* chara) { return chara != nullptr ? chara->id : -1; }

}  // namespace

BtlHudDamage::BtlHudDamage(vantor::UINode* root, vantor::UIDataBase* layout, BtlContext* battle)
    : BtlHud(root), layout(layout), battle(battle) {}
BtlHudDamage::~BtlHudDamage() = default;
bool BtlHudDamage::update(float dt) {
    sinceLastSpawn += dt;
    return true;
}
void BtlHudDamage::showNumber(std::int32_t value, std::int32_t type, BtlChara* chara,
                              std::int32_t colourKind) {
    ++numbers;
    sinceLastSpawn = 0.0f;
    shown.push_back({idOf(chara), value, type, colourKind});
    if (shown.size() > kKept) shown.erase(shown.begin());
}
void BtlHudDamage::showTag(std::int32_t tag, BtlChara* chara, std::int32_t) {
    ++tags;
    shown.push_back({idOf(chara), tag, -1, -1});
    if (shown.size() > kKept) shown.erase(shown.begin());
}
std::size_t BtlHudDamage::popupCount() const { return m_popups.size(); }
