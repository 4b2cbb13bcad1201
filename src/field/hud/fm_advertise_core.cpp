// The field HUD manager: layouts and elements, the per-frame passes, the registries and the
// map-name banner.
#include "field/hud/fm_advertise_core.h"

#include <cmath>
#include <string>

#include "app/modes/core/object_heap.h"
#include "camera/camera/camera.h"
#include "event/script/event_runner.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/data/fm_data_infomation.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_change_info.h"
#include "field/hud/fm_hud_files.h"
#include "field/hud/fm_icon.h"
#include "field/hud/fm_item_log.h"
#include "field/hud/fm_marquee.h"
#include "field/hud/fm_progress_notice.h"
#include "field/hud/fm_squad_status.h"
#include "field/hud/fm_tweet_log.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "gfx/collision/shape/collision_shape.h"
#include "gfx/collision/shape/frustum.h"
#include "system/files/file_faults.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"
#include "widgets/screen/button_help.h"

namespace {

// The character, enemy and prompt icons take their place through hudScreenPoint with this one
// kind, so changing it moves all three. Gimmick icons project the gimmick's own position instead.
constexpr std::int32_t kHudAnchorKind = 4;
// The lowest projected z at which characterIconPass keeps an icon on: -1.0 itself still counts as
// on, -1.01 switches the icon off. The prompt icon is not tested against it.
constexpr float kHudDepthLimit = -1.0f;
// Top state types during which the logs rest: the encounter and the forced encounter.
constexpr std::int32_t kHudEncounterState = 7;
constexpr std::int32_t kHudForcedEncounterState = 22;
// initialize writes the whole position of retry_win over the one from the layout file, so editing
// that node's place in the XML has no effect.
constexpr float kHudRetryX = -330.0f;
constexpr float kHudRetryY = 180.0f;

// Takes the pointer by reference so that the owner's own member or map value becomes null.
// finalize relies on this, as it runs again from initialize and from the destructor.
template <class T>
void deleteHudObject(T*& p) {
    vantor::deleteObject(p);
    p = nullptr;
}

// The field camera when it is there and its controller is ready; else null.
Camera* readyFieldCamera() {
    // The field camera may be absent, may hold no camera yet, or may hold one whose controller is
    // not ready. All three give null, so the passes have one test to make.
    FMCamera* holder = FMCamera::instance();
    Camera* camera = holder != nullptr ? holder->camera() : nullptr;
    return camera != nullptr && camera->isControllerReady() ? camera : nullptr;
}

// The anchor of type 4 on the screen; false without a camera.
bool hudScreenPoint(Camera* camera, const FMICharacter& character, Vector4& out) {
    // On false, out keeps what it held; callers start it at zero and skip the placing.
    if (camera == nullptr) return false;
    out = projectToScreen(*camera, character.getAnchorPosition(kHudAnchorKind));
    return true;
}

// The trace line of a prompt: id 5 with types 7 and 2 gives "field hint 5 icons 7 2", and a single
// balloon ends in -1.
std::string hudPromptLine(std::int32_t id, std::int32_t type, std::int32_t second) {
    return "field hint " + std::to_string(id) + " icons " + std::to_string(type) + " " +
           std::to_string(second);
}

}  // namespace

// After an explicit finalize the registries are empty and the pointers null, so this second run
// finds nothing left to delete.
FMAdvertiseCore::~FMAdvertiseCore() { finalize(); }

