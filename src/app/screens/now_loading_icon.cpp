// The loading indicator's layout, its animation and its backdrop.
#include "app/screens/now_loading_icon.h"

#include <cmath>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "app/memory/random.h"
#include "data/party/party_member.h"
#include "dollmake/costume/costume_wear.h"
#include "save/state/party_accessors.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "widgets/screen/button_help.h"
#include "widgets/screen/ipu.h"

namespace {

// The time each page image stays up once restartPage has run. Until then the layout's own flick
// time applies, because the constructor does not call restartPage.
constexpr float kPageFlipSeconds = 0.1f;
constexpr float kLight1After = 0.1f;
constexpr float kLight2After = 0.1f;
constexpr float kChooseAfter = 0.3f;
constexpr float kPopSeconds = 1.0f;
constexpr float kRestartAfter = 0.05f;
// Added once per update, scaled by a cosine. At 64 updates a second, y drops by about 10 units in
// the first half second and climbs back in the second.
constexpr float kPopRise = -0.5f;
constexpr float kPi = 3.14159265f;

// The first image of the node: the node itself or its first image below it.
vantor::UIImage* loadingIconImagePart(vantor::UINode* node) {
    if (node == nullptr) return nullptr;
    // The node itself wins, so a layout may make "chara" an image or a plain node with an image
    // below it.
    if (vantor::UIImage* image = node->asImage()) return image;
    vantor::UINode* found =
        node->findDescendant("*", vantor::uiNameHash("*"), vantor::UI_KIND_IMAGE, true);
    return found != nullptr ? found->asImage() : nullptr;
}

void loadingIconShow(vantor::UINode* node, bool on) {
    if (node != nullptr) node->setVisible(on);
}

}  // namespace

NowLoadingIcon::NowLoadingIcon() {
    m_layout = vantor::defaultHeapNew<vantor::UIDataBase>(m_layoutHeap);
    if (m_layout != nullptr) m_layout->load(kLayoutPath);
    // The still takes the back buffer's size.
    m_picture = vantor::defaultHeapNew<Ipu>(m_pictureHeap, Ipu::kShaderDrive);
    // Must follow the load, which supplies the root, and come before the hiding, which works
    // through the pointers found here.
    findNodes();
    for (vantor::UINode* node : {m_chara, m_item, m_monster}) loadingIconShow(node, false);
    hideLights();
}

NowLoadingIcon::~NowLoadingIcon() {
    vantor::defaultHeapDestroy(m_layout, m_layoutHeap);
    vantor::defaultHeapDestroy(m_picture, m_pictureHeap);
}

void NowLoadingIcon::findNodes() {
    vantor::UINode* root = m_layout != nullptr ? m_layout->getRoot() : nullptr;
    // Every node pointer then stays null, and the code that uses them checks for that.
    if (root == nullptr) return;
    vantor::UINode* group = root->findNode("top/lightandchara");
    if (group != nullptr) {
        m_chara = group->findNode("chara");
        m_charaImage = loadingIconImagePart(m_chara);
        m_item = group->findNode("item");
        m_monster = group->findNode("monster");
        m_light1 = group->findNode("light01");
        m_light2Back = group->findNode("light02_back");
        m_light2Front = group->findNode("light02_front");
        if (vantor::UINode* anim = group->findNode("anim", vantor::UI_KIND_ANIM_CTRL))
            m_lightAnim = anim->asAnimCtrl();
    }
    if (vantor::UINode* page = root->findNode("top/book/page", vantor::UI_KIND_IMAGE))
        m_page = page->asImage();
}

void NowLoadingIcon::update(float dt) {
    animate(dt);
    if (m_picture != nullptr) m_picture->update(dt);
    if (m_layout != nullptr) m_layout->animate(dt);
    // The help texts slide in again from the right edge once loading ends.
    if (ButtonHelp* help = ButtonHelp::instance()) help->parkTexts();
}

void NowLoadingIcon::draw(mgfx::CDX9GraphicsDevice* /*device*/) {
    if (!isWithoutBackground() && m_picture != nullptr) m_picture->draw();
    if (m_layout != nullptr) m_layout->render(false);
}

void NowLoadingIcon::onShown() {
    if (m_picture != nullptr) m_picture->setPicture(0, true);
}

void NowLoadingIcon::onHidden() {
    // Clearing the switch here limits a showing without backdrop to that one showing.
    setWithoutBackground(false);
    reset();
}

void NowLoadingIcon::changeState(State next) {
    // The time by which the old state overshot its bound is dropped, so each state counts from
    // zero.
    m_state = next;
    m_timer = 0.0f;
}

