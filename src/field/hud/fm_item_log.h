// The item-get log of the field: the queue of items received since the last frame (FMItemLog)
// and the HUD element that shows each batch as a row of small windows with the items' pictures
// (FMItemImageLog), opening above the player's head and dropping into it.
//
// FMItemLog keeps copies of item id and rank, never pointers into its caller's items. Once a
// frame the field world's update hands the queue to the HUD manager's image log as one batch.
// The image log shows one batch at a time: a batch waits while a row is on screen, while the log
// is switched off and while the top field state is not free walking (type 0). A row is laid out
// the update after its windows were made, with a sound by the best rank; each window waits out
// its open animation and one second of frame time, then flies by fixed steps per update into
// the head and closes; the next batch starts once the last window of the row has gone. Windows
// are clones of the layout's "getItemWin" template; without it a batch shows nothing. Made by
// the field world (the log) and the HUD manager (the image log). Game thread only.
#pragma once

#include <cstdint>
#include <deque>

#include "app/memory/singleton.h"
#include "app/memory/std_allocator.h"
#include "camera/camera/util_move.h"
#include "field/hud/fm_advertise.h"

namespace vantor {
struct ItemInstance;
class UIAnimCtrl;
class UIImage;
}  // namespace vantor

// One received item as the log keeps it.
struct FMItemLogEntry {
    std::int32_t itemId = -1;
    std::int32_t rank = 0;
};
using FMItemBatch = std::deque<FMItemLogEntry, vantor::StdAllocator<FMItemLogEntry>>;

class FMItemLog : public vantor::VNSingleton<FMItemLog> {
public:
    FMItemLog() : VNSingleton(this) {}
    ~FMItemLog() override = default;
    FMItemLog(const FMItemLog&) = delete;
    FMItemLog& operator=(const FMItemLog&) = delete;

    static FMItemLog* instance() { return VNSingleton::instance(); }

    // Empties the queue (the world's start).
    void initialize() { clear(); }
    // Queues a copy of the item's id and rank; an empty record (id -1) is not queued.
    void add(const vantor::ItemInstance& item);
    // A non-empty queue goes to the HUD's image log as one batch (dropped without one) and is
    // emptied; true.
    bool update(float dt);
    void clear() { m_pending.clear(); }

    const FMItemBatch& pending() const { return m_pending; }

private:
    FMItemBatch m_pending;
};

// One window of a row.
struct FMItemImageWindow {
    enum State : std::int32_t { kCreated = 0, kOpening = 1, kFlying = 2, kClosing = 3 };

    std::int32_t state = kCreated;
    // Runs 0 to 2 over one second from the row's layout; only its time left is read.
    UtilMove<float> timer{};
    float x = 0.0f;
    float y = 0.0f;
    float dx = 0.0f;  // per update
    float vy = 0.0f;  // per update, growing by the gravity
    float targetX = 0.0f;
    float targetY = 0.0f;
    vantor::UINode* node = nullptr;  // owned clone in the layout
    vantor::UIImage* image = nullptr;
    vantor::UIImage* frame = nullptr;
    vantor::UIAnimCtrl* openAnim = nullptr;
    vantor::UIAnimCtrl* closeAnim = nullptr;
    bool landed = false;
    std::int32_t itemId = -1;
    std::int32_t rank = 0;
};

class FMItemImageLog : public FMAdvertise {
public:
    static constexpr const char* kTemplate = "getItemWin";
    // Where a new window's node waits until its row is laid out.
    static constexpr float kParkX = 1275.0f;
    static constexpr float kParkY = 360.0f;
    static constexpr float kRise = 150.0f;
    static constexpr float kGap = 20.0f;
    static constexpr float kFlightSteps = 30.0f;
    static constexpr float kThrow = 12.0f;
    static constexpr float kGravity = 0.8f;
    static constexpr float kPause = 1.0f;
    static constexpr float kTimerTarget = 2.0f;

    using Windows = std::deque<FMItemImageWindow*, vantor::StdAllocator<FMItemImageWindow*>>;
    using Batches = std::deque<FMItemBatch, vantor::StdAllocator<FMItemBatch>>;

    explicit FMItemImageLog(vantor::UIDataBase* borrowed) : FMAdvertise(borrowed) {}
    // clear.
    ~FMItemImageLog() override;

    // Rule B: while on, or when forced, every window's node visibility follows `on`; then the
    // flag.
    void setEnabled(bool on, bool force) override;
    std::uint8_t* enabledFlag() { return &enabled; }

    // Appends the pairs as one waiting batch.
    void addBatch(const FMItemBatch& batch);
    // Nothing while off; else the rows' progress, then every window's timer and position; true.
    virtual bool update(float dt);
    // Every window's node deleted from the layout, the windows and batches gone.
    void clear();

    // Queries nobody asks yet: some window's timer runs; some window's animation plays; the
    // front window's state is 4 (never set).
    bool isBusy() const;
    bool isAnimating() const;
    bool isFrontStateFour() const;

    const Windows& windows() const { return m_windows; }
    const Batches& batches() const { return m_batches; }
    std::int32_t bestRank() const { return m_bestRank; }

    // The frame picture of a rank: 0 for 5, 1 for 4, 2 for 3, 3 below.
    static std::int32_t frameOfRank(std::int32_t rank);
    // The sound of a rank: 300 for 5, 299 for 4, 298 for 3, 297 below.
    static std::int32_t soundOfRank(std::int32_t rank);

protected:
    // The player's head (anchor 4) on the screen; false without a player or a field camera.
    virtual bool headOnScreen(float& x, float& y) const;

private:
    static bool isAnimating(const FMItemImageWindow& window);
    void advance();
    void layOutRow();
    void startNextBatch();
    void createWindow(const FMItemLogEntry& entry);
    void deleteWindow(FMItemImageWindow* window);
    // The head's screen point, the last one known when it cannot be had.
    void refreshHead();

    Windows m_windows;
    Batches m_batches;
    std::int32_t m_bestRank = -1;
    float m_headX = 640.0f;
    float m_headY = 360.0f;
};