// Layouts come first because each element is handed its layout, or a node of it, when it is made.
// The elements are then put in their starting state. The leading finalize releases what an earlier
// call made before the pointers are overwritten.
void FMAdvertiseCore::initialize() {
    finalize();
    static constexpr const char* kPaths[4] = {kAdvertiseLayout1Path, kAdvertiseLayout2Path,
                                              kAdvertiseLayout3Path, kMemberStatusLayoutPath};
    for (vantor::UIDataBase*& layout : m_layouts) layout = vantor::newObject<vantor::UIDataBase>();
    bool styleChecked = false;
    for (int n = 0; n < 4; ++n) {
        if (m_layouts[n] == nullptr) continue;
        // A layout that fails to load keeps its object in the slot, and the elements below still
        // receive it. Its root may then be missing, which is why the roots are tested before each
        // search.
        if (!m_layouts[n]->load(kPaths[n])) {
            vantor::reportUnreadableFile("field HUD layout",
                                         (std::string("ROOT:") + kPaths[n]).c_str());
            continue;
        }
        // A style or texture the layout names but cannot have leaves its images blank.
        if (!styleChecked) {
            // Done once, on the first layout that loads: if layout 1 cannot be read, layout 2 is
            // the one checked.
            checkFieldHudStyle(m_layouts[n]);
            styleChecked = true;
        }
        reportBlankHudImages(m_layouts[n]->getRoot());
    }
    vantor::UIDataBase* layout2 = m_layouts[1];

    m_itemImageLog = vantor::newObject<FMItemImageLog>(m_layouts[2]);
    m_tweetLog = vantor::newObject<FMTweetLog>(layout2);
    m_marquee = vantor::newObject<FMMarquee>(layout2);
    m_changeInfo = vantor::newObject<FMChangeInfo>(layout2);
    vantor::UINode* memberRoot = m_layouts[3] != nullptr ? m_layouts[3]->getRoot() : nullptr;
    m_squadStatus = vantor::newObject<FMSquadStatus>(memberRoot);
    vantor::UINode* root2 = layout2 != nullptr ? layout2->getRoot() : nullptr;
    m_progressNotice = vantor::newObject<FMProgressNotice>(
        layout2, root2 != nullptr ? root2->findNode("progress_notice") : nullptr);
    // The banner record is owned here, but its node and text belong to layout 2 and must not be
    // used once that layout is deleted.
    m_mapNameBanner = vantor::newObject<MapNameBanner>();
    if (m_mapNameBanner != nullptr && root2 != nullptr) {
        m_mapNameBanner->node = root2->findNode("now_map_name");
        m_mapNameBanner->text = vantor::UINode::findText(root2, "map_name_text");
        if (m_mapNameBanner->node != nullptr) m_mapNameBanner->node->setVisible(true);
    }

    if (m_marquee != nullptr) m_marquee->findFadeAnim();
    if (m_squadStatus != nullptr) {
        m_squadStatus->build();
        m_squadStatus->setEnabled(false, false);
    }
    // With hasName false, updateMapNameBanner takes its sliding-out branch until setMapName
    // supplies a name that is not empty.
    if (m_mapNameBanner != nullptr) {
        if (m_mapNameBanner->text != nullptr) m_mapNameBanner->text->setText("");
        m_mapNameBanner->hasName = false;
        if (m_mapNameBanner->node != nullptr) m_mapNameBanner->node->setVisible(false);
    }
    vantor::UINode* root3 = m_layouts[2] != nullptr ? m_layouts[2]->getRoot() : nullptr;
    if (vantor::UINode* retry = root3 != nullptr ? root3->findNode("retry_win") : nullptr)
        retry->position = {kHudRetryX, kHudRetryY, 0.0f, 0.0f};
}

