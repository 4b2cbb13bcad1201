// The field minimap: terrain, symbols, projection and the gathering-level parts.
#include "field/hud/fm_minimap.h"

#include <cstdio>
#include <string>

#include "app/framework/framework_services.h"
#include "app/framework/locks.h"
#include "app/memory/memory_allocator.h"
#include "app/modes/core/object_heap.h"
#include "camera/effect/effect_manager.h"
#include "camera/effect/ez_effect_player.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_infomation.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_hud_files.h"
#include "field/script/fm_brain.h"
#include "field/world/current_field_map.h"
#include "field/world/field_mode_link.h"
#include "sound/calls/sound_calls.h"
#include "system/files/file_faults.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"

namespace {

// Two thirds: a length of 900 in map image units becomes 600 on the panel.
constexpr float kMinimapPanelScale = 0.6666667f;
constexpr float kMinimapDegree = 0.017453292f;
constexpr float kMinimapPi = 3.14159265f;
constexpr const char* kMinimapPartNames[FMMinimap::kPartCount] = {"part01", "part02", "part03",
                                                                  "part04", "part05"};
// The order matters, as findNodes() uses the index as the column in each part's arrays and takes
// the effect position from index 2, the light group.
constexpr const char* kMinimapPartGroups[3] = {"part_off", "part_on", "part_on_light"};

// Accepts null, so the result of a lookup or of getFirstChild() can be passed in directly; the
// caller then tests the image.
vantor::UIImage* minimapImageOf(vantor::UINode* node) {
    return node != nullptr ? node->asImage() : nullptr;
}

}  // namespace

// ---- Symbols ------------------------------------------------------------------------------------

Vector4 FMMapSymbol::toPanelScale(const Vector4& v) const {
    return {v.x * kMinimapPanelScale, v.y * kMinimapPanelScale, v.z * kMinimapPanelScale,
            v.w * kMinimapPanelScale};
}

// The map is seen from above: world x becomes panel x, world z becomes panel y, and the height is
// dropped. The origin is subtracted before the panel scale and the half size after it, so they are
// in different units. With scale 0.5, origin 10 and half width 100, x = 300 gives 140, then about
// 93.3, then about -6.7.
Vector4 FMMapSymbol::project(const Vector4& world) const {
    const float s = minimap->minimapScale;
    Vector4 p{world.x * s - minimap->originX, world.z * s - minimap->originZ, 0.0f, world.w * s};
    p = toPanelScale(p);
    p.x -= minimap->halfWidth;
    p.y -= minimap->halfHeight;
    return p;
}

void FMMapSymbolCharacter::update(float /*dt*/) {
    if (node == nullptr || character == nullptr) return;
    // A hidden symbol keeps its old position. That does no harm to the display, as the position is
    // computed anew in the same call that shows it again.
    if (character->active == 0 || character->mapSymbolShown == 0) {
        node->setVisible(false);
        return;
    }
    node->setVisible(true);
    node->position = project(character->getPosition());
}

const FMIElement* FMMapSymbolCharacter::getTarget() const { return character; }

// The base class sets visibility and position first; this only adds the turn. Without a brain the
// symbol keeps its last rotation.
void FMMapSymbolPlayer::update(float dt) {
    FMMapSymbolCharacter::update(dt);
    if (node == nullptr || character == nullptr || character->brain == nullptr) return;
    // The sign is reversed and shifted by half a turn: a character rotation of 0 gives pi, and one
    // of pi gives 0.
    node->rotation.z = kMinimapPi - character->brain->getRotationValue().y;
}

// Position and rotation are set once, here, and update() touches only the visibility. project()
// reads the minimap's origin, scale and half size, so setMap() has to run before these symbols are
// made.
FMMapSymbolGimmick::FMMapSymbolGimmick(FMMinimap* owner, vantor::UINode* symbolNode,
                                       FMGimmick* followed)
    : FMMapSymbol(owner, symbolNode), gimmick(followed) {
    if (node == nullptr || gimmick == nullptr) return;
    node->position = project(gimmick->position);
    if (gimmick->placement != nullptr)
        node->rotation.z = gimmick->placement->rotation * kMinimapDegree;
}

void FMMapSymbolGimmick::update(float /*dt*/) {
    if (node != nullptr && gimmick != nullptr) node->setVisible(gimmick->isActive());
}

