// The item-get log: the queue of copies, the hand-over to the HUD, and the rows of windows
// (frames by rank, the sound, the layout of a row, the flight, the waiting batches, switching
// off and clearing) over a small layout with the window template and a scripted head.
#include "field/hud/fm_item_log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "field/hud/fm_advertise_core.h"
#include "field/state/fm_state_core.h"
#include "sound/calls/sound_calls.h"
#include "system/files/file_faults.h"
#include "testing/ui_layout_writer.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"

namespace fm_item_log_test {
namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;
using Element = z64test::UILayoutElement;

constexpr const char* kLayout = "Saves/ui/z64_field/uil_item_log_test.xml";
constexpr const char* kStyle = "Saves/ui/z64_field/uis_item_log_test.xml";
constexpr const char* kAnim = "Saves/ui/z64_field/uia_item_log_test.xml";
constexpr float kFrame = 1.0f / 60.0f;
// The frame pictures are 64 + 8n wide and 48 + 4n high, so the first window's size shows.
constexpr float kFrameWidth = 64.0f;
constexpr float kFrameHeight = 48.0f;
// "pop" and "fade_out" last 3 frames at 30 per second.
constexpr float kAnimSeconds = 0.1f;

// Takes attributes and children by value and moves them on, so the builders below can nest calls
// in one expression.
Element el(const char* tag, Attrs attributes, std::vector<Element> children = {}) {
    return {tag, std::move(attributes), std::move(children)};
}

// The four frames measure 64x48, 72x52, 80x56 and 88x60, so a size read back tells which rank's
// picture was set. The item list has eight pictures, which makes 7 the last valid number.
std::string styleXml() {
    std::vector<Element> frames;
    for (int n = 0; n < 4; ++n)
        frames.push_back(el("image", {{"uvwh", "0,0," + std::to_string(64 + 8 * n) + "," +
                                                   std::to_string(48 + 4 * n)}}));
    std::vector<Element> pictures;
    for (int n = 0; n < 8; ++n) pictures.push_back(el("image", {{"uvwh", "0,0,40,40"}}));
    return z64test::uiLayoutXml(el("root", {},
                                   {el("image_list", {{"name", "frame"}}, std::move(frames)),
                                    el("image_list", {{"name", "item"}}, std::move(pictures))}));
}

// Both animations fade the alpha part of the colour between 0 and 255 over frames 0 to 3, one in
// each direction.
std::string animXml() {
    auto key = [](const char* frame, const char* value) {
        return el("key", {{"frame", frame}, {"value", value}});
    };
    auto fade = [&](const char* name, const char* from, const char* to) {
        return el("anim", {{"name", name}},
                  {el("curve", {{"attr", "color"}, {"interpolate", "linear"}},
                      {key("0", from), key("3", to)})});
    };
    return z64test::uiLayoutXml(el("root", {},
                                   {fade("pop", "255,255,255,0", "255,255,255,255"),
                                    fade("fade_out", "255,255,255,255", "255,255,255,0")}));
}

// The template itself is hidden, and createWindow does not change a clone's visibility; the open
// animation's start_visible is there to show it. Leaving out the animations makes the one-second
// timer the only thing that holds a window in kOpening.
std::string layoutXml(bool withTemplate, bool withAnims) {
    std::vector<Element> window = {el("image", {{"name", "w01"}, {"style", "frame"}}),
                                   el("image", {{"name", "item_image"}, {"style", "item"}})};
    if (withAnims) {
        window.push_back(
            el("anim_ctrl", {{"name", "anim_ctrl_open"}},
               {el("bind_node", {{"node", "."}, {"anim", "pop"}, {"start_visible", "true"}})}));
        window.push_back(el("anim_ctrl", {{"name", "anim_ctrl_close"}},
                            {el("bind_node", {{"node", "."}, {"anim", "fade_out"}})}));
    }
    std::vector<Element> children = {el("command", {{"load_style", kStyle}, {"load_anim", kAnim}})};
    if (withTemplate)
        children.push_back(el("node", {{"name", "getItemWin"}, {"visible", "false"}}, window));
    return z64test::uiLayoutXml(el("root", {}, std::move(children)));
}

// The image log with the head where the test puts it.
class ScriptedHeadLog : public FMItemImageLog {
public:
    using FMItemImageLog::FMItemImageLog;
    // Replaces the lookup of player and camera, so no test needs either. It always succeeds, so
    // the point moves as soon as headX or headY is changed.
    bool headOnScreen(float& x, float& y) const override {
        x = headX;
        y = headY;
        return true;
    }
    float headX = 640.0f;
    float headY = 400.0f;
};

// The sound hook is a plain function and cannot capture the fixture, so it finds the running
// test's list through this pointer. It is null between tests.
std::vector<std::string>* g_sounds = nullptr;
void keepSound(const char* line) {
    if (g_sounds != nullptr) g_sounds->emplace_back(line);
}

FMItemBatch batchOf(const std::vector<std::pair<std::int32_t, std::int32_t>>& pairs) {
    FMItemBatch batch;
    for (const auto& [id, rank] : pairs) batch.push_back(FMItemLogEntry{id, rank});
    return batch;
}

class ItemLogTest : public vantor::testing::UILayoutTest {
protected:
    // The style and animation files are written before any layout is loaded, because the layout's
    // command element loads them by path.
    void SetUp() override {
        UILayoutTest::SetUp();
        if (HasFatalFailure()) return;
        // The item tables made on demand belong to one test.
        vantor::ItemData::destroy();
        vantor::resetFileReports();
        vantor::clearLastFileFault();
        write(kStyle, styleXml());
        write(kAnim, animXml());
        states = FMStateCore::create();
        ASSERT_NE(states, nullptr);
        // Free walking is the state that lets a batch start; a test that wants batches to wait
        // changes it.
        states->setCurrentStateType(FMStateCore::kTypeNormal);
        g_sounds = &sounds;
        setSoundCallHook(&keepSound);
    }
    // The log goes before the database because its destructor deletes the clones from that layout.
    // The hook is removed before the list it writes to.
    void TearDown() override {
        log.reset();
        db.reset();
        setSoundCallHook(nullptr);
        g_sounds = nullptr;
        FMStateCore::destroy();
        vantor::ItemData::destroy();
        UILayoutTest::TearDown();
    }
    void write(const std::string& path, const std::string& text) {
        writeHost(path, vantor::files_test::bytesOf(text));
    }
    // Builds a new layout and log. A reference from an earlier call is dead afterwards, so the
    // tests that loop over cases fetch it anew each time.
    ScriptedHeadLog& makeLog(bool withTemplate = true, bool withAnims = true) {
        log.reset();  // its windows leave the old layout first
        write(kLayout, layoutXml(withTemplate, withAnims));
        db = std::make_unique<vantor::UIDataBase>();
        EXPECT_TRUE(db->load(kLayout));
        log = std::make_unique<ScriptedHeadLog>(db.get());
        return *log;
    }
    // One HUD frame: the log's update, then the layout's animations.
    void tick(float dt) {
        // The log runs first, so an animation it starts already advances in the same tick.
        log->update(dt);
        db->animate(dt);
    }
    // Updates until the row is laid out (bounded); the row's windows.
    const FMItemImageLog::Windows& layOut(float dt = kFrame) {
        // Two ticks are normally enough: the first makes the windows, the second lays them out.
        // The result is the log's live deque, so it shrinks as windows close. On return the
        // layout's own tick has already taken one dt from the timers.
        for (int i = 0; i < 10; ++i) {
            tick(dt);
            if (!log->windows().empty() &&
                log->windows().front()->state != FMItemImageWindow::kCreated)
                break;
        }
        return log->windows();
    }
    // Window clones under the layout's root.
    int windowNodes() const {
        // Clones keep the template's name and hang directly under the root, so they are counted by
        // name. The result is right only for a layout that has the template.
        int n = 0;
        for (vantor::UINode* c = db->getRoot()->getFirstChild(); c != nullptr;
             c = c->getNextSibling())
            if (c->name() == FMItemImageLog::kTemplate) ++n;
        return n - 1;  // the template itself
    }
    int count(const std::string& line) const {
        int n = 0;
        for (const std::string& s : sounds) n += s == line ? 1 : 0;
        return n;
    }