// Icons and elements go before the layouts, because they were made on them and may still point at
// their nodes. Each step tests for null or walks a map, so the call also works when nothing has
// been made.
void FMAdvertiseCore::finalize() {
    for (auto& [key, entry] : m_characterIcons) deleteHudObject(entry.icon);
    m_characterIcons.clear();
    for (auto& [key, entry] : m_enemyIcons) deleteHudObject(entry.icon);
    m_enemyIcons.clear();
    for (auto& [key, icon] : m_gimmickIcons) deleteHudObject(icon);
    m_gimmickIcons.clear();
    if (m_marquee != nullptr) m_marquee->clear();
    if (m_itemImageLog != nullptr) m_itemImageLog->clear();
    if (m_tweetLog != nullptr) m_tweetLog->clear();
    if (m_changeInfo != nullptr) m_changeInfo->reset();
    // This has to happen before the layout loop below, which deletes the node together with layout
    // 2.
    if (m_mapNameBanner != nullptr && m_mapNameBanner->node != nullptr)
        m_mapNameBanner->node->setVisible(false);
    deleteHudObject(m_mapNameBanner);
    deleteHudObject(m_progressNotice);
    deleteHudObject(m_promptIcon);
    // The id must go with the icon. setPromptIcon compares ids only, so a leftover 5 would make
    // the next visit's prompt 5 look as if it were already shown.
    m_promptIconId = -1;
    deleteHudObject(m_itemImageLog);
    deleteHudObject(m_tweetLog);
    deleteHudObject(m_marquee);
    deleteHudObject(m_changeInfo);
    deleteHudObject(m_squadStatus);
    for (int n = 3; n >= 0; --n) deleteHudObject(m_layouts[n]);
    // A hold left over from this visit would otherwise delay the banner in the next one.
    m_mapNameHoldTime = 0.0f;
}

// The elements step first, then the icons are placed and the banner moved, and only then do the
// layouts animate, so a frame's animation runs on that frame's changes. The event rules come last
// and decide which prompt and log state the frame ends with.
bool FMAdvertiseCore::update(float dt) {
    if (m_changeInfo != nullptr) m_changeInfo->update(dt);
    // This asks for an event with an id, while isFieldEventRunning below asks for any event. An
    // event started with index -1 therefore lets the marquee and logs step, yet still removes the
    // prompt and switches the item image log off.
    if (!fieldHasCurrentEventId()) {
        if (m_marquee != nullptr) m_marquee->update(dt);
        const FMStateCore* states = FMStateCore::instance();
        // Without a state core the type is -1, which matches neither encounter, so the logs keep
        // running.
        const std::int32_t top = states != nullptr ? states->getCurrentStateType() : -1;
        if (top != kHudEncounterState && top != kHudForcedEncounterState) {
            if (m_itemImageLog != nullptr) m_itemImageLog->update(dt);
            if (m_tweetLog != nullptr) m_tweetLog->update(dt);
        }
    }
    characterIconPass(dt);
    gimmickIconPass(dt);
    promptPass(dt);

    // The frame that uses up the hold does not move the banner yet: a hold of 0.1 with dt 0.2
    // becomes -0.1, and the banner first moves in the next update.
    if (m_mapNameHoldTime > 0.0f) {
        m_mapNameHoldTime -= dt;
    } else if (const ButtonHelp* help = ButtonHelp::instance()) {
        // The banner is in while the button help is visible and slides out while it is hidden.
        // Without a ButtonHelp instance it stays where it is.
        updateMapNameBanner(!help->isVisible(), dt);
    }

    // The member status layout is left out of this loop so that refresh runs before it animates in
    // the same frame.
    for (int n = 0; n < 3; ++n)
        if (m_layouts[n] != nullptr) m_layouts[n]->animate(dt);
    if (m_squadStatus != nullptr) m_squadStatus->refresh();
    if (m_layouts[3] != nullptr) m_layouts[3]->animate(dt);
    if (m_progressNotice != nullptr) m_progressNotice->update(dt);

    if (isFieldEventRunning()) {
        // Tested every frame, so a prompt set in the middle of an event lasts until the next
        // update unless it is the talk prompt.
        if (m_promptIconId != kTalkPromptId) deletePromptIcon();
        if (m_itemImageLog != nullptr) m_itemImageLog->setEnabled(false, true);
    } else if (m_itemImageLog != nullptr && !m_itemImageLog->isEnabled()) {
        m_itemImageLog->setEnabled(true, true);
    }
    return true;
}