const FMIElement* FMMapSymbolGimmick::getTarget() const { return gimmick; }

// ---- The panel ----------------------------------------------------------------------------------

FMMinimap::FMMinimap() {
    // m_layoutHeap is filled in here and handed back in the destructor, so the layout is released
    // to the heap it came from.
    layout = vantor::defaultHeapNew<vantor::UIDataBase>(m_layoutHeap);
    if (layout != nullptr) {
        // A failed load is reported but doesn't stop construction: the layout object stays, and
        // nodes that can't be found are left null for the other methods to check.
        if (!layout->load(kLayoutPath)) {
            vantor::reportUnreadableFile("field minimap layout",
                                         (std::string("ROOT:") + kLayoutPath).c_str());
        } else {
            checkFieldHudStyle(layout);
            reportBlankHudImages(layout->getRoot());
        }
        layout->updateTransforms();
        findNodes();
    }
}

FMMinimap::~FMMinimap() {
    // Symbols go first, because removing their nodes needs the layout. The effect player goes
    // before the manager it was attached to, and the layout is unloaded before its memory is
    // returned.
    clearSymbols();
    vantor::deleteObject(effectPlayer);
    vantor::deleteObject(effectManager);
    if (layout != nullptr) layout->unload();
    vantor::defaultHeapDestroy(layout, m_layoutHeap);
}

// The caller makes sure the layout exists. Any node may be missing from it, so the pointers
// gathered here are tested wherever they are used.
void FMMinimap::findNodes() {
    vantor::UINode* root = layout->getRoot();
    if (root == nullptr) return;
    m_terrain = root->findNode("terrain");
    m_terrainImage = minimapImageOf(root->findNode("terrain_img"));
    m_background = minimapImageOf(root->findNode("map_bg"));
    m_minimapNode = root->findNode("minimap");
    m_playerPattern = root->findNode("icon_player");
    m_monsterPattern = root->findNode("icon_monster");
    m_npcPattern = root->findNode("icon_npc");
    m_shopPattern = root->findNode("icon_shop");
    m_fieldChangePattern = root->findNode("icon_fm_change");
    m_worldChangePattern = root->findNode("icon_wm_change");
    m_collectPattern = root->findNode("icon_collect");
    m_boxPattern = root->findNode("icon_box");
    for (int g = 0; g < 3; ++g) {
        vantor::UINode* group = root->findNode(kMinimapPartGroups[g]);
        if (group == nullptr) continue;
        if (g == 2) m_effectPosition = group->findNode("eff_pos");
        for (int i = 0; i < kPartCount; ++i) {
            Part& part = m_parts[i];
            part.image[g] = minimapImageOf(group->findNode(kMinimapPartNames[i]));
            char path[32];
            // The longest path, such as part01/anim_ctrl, has 16 characters, so the buffer of 32
            // has room for it and its terminator.
            std::snprintf(path, sizeof path, "%s/anim_ctrl", kMinimapPartNames[i]);
            vantor::UINode* control = group->findNode(path, vantor::UI_KIND_ANIM_CTRL);
            part.control[g] = control != nullptr ? control->asAnimCtrl() : nullptr;
        }
    }
}

void FMMinimap::loadEffects() {
    calls.add("loadEffects");
    // Made here rather than with the panel: the manager's lock belongs to the graphics system,
    // which must outlive it.
    if (effectManager == nullptr) effectManager = vantor::newObject<EffectManager>();
    if (effectPlayer == nullptr) effectPlayer = vantor::newObject<EzEffectPlayer>();
    if (effectPlayer == nullptr) return;
    effectPlayer->attachEffectManager(effectManager);
    effectPlayer->load(kEffectPath);
    effectPlayer->clearInstances();
}

void FMMinimap::setShown(bool on) {
    const std::int32_t map = getCurrentFieldMapId();
    // Map 0 and maps 10 to 15 have no minimap: on map 12 a request to show still gives 0, on map 9
    // it gives 1. The map is looked at only in this call, so after a change of map the method has
    // to be called again.
    const bool hiddenMap = map == 0 || (map >= 10 && map <= 15);
    shown = on && !hiddenMap ? 1 : 0;
}

