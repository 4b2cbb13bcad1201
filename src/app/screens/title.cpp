// The title mode: construction, push, the per-frame work, drawing, the command forwarding to the
// scene's receivers, the menu and its cursor line, and the tear-down.
#include "app/screens/title.h"

#include <cstdio>
#include <string>

#include "app/framework/framework.h"
#include "app/framework/game_data_loaders.h"
#include "app/framework/locks.h"
#include "app/framework/now_loading.h"
#include "app/modes/core/event_exec.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/title_load_step.h"
#include "gfx/device/graphics_device.h"
#include "menu/calendar/calendar_hud.h"
#include "save/image/save_data_manager.h"
#include "save/image/save_data_status.h"
#include "system/files/file_faults.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "widgets/screen/contrast.h"

namespace {

// Points at a title only between the end of its constructor and its destructor. A title that finds
// an exit request while being built returns early and is never published here, so currentTitle()
// can be null while a Title object exists.
Title* g_liveTitle = nullptr;
TitleTraceHook g_titleTrace = nullptr;

bool titleExiting() { return vantor::gameDataExitRequested(); }

void titleClearColourBlack() {
    if (vantor::VNFramework* framework = vantor::getFramework()) framework->setBackgroundColor(0);
}

void showTitleNode(vantor::UINode* node, bool on) {
    if (node != nullptr) node->setVisible(on);
}

// The node's image part: the node itself or the first image below it.
vantor::UIImage* titleImagePart(vantor::UINode* node) {
    // Accepts null so that a lookup that found nothing can be passed straight in. The node itself
    // is tried first; only then does the wildcard search run, where the kind filter rather than
    // the name picks the match.
    if (node == nullptr) return nullptr;
    if (vantor::UIImage* image = node->asImage()) return image;
    vantor::UINode* found =
        node->findDescendant("*", vantor::uiNameHash("*"), vantor::UI_KIND_IMAGE, true);
    return found != nullptr ? found->asImage() : nullptr;
}

}  // namespace

Title* currentTitle() { return g_liveTitle; }

void setTitleTraceHook(TitleTraceHook hook) { g_titleTrace = hook; }

// Does nothing until a hook is installed, so callers need no check of their own.
void Title::trace(const char* line) {
    if (g_titleTrace != nullptr) g_titleTrace(line);
}

Title::Title(GameModeManager* manager) : GameModeBase(manager, GAME_MODE_TYPE_INFO_TITLE) {
    titleClearColourBlack();
    m_layout = vantor::newObject<vantor::UIDataBase>();
    // A failed load is reported but does not stop construction. The node pointers are then guarded
    // one by one where they are used.
    if (m_layout != nullptr && !m_layout->load(kLayoutPath))
        vantor::reportUnreadableFile("title layout", (std::string("ROOT:") + kLayoutPath).c_str(),
                                     vantor::FileFault::refused);
    // Leaves before the steps, contrast, save manager and g_liveTitle are set up. m_inert makes
    // onPushed, postUpdate and draw return at once, so such a title can still sit in the manager
    // without doing work.
    if (titleExiting()) {
        m_inert = true;
        return;
    }
    findNodes();
    m_steps = vantor::newObject<Steps>(this);
    if (m_steps != nullptr) {
        m_steps->drawHook = &Title::drawContrast;
        m_steps->onStepChanged = &Title::onStepChanged;
        addSteps();
    }
    m_contrast = vantor::newObject<Contrast>(CONTRAST_TYPE_BALLOON_BUC);
    if (m_contrast != nullptr) m_contrast->start(CONTRAST_MODE_BLACK_OUT, 0.0f);
    m_saveManager = vantor::newObject<SaveDataManager>(manager);
    // The calendar display starts over with every title.
    CalendarHud::instance().reset();
    initSaveDataStatus();
    // Published last, so whoever reaches the title through currentTitle() sees the constructor's
    // work finished.
    g_liveTitle = this;
}

Title::~Title() {
    m_scene.tearDown();
    titleClearColourBlack();
    vantor::deleteObject(m_loader);
    vantor::deleteObject(m_saveManager);
    vantor::deleteObject(m_contrast);
    vantor::deleteObject(m_steps);
    // Unloading goes through the object, so it has to come before the delete on the next line.
    // m_layout may be null if its allocation gave nothing.
    if (m_layout != nullptr) m_layout->unload();
    vantor::deleteObject(m_layout);
    if (!titleExiting()) {
        if (vantor::VNNowLoading* indicator = vantor::getNowLoading())
            indicator->setActive(true, true);
    }
    // Cleared even while exiting: nothing may reach a deleted title through it.
    if (g_liveTitle == this) g_liveTitle = nullptr;
}

// Stops at the first missing parent: without a root nothing is looked up, and without the menu
// neither the items nor the line are. Names that are not found are tolerated later by the null
// checks in showTitleNode, titleImagePart and placeLine.
void Title::findNodes() {
    vantor::UINode* root = m_layout != nullptr ? m_layout->getRoot() : nullptr;
    if (root == nullptr) return;
    m_pressStart = root->findNode("press_start");
    m_menu = root->findNode("title_menu");
    if (m_menu == nullptr) return;
    for (std::int32_t i = 0; i < kMenuItems; ++i) m_items[i] = m_menu->findNode(kMenuItemNames[i]);
    m_line = m_menu->findNode("line_cusor");
}