bool FMAdvertiseCore::draw() {
    // The array order is the drawing order, so moving a layout to another index also changes when
    // it is drawn.
    for (vantor::UIDataBase* layout : m_layouts)
        if (layout != nullptr) layout->render(false);
    return true;
}

bool FMAdvertiseCore::updateTransforms() {
    for (vantor::UIDataBase* layout : m_layouts)
        if (layout != nullptr) layout->updateTransforms();
    return true;
}

// ---- passes ----------------------------------------------------------------------------------

void FMAdvertiseCore::characterIconPass(float dt) {
    // Without a camera the walk still looks up each character, with the activation that may bring,
    // but no icon is placed or stepped.
    FMCharacterCore* characters = FMCharacterCore::instance();
    if (characters == nullptr) return;
    Camera* camera = readyFieldCamera();
    for (const bool enemies : {false, true}) {
        EmotionIcons& icons = enemies ? m_enemyIcons : m_characterIcons;
        // Finding a character may activate it, and a person's activation sets or removes its
        // own icon: the walk goes by key and holds no entry across a lookup.
        auto it = icons.begin();
        while (it != icons.end()) {
            const std::int32_t key = it->first;
            // The first argument is the character id and the second the symbol key; -1 fills the
            // one not used by this registry.
            FMICharacter* character =
                enemies ? characters->findCharacter(-1, key) : characters->findCharacter(key, -1);
            // Looked up again because the lookup above may have deleted the icon. A pointer taken
            // before it could be dangling here.
            const auto found = icons.find(key);
            FMIconEmotion* icon = found != icons.end() ? found->second.icon : nullptr;
            Vector4 screen{};
            if (character != nullptr && icon != nullptr &&
                hudScreenPoint(camera, *character, screen)) {
                icon->setEnabled(screen.z >= kHudDepthLimit, false);
                icon->place(screen);
                icon->setColor(character->getColor());
                icon->updateVisibility(dt);
            }
            // Works whether or not the entry survived. With keys 30 and 31, when 30 removes
            // itself, upper_bound(30) still gives 31, where advancing the old iterator would be
            // invalid.
            it = icons.upper_bound(key);
        }
    }
}

void FMAdvertiseCore::gimmickIconPass(float dt) {
    // Unlike characterIconPass this loop holds its map iterator across the calls, so nothing
    // called inside it may remove the gimmick icon being visited.
    const FMGimmickCore* gimmicks = FMGimmickCore::instance();
    if (gimmicks == nullptr) return;
    Camera* camera = readyFieldCamera();
    mgfx::CFrustum frustum;
    if (camera != nullptr) {
        float viewProjection[16];
        camera->getViewProjection(viewProjection);
        frustum.setFromMatrixAutoDepth(viewProjection, mgfx::CFrustum::kZeroToOneDepth);
    }
    for (auto& [key, icon] : m_gimmickIcons) {
        const FMGimmick* gimmick = gimmicks->findGimmick(key);
        if (gimmick == nullptr || icon == nullptr) continue;
        // The w of 1 marks a point, so the translation in the camera's matrices applies to it.
        const Vector4 world{gimmick->position.x, gimmick->position.y, gimmick->position.z, 1.0f};
        // Without a camera the icon is still placed, at a zero screen position and marked as off
        // screen. An icon whose gimmick is not found was skipped above and keeps its old place.
        const Vector4 screen = camera != nullptr ? projectToScreen(*camera, world) : Vector4{};
        const bool onScreen = camera != nullptr && gimmick->collisionBox != nullptr &&
                              mgfx::CFrustum::intersectsShape(frustum, *gimmick->collisionBox);
        icon->place(screen, onScreen);
        icon->update(dt);
    }
}

