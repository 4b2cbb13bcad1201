// The damage numbers and tags: clones of the main layout's templates that follow their character.
#include "battle/hud/btl_hud_damage.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/framework/safe_area.h"
#include "battle/btl_context.h"
#include "battle/btl_globals.h"
#include "battle/chara/btl_chara.h"
#include "camera/camera/camera.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"

namespace {

// Shows battle numbers and tags as clones of layout templates, each tracked by a Popup until its
// life and start animation are over. showNumber and showTag record the request, clone and fill a
// template, and pass the node to spawn, which derives delay and offset from two counters kept on
// the character. update moves and ages the pop-ups and deletes the finished ones. spawn sets
// sinceLastSpawn to zero and update raises it, which is how spawn tells pop-ups of the same moment
// from later ones.
constexpr float kLife = 1.5f;
constexpr float kDigitStep = 0.075f;
constexpr float kStagger = 0.2f;
constexpr float kDigitWidth = 28.0f;
constexpr std::int32_t kSerials = 30;
constexpr std::int32_t kSlots = 9;
constexpr std::uint32_t kGainColour = 0xff80ff80u;
// The reference point a pop-up follows.
constexpr std::int32_t kAnchorPoint = 5;

// With no character the id is -1, so the request can still be recorded.
std::int32_t idOf(const BtlChara* chara) { return chara != nullptr ? chara->id : -1; }

std::uint32_t lossColour(std::int32_t colourKind) {
    switch (colourKind) {
        case 4:
            return 0xff1c37c8u;
        case 5:
            return 0xffd09855u;
        case 6:
            return 0xff00e5ffu;
        default:
            return 0xffffffffu;
    }
}

void setNodeColour(vantor::UINode* node, std::uint32_t word) {
    if (node == nullptr) return;
    // The lowest byte goes to the first component: 0xff00e5ff becomes {255, 229, 0, 255}.
    node->color = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                   static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
}

void setTextColour(vantor::UIText* text, std::uint32_t word) {
    if (text != nullptr && text->getJText() != nullptr) text->getJText()->setColor(word);
}

// A direct child by name first (the clone's own controller, not one inside its digits), else
// the first match below.
vantor::UIAnimCtrl* ownAnim(vantor::UINode* node, const char* name) {
    if (node == nullptr) return nullptr;
    for (vantor::UINode* child = node->getFirstChild(); child != nullptr;
         child = child->getNextSibling()) {
        if (child->name() == name && child->asAnimCtrl() != nullptr) return child->asAnimCtrl();
    }
    return btl_hud::findAnim(node, name);
}

// Delay, rewind, (apply,) play.
void startAnim(vantor::UIAnimCtrl* anim, float delay, bool apply = true) {
    if (anim == nullptr) return;
    anim->delay = delay;
    anim->rewind();
    if (apply) anim->applyCurrentTime();
    anim->play(false);
}

}  // namespace

// One clone on screen. The anchor is copied once by spawn, so a moving camera shifts the pop-up
// but a later move of the character does not. The node belongs to the layout and update uses it
// without a null test, so it must be set before the first update.
struct BtlHudDamage::Popup {
    Camera* camera = nullptr;
    Vector4 anchor{0.0f, 0.0f, 0.0f, 1.0f};
    vantor::UINode* node = nullptr;
    vantor::UIAnimCtrl* startAnim = nullptr;
    bool done = false;
    float life = kLife;
    float offsetX = 0.0f;
    float offsetY = 0.0f;

    // Follows the anchor inside the safe area; done once its life and start animation are over.
    void update(float dt) {
        const Vector4 screen =
            camera != nullptr ? projectToScreen(*camera, anchor) : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
        // Clamped before the truncation so that no far-off point overflows an int.
        const float x =
            std::clamp(screen.x + offsetX, static_cast<float>(vantor::getSafeAreaMinX() + 256),
                       static_cast<float>(vantor::getSafeAreaMaxX() - 256));
        // std::clamp needs its low bound not to exceed the high one, so with these margins the
        // safe area must be at least 512 wide and 60 high.
        const float y =
            std::clamp(screen.y + offsetY, static_cast<float>(vantor::getSafeAreaMinY() + 30),
                       static_cast<float>(vantor::getSafeAreaMaxY() - 30));
        node->position = {static_cast<float>(static_cast<std::int32_t>(x)),
                          static_cast<float>(static_cast<std::int32_t>(y)), screen.z, screen.w};
        life -= dt;
        // Life alone is not enough. A pop-up with eight before it has a delay of 8 * 0.2 = 1.6 s,
        // longer than its 1.5 s life, and only the playing test keeps it from ending early.
        // Without a start animation, life decides.
        if (life < 0.0f && (startAnim == nullptr || !startAnim->playing)) {
            life = 0.0f;
            done = true;
        }
    }
};