    FMStateCore* states = nullptr;
    std::unique_ptr<vantor::UIDataBase> db;
    std::unique_ptr<ScriptedHeadLog> log;
    std::vector<std::string> sounds;
};

TEST_F(ItemLogTest, TheQueueCopiesIdAndRankSkipsEmptyRecordsAndHandsOverOnceAFrame) {
    // FMItemLog::update finds the HUD through FMAdvertiseCore::instance(), so this local object
    // has to exist before the queue is updated.
    FMAdvertiseCore hud;
    // A null database is enough here: addBatch only stores entries, and the image log is never
    // updated, so no window is made.
    auto* images = vantor::newObject<ScriptedHeadLog>(nullptr);
    ASSERT_NE(images, nullptr);
    hud.replaceLog(FMAdvertiseCore::LogSlot::kItemImageLog, images);
    FMItemLog queue;
    {
        // received[1] is left as constructed, with id -1, so three calls to add leave two entries.
        std::vector<vantor::ItemInstance> received(3);
        received[0].setItem(10);
        received[2].setItem(11);
        for (const vantor::ItemInstance& item : received) queue.add(item);
        ASSERT_EQ(queue.pending().size(), 2u) << "id -1 is never queued";
        EXPECT_EQ(queue.pending()[0].itemId, 10);
        EXPECT_EQ(queue.pending()[0].rank, received[0].rank());
        EXPECT_EQ(queue.pending()[1].itemId, 11);
    }  // the caller's items are gone: the queue holds its own copies
    EXPECT_TRUE(queue.update(kFrame));
    EXPECT_TRUE(queue.pending().empty());
    ASSERT_EQ(images->batches().size(), 1u);
    ASSERT_EQ(images->batches()[0].size(), 2u);
    EXPECT_EQ(images->batches()[0][1].itemId, 11);
    queue.update(kFrame);
    EXPECT_EQ(images->batches().size(), 1u) << "an empty queue hands nothing over";
}

TEST_F(ItemLogTest, RanksGiveTheirFramesAndTheBestRankItsSoundOnce) {
    ScriptedHeadLog& images = makeLog();
    // The skipped entry has rank 4, and the best of the others is 5, so sound 300 is expected.
    images.addBatch(batchOf({{10, 2}, {11, 5}, {-1, 4}, {12, 3}}));
    // A single tick stops between making the windows and laying them out, the only moment at which
    // windows exist and no sound has been played.
    tick(kFrame);
    ASSERT_EQ(images.windows().size(), 3u) << "id -1 makes no window";
    // In the order of the windows: rank 2 gives picture 3, rank 5 picture 0 and rank 3 picture 2.
    const std::int32_t frames[] = {3, 0, 2};
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_NE(images.windows()[i]->frame, nullptr);
        EXPECT_EQ(images.windows()[i]->frame->getImageNo(), frames[i]) << i;
    }
    EXPECT_EQ(windowNodes(), 3);
    EXPECT_TRUE(sounds.empty()) << "the sound comes with the layout";
    layOut();
    EXPECT_EQ(count("playSe 300"), 1);
    // Well past a row's life, which is about 60 updates of pause, 30 of flight and a few for the
    // close animation.
    for (int i = 0; i < 200; ++i) tick(kFrame);
    EXPECT_EQ(count("playSe 300"), 1) << "once per row";
    EXPECT_TRUE(images.windows().empty());