void FMAdvertiseCore::promptPass(float dt) {
    FMCharacterCore* characters = FMCharacterCore::instance();
    if (characters == nullptr || m_promptIcon == nullptr) return;
    // With no player or no ready camera the icon keeps its last place and its visibility does not
    // advance.
    FMICharacter* player = characters->findCharacter(characters->getPlayerCharaId(), -1);
    Vector4 screen{};
    if (player == nullptr || !hudScreenPoint(readyFieldCamera(), *player, screen)) return;
    m_promptIcon->place(screen);
    m_promptIcon->updateVisibility(dt);
}

// ---- map-name banner -------------------------------------------------------------------------

vantor::UINode* FMAdvertiseCore::mapNameNode() const {
    return m_mapNameBanner != nullptr ? m_mapNameBanner->node : nullptr;
}

vantor::UIText* FMAdvertiseCore::mapNameText() const {
    return m_mapNameBanner != nullptr ? m_mapNameBanner->text : nullptr;
}

// An unknown index leaves the old name standing, while a known row with a null or empty name
// clears the text and hasName, so the banner then slides out.
void FMAdvertiseCore::setMapName(std::int32_t mapIndex) {
    const FMDataInfomation* table = FMDataInfomation::instance();
    const FMMapInfoRow* row = table != nullptr ? table->getMapInfo(mapIndex) : nullptr;
    if (row == nullptr || m_mapNameBanner == nullptr) return;
    const char* name = row->name != nullptr ? row->name : "";
    if (m_mapNameBanner->text != nullptr) m_mapNameBanner->text->setText(name);
    m_mapNameBanner->hasName = name[0] != '\0';
    fieldTrace(std::string("field banner \"") + name + "\"");
}

// The hold time is not looked at here; update does that before calling. Only the easing branch
// makes the node visible, so a hidden banner without a name travels to x 1290 unseen.
void FMAdvertiseCore::updateMapNameBanner(bool slideOut, float dt) {
    vantor::UINode* node = mapNameNode();
    if (node == nullptr) return;
    float& x = node->position.x;
    // The golden runs trace the banner's arrivals at its place and its leaving.
    const bool wasIn = x == kBannerRestX;
    const bool wasShown = node->isVisible();
    if (!slideOut && m_mapNameBanner->hasName) {
        node->setVisible(true);
        // The step is a share of the remaining distance. From x 500 at 1/60 s it is 464 * 10 / 60,
        // about 77.3, giving 577.3. At dt 0.1 the step spans the whole distance, and the last
        // branch sets x to the resting place instead of passing it.
        const float e = std::fabs(x - kBannerRestX) * kBannerEase * dt;
        if (x < kBannerRestX - e)
            x += e;
        else if (x > kBannerRestX + e)
            x -= e;
        else
            x = kBannerRestX;
        // The exact comparison works because arrival assigns the constant itself. wasIn keeps the
        // line from being traced again while the banner rests.
        if (!wasIn && x == kBannerRestX) fieldTrace("field banner in");
    } else if (x < kBannerOutX) {
        // A constant speed: at 1/60 s the step is about 66.7, so from 964 the fifth call lands on
        // 1290 and the sixth hides the node.
        const float v = kBannerSlideSpeed * dt;
        if (x < kBannerOutX - v)
            x += v;
        else if (x > kBannerOutX + v)
            x -= v;
        else
            x = kBannerOutX;
    } else {
        node->setVisible(false);
        if (wasShown) fieldTrace("field banner out");
    }
}

// ---- emotion icons ---------------------------------------------------------------------------

void FMAdvertiseCore::setEmotion(EmotionIcons& icons, std::int32_t key, std::int32_t type,
                                 FMICharacter* character) {
    // The index operator inserts an empty entry for a new key. If the icon cannot be made, that
    // entry is erased again, so the registry holds no key without an icon; entry is dangling after
    // the erase, hence the return.
    EmotionIcon& entry = icons[key];
    if (entry.icon == nullptr) {
        entry.icon = vantor::newObject<FMIconEmotion>(advertiseLayout1());
        if (entry.icon == nullptr) {
            icons.erase(key);
            return;
        }
        // A new icon has no screen position yet. It stays off until characterIconPass has a
        // position for it and switches it on.
        entry.icon->setEnabled(false, false);
    }
    entry.type = type;
    entry.icon->setEmotion(type, character);
}

