// The item-get log: the received items' queue and the rows of windows that drop into the player.
#include "field/hud/fm_item_log.h"

#include <algorithm>
#include <string>

#include "app/modes/core/object_heap.h"
#include "camera/camera/camera.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_hud_files.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_trace.h"
#include "sound/calls/sound_calls.h"
#include "system/files/file_faults.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/style/ui_style.h"

namespace fm_item_log_detail {

constexpr std::int32_t kHeadAnchor = 4;
// The top state types that let a batch start: free walking, and 12, which no state reports.
constexpr std::int32_t kFreeWalking = 0;
constexpr std::int32_t kUnusedFreeType = 12;
constexpr std::int32_t kNeverSetState = 4;

// Null passes through both steps: a missing window or a missing child gives null, and every user
// of the result tests for it.
vantor::UIAnimCtrl* findAnim(vantor::UINode* window, const char* name) {
    vantor::UINode* node = window != nullptr ? window->findNode(name) : nullptr;
    return node != nullptr ? node->asAnimCtrl() : nullptr;
}

vantor::UIImage* findImage(vantor::UINode* window, const char* name) {
    vantor::UINode* node = window != nullptr ? window->findNode(name) : nullptr;
    return node != nullptr ? node->asImage() : nullptr;
}

// A missing animation counts as not playing, so a window whose template lacks one never waits for
// it in advance().
bool plays(const vantor::UIAnimCtrl* anim) { return anim != nullptr && anim->isPlaying(); }

// Accepts null because a window keeps a null pointer for an animation its template does not have.
void stopAndRewind(vantor::UIAnimCtrl* anim) {
    if (anim == nullptr) return;
    anim->playing = false;
    anim->rewind();
}

// A picture the HUD's style does not have leaves the window without it, named once; one whose
// texture is not there draws blank, its texture named.
void checkPicture(vantor::UIImage& image, std::int32_t itemId) {
    const vantor::UIStyleImageInterface* style = image.getStyle();
    if (style == nullptr) return;
    // The highest valid number is itself allowed. With eight pictures, numbered 0 to 7, number 5
    // stays and number 30 is hidden and reported.
    if (image.getImageNo() > style->getMaxImageNo()) {
        // Only the picture is hidden; the window keeps its frame and goes through its states like
        // the others.
        image.setVisible(false);
        const std::string name = std::string(kFieldHudStylePath) + " picture " +
                                 std::to_string(image.getImageNo()) + " (item " +
                                 std::to_string(itemId) + ")";
        vantor::reportFileFault("field HUD item picture", name.c_str(), vantor::FileFault::missing);
        return;
    }
    reportBlankHudImages(&image);
}

}  // namespace fm_item_log_detail

namespace fil = fm_item_log_detail;

// ---- the queue --------------------------------------------------------------------------------

void FMItemLog::add(const vantor::ItemInstance& item) {
    if (item.itemId == -1) return;
    // The rank is read now, while the caller's item still exists, because the entry holds no
    // pointer back to it.
    m_pending.push_back(FMItemLogEntry{item.itemId, item.rank()});
}

bool FMItemLog::update(float /*dt*/) {
    if (m_pending.empty()) return true;
    const FMAdvertiseCore* hud = FMAdvertiseCore::instance();
    if (FMItemImageLog* images = hud != nullptr ? hud->itemImageLog() : nullptr)
        images->addBatch(m_pending);
    // addBatch stores its own copy of the queue, so clearing here leaves the batch just handed
    // over intact. Without an image log the entries end here.
    m_pending.clear();
    return true;
}

// ---- the image log ----------------------------------------------------------------------------

FMItemImageLog::~FMItemImageLog() { clear(); }

// The old flag decides whether the nodes follow, so it is overwritten last. Calling this with on
// while the log is off changes only the flag unless force is given; the nodes then keep the
// visibility they had.
void FMItemImageLog::setEnabled(bool on, bool force) {
    if (enabled != 0 || force) {
        for (FMItemImageWindow* window : m_windows)
            if (window->node != nullptr) window->node->setVisible(on);
    }
    enabled = on ? 1 : 0;
}

void FMItemImageLog::addBatch(const FMItemBatch& batch) {
    std::string line = "field item batch";
    for (const FMItemLogEntry& entry : batch)
        line += " " + std::to_string(entry.itemId) + "/" + std::to_string(entry.rank);
    fieldTrace(line);
    m_batches.push_back(batch);
}

void FMItemImageLog::clear() {
    for (FMItemImageWindow* window : m_windows) deleteWindow(window);
    m_windows.clear();
    m_batches.clear();
}

bool FMItemImageLog::update(float dt) {
    // Leaving here freezes everything: states, timers and positions keep their values and new
    // batches pile up until the log is on again.
    if (enabled == 0) return true;
    advance();
    refreshHead();
    for (FMItemImageWindow* window : m_windows) {
        // The timers run after advance(), so a state change sees the time left by the previous
        // update, and a row laid out in this update has already used up one dt.
        window->timer.update(dt);
        // The flight is computed against the head as it was at layout; only the height is then
        // shifted to the current head. With y 250, target 370 and the head at 400 the node stands
        // at 280; if the head moves to 300 it stands at 180. A landed window is drawn exactly at
        // the head's height.
        if (window->node != nullptr)
            window->node->position = {window->x, window->y - window->targetY + m_headY, 0.0f, 0.0f};
    }
    return true;
}