    const std::pair<std::int32_t, std::int32_t> bySound[] = {
        {4, 299}, {3, 298}, {2, 297}, {0, 297}};
    for (const auto& [rank, se] : bySound) {
        EXPECT_EQ(FMItemImageLog::soundOfRank(rank), se) << rank;
    }
    EXPECT_EQ(FMItemImageLog::frameOfRank(4), 1);
    EXPECT_EQ(FMItemImageLog::frameOfRank(0), 3);
}

TEST_F(ItemLogTest, ARowStartsSideBySideAboveTheHeadAndConvergesOnIt) {
    struct Case {
        std::vector<std::pair<std::int32_t, std::int32_t>> items;
        float w;
        float h;
    };
    // The first window's frame gives the size: rank 0 is picture 3, rank 5 picture 0.
    const Case cases[] = {
        {{{10, 0}}, kFrameWidth + 24.0f, kFrameHeight + 12.0f},
        {{{10, 5}, {11, 0}}, kFrameWidth, kFrameHeight},
        {{{10, 3}, {11, 3}, {12, 3}}, kFrameWidth + 16.0f, kFrameHeight + 8.0f},
    };
    for (const Case& c : cases) {
        const float n = static_cast<float>(c.items.size());
        SCOPED_TRACE(n);
        ScriptedHeadLog& images = makeLog();
        images.headX = 500.0f;
        images.headY = 420.0f;
        images.addBatch(batchOf(c.items));
        const FMItemImageLog::Windows& row = layOut();
        ASSERT_EQ(row.size(), c.items.size());
        // The expected values are worked out from the head and the frame size alone. For three
        // windows 80 wide the left edges are 500 - 140 = 360, then 460 and 560, and all aim at
        // 460, so the middle one falls straight.
        const float cx = 500.0f - 0.5f * c.w;
        const float ty = 420.0f - 0.5f * c.h;
        const float y0 = 420.0f - 150.0f;
        float x = 500.0f - (n * 0.5f * c.w + (n - 1.0f) * 0.5f * 20.0f);
        for (const FMItemImageWindow* w : row) {
            EXPECT_EQ(w->state, FMItemImageWindow::kOpening);
            EXPECT_FLOAT_EQ(w->x, x);
            EXPECT_FLOAT_EQ(w->y, y0);
            EXPECT_FLOAT_EQ(w->targetX, cx);
            EXPECT_FLOAT_EQ(w->targetY, ty);
            EXPECT_FLOAT_EQ(w->dx, (cx - x) / 30.0f);
            EXPECT_FLOAT_EQ(w->vy, (ty - y0) / 30.0f - 12.0f);
            EXPECT_FLOAT_EQ(w->timer.target, 2.0f);
            // The update that lays out the row also runs the timers once, hence one frame less
            // than a second.
            EXPECT_FLOAT_EQ(w->timer.remaining, 1.0f - kFrame) << "one second from the layout";
            x += c.w + 20.0f;
        }
        if (n == 1.0f) {
            EXPECT_EQ(row.front()->dx, 0.0f) << "a single window falls straight";
        }

        // Into the flight: each update adds the gravity and a step of dx.
        FMItemImageWindow& first = *row.front();
        // Stops on the update that sets kFlying. That update moves nothing, so the values saved
        // below are still those of the layout.
        for (int i = 0; i < 200 && first.state == FMItemImageWindow::kOpening; ++i) tick(kFrame);
        ASSERT_EQ(first.state, FMItemImageWindow::kFlying);
        const float x1 = first.x, y1 = first.y, vy1 = first.vy;
        tick(kFrame);
        EXPECT_FLOAT_EQ(first.vy, vy1 + 0.8f);
        EXPECT_FLOAT_EQ(first.x, x1 + first.dx);
        // Uses the new vy, since gravity is added before the move.
        EXPECT_FLOAT_EQ(first.y, y1 + first.vy);
        // landed is set one update after the target is reached. The window is deleted only after
        // its close animation, so the reference still holds when the loop ends.
        for (int i = 0; i < 200 && !first.landed; ++i) tick(kFrame);
        EXPECT_TRUE(first.landed);
        // Compared exactly, not approximately, because arrival copies the target into the
        // position.
        EXPECT_EQ(first.x, cx) << "lands on the head";
        EXPECT_EQ(first.y, ty);
    }
}