void FMMinimap::setMap(std::int32_t index) {
    calls.add("setMap " + std::to_string(index));
    // A bad index or a mode that is quitting leaves the previous map in place, mapIndex included.
    if (fieldModeLink().isQuitting() || index < 0 || index >= kMapCount) return;
    mapIndex = index;
    if (m_terrainImage != nullptr) {
        m_terrainImage->setImageNo(index, true);
        reportBlankHudImages(m_terrainImage);
        // Read after the image number is set, as the size is that of the new picture. project()
        // uses these halves too, so symbols and terrain share one centre.
        halfWidth = m_terrainImage->getWidth() * 0.5f;
        halfHeight = m_terrainImage->getHeight() * 0.5f;
    }
    if (m_terrain != nullptr) {
        if (m_background != nullptr) {
            // The terrain node goes to the middle of the background, and the image is then shifted
            // back by half its size: one 400 wide gets x = -200. The node thus lies at the
            // picture's centre, and the rotation set below turns the map about it.
            m_terrain->position.x = m_background->getWidth() * 0.5f;
            m_terrain->position.y = m_background->getHeight() * 0.5f;
        }
        m_terrain->setVisible(true);
    }
    if (m_terrainImage != nullptr) {
        m_terrainImage->position.x = -halfWidth;
        m_terrainImage->position.y = -halfHeight;
    }
    const FMDataInfomation* table = FMDataInfomation::instance();
    const FMMapEntryRow* entry = table != nullptr ? table->getMapEntry(index) : nullptr;
    // Without a table row the new picture is shown, but origin, scale and rotation keep their
    // earlier values.
    if (entry == nullptr) return;
    originX = entry->minimapOffset[0];
    originZ = entry->minimapOffset[1];
    // The table holds the scale in hundredths, so 50 becomes 0.5.
    minimapScale = entry->minimapScale * 0.01f;
    if (m_terrain != nullptr) m_terrain->rotation.z = entry->minimapRotation * kMinimapDegree;
}

void FMMinimap::clearSymbols() {
    calls.add("clearSymbols");
    for (FMMapSymbol* symbol : symbols) {
        // The node belongs to the layout and is removed through it. This comes before the symbol
        // is deleted, because the pointer is read from the symbol.
        if (layout != nullptr && symbol->node != nullptr) layout->deleteNode(symbol->node);
        vantor::deleteObject(symbol);
    }
    symbols.clear();
}

vantor::UINode* FMMinimap::cloneSymbol(vantor::UINode* pattern) {
    if (layout == nullptr || pattern == nullptr || m_terrain == nullptr) return nullptr;
    // The copy hangs under the terrain node, so it moves and turns with the map, and its position
    // is relative to the map's centre.
    vantor::UINode* node = layout->cloneTree(pattern, m_terrain);
    if (node == nullptr) return nullptr;
    if (vantor::UIImage* image = minimapImageOf(node->getFirstChild())) {
        // Centres the picture on the node, so the projected point falls in its middle: an icon 24
        // wide gets x = -12.
        image->position.x = -image->getWidth() * 0.5f;
        image->position.y = -image->getHeight() * 0.5f;
        image->position.z = -0.0f;
        image->position.w = 0.0f;
    }
    return node;
}

void FMMinimap::addSymbol(FMMapSymbol* symbol) {
    if (symbol == nullptr) return;
    // From here the list owns the symbol; clearSymbols() or removeSymbolOf() deletes it.
    symbols.push_back(symbol);
}