bool FMItemImageLog::isBusy() const {
    return std::any_of(m_windows.begin(), m_windows.end(),
                       [](const FMItemImageWindow* w) { return w->timer.remaining > 0.0f; });
}

bool FMItemImageLog::isAnimating() const {
    return std::any_of(m_windows.begin(), m_windows.end(),
                       [](const FMItemImageWindow* w) { return isAnimating(*w); });
}

bool FMItemImageLog::isFrontStateFour() const {
    return !m_windows.empty() && m_windows.front()->state == fil::kNeverSetState;
}

// The ends are open: a rank above 5 shares picture 0, and ranks of 2 and less, negative ones
// included, share picture 3.
std::int32_t FMItemImageLog::frameOfRank(std::int32_t rank) {
    if (rank >= 5) return 0;
    if (rank == 4) return 1;
    if (rank == 3) return 2;
    return 3;
}

std::int32_t FMItemImageLog::soundOfRank(std::int32_t rank) {
    if (rank >= 5) return 300;
    if (rank == 4) return 299;
    if (rank == 3) return 298;
    return 297;
}

// x and y are written only on success, so a caller can keep its earlier point when the camera or
// the player is not there yet.
bool FMItemImageLog::headOnScreen(float& x, float& y) const {
    FMCharacterCore* characters = FMCharacterCore::instance();
    FMCamera* holder = FMCamera::instance();
    Camera* camera = holder != nullptr ? holder->camera() : nullptr;
    if (characters == nullptr || camera == nullptr || !camera->isControllerReady()) return false;
    FMICharacter* player = characters->findCharacter(characters->getPlayerCharaId(), -1);
    if (player == nullptr) return false;
    const Vector4 screen = projectToScreen(*camera, player->getAnchorPosition(fil::kHeadAnchor));
    x = screen.x;
    y = screen.y;
    return true;
}

bool FMItemImageLog::isAnimating(const FMItemImageWindow& window) {
    return fil::plays(window.openAnim) || fil::plays(window.closeAnim);
}

void FMItemImageLog::refreshHead() {
    float x = 0.0f;
    float y = 0.0f;
    if (!headOnScreen(x, y)) return;
    m_headX = x;
    m_headY = y;
}

// The node has to go before the window object, which holds the pointer to it. The caller removes
// the window from m_windows.
void FMItemImageLog::deleteWindow(FMItemImageWindow* window) {
    if (window == nullptr) return;
    if (window->node != nullptr && layout != nullptr) layout->deleteNode(window->node);
    vantor::deleteObject(window);
}

// Moves every window by at most one state per update, then looks at the batches. The batch at the
// front stays in the queue, emptied, for as long as its row lives: it marks that the row was fully
// made, and it is popped once no window is left.
void FMItemImageLog::advance() {
    std::size_t i = 0;
    while (i < m_windows.size()) {
        FMItemImageWindow& w = *m_windows[i];
        switch (w.state) {
            case FMItemImageWindow::kOpening:
                // Both conditions must hold: an open animation longer than the pause delays the
                // flight, and a shorter one does not bring it forward.
                if (!isAnimating(w) && w.timer.remaining <= 0.0f)
                    w.state = FMItemImageWindow::kFlying;
                break;
            case FMItemImageWindow::kFlying:
                if (w.y < w.targetY) {
                    // Gravity is added before the move. For a drop of 120, vy starts at 120 / 30 -
                    // 12 = -8, so the window first rises; after 29 steps it is 116 below its start
                    // and after 30 steps 132, so it arrives on step 30, just as the 30 steps of dx
                    // have covered the way across.
                    w.vy += kGravity;
                    w.x += w.dx;
                    w.y += w.vy;
                    // The last step overshoots and the sums of dx round, so both coordinates are
                    // set to the target exactly.
                    if (w.y >= w.targetY) {
                        w.x = w.targetX;
                        w.y = w.targetY;
                    }
                } else if (!w.landed) {
                    w.landed = true;
                    fil::stopAndRewind(w.openAnim);
                    if (w.closeAnim != nullptr) w.closeAnim->play(true);
                }
                if (w.landed && !isAnimating(w)) w.state = FMItemImageWindow::kClosing;
                break;
            case FMItemImageWindow::kClosing:
                if (isAnimating(w)) break;
                // w refers to the freed window from here on, so only its slot in the deque may
                // still be touched.
                deleteWindow(&w);
                m_windows.erase(m_windows.begin() + static_cast<std::ptrdiff_t>(i));
                continue;  // the window that followed takes this place
            default:
                break;
        }
        ++i;
    }
    if (!m_windows.empty()) {
        const bool allCreated = std::all_of(
            m_windows.begin(), m_windows.end(),
            [](const FMItemImageWindow* w) { return w->state == FMItemImageWindow::kCreated; });
        // Windows get their places one update after they were made. Once laid out they are no
        // longer kCreated, so a row is laid out, and sounds, a single time.
        if (!m_batches.empty() && m_batches.front().empty() && allCreated) layOutRow();
        return;
    }
    // Also reached in the update that deleted the last window, so the next batch can start without
    // an update in between. A batch that produced no window is dropped here as well.
    if (!m_batches.empty() && m_batches.front().empty()) m_batches.pop_front();
    startNextBatch();
}

