// The item detail window's pages: what the upper block and each lower page write into the
// layout. Every page works on nodes found by name and keeps nothing of its own.
#include <cstdio>
#include <string>
#include <vector>

#include "app/memory/text.h"
#include "data/items/item_box.h"
#include "data/items/item_builtin_tables.h"
#include "data/items/item_data.h"
#include "data/party/party_member.h"
#include "save/state/party_accessors.h"
#include "save/state/user_data_knowledge.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"
#include "widgets/choice/string_utf8.h"
#include "widgets/items/item_info.h"
#include "widgets/widget_event_services.h"

namespace {

// Counted in characters, not bytes: names are UTF-8, where one character can take several bytes.
constexpr std::size_t kNameLineChars = 10;
// From this knowledge on, the picture is no longer tinted.
constexpr std::int32_t kFullKnowledge = 10;
constexpr std::int32_t kPartyPictures = 9;
// Replaces picture 0 of member 0 when that member wears something other than the default costume.
constexpr std::int32_t kCostumePicture = 16;
constexpr std::int32_t kListedRecipes = 6;
constexpr std::int32_t kShapeCells = 9;
constexpr std::int32_t kStrengthenMarks = 6;

// Graphics changes of traits.
constexpr std::int32_t kChangePartsKira = 1;
// Shown through the node "parts_feather", see fillPicture().
constexpr std::int32_t kChangePartsNimble = 3;
constexpr std::int32_t kChangeColorRed = 5;
constexpr std::int32_t kChangeColorRainbow = 6;
constexpr std::int32_t kChangeTremble = 7;

constexpr const char* kEffectTexts[4] = {"text_kouka1", "text_kouka2", "text_kouka3",
                                         "text_kouka4"};
constexpr const char* kTraitTexts[3] = {"text_toku1", "text_toku2", "text_toku3"};
// showDownside() takes an index into this table, so index 0 is "downside1" and each number in a
// node name is one higher than its index.
constexpr const char* kDownsides[4] = {"downside1", "downside2", "downside3", "downside4"};
// The position in this table is the parameter number passed to equipParam(), so the order must
// match that numbering.
constexpr const char* kParamTexts[8] = {"text_param_hp",      "text_param_mp",     "text_param_lp",
                                        "text_param_atk",     "text_param_def",    "text_param_spd",
                                        "text_param_dmg_min", "text_param_dmg_max"};
// Damage has one mark here, while kParamTexts has separate texts for its minimum and maximum; the
// two tables cannot share an index past 5.
constexpr const char* kRaiseMarks[ItemInfo::kRaiseCount] = {
    "up_param_hp",  "up_param_mp",  "up_param_lp", "up_param_atk",
    "up_param_def", "up_param_spd", "up_param_dmg"};
// Runs parallel to kRaiseMarks: each text is looked up inside the mark with the same index.
constexpr const char* kRaiseTexts[ItemInfo::kRaiseCount] = {
    "text_up_param_hp",  "text_up_param_mp",  "text_up_param_lp", "text_up_param_atk",
    "text_up_param_def", "text_up_param_spd", "text_up_param_dmg"};

// A null start gives null, so lookups can be chained from root() without a check at each level.
// The other helpers here build on this, and a node that the layout lacks is passed over.
vantor::UINode* findIn(vantor::UINode* from, const char* path) {
    return from != nullptr ? from->findNode(path) : nullptr;
}

vantor::UIImage* imageIn(vantor::UINode* from, const char* path) {
    vantor::UINode* node = findIn(from, path);
    return node != nullptr ? node->asImage() : nullptr;
}

void setShown(vantor::UINode* node, bool visible) {
    if (node != nullptr) node->setVisible(visible);
}

void setShown(vantor::UINode* from, const char* path, bool visible) {
    setShown(findIn(from, path), visible);
}

// Code page 932 text.
void setText(vantor::UINode* from, const char* path, const char* text) {
    if (vantor::UIText* node = from != nullptr ? vantor::UINode::findText(from, path) : nullptr)
        node->setText(text != nullptr ? text : "");
}

// Text of the item tables (UTF-8; null reads as empty) into a text node.
void setDataText(vantor::UINode* from, const char* path, const char* utf8) {
    // The converted string is a temporary that lives until setText() returns, so its pointer is
    // valid for the whole call.
    setText(from, path, vantor::utf8ToShiftJis(utf8 != nullptr ? utf8 : "").c_str());
}

void setDataText(vantor::UINode* from, const char* path, const std::string& utf8) {
    setDataText(from, path, utf8.c_str());
}

void setNumberText(vantor::UINode* from, const char* path, std::int32_t value) {
    char text[16];
    // The longest value, -2147483648, takes 11 characters and the terminator, which fits in 16
    // bytes.
    std::snprintf(text, sizeof text, "%d", value);
    setText(from, path, text);
}

void setImageNo(vantor::UINode* from, const char* path, std::int32_t number, bool resize) {
    if (vantor::UIImage* image = imageIn(from, path)) image->setImageNo(number, resize);
}

// Red is the lowest byte and alpha the highest: kUnknownTint 0xFF58718B gives r 0x8B, g 0x71, b
// 0x58, a 0xFF. Unlike the helpers above it does not check node, so the caller must.
void setColorWord(vantor::UINode* node, std::uint32_t word) {
    node->color.r = static_cast<std::uint8_t>(word);
    node->color.g = static_cast<std::uint8_t>(word >> 8);
    node->color.b = static_cast<std::uint8_t>(word >> 16);
    node->color.a = static_cast<std::uint8_t>(word >> 24);
}

// The trait's name in code page 932.
std::string traitName(std::int32_t trait) {
    const char* name = vantor::ItemData::getTraitName(trait);
    return vantor::utf8ToShiftJis(name != nullptr ? name : "");
}

std::int32_t traitKnowledge(std::int32_t trait) {
    // A trait outside the table counts as unknown, which also keeps the index below in range.
    if (trait < 0 || trait >= kKnowledgeTraits) return 0;
    return userDataKnowledge().potential[trait];
}

std::int32_t itemKnowledge(std::int32_t item) {
    // Same rule as for traits: an id outside the table, such as the negative one of an empty
    // window, has knowledge 0.
    if (item < 0 || item >= kKnowledgeItems) return 0;
    return userDataKnowledge().item[item];
}

// The kind icon's picture; -1 hides it.
std::int32_t kindIcon(std::int32_t kind) {
    switch (kind) {
        case 0:
            return 5;
        case 2:
        case 3:
        case 4:
        case 12:
            return 0;
        case 5:
            return 4;
        case 10:
            return 1;
        case 11:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

void ItemInfo::showDownside(std::int32_t shown) {
    vantor::UINode* r = root();
    // At most one block stays visible; an index outside 0 to 3 would hide all four.
    for (std::int32_t i = 0; i < 4; ++i) setShown(r, kDownsides[i], i == shown);
}

// ---- upper block ----

void ItemInfo::fillHeader() {
    const vantor::ItemRecord* record = vantor::ItemData::getItem(m_item.itemId);
    vantor::UINode* upside = findIn(root(), "upside");
    // Without a record or the upper block nothing is written, and the nodes keep what they last
    // showed.
    if (record == nullptr || upside == nullptr) return;
    setImageNo(upside, "mat_color", m_item.getColor(), true);
    setNumberText(upside, "lv", record->level);
    if (vantor::UINode* cells = findIn(upside, "block_bg")) {
        // Cell 0 is tested against bit 15 and each further cell against the next lower bit, down
        // to 0x0080 for cell 8. A mask of 0xC000 shows cells 0 and 1 and hides the other seven.
        for (std::int32_t i = 0; i < kShapeCells; ++i)
            setShown(cells->getChildAt(i), (m_item.shapeMask & (0x8000u >> i)) != 0);
    }
    setDataText(upside, "size_name", m_item.getSizeName());
    fillNameLines(upside);
    fillPicture(upside);
    setNumberText(upside, "text_quality_number", static_cast<std::int32_t>(m_item.quality));
    setDataText(upside, "text_quality_name", m_item.getQualityName());
    if (vantor::UIText* uses = vantor::UINode::findText(upside, "item_use"))
        uses->setNumber(m_item.uses);
    const std::int32_t useType = vantor::ItemData::getItemUseType(m_item.itemId);
    // These four use types hide the background of the use count; the number itself is written
    // either way.
    setShown(upside, "item_use_bg", useType != 2 && useType != 6 && useType != 8 && useType != 9);
    // The pictures run against the rank: rank 5 takes picture 0 and rank 1 takes picture 4.
    setImageNo(upside, "rarity", 5 - m_item.rank(), true);
    // Quality number and quality name were both filled above; holding this item decides which one
    // is seen, so exactly one of the two is switched on.
    const bool numbers = vantor::itemContainer().hasItemId(kQualityNumberItem);
    setShown(upside, "text_quality_number", numbers);
    setShown(upside, "text_quality_name", !numbers);
}

void ItemInfo::fillNameLines(vantor::UINode* upside) {
    // A negative id means the item has no prefix or no suffix, which then counts as 0 characters.
    const std::string prefix = m_item.namePrefix >= 0 ? m_item.getNamePrefix() : "";
    const std::string suffix = m_item.nameSuffix >= 0 ? m_item.getNameSuffix() : "";
    const std::string name = vantor::ItemData::getItemName(m_item.itemId);
    const std::size_t p = StringUtf8(prefix.c_str()).countChars();
    const std::size_t s = StringUtf8(suffix.c_str()).countChars();
    const std::size_t n = StringUtf8(name.c_str()).countChars();
    std::string lines[3];
    // Lines fill from the bottom, and the item's own name is always in lines[2]. The cases are
    // tried from the fewest lines to the most. With lengths for prefix, suffix and name: 3, 3, 4
    // make 10 and fit on one line; 4, 4, 5 put prefix and suffix together above the name; 6, 5, 5
    // put the prefix above suffix and name; 6, 6, 5 take three lines.
    if (p + s == 0) {
        lines[2] = name;
    } else if (p + s + n <= kNameLineChars) {
        lines[2] = prefix + suffix + name;
    } else if (p + s <= kNameLineChars) {
        lines[1] = prefix + suffix;
        // Reached only when prefix and suffix together are too long for one line, so what is left
        // to decide is whether the suffix fits beside the name. A single part longer than the
        // limit is not cut.
        lines[2] = name;
    } else if (s + n > kNameLineChars) {
        lines[0] = prefix;
        lines[1] = suffix;
        lines[2] = name;
    } else {
        lines[1] = prefix;
        lines[2] = suffix + name;
    }
    vantor::UINode* group = findIn(upside, "item_name_group");
    if (group == nullptr) return;
    static constexpr const char* kLines[3] = {"name0", "name1", "name2"};
    for (int i = 0; i < 3; ++i) {
        vantor::UINode* line = findIn(group, kLines[i]);
        // Only the two upper lines are hidden when empty. The bottom one carries the name and its
        // visibility is never touched here.
        if (i < 2) setShown(line, !lines[i].empty());
        // Empty lines are written too, so no text of the previous item stays in a hidden line.
        setDataText(line, "item_name", lines[i]);
    }
    const std::int32_t icon = kindIcon(vantor::ItemData::getItemBase(m_item.itemId));
    if (icon >= 0) setImageNo(group, "icon", icon, true);
    // A kind without an icon keeps the old picture number in the node, so hiding it is what
    // removes the previous item's icon.
    setShown(group, "icon", icon >= 0);
}

void ItemInfo::fillPicture(vantor::UINode* upside) {
    vantor::UINode* group = findIn(upside, "item_graphic_group");
    if (group == nullptr) return;
    const vantor::ItemRecord* record = vantor::ItemData::getItem(m_item.itemId);
    // An id without a record falls back to picture 0.
    const std::int32_t picture = record != nullptr ? record->ImageNo : 0;
    vantor::UIImage* image = imageIn(group, "item_image");
    if (image != nullptr) image->setImageNo(picture, true);
    // The mask takes the same picture number as the image, so both must change together.
    setImageNo(group, "item_mask", picture, true);
    if (image != nullptr) {
        // Both conditions are needed: the owner has asked for tinting and the player's knowledge
        // is still below 10. With tintUnknown off, the picture is plain whatever the knowledge.
        const bool tint = tintUnknown && itemKnowledge(m_item.itemId) < kFullKnowledge;
        setColorWord(image, tint ? kUnknownTint : kPlainTint);
        // The parameters are read, changed in one flag and written back, so the other settings of
        // the image are kept.
        vantor::UIImageParams params = image->getImageParams();
        params.maskFlag = tint;
        image->setImageParams(params);
        const std::int32_t size = m_item.getSize();
        // Size 5 and above is drawn at full scale, sizes 1 to 4 at 0.6, and 0 or less at 0.24.
        const float scale = size > 4 ? 1.0f : size >= 1 ? 0.6f : 0.24f;
        image->scale.x = scale;
        image->scale.y = scale;
        image->scale.z = scale;
    }

    vantor::UINode* kira = findIn(group, "parts_kira");
    vantor::UINode* feather = findIn(group, "parts_feather");
    vantor::UINode* rainbow = findIn(group, "color_rainbow");
    vantor::UINode* red = findIn(group, "color_red");
    // The same nodes serve one item after another, so all four decorations are switched off before
    // those of this item are switched on.
    setShown(kira, false);
    setShown(feather, false);
    setShown(rainbow, false);
    setShown(red, false);
    vantor::UINode* trembleNode = findIn(group, "behavior_tremble");
    vantor::UIAnimCtrl* tremble = trembleNode != nullptr ? trembleNode->asAnimCtrl() : nullptr;
    if (tremble != nullptr) {
        // Stops and rewinds the shake, so a still item does not keep the previous one's movement
        // or a tilt from the middle of it.
        tremble->playing = false;
        tremble->rewind();
    }
    bool partsShown = false;
    bool colourShown = false;
    bool trembling = false;
    std::vector<std::int32_t> changes;
    m_item.collectChangeGraphics(changes);
    // Parts, colour and trembling are three separate groups, and the first change of each group
    // wins. The list 3, 1, 6, 5 shows the feather and the rainbow; the later 1 and 5 are ignored.
    for (const std::int32_t change : changes) {
        switch (change) {
            case kChangePartsKira:
            case kChangePartsNimble:
                if (!partsShown) {
                    partsShown = true;
                    setShown(change == kChangePartsKira ? kira : feather, true);
                }
                break;
            case kChangeColorRed:
            case kChangeColorRainbow:
                if (!colourShown) {
                    colourShown = true;
                    setShown(change == kChangeColorRed ? red : rainbow, true);
                }
                break;
            case kChangeTremble:
                if (!trembling) {
                    trembling = true;
                    if (tremble != nullptr) tremble->play(true);
                }
                break;
            default:
                break;
        }
    }
}

// ---- lower pages ----

void ItemInfo::fillEffectsPage() {
    showDownside(0);
    if (m_item.itemId < 0) return;
    vantor::UINode* page = findIn(root(), "downside1");
    const bool marked = m_item.mark != 0;
    for (std::int32_t n = 0; n < 4; ++n) {
        const std::int32_t effect = m_item.nthEffect(n);
        // Empty slots are cleared, not skipped, or the previous item's effect would stay on the
        // page.
        if (effect < 0) {
            setText(page, kEffectTexts[n], "");
        } else if (marked) {
            setText(page, kEffectTexts[n], kMaskedText);
        } else {
            setDataText(page, kEffectTexts[n], vantor::ItemData::getEffectName(effect));
        }
    }
    for (std::int32_t i = 0; i < 3; ++i) {
        const std::int32_t trait = m_item.traits[i];
        vantor::UIText* text =
            page != nullptr ? vantor::UINode::findText(page, kTraitTexts[i]) : nullptr;
        if (text == nullptr) continue;
        if (trait < 0) {
            text->setText("");
        } else if (marked && traitKnowledge(trait) < 1) {
            text->setText(kMaskedText);
        } else {
            text->setText(traitName(trait).c_str());
            text->setColorComponent(3, 255);
        }
    }
}

void ItemInfo::fillCategoryList(vantor::UINode* downside3) {
    vantor::UINode* list = findIn(downside3, "category_2/list");
    if (list == nullptr) return;
    std::vector<std::int32_t> categories;
    m_item.collectCategories(categories);
    std::int32_t k = 0;
    // The rows are whatever children the layout's list has, and k counts along with them, also
    // past the continue. With 2 categories and 4 rows, rows 0 and 1 are filled and 2 and 3 hidden;
    // categories beyond the last row are not shown.
    for (vantor::UINode* row = list->getFirstChild(); row != nullptr;
         row = row->getNextSibling(), ++k) {
        if (k >= static_cast<std::int32_t>(categories.size())) {
            row->setVisible(false);
            continue;
        }
        const std::int32_t category = categories[static_cast<std::size_t>(k)];
        setDataText(row, "text_category", vantor::itemCategoryName(category));
        // The point shown belongs to this item and category, so it is asked from the item and not
        // from the category tables.
        if (vantor::UIText* point = vantor::UINode::findText(row, "text_category_point"))
            point->setNumber(m_item.categoryValue(category));
        setImageNo(row, "category_image", vantor::itemCategoryOrder(category), false);
        row->setVisible(true);
    }
}

void ItemInfo::fillCategoryPage() {
    const vantor::ItemRecord* record = vantor::ItemData::getItem(m_item.itemId);
    // Checked before showDownside(), so an item without a record leaves the visible block
    // unchanged.
    if (record == nullptr) return;
    showDownside(2);
    vantor::UINode* page = findIn(root(), "downside3");
    fillCategoryList(page);

    vantor::UINode* chara = findIn(page, "equip_chara");
    bool any = false;
    // The party block appears when at least one of the nine can equip the item; otherwise it is
    // hidden as a whole and its pictures are not updated.
    for (std::int32_t i = 0; i < kPartyPictures; ++i) any = any || record->equippableBy(i);
    setShown(chara, any);
    if (!any || chara == nullptr) return;
    std::vector<vantor::PartyMember*> joined;
    collectJoinedPartyMembers(joined);
    for (std::int32_t i = 0; i < kPartyPictures; ++i) {
        char name[24];
        // Gives "chara00" to "chara08", the names the layout uses.
        std::snprintf(name, sizeof name, "chara%02d", i);
        vantor::UINode* member = findIn(chara, name);
        if (member == nullptr) continue;
        // Two separate questions decide a member's look: having joined makes the picture visible,
        // and being able to equip the item adds the "on" picture. A member who joined but cannot
        // equip it shows only "off".
        bool hasJoined = false;
        for (const vantor::PartyMember* m : joined)
            hasJoined = hasJoined || (m != nullptr && m->getIndex() == i);
        member->setVisible(hasJoined);
        std::int32_t picture = i;
        if (i == 0 && !widgetEventServices().isWearingDefaultCostume(0)) picture = kCostumePicture;
        // "off" and "on" get the same number, so the costume choice applies to both states.
        setImageNo(member, "off", picture, false);
        setImageNo(member, "on", picture, false);
        setShown(member, "on", record->equippableBy(i));
    }
}

void ItemInfo::fillEquipPage() {
    const vantor::ItemRecord* record = vantor::ItemData::getItem(m_item.itemId);
    if (record == nullptr) return;
    // Index 1 is the node "downside2", which is filled below.
    showDownside(1);
    vantor::UINode* page = findIn(root(), "downside2");
    for (std::int32_t i = 0; i < 8; ++i)
        setNumberText(page, kParamTexts[i], m_item.equipParam(i, 0));
    vantor::UINode* frames = findIn(page, "frame");
    vantor::UINode* icons = findIn(page, "icon");
    for (std::int32_t i = 0; i < kStrengthenMarks; ++i) {
        // Frames show how many strengthenings the item's record allows, icons how many this item
        // has received. With 3 allowed and 1 done, three frames and one icon are visible. Both
        // rows stop at six marks.
        if (frames != nullptr) setShown(frames->getChildAt(i), i < record->strengthening);
        if (icons != nullptr) setShown(icons->getChildAt(i), i < m_item.strengthenCount);
    }
}

void ItemInfo::fillRecipePage() {
    const vantor::ItemBookRecord* book =
        vantor::ItemData::getBook(vantor::ItemData::findBookByItem(m_item.itemId));
    // An item for which no book is found leaves the lower block as it was.
    if (book == nullptr) return;
    showDownside(3);
    // Looked up from the root, not from "downside4", so the name has to be unique in the layout.
    vantor::UINode* rows = findIn(root(), "recipe_text");
    if (rows == nullptr) return;
    for (std::int32_t i = 0; i < kListedRecipes; ++i) {
        vantor::UINode* row = rows->getChildAt(i);
        if (row == nullptr) continue;
        const std::int32_t listed = book->item(i);
        // A negative entry hides its row, but the loop goes on, so a gap in the book's list does
        // not hide the entries after it.
        if (listed < 0) {
            row->setVisible(false);
            continue;
        }
        row->setVisible(true);
        const vantor::ItemRecord* record = vantor::ItemData::getItem(listed);
        // The name is written even without a record; only the picture falls back to 0.
        setImageNo(row, "image_item", record != nullptr ? record->ImageNo : 0, false);
        setDataText(row, "text_recipe", vantor::ItemData::getItemName(listed));
    }
}

void ItemInfo::fillCombinedPage() {
    if (m_item.itemId < 0 || vantor::ItemData::getItem(m_item.itemId) == nullptr) return;
    vantor::UINode* r = root();
    // showDownside() cannot be used here because it leaves one block visible, and this page needs
    // "downside1" for the traits and "downside3" for the categories at once.
    setShown(r, "downside2", false);
    setShown(r, "downside4", false);
    vantor::UINode* effects = findIn(r, "downside1");
    setShown(effects, true);
    // Only the traits of this block belong to the combined page, so its effects part is hidden.
    setShown(effects, "effect_1", false);
    vantor::UINode* categories = findIn(r, "downside3");
    setShown(categories, true);
    // The category list is shared with the category page, but the party pictures are left out.
    setShown(categories, "equip_chara", false);
    fillCategoryList(categories);
    for (std::int32_t i = 0; i < 3; ++i) {
        const std::int32_t trait = m_item.traits[i];
        vantor::UIText* text =
            effects != nullptr ? vantor::UINode::findText(effects, kTraitTexts[i]) : nullptr;
        if (text == nullptr) continue;
        // Stricter than the effects page: on a marked item every filled trait slot is masked,
        // whether or not the player knows the trait.
        if (trait < 0) {
            text->setText("");
        } else if (m_item.mark != 0) {
            text->setText(kMaskedText);
        } else {
            text->setText(traitName(trait).c_str());
            text->setColorComponent(3, 255);
        }
    }
}

// ---- raise marks ----

void ItemInfo::showParamRaises(const std::int32_t raises[kRaiseCount]) {
    // Writes to the layout directly, without m_dirty. rebuild() does not touch these marks, so
    // they stay as set here until the next call or hideParamRaises(). raises must point to seven
    // values, since all of them are read.
    vantor::UINode* page = findIn(root(), "downside2");
    for (int i = 0; i < kRaiseCount; ++i) {
        vantor::UINode* mark = findIn(page, kRaiseMarks[i]);
        // Zero and negative raises hide the mark, so the values 2, 0, -1 show a mark for hp and
        // none for mp and lp. The text of a hidden mark keeps its old number.
        if (raises[i] < 1) {
            setShown(mark, false);
            continue;
        }
        setShown(mark, true);
        if (vantor::UIText* text =
                mark != nullptr ? vantor::UINode::findText(mark, kRaiseTexts[i]) : nullptr)
            text->setNumber(raises[i]);
    }
}

// Has the same effect on visibility as showParamRaises() with seven zeros.
void ItemInfo::hideParamRaises() {
    vantor::UINode* page = findIn(root(), "downside2");
    for (const char* mark : kRaiseMarks) setShown(page, mark, false);
}