// Appends to the list without emptying it, so a rebuild needs clearSymbols() first or every symbol
// would appear twice.
void FMMinimap::buildSymbols() {
    calls.add("buildSymbols");
    if (FMGimmickCore* gimmicks = FMGimmickCore::instance()) {
        for (FMGimmick* gimmick : gimmicks->activeList()) {
            if (gimmick == nullptr) continue;
            vantor::UINode* pattern = nullptr;
            // Action types without a case leave the pattern null. cloneSymbol() then returns null
            // and the gimmick gets no symbol.
            switch (gimmick->getActionType()) {
                case 2:
                case 5:
                case 41:
                    pattern = m_fieldChangePattern;
                    break;
                case 4:
                case 7:
                case 42:
                    pattern = m_worldChangePattern;
                    break;
                case 21:
                case 26:
                case 36:
                    pattern = m_collectPattern;
                    break;
                case 39:
                case 40:
                    pattern = m_boxPattern;
                    break;
                default:
                    break;
            }
            if (vantor::UINode* node = cloneSymbol(pattern))
                addSymbol(vantor::newObject<FMMapSymbolGimmick>(this, node, gimmick));
        }
    }
    FMCharacterCore* characters = FMCharacterCore::instance();
    if (characters == nullptr) return;
    for (FMNpc* person : characters->people) {
        if (person == nullptr || person->placement == nullptr) continue;
        const std::int32_t talkKind = person->placement->eCallTag;
        // Tags 0 to 8 get the shop icon; -1 or 9, for example, falls to the plain one.
        vantor::UINode* pattern = talkKind >= 0 && talkKind <= 8 ? m_shopPattern : m_npcPattern;
        if (vantor::UINode* node = cloneSymbol(pattern))
            addSymbol(vantor::newObject<FMMapSymbolCharacter>(this, node, person));
    }
    for (FMEnemy* enemy : characters->enemies) {
        if (enemy == nullptr) continue;
        if (vantor::UINode* node = cloneSymbol(m_monsterPattern))
            addSymbol(vantor::newObject<FMMapSymbolCharacter>(this, node, enemy));
    }
    if (FMPlayer* player = characters->getPlayer()) {
        if (vantor::UINode* node = cloneSymbol(m_playerPattern))
            addSymbol(vantor::newObject<FMMapSymbolPlayer>(this, node, player));
    }
}

void FMMinimap::update(float dt) {
    // While the panel is hidden, symbols, layout animations and effects all stand still and go on
    // from there when it is shown again.
    if (shown == 0) return;
    for (FMMapSymbol* symbol : symbols) {
        symbol->update(dt);
        static_cast<void>(symbol->getTarget());
    }
    if (layout != nullptr) layout->animate(dt);
    if (effectPlayer != nullptr) effectPlayer->update(dt);
}

void FMMinimap::draw() {
    if (shown == 0) return;
    if (layout != nullptr) layout->render(false);
    if (effectPlayer != nullptr) effectPlayer->draw(vantor::getGraphicsDevice());
}

// Unlike update() and draw(), this also works while the panel is hidden.
void FMMinimap::updateTransforms() {
    if (layout != nullptr) layout->updateTransforms();
}

// The symbols hold plain pointers that update() reads each frame, so this has to be called before
// the target is deleted. Targets are matched by address, and only the first match is removed.
void FMMinimap::removeSymbolOf(const FMIElement* target) {
    if (target == nullptr) return;
    for (auto it = symbols.begin(); it != symbols.end(); ++it) {
        if ((*it)->getTarget() != target) continue;
        calls.add("removeSymbolOf");
        // The pointer is copied out before erase(), which makes the iterator invalid. For the same
        // reason the method returns at once instead of continuing the loop.
        FMMapSymbol* symbol = *it;
        symbols.erase(it);
        if (layout != nullptr && symbol->node != nullptr) layout->deleteNode(symbol->node);
        vantor::deleteObject(symbol);
        return;
    }
}

void FMMinimap::lightCollectPart(std::int32_t index, bool reverse) {
    // Recorded before the range check, so a call with a bad index shows up in the list too.
    calls.add("lightCollectPart " + std::to_string(index) + (reverse ? " 1" : " 0"));
    if (index < 0 || index >= kPartCount) return;
    Part& part = m_parts[index];
    for (vantor::UIImage* image : part.image) {
        if (image != nullptr) image->setVisible(true);
    }
    if (!reverse && m_minimapNode != nullptr) {
        // The effect is placed at a world position, so the transforms are brought up to date
        // first; otherwise it could play where the node was before.
        m_minimapNode->updateWorldTransform(true);
        if (m_effectPosition != nullptr && effectPlayer != nullptr)
            effectPlayer->play(0, m_effectPosition->getWorldPosition(), 1.0f, 0.0f,
                               {0.0f, 0.0f, 0.0f, 0.0f});
        // Part 0 lights up without the sound, and in reverse there is neither sound nor effect.
        if (index != 0) playSe(kPartSe);
    }
    for (vantor::UIAnimCtrl* control : part.control) {
        if (control == nullptr) continue;
        // The direction is set before rewind() and play(), so both run with the new value.
        control->reverse = reverse;
        control->rewind();
        control->play(true);
    }
}