void FMItemImageLog::startNextBatch() {
    const FMStateCore* states = FMStateCore::instance();
    if (states == nullptr || m_batches.empty()) return;
    const std::int32_t top = states->getCurrentStateType();
    // In any other state the batch stays whole at the front and is tried again in the next update.
    if (top != fil::kFreeWalking && top != fil::kUnusedFreeType) return;
    m_bestRank = -1;
    FMItemBatch& batch = m_batches.front();
    while (!batch.empty()) {
        const FMItemLogEntry entry = batch.front();
        // Tested here too because addBatch takes any batch, not just those filtered by
        // FMItemLog::add.
        if (entry.itemId != -1) createWindow(entry);
        batch.pop_front();
    }
}

void FMItemImageLog::createWindow(const FMItemLogEntry& entry) {
    vantor::UINode* root = layout != nullptr ? layout->getRoot() : nullptr;
    vantor::UINode* source = root != nullptr ? root->findNode(kTemplate) : nullptr;
    if (source == nullptr) return;
    vantor::UINode* node = layout->cloneTree(source, root);
    if (node == nullptr) return;
    auto* window = vantor::newObject<FMItemImageWindow>();
    if (window == nullptr) {
        // No window owns the clone yet, so it must be removed here or it would stay in the layout.
        layout->deleteNode(node);
        return;
    }
    window->node = node;
    node->position = {kParkX, kParkY, 0.0f, 0.0f};
    window->openAnim = fil::findAnim(node, "anim_ctrl_open");
    window->closeAnim = fil::findAnim(node, "anim_ctrl_close");
    window->image = fil::findImage(node, "item_image");
    if (window->image != nullptr) {
        const vantor::ItemRecord* record = vantor::ItemData::getItem(entry.itemId);
        // Without a record the image keeps the number it was cloned with, and that number is still
        // checked below.
        if (record != nullptr) window->image->setImageNo(record->ImageNo, false);
        fil::checkPicture(*window->image, entry.itemId);
    }
    window->frame = fil::findImage(node, "w01");
    if (window->frame != nullptr) window->frame->setImageNo(frameOfRank(entry.rank), true);
    window->itemId = entry.itemId;
    window->rank = entry.rank;
    // Counted only once the window exists, so an item that failed to get one does not affect the
    // row's sound.
    m_bestRank = std::max(m_bestRank, entry.rank);
    m_windows.push_back(window);
}

void FMItemImageLog::layOutRow() {
    // update() refreshes the head only after advance(), so the row fetches this update's point
    // itself.
    refreshHead();
    const float ax = m_headX;
    const float ay = m_headY;
    // The first window's frame sizes the whole row, even if later frames are larger; without a
    // frame the size is 0. The caller makes sure there is at least one window.
    const FMItemImageWindow& first = *m_windows.front();
    const float w = first.frame != nullptr ? first.frame->getWidth() : 0.0f;
    const float h = first.frame != nullptr ? first.frame->getHeight() : 0.0f;
    const float n = static_cast<float>(m_windows.size());
    // Centres the row on the head. With the head at x 500, two windows and a width of 64, the left
    // edges are 500 - (64 + 10) = 426 and 426 + 84 = 510; both aim at 468, so dx is 1.4 and -1.4.
    float x = ax - (n * 0.5f * w + (n - 1.0f) * 0.5f * kGap);
    const float y0 = ay - kRise;
    const float cx = ax - 0.5f * w;
    const float ty = ay - 0.5f * h;
    for (FMItemImageWindow* window : m_windows) {
        window->dx = (cx - x) / kFlightSteps;
        window->vy = (ty - y0) / kFlightSteps - kThrow;
        window->x = x;
        window->y = y0;
        window->targetX = cx;
        window->targetY = ty;
        window->state = FMItemImageWindow::kOpening;
        window->timer = UtilMove<float>(0.0f, kTimerTarget, 0.0f, kPause);
        fil::stopAndRewind(window->closeAnim);
        if (window->openAnim != nullptr) window->openAnim->play(true);
        x += w + kGap;
    }
    std::string line = "field item row " + std::to_string(m_windows.size());
    if (m_bestRank >= 0) {
        const std::int32_t se = soundOfRank(m_bestRank);
        line += " se " + std::to_string(se);
        playSe(se);
        // Cleared after use; startNextBatch also resets it before it makes the next row.
        m_bestRank = -1;
    }
    fieldTrace(line);
}