TEST_F(ItemLogTest, TheFlightGoesByUpdatesWhileTheOpeningPauseFollowsTheFrameTime) {
    struct Run {
        float dt;
        int pauseUpdates;  // updates from the layout until the flight
    };
    // Without animations only the one-second timer holds the opening.
    const Run runs[] = {{0.25f, 4}, {0.5f, 2}};
    std::vector<std::vector<float>> flights;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.dt);
        ScriptedHeadLog& images = makeLog(true, false);
        images.addBatch(batchOf({{10, 1}}));
        const FMItemImageLog::Windows& row = layOut(run.dt);
        ASSERT_EQ(row.size(), 1u);
        FMItemImageWindow& w = *row.front();
        int updates = 1;  // the layout's own update ran its timer
        while (w.state == FMItemImageWindow::kOpening && updates < 20) {
            tick(run.dt);
            ++updates;
        }
        EXPECT_EQ(updates, run.pauseUpdates + 1) << "the state moves in the update after";
        std::vector<float> ys;
        // With rank 1 the frame is 60 high, so y starts at 250 with vy -8 and goes to about 242.8,
        // 236.4, 230.8, 226 and 222, still rising.
        for (int i = 0; i < 5; ++i) {
            tick(run.dt);
            ys.push_back(w.y);
        }
        flights.push_back(ys);
    }
    // The floats can be compared exactly because both runs do the same additions on the same start
    // values; dt does not enter the flight.
    EXPECT_EQ(flights[0], flights[1]) << "the same steps whatever the frame time";
}