// Each update changes the state at most once, so a long dt cannot skip a state. The bounds are
// strict: with updates of 1/64 s, 6/64 = 0.094 does not pass 0.1 and 7/64 = 0.109 does.
void NowLoadingIcon::animate(float dt) {
    m_timer += dt;
    switch (m_state) {
        case STATE_PAGE: {
            const vantor::UIStyleImageInterface* style =
                m_page != nullptr ? m_page->getStyle() : nullptr;
            // A null page also gives a null style, so this test guards the use of m_page after it.
            // Without page or style the animation stays in this state.
            if (style == nullptr || m_page->getImageNo() != style->getMaxImageNo()) break;
            vantor::UIImageParams params = m_page->getImageParams();
            params.flickTime = 0.0f;
            m_page->setImageParams(params);
            // Rewound while the page is being hidden, because restartPage later shows it without
            // setting the image number.
            m_page->setImageNo(0, true);
            m_page->setVisible(false);
            changeState(STATE_LIGHT1);
            break;
        }
        case STATE_LIGHT1:
            if (m_timer <= kLight1After) break;
            loadingIconShow(m_light1, true);
            changeState(STATE_LIGHT2);
            break;
        case STATE_LIGHT2:
            if (m_timer <= kLight2After) break;
            loadingIconShow(m_light2Back, true);
            loadingIconShow(m_light2Front, true);
            if (m_lightAnim != nullptr) m_lightAnim->play(true);
            changeState(STATE_CHOOSE);
            break;
        case STATE_CHOOSE:
            if (m_timer <= kChooseAfter) break;
            m_popped = choosePopped();
            // The chosen node is missing from the layout: this round skips the pop and goes
            // straight to the short pause.
            if (m_popped == nullptr) {
                changeState(STATE_RESTART);
                break;
            }
            m_popped->setVisible(true);
            // Saved before the first rise; the end of the pop and dropPopped both restore from it.
            m_poppedPosition = m_popped->position;
            changeState(STATE_POP);
            break;
        case STATE_POP:
            // The rise is added per update, so its height follows the update rate; putting the
            // position back at the end keeps it from drifting.
            m_popped->position.y += kPopRise * std::cos(kPi * m_timer);
            if (m_timer <= kPopSeconds) break;
            m_popped->position = m_poppedPosition;
            changeState(STATE_RESTART);
            break;
        case STATE_RESTART:
            if (m_timer <= kRestartAfter) break;
            restartPage();
            // The popped node stays visible through the pause and is hidden here, so the pointer
            // may be cleared only afterwards. It is null when the choice found no node.
            loadingIconShow(m_popped, false);
            hideLights();
            m_popped = nullptr;
            changeState(STATE_PAGE);
            break;
    }
}

vantor::UINode* NowLoadingIcon::choosePopped() {
    std::vector<vantor::PartyMember*> members;
    collectActivePartyMembers(members);
    const auto count = static_cast<std::int32_t>(members.size());
    // 0 is the item, 1 the monster and the rest are members, shifted by two. With three members k
    // runs from 0 to 4, and k = 4 takes members[2].
    const std::int32_t k = vantor::randomInt(count + 2);
    if (k == 0) return m_item;
    if (k == 1) return m_monster;
    if (m_chara == nullptr) return nullptr;
    std::int32_t image = members[static_cast<std::size_t>(k - 2)]->getIndex();
    if (image == 0 && !isWearingDefaultCostume(0)) image = kCostumeImage;
    if (m_charaImage != nullptr) m_charaImage->setImageNo(image, true);
    return m_chara;
}

void NowLoadingIcon::restartPage() {
    if (m_page == nullptr) return;
    vantor::UIImageParams params = m_page->getImageParams();
    params.flickTime = kPageFlipSeconds;
    // Gives the first image its full time instead of what was left of an earlier flip.
    params.flickElapsed = 0.0f;
    m_page->setImageParams(params);
    m_page->setVisible(true);
}

void NowLoadingIcon::hideLights() {
    for (vantor::UINode* node : {m_light1, m_light2Back, m_light2Front})
        loadingIconShow(node, false);
}

void NowLoadingIcon::dropPopped() {
    // After a finished pop this writes the same position again, which changes nothing.
    if (m_popped != nullptr) m_popped->position = m_poppedPosition;
    m_popped = nullptr;
}

void NowLoadingIcon::reset() {
    restartPage();
    // Hiding can interrupt a flip on any image, so the rewind that normally ends the page state is
    // done here.
    if (m_page != nullptr) m_page->setImageNo(0, true);
    for (vantor::UINode* node : {m_chara, m_item, m_monster}) loadingIconShow(node, false);
    hideLights();
    dropPopped();
    changeState(STATE_PAGE);
}