void FMAdvertiseCore::setCharacterEmotion(std::int32_t key, std::int32_t type,
                                          FMICharacter* character) {
    setEmotion(m_characterIcons, key, type, character);
}

void FMAdvertiseCore::setEnemyEmotion(std::int32_t key, std::int32_t type,
                                      FMICharacter* character) {
    // Must come before setEmotion, which overwrites the stored type this comparison needs.
    const auto found = m_enemyIcons.find(key);
    // The golden runs trace each change of a symbol's balloon.
    if (found == m_enemyIcons.end() || found->second.type != type)
        fieldTrace("field symbol " + std::to_string(key) + " icon " + std::to_string(type));
    setEmotion(m_enemyIcons, key, type, character);
}

void FMAdvertiseCore::removeCharacterEmotion(std::int32_t key) {
    const auto found = m_characterIcons.find(key);
    if (found == m_characterIcons.end()) return;
    // The map holds plain pointers, so erasing the entry alone would leak the icon.
    deleteHudObject(found->second.icon);
    m_characterIcons.erase(found);
}

void FMAdvertiseCore::removeEnemyEmotion(std::int32_t key) {
    const auto found = m_enemyIcons.find(key);
    if (found == m_enemyIcons.end()) return;
    deleteHudObject(found->second.icon);
    m_enemyIcons.erase(found);
    fieldTrace("field symbol " + std::to_string(key) + " icon off");
}

void FMAdvertiseCore::setCharacterEmotionEnabled(std::int32_t key, bool on, bool force) {
    const auto found = m_characterIcons.find(key);
    if (found != m_characterIcons.end() && found->second.icon != nullptr)
        found->second.icon->setEnabled(on, force);
}

void FMAdvertiseCore::setEnemyEmotionEnabled(std::int32_t key, bool on, bool force) {
    const auto found = m_enemyIcons.find(key);
    if (found != m_enemyIcons.end() && found->second.icon != nullptr)
        found->second.icon->setEnabled(on, force);
}

// ---- gimmick icons ---------------------------------------------------------------------------

FMIconGimmick* FMAdvertiseCore::gimmickIcon(std::int32_t key) const {
    // Uses find, since the index operator would add a null entry and make hasGimmickIcon true for
    // a key that was only asked about.
    const auto found = m_gimmickIcons.find(key);
    return found != m_gimmickIcons.end() ? found->second : nullptr;
}

void FMAdvertiseCore::setGimmickIcon(std::int32_t key, std::int32_t kind) {
    // A reference to the map's own slot, so the new pointer is stored by the assignment below. It
    // must not be used after the erase.
    FMIconGimmick*& icon = m_gimmickIcons[key];
    if (icon == nullptr) icon = vantor::newObject<FMIconGimmick>(advertiseLayout1());
    if (icon == nullptr) {
        m_gimmickIcons.erase(key);
        return;
    }
    icon->setKind(kind);
    // Runs over all the gimmick icons, not just this one; dt 0 places them without advancing their
    // time.
    gimmickIconPass(0.0f);
}

void FMAdvertiseCore::removeGimmickIcon(std::int32_t key) {
    const auto found = m_gimmickIcons.find(key);
    if (found == m_gimmickIcons.end()) return;
    deleteHudObject(found->second);
    m_gimmickIcons.erase(found);
}

void FMAdvertiseCore::setGimmickIconEnabled(std::int32_t key, bool on, bool force) {
    if (FMIconGimmick* icon = gimmickIcon(key)) icon->setEnabled(on, force);
}

