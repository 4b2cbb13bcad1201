// The action-name banners: their texts from the data tables, bounded to the banner buffer, and
// the background sized to the characters kept.
#include "battle/hud/btl_hud_message.h"

#include "app/memory/text.h"
#include "data/items/item_data.h"
#include "data/items/item_names.h"
#include "data/tables/skill_data.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"
#include "widgets/choice/string_utf8.h"

namespace {

// Characters of the two colour tags, which the text layout consumes.
constexpr std::int32_t kColourTagChars = 12;
// A banner is 26 wide per character plus the margin of 64: five characters give 194.
constexpr std::int32_t kWidthPerChar = 26;
constexpr std::int32_t kWidthMargin = 64;
// The background is centred on this x.
constexpr float kCentreX = 6.0f;

// Table texts can be null or empty, and both mean that there is no banner to show.
bool isEmpty(const char* text) { return text == nullptr || *text == '\0'; }

// "<CLGR>%s<CLNR>" with the name, then the rest.
std::string tagged(const char* name, const char* rest) {
    // A null name becomes an empty one, because adding a null pointer to a std::string is
    // undefined.
    return std::string("<CLGR>") + (name != nullptr ? name : "") + "<CLNR>" + rest;
}

}  // namespace

// Looks the nodes of both slots up once and keeps the pointers, so the layout must outlive this
// object's use of them. Index 0 is "actname1", the slot used by default.
BtlHudMessage::BtlHudMessage(vantor::UINode* root) : BtlHud(root), bannerParent(root) {
    const char* const names[2] = {"actname1", "actname2"};
    for (std::size_t i = 0; i < m_banners.size(); ++i) {
        Banner& b = m_banners[i];
        b.node = btl_hud::findNode(bannerParent, names[i]);
        b.enter = btl_hud::findAnim(b.node, "enter");
        b.text = btl_hud::findText(b.node, "actname_text");
        b.background = btl_hud::findImage(b.node, "actname_bg");
    }
}

// Nothing advances per frame: showBanner does all the work when it is called.
bool BtlHudMessage::update(float) { return true; }

BtlHudMessage::Formatted BtlHudMessage::bounded(const std::string& text) {
    char buffer[256];
    // The text goes through "%s", so a percent sign in it is copied and not read as a format.
    vantor::formatToBuffer256(buffer, "%s", text.c_str());
    // A cut that split a character drops it whole: only complete sequences are kept.
    const std::string cut(buffer);
    std::size_t kept = 0;
    // Steps from lead byte to lead byte. An "x" and 100 three-byte kana are cut at 255 bytes;
    // after 253 a kana needs 3 and only 2 are left, so 253 are kept.
    while (kept < cut.size()) {
        // The cast matters where char is signed: bytes from 0x80 up would otherwise arrive
        // negative.
        const std::size_t step = StringUtf8::sequenceLength(static_cast<unsigned char>(cut[kept]));
        if (step == 0 || step > cut.size() - kept) break;
        kept += step;
    }
    Formatted out;
    out.text = cut.substr(0, kept);
    out.chars = static_cast<std::int32_t>(StringUtf8(out.text.c_str()).countChars());
    return out;
}

// The text is recorded before any node is touched. The second slot is used only when asked for and
// while the first is still entering; otherwise the first is rewound and overwritten. The second is
// never rewound here.
void BtlHudMessage::showBanner(const std::string& text, std::int32_t n, bool useSecond) {
    shown.push_back(text);
    if (shown.size() > kKept) shown.erase(shown.begin());
    Banner* banner = &m_banners[0];
    if (useSecond && banner->enter != nullptr && banner->enter->playing) {
        banner = &m_banners[1];
    } else {
        btl_hud::setAnimTime(banner->enter, 0.0f);
    }
    btl_hud::play(banner->enter);
    // Banner texts are UTF-8; the text node takes code page 932.
    if (banner->text != nullptr)
        banner->text->setText(vantor::utf8ToShiftJis(text.c_str()).c_str());
    const float width = static_cast<float>(kWidthPerChar * n + kWidthMargin);
    if (banner->background != nullptr) {
        banner->background->setWidth(width);
        // position.x is the left edge: a width of 194 gives 6 - 97 = -91.
        banner->background->position.x = kCentreX - width / 2.0f;
    }
}

// Null counts as an empty text and still shows a banner, so callers that want none check first.
void BtlHudMessage::showText(const char* text, bool useSecond) {
    const Formatted f = bounded(text != nullptr ? text : "");
    showBanner(f.text, f.chars, useSecond);
}

void BtlHudMessage::showSkillName(std::int32_t skill, std::int32_t, bool useSecond) {
    const char* name = vantor::skillName(skill);
    if (!isEmpty(name)) showText(name, useSecond);
}

void BtlHudMessage::showSkillDescription(std::int32_t skill) {
    const char* description = vantor::skillDescription(skill);
    if (!isEmpty(description)) showText(description, false);
}

void BtlHudMessage::showItemName(std::int32_t itemId) {
    showText(vantor::ItemData::getItemName(itemId), false);
}

void BtlHudMessage::showItemNamePair(std::int32_t a, std::int32_t b) {
    std::string joined;
    // When the pair has no joined name the current banner stays.
    if (vantor::mixNameOfPair(a, b, joined)) showText(joined.c_str(), false);
}

void BtlHudMessage::showGathered(std::int32_t itemId) {
    const Formatted f = bounded(tagged(vantor::ItemData::getItemName(itemId), " was gathered!"));
    // The tags are counted in chars but not drawn: "Abc" gives 29 characters and is sized by 17.
    showBanner(f.text, f.chars - kColourTagChars, false);
}

void BtlHudMessage::showObtained(std::int32_t itemId) {
    const Formatted f = bounded(tagged(vantor::ItemData::getItemName(itemId), " was obtained!"));
    showBanner(f.text, f.chars - kColourTagChars, false);
}

void BtlHudMessage::showFieldActMessage(std::int32_t number) {
    const vantor::FieldEffectRecord* record = vantor::fieldEffectRecord(number);
    if (record != nullptr && !isEmpty(record->message)) showText(record->message, false);
}