BtlHudDamage::BtlHudDamage(vantor::UINode* root, vantor::UIDataBase* layout, BtlContext* battle)
    : BtlHud(root), layout(layout), battle(battle) {}

// The clones belong to the layout.
BtlHudDamage::~BtlHudDamage() = default;

bool BtlHudDamage::update(float dt) {
    if (root == nullptr) return true;
    sinceLastSpawn += dt;
    std::vector<std::unique_ptr<Popup>> kept;
    kept.reserve(m_popups.size());
    // Finished pop-ups go before the rest are aged, so one that becomes done in this call keeps
    // its node until the next. The node has to be deleted here, because its Popup holds the
    // pointer and is dropped when the old list goes.
    for (std::unique_ptr<Popup>& popup : m_popups) {
        if (popup->done) {
            if (layout != nullptr) layout->deleteNode(popup->node);
        } else {
            kept.push_back(std::move(popup));
        }
    }
    m_popups.swap(kept);
    for (std::unique_ptr<Popup>& popup : m_popups) popup->update(dt);
    return true;
}

void BtlHudDamage::keep(const BtlHudShown& entry) {
    shown.push_back(entry);
    // Drops the oldest entry, so the list stays in order of arrival and holds at most kKept.
    if (shown.size() > kKept) shown.erase(shown.begin());
}

vantor::UINode* BtlHudDamage::cloneTemplate(const char* name) {
    // Names start at "0" again whenever the list is empty. Otherwise they run to "29" and wrap, so
    // the 31st clone in an unbroken run is named "0" once more.
    if (m_popups.empty()) m_serial = 0;
    vantor::UINode* top = layout != nullptr ? layout->getRoot() : nullptr;
    vantor::UINode* pattern = btl_hud::findNode(top, name);
    if (pattern == nullptr) return nullptr;
    vantor::UINode* clone = layout->cloneTree(pattern, top);
    if (clone == nullptr) return nullptr;
    clone->setName(std::to_string(m_serial));
    m_serial = (m_serial + 1) % kSerials;
    return clone;
}

void BtlHudDamage::showNumber(std::int32_t value, std::int32_t type, BtlChara* chara,
                              std::int32_t colourKind) {
    // Counted and recorded ahead of the early returns, so a request that shows nothing still
    // leaves its trace.
    ++numbers;
    keep({idOf(chara), value, type, colourKind});
    if (root == nullptr || chara == nullptr) return;
    vantor::UINode* node = cloneTemplate("damage");
    if (node == nullptr) return;

    // Widened to 64 bits so that the lowest 32-bit value can be negated without overflow.
    const std::int64_t v = value;
    if (type == kBtlNumberMpDamage || type == kBtlNumberMpHeal) {
        // A negative value reverses the meaning: a loss of 12 reads "-12" and a loss of -12 reads
        // "+12". Zero keeps the sign of its type, "-0" or "+0".
        const bool loss = type == kBtlNumberMpDamage ? v >= 0 : v < 0;
        char text[24];
        std::snprintf(text, sizeof text, "%c%lld", loss ? '-' : '+',
                      static_cast<long long>(v < 0 ? -v : v));
        vantor::UIText* number = btl_hud::findText(node, "damage_mp_number");
        vantor::UINode* image = btl_hud::findNode(node, "damage_mp_img");
        if (number != nullptr) number->setText(text);
        btl_hud::setVisible(number, true);
        btl_hud::setVisible(image, true);
        startAnim(ownAnim(node, "damage_prim1"), 0.0f);
        // A loss keeps the colours the template came with; only a gain is recoloured.
        if (!loss) {
            setTextColour(number, kGainColour);
            setNodeColour(image, kGainColour);
        }
    } else {
        // Types other than 0 and 3 keep the value and the loss styling.
        bool loss = true;
        std::int64_t m = v;
        // Damage of -25 is shown as a gain of 25, and healing of -25 as a loss of 25.
        if (type == kBtlNumberHpDamage && v < 0) {
            loss = false;
            m = -v;
        } else if (type == kBtlNumberHpHeal) {
            loss = v < 0;
            m = v < 0 ? -v : v;
        }
        const std::uint32_t colour = loss ? lossColour(colourKind) : kGainColour;
        vantor::UINode* image = btl_hud::findNode(node, "damage_hp_img");
        btl_hud::setVisible(image, true);
        setNodeColour(image, colour);
        vantor::UINode* digitTemplate = btl_hud::findNode(node, "damage_digit");
        // Ones digit at x = 0, each higher one 28 to the left, the sign left of the highest;
        // at most the twelve places of a 32-bit magnitude and its sign.
        for (std::int32_t i = 0; digitTemplate != nullptr; ++i) {
            vantor::UINode* digit = layout->cloneTree(digitTemplate, node);
            if (digit == nullptr) break;
            digit->position = {-kDigitWidth * static_cast<float>(i), 0.0f, 0.0f, 0.0f};
            // For 105 the digits 5, 0 and 1 land at x = 0, -28 and -56; then m is 0 and the sign
            // goes to -84 and ends the loop. The test on i lets a value of 0 draw its "0" before
            // the sign.
            const bool sign = !(m > 0 || (m == 0 && i == 0));
            vantor::UIText* text = btl_hud::findText(digit, "damage_hp_number");
            if (text != nullptr)
                text->setText(sign ? (loss ? "-" : "+") : std::to_string(m % 10).c_str());
            btl_hud::setVisible(text, true);
            // The digits start from right to left: the ones after 0.075 s, the tens after 0.15 s,
            // the sign last.
            startAnim(btl_hud::findAnim(digit, "damage_prim1"),
                      static_cast<float>(i + 1) * kDigitStep);
            setTextColour(text, colour);
            m /= 10;
            if (sign) break;
        }
    }
    spawn(node, *chara, kSpawnNumber);
}