void FMAdvertiseCore::startGimmickIconBlink(std::int32_t key, float period) {
    FMIconGimmick* icon = gimmickIcon(key);
    // Restarting a running blink would throw it back to its first phase, so repeated calls leave
    // period and phase alone.
    if (icon == nullptr || icon->blinking) return;
    // From 0 to 1 at position 1 moving down: the value starts at 1.
    icon->blink.start(UtilBlink<float>::kPingPong, 0.0f, 1.0f, period);
    icon->blinking = true;
}

void FMAdvertiseCore::stopGimmickIconBlink(std::int32_t key) {
    FMIconGimmick* icon = gimmickIcon(key);
    if (icon == nullptr) return;
    icon->blinking = false;
    // Both ends are 1, so the value stays 1 however far the blink is stepped.
    icon->blink.start(UtilBlink<float>::kPingPong, 1.0f, 1.0f, 0.0f);
}

// ---- prompt icon -----------------------------------------------------------------------------

void FMAdvertiseCore::deletePromptIcon() {
    deleteHudObject(m_promptIcon);
    m_promptIconId = -1;
}

void FMAdvertiseCore::setPromptIcon(std::int32_t id, std::int32_t type, std::int32_t secondType) {
    if (id != m_promptIconId) {
        // The golden runs trace each change of the prompt shown.
        fieldTrace(hudPromptLine(id, type, secondType));
        // This resets the id to -1, so the new id can be stored only at the end of the method.
        deletePromptIcon();
        m_promptIcon = vantor::newObject<FMIconEmotion>(advertiseLayout1());
        if (m_promptIcon != nullptr) {
            if (secondType == -1)
                m_promptIcon->setEmotion(type, nullptr);
            else
                m_promptIcon->setDoubleBalloon(type, secondType);
        }
        // Places the new icon in the same call, so that it need not wait for the next update to
        // leave its template's position.
        promptPass(0.0f);
    }
    m_promptIconId = id;
}

void FMAdvertiseCore::hidePromptIcon(bool force) {
    if (!force && m_promptIconId == kTalkPromptId) return;
    // An id of -1 means no prompt was shown, so hiding twice traces one line.
    if (m_promptIconId != -1) fieldTrace("field hint off");
    deletePromptIcon();
}

void FMAdvertiseCore::hideTalkPromptIcon() {
    if (m_promptIconId != kTalkPromptId) return;
    fieldTrace("field hint off");
    deletePromptIcon();
}

void FMAdvertiseCore::setPromptIconEnabled(std::int32_t id, bool on, bool force) {
    if (m_promptIcon != nullptr) m_promptIcon->setEnabled(on, force);
    m_promptIconId = id;
}

// ---- guide text ------------------------------------------------------------------------------

void FMAdvertiseCore::showGuide(std::int32_t key, const char* text) {
    if (m_changeInfo != nullptr) m_changeInfo->show(key, text);
}

void FMAdvertiseCore::hideGuide(std::int32_t key) {
    if (m_changeInfo != nullptr) m_changeInfo->hide(key);
}

void FMAdvertiseCore::resetGuide() {
    if (m_changeInfo != nullptr) m_changeInfo->reset();
}

// ---- tests -----------------------------------------------------------------------------------

void FMAdvertiseCore::replaceLog(LogSlot slot, FMItemImageLog* element) {
    static_cast<void>(slot);
    // The new element takes the old one's place in finalize, which releases it through
    // deleteObject, so it has to come from newObject.
    vantor::deleteObject(m_itemImageLog);
    m_itemImageLog = element;
}

void FMAdvertiseCore::replaceTweetLog(FMTweetLog* element) {
    vantor::deleteObject(m_tweetLog);
    m_tweetLog = element;
}

bool FMAdvertiseCore::isTweetShowing() const {
    return m_tweetLog != nullptr && m_tweetLog->isShowing();
}

void FMAdvertiseCore::replaceMarquee(FMMarquee* element) {
    vantor::deleteObject(m_marquee);
    m_marquee = element;
}