TEST_F(ItemLogTest, ASecondBatchWaitsForTheRowAndForFreeWalking) {
    ScriptedHeadLog& images = makeLog();
    images.addBatch(batchOf({{10, 1}, {11, 1}}));
    images.addBatch(batchOf({{12, 4}}));
    layOut();
    ASSERT_EQ(images.windows().size(), 2u);
    int updates = 0;
    // Both windows of the first row go in the same update, and that update also starts the second
    // batch. The deque is therefore never seen empty here, which front() relies on.
    while (images.windows().size() == 2u || images.windows().front()->itemId != 12) {
        ASSERT_LT(++updates, 400);
        for (const FMItemImageWindow* w : images.windows()) ASSERT_NE(w->itemId, 12);
        tick(kFrame);
    }
    EXPECT_EQ(images.batches().size(), 1u) << "the second batch, emptied, until its row goes";
    EXPECT_TRUE(images.batches().front().empty());

    // A batch waits while the top state is anything but free walking.
    for (int i = 0; i < 400 && !images.windows().empty(); ++i) tick(kFrame);
    ASSERT_TRUE(images.windows().empty());
    // None of these is 0 or 12, the two types startNextBatch accepts.
    for (const std::int32_t type : {7, 8, 22, 26, 42}) {
        SCOPED_TRACE(type);
        states->setCurrentStateType(type);
        images.addBatch(batchOf({{13, 2}}));
        // Two ticks, so that a batch wrongly started in the first would also have had time to be
        // laid out.
        tick(kFrame);
        tick(kFrame);
        EXPECT_TRUE(images.windows().empty());
        // Drops the batch that was held back, or it would start as soon as free walking returns
        // and the last check would see its window instead.
        images.clear();
    }
    states->setCurrentStateType(FMStateCore::kTypeNormal);
    images.addBatch(batchOf({{13, 2}}));
    // One update is enough, because with no row on screen the batch starts at once.
    tick(kFrame);
    EXPECT_EQ(images.windows().size(), 1u);
}

TEST_F(ItemLogTest, SwitchingOffHidesAndFreezesTheRowAndClearRemovesEverything) {
    ScriptedHeadLog& images = makeLog();
    images.addBatch(batchOf({{10, 1}, {11, 2}}));
    const FMItemImageLog::Windows& row = layOut();
    ASSERT_EQ(row.size(), 2u);
    for (int i = 0; i < 100 && row.front()->state != FMItemImageWindow::kFlying; ++i) tick(kFrame);
    ASSERT_EQ(row.front()->state, FMItemImageWindow::kFlying);
    // One step of flight, so the y saved below belongs to a window on its way.
    tick(kFrame);
    for (const FMItemImageWindow* w : row) EXPECT_TRUE(w->node->isVisible());

    images.setEnabled(false, true);
    EXPECT_FALSE(images.isEnabled());
    EXPECT_EQ(images.enabledFlag(), &images.enabled);
    const float y = row.front()->y;
    const float left = row.front()->timer.remaining;
    // tick still animates the layout; only the log's own update returns early.
    for (int i = 0; i < 10; ++i) tick(kFrame);
    EXPECT_EQ(row.front()->y, y) << "frozen";
    EXPECT_EQ(row.front()->timer.remaining, left);
    for (const FMItemImageWindow* w : row) EXPECT_FALSE(w->node->isVisible());

    // The flag is off by now, so without force this would set the flag and leave the nodes hidden.
    images.setEnabled(true, true);
    for (const FMItemImageWindow* w : row) EXPECT_TRUE(w->node->isVisible());
    tick(kFrame);
    EXPECT_NE(row.front()->y, y) << "the flight goes on";

    // Waits behind the row on screen, so it adds no clones and the count stays at two. It also
    // gives clear() a waiting batch to remove.
    images.addBatch(batchOf({{12, 1}}));
    EXPECT_EQ(windowNodes(), 2);
    images.clear();
    EXPECT_TRUE(images.windows().empty());
    EXPECT_TRUE(images.batches().empty());
    EXPECT_EQ(windowNodes(), 0) << "the clones left the layout";
}

