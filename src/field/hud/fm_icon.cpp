// The field icons: template clones, their pictures, placement, visibility and the gimmick blink.
#include "field/hud/fm_icon.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "event/chara/chara.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/data/fm_data_enemy.h"
#include "field/world/field_mode_link.h"
#include "save/state/event_state.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

namespace fm_icon_detail {

// Clones template nodes out of the HUD layout, one per icon, then sets each clone's picture,
// position, colour and visibility. Both classes keep the clone in m_iconNode, which is null before
// the first request, after a removal and when cloning failed; the calls that touch the clone then
// do nothing to it. setEmotion() stores the owner that place() and updateVisibility() read later,
// and the gimmick's place() stores the on-screen flag that its update() applies. Clones are
// deleted through the layout, so the layout has to outlive the icons.
constexpr const char* kEmotionParent = "fm_icon";
constexpr const char* kBalloon = "fm_icon_balloon";
constexpr const char* kDoubleBalloon = "fm_icon_double_balloon";

// Offsets from the projected anchor.
constexpr float kOwnerOffsetX = -34.0f;
constexpr float kOwnerOffsetY = -65.0f;
constexpr float kPromptRise = 90.0f;
constexpr float kGimmickOffsetX = -35.0f;
constexpr float kGimmickOffsetY = -160.0f;

// Horizontal distances within which an owner's icon shows: enemy-brain owners nearer.
constexpr float kEnemyIconRange = 1000.0f;
constexpr float kIconRange = 2000.0f;

// Types 12 to 14 have a mark of their own; the others share the balloon. The default returns
// kBalloon itself, which setEmotion() relies on when it compares pointers.
const char* emotionTemplate(std::int32_t type) {
    switch (type) {
        case 12:
            return "fm_icon_question";
        case 13:
            return "fm_icon_exclamation";
        case 14:
            return "fm_icon_anger";
        default:
            return kBalloon;
    }
}

vantor::UIImage* findImage(vantor::UINode* start, const char* name) {
    vantor::UINode* node = start != nullptr ? start->findNode(name) : nullptr;
    return node != nullptr ? node->asImage() : nullptr;
}

// Does nothing when the icon is null or has no such image, so callers need not test for a failed
// clone first.
void setPicture(vantor::UINode* icon, const char* name, std::int32_t number) {
    if (vantor::UIImage* image = findImage(icon, name)) image->setImageNo(number, true);
}

// A clone of the template found from the layout's root, under the node found there (the root
// itself for null); null when the layout, the template or the parent is missing.
vantor::UINode* cloneFromRoot(vantor::UIDataBase* layout, const char* name, const char* parent) {
    vantor::UINode* root = layout != nullptr ? layout->getRoot() : nullptr;
    if (root == nullptr) return nullptr;
    vantor::UINode* source = root->findNode(name);
    vantor::UINode* under = parent != nullptr ? root->findNode(parent) : root;
    if (source == nullptr || under == nullptr) return nullptr;
    return layout->cloneTree(source, under);
}

// The clamp comes before the cast because converting an out-of-range float to a byte is undefined.
// The cast truncates: 0.5 gives 127.5 and so 127, while 1.25 gives 255.
std::uint8_t colourByte(float component) {
    return static_cast<std::uint8_t>(std::clamp(component, 0.0f, 1.0f) * 255.0f);
}

// The player as the HUD finds it: the save data's player id in the character manager.
FMICharacter* findPlayer() {
    FMCharacterCore* core = FMCharacterCore::instance();
    return core != nullptr ? core->findCharacter(::getPlayerCharaId(), -1) : nullptr;
}

// The brain kind a kind-5 (default) request resolves to stands for the current one.
std::int32_t effectiveBrainKind(const FMICharacter& character) {
    // A default kind whose defaultBrainKind is the enemy's counts as an enemy; an event brain over
    // that same default stays an event brain and gets the wider range.
    return character.brainKind == kBrainKindDefault ? character.defaultBrainKind
                                                    : character.brainKind;
}

// Shown unless its engine character is hidden; a character without one counts as shown.
bool isEngineCharaShown(const FMICharacter& character) {
    const Chara* body = character.chara;
    return body == nullptr || (body->visible && !body->hidden);
}

}  // namespace fm_icon_detail

// ---- FMIconEmotion ------------------------------------------------------------------------------

FMIconEmotion::FMIconEmotion(vantor::UIDataBase* layout) : FMAdvertise(layout) {}

FMIconEmotion::~FMIconEmotion() { removeIcon(); }

void FMIconEmotion::setEnabled(bool on, bool force) { setEnabledOnNode(m_iconNode, on, force); }

void FMIconEmotion::removeIcon() {
    if (m_iconNode != nullptr && layout != nullptr) layout->deleteNode(m_iconNode);
    // Cleared so that a second removal, such as the destructor's after setEmotion(-1), finds
    // nothing to delete.
    m_iconNode = nullptr;
}

void FMIconEmotion::cloneTemplate(const char* name) {
    // Returning here also leaves the enabled state alone, so repeating an emotion does not bring
    // back an icon that updateVisibility() has hidden.
    if (m_iconNode != nullptr && m_iconNode->name() == name) return;
    removeIcon();
    m_iconNode = fm_icon_detail::cloneFromRoot(layout, name, fm_icon_detail::kEmotionParent);
    // Forced, so that the fresh clone shows at once even if the element was switched off before.
    setEnabled(true, true);
}