// addStep is given no id, so the order of these calls is what ties each handler pair to its step
// number. The ninth entry has no handlers but still takes a place; removing it would shift the
// back, idle and new game steps down by one. New steps belong at the end unless the ids change
// with them.
void Title::addSteps() {
    m_steps->addStep(&Title::enterSettleSave, &Title::updateSettleSave, nullptr);
    m_steps->addStep(&Title::enterSaveSystem, &Title::updateSaveSystem, nullptr);
    m_steps->addStep(&Title::enterDemoMovie, &Title::updateDemoMovie, nullptr);
    m_steps->addStep(&Title::enterPressStart, &Title::updatePressStart, nullptr);
    m_steps->addStep(&Title::enterMenu, &Title::updateMenu, nullptr);
    m_steps->addStep(&Title::enterLoad, &Title::updateLoad, nullptr);
    m_steps->addStep(&Title::enterLoadOther, &Title::updateLoadOther, nullptr);
    m_steps->addStep(&Title::enterDecided, &Title::updateDecided, nullptr);
    m_steps->addStep(nullptr, nullptr, nullptr);
    m_steps->addStep(&Title::enterBack, &Title::updateBack, nullptr);
    m_steps->addStep(&Title::enterIdle, &Title::updateIdle, nullptr);
    m_steps->addStep(&Title::enterNewGame, &Title::updateNewGame, nullptr);
}

vantor::UIImage* Title::menuItem(std::int32_t index) const {
    if (index < 0 || index >= kMenuItems) return nullptr;
    return titleImagePart(m_items[index]);
}

// Gives -1 when there are no steps, a value goStep may also store as the previous step.
std::int32_t Title::currentStep() const {
    return m_steps != nullptr ? m_steps->currentStepId() : -1;
}

void Title::requestStep(std::int32_t id) {
    if (m_steps != nullptr) goStep(id);
}

// Uses m_steps unchecked, so the caller must have tested it, as requestStep and onPushed do.
void Title::goStep(std::int32_t id) {
    // Has to be read before changeStep, which may already alter the current id.
    m_previousStep = currentStep();
    m_steps->changeStep(id);
    // The longest text, "step -2147483648", needs 17 bytes with its terminator, so 24 is enough.
    char line[24];
    std::snprintf(line, sizeof line, "step %d", static_cast<int>(id));
    trace(line);
}

void Title::onStepChanged() { setRepeat(true); }

// Not called from draw() directly: the constructor hands it to m_steps as the draw hook.
void Title::drawContrast() {
    if (m_contrast != nullptr) m_contrast->draw();
}

// ---- Frame ------------------------------------------------------------------------------------

void Title::onPushed() {
    // The exit state is asked again because a request can arrive between construction and the
    // push. The m_steps test also meets goStep's precondition.
    if (m_inert || titleExiting() || m_steps == nullptr) return;
    goStep(STEP_SETTLE_SAVE);
    m_pad.setButtonEnabled(vantor::PAD_CONFIRM, true, "##OK");
    m_pad.setButtonEnabled(vantor::PAD_CANCEL, false, "##Cancel");
    m_pad.setButtonEnabled(vantor::PAD_SOUND_CONFIRM, false, nullptr);
    m_scene.build(getPostEffectManager());
}

bool Title::preUpdate(float) { return true; }

bool Title::postUpdate(float dt) {
    if (m_inert) return true;
    if (m_layout != nullptr) m_layout->animate(dt);
    if (m_steps != nullptr) m_steps->run(dt);
    if (m_contrast != nullptr) m_contrast->update(dt);
    m_scene.update(dt);
    return true;
}

// Goes from back to front: the scene, the layout over it, then the steps' drawing, and the loader
// last so that it lies on top.
bool Title::draw() {
    if (m_inert) return true;
    titleClearColourBlack();
    m_scene.draw();
    if (m_layout != nullptr) m_layout->render(false);
    if (m_steps != nullptr) m_steps->draw();
    if (m_loader != nullptr) m_loader->draw(vantor::getGraphicsDevice());
    return true;
}

// ---- Commands -----------------------------------------------------------------------------------

EventExec* Title::characterReceiver() { return m_scene.charaReceiver(); }

EventExec* Title::cameraReceiver() { return m_scene.cameraReceiver(); }

// The character receiver has first claim. The camera receiver is asked only if the first is absent
// or declines, so a command is started by one of them at most. The continue, accept and query
// methods below keep the same order.
bool Title::dispatchCommand(const EventCommand& cmd) {
    EventExec* chara = characterReceiver();
    if (chara != nullptr && chara->dispatchStart(cmd)) return true;
    EventExec* camera = cameraReceiver();
    return camera != nullptr && camera->dispatchStart(cmd);
}

bool Title::continueCommand(float dt, const EventCommand& cmd) {
    EventExec* chara = characterReceiver();
    if (chara != nullptr && chara->dispatchContinue(dt, cmd)) return true;
    EventExec* camera = cameraReceiver();
    return camera != nullptr && camera->dispatchContinue(dt, cmd);
}