TEST_F(ItemLogTest, WindowsFollowTheHeadsProjectedHeight) {
    ScriptedHeadLog& images = makeLog();
    images.headY = 400.0f;
    images.addBatch(batchOf({{10, 1}}));
    const FMItemImageLog::Windows& row = layOut();
    ASSERT_EQ(row.size(), 1u);
    const FMItemImageWindow& w = *row.front();
    EXPECT_FLOAT_EQ(w.node->position.x, w.x);
    // The frame is 60 high, so y is 250 and targetY 370, which puts the node at 280 with the head
    // at 400.
    EXPECT_FLOAT_EQ(w.node->position.y, w.y - w.targetY + 400.0f);
    images.headY = 300.0f;  // the camera moved
    // The window is still in its opening pause, so y stays 250 and only the shift changes: the
    // node moves to 180.
    tick(kFrame);
    EXPECT_FLOAT_EQ(w.node->position.y, w.y - w.targetY + 300.0f);
    EXPECT_FLOAT_EQ(w.targetY, 400.0f - 0.5f * (kFrameHeight + 12.0f)) << "the target stays";
    EXPECT_FALSE(images.isFrontStateFour());
    // Only two of the roughly 60 updates of the pause have passed, so the timer still has time
    // left.
    EXPECT_TRUE(images.isBusy());
}

TEST_F(ItemLogTest, WithoutTheTemplateABatchShowsNothingAndGoes) {
    ScriptedHeadLog& images = makeLog(false);
    images.addBatch(batchOf({{10, 5}}));
    // The first tick empties the batch without making a window; the second finds it empty and
    // drops it. No row is laid out, so even rank 5 makes no sound.
    tick(kFrame);
    tick(kFrame);
    EXPECT_TRUE(images.windows().empty());
    EXPECT_TRUE(images.batches().empty());
    EXPECT_TRUE(sounds.empty());
}

TEST_F(ItemLogTest, AMissingItemPictureShowsTheWindowWithoutIt) {
    // The picture numbers must be in the tables before the row is made, because createWindow reads
    // them just once, while it clones the template.
    vantor::ItemData::create();
    vantor::itemData().items.resize(vantor::ItemData::kItems);
    vantor::itemData().items[10].ImageNo = 5;
    vantor::itemData().items[11].ImageNo = 30;  // the style has eight
    ScriptedHeadLog& images = makeLog();
    images.addBatch(batchOf({{10, 1}, {11, 1}}));
    const FMItemImageLog::Windows& row = layOut();
    ASSERT_EQ(row.size(), 2u);
    ASSERT_NE(row[0]->image, nullptr);
    EXPECT_EQ(row[0]->image->getImageNo(), 5);
    // Number 5 lies within 0 to 7, so checkPicture leaves this image as it is.
    EXPECT_TRUE(row[0]->image->isVisible());
    ASSERT_NE(row[1]->image, nullptr);
    EXPECT_FALSE(row[1]->image->isVisible()) << "the window goes on without its picture";
    EXPECT_EQ(row[1]->state, FMItemImageWindow::kOpening);
    // SetUp cleared the last fault, so this one comes from the picture of item 11.
    EXPECT_NE(std::string(vantor::lastFileFault().path).find("picture 30"), std::string::npos);
}

TEST_F(ItemLogTest, WindowsCloseAfterLandingAndLeaveTheLayout) {
    ScriptedHeadLog& images = makeLog();
    images.addBatch(batchOf({{10, 1}}));
    const FMItemImageLog::Windows& row = layOut();
    ASSERT_EQ(row.size(), 1u);
    FMItemImageWindow& w = *row.front();
    EXPECT_TRUE(images.isAnimating()) << "the open animation";
    // Ends in the update that sets landed and starts the close animation, with the window not yet
    // in kClosing.
    for (int i = 0; i < 200 && !w.landed; ++i) tick(kFrame);
    ASSERT_TRUE(w.landed);
    ASSERT_NE(w.closeAnim, nullptr);
    EXPECT_TRUE(w.closeAnim->isPlaying());
    EXPECT_EQ(w.state, FMItemImageWindow::kFlying) << "closing once the animation ends";
    int updates = 0;
    // The window is freed inside this loop, so w must not be used after it; the checks below ask
    // the log and the layout instead.
    while (!images.windows().empty() && updates < 100) {
        tick(kFrame);
        ++updates;
    }
    EXPECT_TRUE(images.windows().empty());
    // The fade lasts 3 frames at 30 per second, or 6 updates of 1/60; fewer would mean the window
    // went before its animation had ended.
    EXPECT_GE(static_cast<float>(updates) * kFrame, kAnimSeconds);
    EXPECT_EQ(windowNodes(), 0);
}

}  // namespace
}  // namespace fm_item_log_test