void FMIconEmotion::setEmotion(std::int32_t type, FMICharacter* owner) {
    namespace d = fm_icon_detail;
    // Stored ahead of the -1 test, so a removal replaces the owner too. setDoubleBalloon() leaves
    // it as it is.
    m_owner = owner;
    if (type == -1) {
        removeIcon();
        return;
    }
    const char* name = d::emotionTemplate(type);
    cloneTemplate(name);
    if (m_iconNode == nullptr) return;
    // Compares addresses, not text: only the default case hands back kBalloon. Type 7 becomes
    // picture 7 of the balloon, while type 13 has already chosen its template and needs no number.
    if (name == d::kBalloon) d::setPicture(m_iconNode, "iconbg", type);
    // The pad icon of button 1.
    if (vantor::UIText* button = vantor::UINode::findText(m_iconNode, "button")) {
        button->setText("<IM01>");
    }
}

void FMIconEmotion::setDoubleBalloon(std::int32_t first, std::int32_t second) {
    namespace d = fm_icon_detail;
    if (first == -1 || second == -1) {
        removeIcon();
        return;
    }
    cloneTemplate(d::kDoubleBalloon);
    d::setPicture(m_iconNode, "icon1", first);
    d::setPicture(m_iconNode, "icon2", second);
}

void FMIconEmotion::place(const Vector4& screen) {
    namespace d = fm_icon_detail;
    if (m_iconNode == nullptr) return;
    // The player is told by id, so an icon owned by the player takes the prompt's placement below,
    // like one without an owner.
    if (m_owner != nullptr && m_owner->charaId != ::getPlayerCharaId()) {
        float x = d::kOwnerOffsetX;
        float y = d::kOwnerOffsetY;
        if (const FMDataEnemy* enemies = FMDataEnemy::instance()) {
            if (const EnemyBehaviour* behaviour =
                    enemies->findBehaviour(m_owner->iconKey, m_owner->charaId)) {
                // The record's offset adds to the usual one: a screen x of 400 with iconX 10 ends
                // at 400 - 34 + 10 = 376.
                x += behaviour->iconX;
                y += behaviour->iconY;
            }
        }
        m_iconNode->position = {screen.x + x, screen.y + y, screen.z, screen.w};
        return;
    }
    // The prompt over the player, centred on its balloon.
    const vantor::UIImage* back = d::findImage(m_iconNode, "iconbg");
    // A clone without "iconbg", such as the double balloon, counts as 0 wide, so its left edge
    // sits on the anchor itself.
    const float width = back != nullptr ? back->getWidth() : 0.0f;
    m_iconNode->position = {screen.x - 0.5f * width, screen.y - d::kPromptRise, screen.z, screen.w};
}

void FMIconEmotion::setColor(const Vector4& colour) {
    namespace d = fm_icon_detail;
    if (m_iconNode == nullptr) return;
    m_iconNode->color = {d::colourByte(colour.x), d::colourByte(colour.y), d::colourByte(colour.z),
                         d::colourByte(colour.w)};
}

bool FMIconEmotion::updateVisibility(float /*dt*/) {
    namespace d = fm_icon_detail;
    // The prompt has no owner to measure from, so its enabled state stays with whoever set it.
    if (m_owner == nullptr) return true;
    const FMICharacter* player = d::findPlayer();
    if (player == nullptr) return true;
    const Vector4 own = m_owner->getPosition();
    const Vector4 from = player->getPosition();
    // Height is left out: an owner far above the player but close on the ground still shows its
    // icon.
    const float dx = own.x - from.x, dz = own.z - from.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    const float range =
        d::effectiveBrainKind(*m_owner) == kBrainKindEnemy ? d::kEnemyIconRange : d::kIconRange;
    // The range includes its limit, so a person exactly 2000 away is still shown.
    const bool visible = distance <= range && m_owner->active != 0 && !fieldHasCurrentEventId() &&
                         d::isEngineCharaShown(*m_owner);
    setEnabled(visible, false);
    return true;
}

// ---- FMIconGimmick ------------------------------------------------------------------------------

FMIconGimmick::FMIconGimmick(vantor::UIDataBase* layout) : FMAdvertise(layout) {}

FMIconGimmick::~FMIconGimmick() { removeIcon(); }

void FMIconGimmick::setEnabled(bool on, bool force) { setEnabledOnNode(m_iconNode, on, force); }

void FMIconGimmick::removeIcon() {
    if (m_iconNode != nullptr && layout != nullptr) layout->deleteNode(m_iconNode);
    m_iconNode = nullptr;
}

void FMIconGimmick::setKind(std::int32_t kind) {
    namespace d = fm_icon_detail;
    if (kind == -1) {
        removeIcon();
        return;
    }
    // The clone hangs under the layout's root, not under "fm_icon", and is kept when only the
    // picture changes.
    if (m_iconNode == nullptr || m_iconNode->name() != d::kBalloon) {
        removeIcon();
        m_iconNode = d::cloneFromRoot(layout, d::kBalloon, nullptr);
        setEnabled(true, true);
    }
    d::setPicture(m_iconNode, "iconbg", kind);
}

void FMIconGimmick::place(const Vector4& screen, bool onScreen) {
    namespace d = fm_icon_detail;
    if (m_iconNode == nullptr) return;
    // Only stored here; the node is switched by the next update(). Without a clone the flag keeps
    // its last value.
    m_onScreen = onScreen;
    m_iconNode->position = {screen.x + d::kGimmickOffsetX, screen.y + d::kGimmickOffsetY, screen.z,
                            screen.w};
}

bool FMIconGimmick::update(float dt) {
    // Runs even without a clone, so the blink keeps its time until a balloon appears.
    blink.update(dt);
    if (m_iconNode != nullptr) {
        m_iconNode->setColorComponent(3, fm_icon_detail::colourByte(blink.getValue()));
        setEnabled(m_onScreen, false);
    }
    return true;
}