void BtlHudDamage::showTag(std::int32_t tag, BtlChara* chara, std::int32_t /*ignored*/) {
    ++tags;
    // Tags share the record with numbers; the -1 for type and colour marks the entry as a tag.
    keep({idOf(chara), tag, -1, -1});
    if (root == nullptr || chara == nullptr) return;
    vantor::UINode* node = cloneTemplate("tag");
    if (node == nullptr) return;
    if (vantor::UIImage* image = btl_hud::findImage(node, "tag_prim"))
        image->setImageNo(tag, false);
    spawn(node, *chara, kSpawnTag);
}

void BtlHudDamage::spawn(vantor::UINode* node, BtlChara& chara, std::int32_t kind) {
    auto popup = std::make_unique<Popup>();
    popup->anchor = chara.getReferencePoint(kAnchorPoint);
    // Local copies, because the reset and the increment are both written back at the end.
    std::int32_t numbersShown = chara.counters[kBtlCountNumbersShown];
    std::int32_t tagsShown = chara.counters[kBtlCountTagsShown];
    // The first pop-up after an update starts this character's fan again.
    if (sinceLastSpawn > 0.0f) {
        numbersShown = 0;
        tagsShown = 0;
    }
    sinceLastSpawn = 0.0f;
    if (kind == kSpawnTag && numbersShown < 0) kind = kSpawnNumber;

    popup->camera = battle != nullptr ? battle->hudCamera() : nullptr;
    popup->node = node;
    popup->startAnim = ownAnim(node, "ac_start");
    // Numbers and tags share one queue in time: after two numbers and a tag the next pop-up waits
    // 0.6 s. Their places below are counted separately.
    const std::int32_t stagger = numbersShown + tagsShown;
    startAnim(popup->startAnim, static_cast<float>(stagger) * kStagger, false);
    std::int32_t slot = kind == kSpawnNumber ? numbersShown : tagsShown;
    // Keeps the slot in 0..8 even for a negative counter: 9 gives 0 and -1 gives 8.
    slot = (slot % kSlots + kSlots) % kSlots;
    const float s = static_cast<float>(slot);
    // Numbers climb to the right in steps of 10 and 40, with tags beside them: slot 2 is (20, -80)
    // for a number and (60, -30) for a tag.
    if (kind == kSpawnNumber) {
        popup->offsetX = 10.0f * s;
        popup->offsetY = -40.0f * s;
    } else {
        popup->offsetX = 10.0f * s + 40.0f;
        popup->offsetY = 50.0f - 40.0f * s;
    }
    // Places the clone at once instead of leaving it at the template's position until the next
    // update. Camera, node, anchor and offsets must all be set by now, and the step costs 0.01 s
    // of life.
    popup->update(0.01f);
    m_popups.push_back(std::move(popup));
    // Counts pop-ups made; update does not lower it when one is deleted.
    ++battleHudPopups;

    // Both counters are stored, since a reset above may have changed the one that is not
    // incremented.
    if (kind == kSpawnNumber) {
        chara.counters[kBtlCountNumbersShown] = numbersShown + 1;
        chara.counters[kBtlCountTagsShown] = tagsShown;
    } else {
        chara.counters[kBtlCountNumbersShown] = numbersShown;
        chara.counters[kBtlCountTagsShown] = tagsShown + 1;
    }
}

// Includes pop-ups that are done but still wait for the next update to delete them.
std::size_t BtlHudDamage::popupCount() const { return m_popups.size(); }

vantor::UINode* BtlHudDamage::popupNode(std::size_t index) const {
    // The node stays the layout's, and a later update may delete it, so the pointer should not be
    // kept across updates.
    return index < m_popups.size() ? m_popups[index]->node : nullptr;
}