bool Title::acceptsCommand(const EventCommand& cmd) {
    EventExec* chara = characterReceiver();
    if (chara != nullptr && chara->accepts(cmd)) return true;
    EventExec* camera = cameraReceiver();
    return camera != nullptr && camera->accepts(cmd);
}

// Unlike the dispatch methods this does not stop at the first receiver, since each runs a queue of
// its own.
void Title::runCommandQueue(float dt) {
    if (EventExec* chara = characterReceiver()) chara->runQueue(dt);
    if (EventExec* camera = cameraReceiver()) camera->runQueue(dt);
}

// The return value tells whether a receiver answered; the answer itself travels in done.
bool Title::queryWait(const EventCommand& cmd, bool& done) {
    EventExec* chara = characterReceiver();
    if (chara != nullptr && chara->queryWait(cmd, done)) return true;
    EventExec* camera = cameraReceiver();
    return camera != nullptr && camera->queryWait(cmd, done);
}

bool Title::queryValue(const EventCommand& cmd, EventQueryResult* result) {
    EventExec* chara = characterReceiver();
    if (chara != nullptr && chara->queryValue(cmd, result)) return true;
    EventExec* camera = cameraReceiver();
    return camera != nullptr && camera->queryValue(cmd, result);
}

// The receivers' two hooks are their event-period begin and end.
void Title::onEventsBegin() {
    if (EventExec* chara = characterReceiver()) chara->onReset();
}

void Title::onEventsEnd() {
    if (EventExec* chara = characterReceiver()) chara->onDetach();
    if (EventExec* camera = cameraReceiver()) camera->onDetach();
}

// ---- Menu -------------------------------------------------------------------------------------

bool Title::isItemShown(std::int32_t item) const {
    switch (item) {
        case CHOICE_NEW_GAME:
        case CHOICE_OPTIONS:
            return true;
        case CHOICE_LOAD:
            return m_anySave;
        case CHOICE_COSTUME:
            return m_changingRoom;
        case CHOICE_EXTRAS:
            return m_clearData;
        default:
            return false;
    }
}

void Title::setItemImage(std::int32_t item, std::int32_t imageNo) {
    if (vantor::UIImage* image = menuItem(item)) image->setImageNo(imageNo, true);
}

void Title::placeLine() {
    if (m_line != nullptr) m_line->position.y = m_lineTween.current;
}

// The prompt and the menu are switched together, so exactly one of them is set visible.
void Title::showPressStart(bool on) {
    showTitleNode(m_pressStart, on);
    showTitleNode(m_menu, !on);
}

// Lays out the shown items without gaps while pad rows keep the item numbers. With items 0 and 2
// shown and 1 hidden, item 2 is second on screen, at kMenuTop + kMenuSpacing, yet its pad row
// stays 2 and row 1 is disabled.
void Title::buildMenu(std::int32_t cursor) {
    for (std::int32_t i = 0; i < kMenuItems; ++i) showTitleNode(m_items[i], isItemShown(i));
    m_pad.setGridSize(1, kMenuItems, "#Title select");
    m_lineTween.set(0.0f);
    // These defaults hold if the requested cursor item is hidden or out of range: the loop then
    // never matches it, and row 0 and a line offset of 0 remain.
    m_pad.m_cursorColumn = 0;
    m_pad.m_cursorRow = 0;
    m_highlighted = 0;
    std::int32_t shown = 0;
    for (std::int32_t i = 0; i < kMenuItems; ++i) {
        if (!isItemShown(i)) {
            // A hidden item's m_itemY is not refreshed, so moveHighlight should be given shown
            // items only.
            m_pad.disableCell(0, i);
            continue;
        }
        m_itemY[i] = static_cast<float>(shown) * kMenuSpacing + kMenuTop;
        if (m_items[i] != nullptr) m_items[i]->position.y = m_itemY[i];
        setItemImage(i, i == cursor ? 1 : 0);
        if (i == cursor) {
            // Set directly, without a glide. moveHighlight aims at m_itemY + kLineBelowItem
            // instead, so both give the same place for an item only while kLineBelowItem cancels
            // kMenuTop.
            m_lineTween.set(static_cast<float>(shown) * kMenuSpacing);
            m_pad.m_cursorRow = i;
            m_highlighted = i;
        }
        ++shown;
    }
    placeLine();
}

void Title::advanceLineTween(float dt) {
    m_lineTween.update(dt);
    placeLine();
}

// Needs the m_itemY values of an earlier buildMenu. It only gives the tween a new target; the line
// itself moves as advanceLineTween is called on later frames.
void Title::moveHighlight(std::int32_t item) {
    if (item < 0 || item >= kMenuItems) return;
    m_lineTween.moveTo(m_itemY[item] + kLineBelowItem, kLineSeconds);
    // The old item is cleared before the new one is lit. If both are the same item, it therefore
    // ends up lit.
    setItemImage(m_highlighted, 0);
    setItemImage(item, 1);
    m_highlighted = item;
}
