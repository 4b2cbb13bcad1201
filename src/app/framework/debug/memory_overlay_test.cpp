// The debug memory overlay over small framework heaps, read back from the Direct3D stand-in's
// call log, the immediate vertex bytes and the back buffer.
#include "app/framework/debug/memory_overlay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/framework/framework.h"
#include "app/memory/allocation_tracker.h"
#include "gfx/device/debug_text_printer.h"
#include "gfx/device/device_test_support.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "platform/win32/win32.h"
#include "system/files/resource_service.h"
#include "system/files/resource_service_internal.h"
#include "system/mgfx/allocator.h"
#include "testing/debug_draw_readback.h"

namespace memory_overlay_test {
namespace {

// Checks the overlay's probe, bars, labels and switch handling against heaps whose layout the
// tests arrange themselves. The fixture builds heaps, device and overlay in that order, and
// drawn() runs a drawing call inside a scene, keeps the device's log in calls and returns the
// quads. offsetAt turns their x positions back into heap offsets, so that a bar can be compared
// with the addresses the allocator gave out. The debug switches and hooks are process-wide, which
// is why TearDown puts them into a fixed state for whatever runs next.
constexpr std::uint32_t kBlue = DebugMemoryOverlay::kInUseColor;
constexpr std::uint32_t kGreen = DebugMemoryOverlay::kFreeColor;
constexpr std::uint32_t kKiB = 1024;
constexpr std::uint32_t kMiB = 1024 * 1024;

// A quad of the immediate batch, back in screen pixels (the batch moves corners by half a
// pixel); the colour as Direct3D holds it, ARGB.
struct Quad {
    std::uint32_t argb;
    float left, top, right, bottom;
    // Texture coordinates of the top left corner. Bars leave them at 0; the label test reads a
    // character from them.
    float u, v;
};

// The heap offset a bar's x stands for.
double offsetAt(float x) { return (static_cast<double>(x) - 8.0) * 536870912.0 / 1264.0; }

// Global because the hook is a plain function without a context argument; a test that counts
// breaks sets it to 0 first.
int g_breaks = 0;
void countBreak() { ++g_breaks; }
bool attached() { return true; }

// Records the three switches a probe clears at every failed request of the system allocator.
class SwitchWatch : public mgfx::ICMemoryAllocatorCallBack {
public:
    void onAllocateFailed(std::size_t, const mgfx::S_ALLOCATION_INFO*) override { look(); }
    void onAllocateAlignedFailed(std::size_t, std::size_t,
                                 const mgfx::S_ALLOCATION_INFO*) override {
        look();
    }
    void onReallocateFailed(void*, std::size_t, const mgfx::S_ALLOCATION_INFO*) override { look(); }
    void onReallocateAlignedFailed(void*, std::size_t, std::size_t,
                                   const mgfx::S_ALLOCATION_INFO*) override {
        look();
    }
    // Has to be above 0 for a zero in loud to prove anything.
    int failures = 0;
    int loud = 0;  // failures seen with any of the switches on

private:
    void look() {
        ++failures;
        if (DebugMemoryOverlay::getHeapBreakOnFailure() ||
            DebugMemoryOverlay::getTrackerStopOnFailure() || DebugMemoryOverlay::isTrackerEnabled())
            ++loud;
    }
};

// A snapshot of the process-wide switches that can be compared and put back. The fill switch is in
// it although a probe does not clear it, so a probe that changed it would be noticed.
struct Switches {
    bool fill, heapBreak, trackerStop, trackerEnabled;
    bool operator==(const Switches&) const = default;
    static Switches now() {
        return {vantor::heapDebugSwitches().fill, DebugMemoryOverlay::getHeapBreakOnFailure(),
                DebugMemoryOverlay::getTrackerStopOnFailure(),
                DebugMemoryOverlay::isTrackerEnabled()};
    }
    void apply() const {
        DebugMemoryOverlay::setHeapFill(fill);
        DebugMemoryOverlay::setHeapBreakOnFailure(heapBreak);
        DebugMemoryOverlay::setTrackerStopOnFailure(trackerStop);
        DebugMemoryOverlay::setTrackerEnabled(trackerEnabled);
    }
};

// Heaps: system block 4 MiB, main 8 MiB, default and unaligned 2 MiB, sound 8 MiB; a 1280 x 720
// device whose calls are logged.
class MemoryOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        // The heaps come first, since the overlay looks them up through the framework.
        ASSERT_TRUE(framework.initializeMemory({4 * kMiB, 8 * kMiB, 2 * kMiB, 2 * kMiB, 8 * kMiB}));
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        ASSERT_NE(factory, nullptr);
        factory->script().rasterize = true;  // the bars reach the back buffer
        mgfx::S_DX9_GD_CREATE_PARAM param;
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, nullptr);
        ASSERT_NE(device, nullptr);
        mgfx::S_DX9_GD_DISPLAY_SETTING display = mgfx::testing::smallDisplay();
        // The bars reach down to y = 712 and the scale is made for 1280 pixels, so the small
        // display is enlarged, its depth buffer with it.
        display.width = display.depthWidth = 1280;
        display.height = display.depthHeight = 720;
        ASSERT_TRUE(device->setupDevice(display, true));
        device->getD3DDevice()->enableCallLog();
        // Trials fill whole blocks while the fill switch is on: the probes run without it.
        Switches{false, true, true, true}.apply();
        overlay = std::make_unique<DebugMemoryOverlay>();
    }

    void TearDown() override {
        // The overlay goes first because its lock comes from the graphics system, and the font and
        // device go before the heaps.
        overlay.reset();
        font.release(printer);
        // TearDown also runs after a failed ASSERT in SetUp, so the device and the factory may
        // still be null.
        if (device) {
            // An answer of 0 shows that the test left no other reference to the device.
            EXPECT_EQ(device->release(), 0);
        }
        if (factory) factory->Release();
        framework.finalizeMemory();
        Switches{true, true, true, true}.apply();
        win32::setDebugBreakHook(nullptr);
        win32::setDebuggerPresentHook(nullptr);
    }

    d3d9::IDirect3DDevice9* d3d() const { return device->getD3DDevice(); }

    // Runs the drawing inside a scene and 2D mode and answers the quads it drew.
    template <class Draw>
    std::vector<Quad> drawn(Draw draw) {
        std::vector<Quad> quads;
        if (!device->beginScene(1, 0xFF000000u, 1.0f, 0) || !device->begin2D()) {
            ADD_FAILURE() << "no scene";
            return quads;
        }
        // Drops the calls made by beginScene and begin2D, so that an empty log means the drawing
        // itself made no device call.
        d3d()->clearCallLog();
        draw();
        // Quads are collected in a batch; without the flush the last of them would be in neither
        // the log nor the vertex bytes.
        device->flushPrimitives();
        calls = d3d()->callLog();
        readQuads(quads);
        device->end2D();
        device->endScene();
        return quads;
    }

    void readQuads(std::vector<Quad>& quads) {
        for (const z64test::ImmediateQuad& q : z64test::readImmediateDraws(d3d(), calls).quads) {
            // Adding half a pixel undoes the batch's shift, so the tests can compare with whole
            // values such as 648.
            quads.push_back({q.topLeft.color, q.topLeft.x + 0.5f, q.topLeft.y + 0.5f,
                             q.bottomRight.x + 0.5f, q.bottomRight.y + 0.5f, q.topLeft.u,
                             q.topLeft.v});
        }
    }

    // Quads drawn according to the log (whatever the vertex ring kept).
    int loggedQuads() const {
        int quads = 0;
        for (const std::string& line : calls) {
            z64test::IndexedDraw draw;
            // A quad is a list of two triangles, hence half the primitive count.
            if (z64test::parseIndexedDraw(line, draw) && draw.type == d3d9::D3DPT_TRIANGLELIST)
                quads += static_cast<int>(draw.primitives / 2);
        }
        return quads;
    }

    // The quad under a heap offset of a row's bar.
    static const Quad* quadAt(const std::vector<Quad>& quads, int row, double heapOffset) {
        // The overlay's layout constants are private to its source, so the position is restated
        // here and must change together with them.
        const float top = 632.0f + 16.0f * static_cast<float>(row);
        for (const Quad& q : quads) {
            // The right edge is excluded, so an offset on a shared edge belongs to the quad on its
            // right.
            if (q.top == top && offsetAt(q.left) <= heapOffset && heapOffset < offsetAt(q.right))
                return &q;
        }
        return nullptr;
    }

    // Only rows 1 and 2 give a meaningful offset: any row other than 1 is measured from the main
    // heap.
    std::uint32_t offsetIn(int row, const void* block) const {
        const void* base = row == 1 ? framework.getSoundAllocator()->getHeapBase()
                                    : framework.getMainAllocator()->getHeapBase();
        return static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(block) -
                                          static_cast<const std::uint8_t*>(base));
    }

    void setUpPrinter() { ASSERT_TRUE(font.attach(device, printer, 160, 16)); }

    vantor::VNFramework framework;
    d3d9::IDirect3D9* factory = nullptr;
    mgfx::CDX9GraphicsDevice* device = nullptr;
    std::unique_ptr<DebugMemoryOverlay> overlay;
    std::vector<std::string> calls;
    mgfx::CDebugTextPrinter printer;
    z64test::DebugPrinterFont font;
};

// With 1 MiB of 8 in use, a little under 7 MiB is left once the heap's own overhead is taken off.
// The halving steps add up to 4 + 2 + 0.5 + 0.25 + 0.125 = 6.875 MiB, and what remains is too
// small for another trial. That gives one free range and three quads: the used block, the range
// and a thin blue rest.
TEST_F(MemoryOverlay, OneLargeFreeRangeShowsGreenOverItAndBlueElsewhere) {
    vantor::VNMemoryAllocator* sound = framework.getSoundAllocator();
    void* used = sound->allocate(kMiB, nullptr);
    ASSERT_NE(used, nullptr);
    const std::uint32_t usedEnd = offsetIn(1, used) + kMiB;
    const std::uint32_t capacity = 8 * kMiB;
    overlay->setShown(true);

    DebugMemoryOverlay::RowStatistics record;
    const std::uint32_t kept = overlay->probeHeap(&record, 1);
    ASSERT_EQ(record.freeRanges.size(), 1u);
    const DebugMemoryOverlay::FreeRange range = record.freeRanges[0];
    EXPECT_EQ(kept, range.size);
    EXPECT_GE(range.offset, usedEnd);
    EXPECT_LE(range.offset + range.size, capacity);
    // The end may fall short of the capacity by what the last step could not take, plus the heap's
    // overhead.
    EXPECT_GT(range.offset + range.size, capacity - 256 * kKiB);
    EXPECT_EQ(record.base, sound->getHeapBase());
    EXPECT_EQ(record.capacity, capacity);

    const std::vector<Quad> quads = drawn([&] { overlay->drawRow(1); });
    ASSERT_EQ(quads.size(), 3u);
    // The colours are listed from left to right, and each pair of neighbouring edges below bounds
    // one quad.
    const std::uint32_t colors[3] = {kBlue, kGreen, kBlue};
    const double edges[4] = {0.0, static_cast<double>(range.offset),
                             static_cast<double>(range.offset) + range.size,
                             static_cast<double>(capacity)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(quads[i].argb, colors[i]);
        EXPECT_EQ(quads[i].top, 648.0f);
        EXPECT_EQ(quads[i].bottom, 664.0f);
        EXPECT_NEAR(offsetAt(quads[i].left), edges[i], 64.0);
        EXPECT_NEAR(offsetAt(quads[i].right), edges[i + 1], 64.0);
    }

    // On the back buffer: blue over the used block, green over the free range.
    std::vector<std::uint8_t> rgb(1280 * 720 * 3);
    ASSERT_TRUE(device->captureBackBuffer(rgb.data()));
    // The captured picture starts with its bottom line and holds red, green and blue bytes, so y
    // is turned over and index 1 is green, index 2 blue.
    auto pixel = [&](int x, int y) { return &rgb[((719 - y) * 1280 + x) * 3]; };
    // Both points lie in the middle of their range, away from the edges; for the used block that
    // is x = 9, as 1 MiB is only about 2.5 pixels wide. The line y = 656 is the middle of row 1.
    const int usedX = 8 + static_cast<int>(usedEnd / 2 * 1264.0 / 536870912.0);
    const int freeX = 8 + static_cast<int>((range.offset + range.size / 2) * 1264.0 / 536870912.0);
    const std::uint8_t* blue = pixel(usedX, 656);
    const std::uint8_t* green = pixel(freeX, 656);
    // The bounds are loose because the colours have an alpha of 0x80 and are drawn over a black
    // background.
    EXPECT_GT(blue[2], 0x40);
    EXPECT_LT(blue[1], 0x10);
    EXPECT_GT(green[1], 0x40);
    EXPECT_LT(green[2], 0x10);
    EXPECT_EQ(pixel(freeX, 600)[1], 0);  // nothing above the bars
    sound->free(used);
}

// A hole between two used blocks: under 128 KiB no trial fits it; at 512 KiB a block of it is
// kept and shown free.
TEST_F(MemoryOverlay, SmallFreeRangesShowAsInUse) {
    // A step is halved only while it is at least 256 KiB, so no trial asks for less than 128 KiB.
    // The holes of 64 and 100 KiB lie below that limit and the one of 512 KiB well above it.
    struct Case {
        std::uint32_t hole;
        bool shownFree;
    } cases[] = {{64 * kKiB, false}, {100 * kKiB, false}, {512 * kKiB, true}};
    vantor::VNMemoryAllocator* main = framework.getMainAllocator();
    overlay->setShown(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hole);
        // The two blocks of 1 MiB are walls: they keep the freed hole from joining the large free
        // rest of the heap.
        void* before = main->allocate(kMiB, nullptr);
        void* hole = main->allocate(c.hole, nullptr);
        void* after = main->allocate(kMiB, nullptr);
        ASSERT_TRUE(before && hole && after);
        const std::uint32_t holeStart = offsetIn(2, hole);
        main->free(hole);

        DebugMemoryOverlay::RowStatistics record;
        overlay->probeHeap(&record, 2);
        bool found = false;
        for (const auto& r : record.freeRanges) {
            // Tests for overlap and not for equal bounds, since a kept block can start after the
            // hole does and need not fill it.
            if (r.offset < holeStart + c.hole && holeStart < r.offset + r.size) found = true;
        }
        EXPECT_EQ(found, c.shownFree);

        const std::vector<Quad> quads = drawn([&] { overlay->drawRow(2); });
        const Quad* middle = quadAt(quads, 2, holeStart + c.hole / 2.0);
        ASSERT_NE(middle, nullptr);
        EXPECT_EQ(middle->argb, c.shownFree ? kGreen : kBlue);
        // Freeing the walls gives the next case the whole heap again.
        main->free(before);
        main->free(after);
    }
}

TEST_F(MemoryOverlay, TheLowestLargestFreeMarkNeverRises) {
    vantor::VNMemoryAllocator* main = framework.getMainAllocator();
    EXPECT_EQ(overlay->getLowestLargestFree(2), 0u);
    DebugMemoryOverlay::RowStatistics record;
    // Not shown: the statistics alone, no ranges.
    EXPECT_EQ(overlay->probeHeap(&record, 2), record.freeBytes);
    EXPECT_TRUE(record.freeRanges.empty());
    const std::uint32_t first = record.largestFree;
    // Of the 8 MiB heap, less than 1 MiB may go to overhead and earlier allocations.
    EXPECT_GT(first, 7 * kMiB);
    EXPECT_EQ(overlay->getLowestLargestFree(2), first);

    void* big = main->allocate(4 * kMiB, nullptr);
    ASSERT_NE(big, nullptr);
    overlay->probeHeap(&record, 2);
    // In whole bytes this means at most first - 4 MiB.
    EXPECT_LT(record.largestFree, first - 4 * kMiB + 1);
    const std::uint32_t lower = overlay->getLowestLargestFree(2);
    EXPECT_EQ(lower, record.largestFree);

    main->free(big);
    overlay->probeHeap(&record, 2);
    // The figure returns to its first value, so a mark that stays low is not explained by a heap
    // that stayed small.
    EXPECT_EQ(record.largestFree, first);
    EXPECT_EQ(overlay->getLowestLargestFree(2), lower);
    // A probe without a record leaves the mark alone.
    void* most = main->allocate(6 * kMiB, nullptr);
    // Leaves under 2 MiB free, less than the mark of about 4 MiB, so a probe that recorded its
    // figure would be seen to lower it.
    ASSERT_NE(most, nullptr);
    overlay->probeHeap(nullptr, 2);
    EXPECT_EQ(overlay->getLowestLargestFree(2), lower);
    main->free(most);
    // The marks are kept for each row on its own, and row 0 was not probed here.
    EXPECT_EQ(overlay->getLowestLargestFree(0), 0u);
}

TEST_F(MemoryOverlay, BusyResourceChannelsDrawNothingAndLeaveTheSwitches) {
    ASSERT_TRUE(vantor::startResourceService(framework.getMainAllocator(), 5, 64));
    overlay->setShown(true);
    // The fill switch is on, so that draw turning it off in spite of the busy channel would show.
    const Switches mixed{true, false, true, false};
    mixed.apply();

    // Held lock: the channel cannot take its request, which stays pending.
    mgfx::CDX9CriticalSection* lock = vantor::resourceService()->lock;
    lock->enter();
    vantor::VNResourceHandle* handle = vantor::requestResource("busy.bin", 1, nullptr, nullptr, 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(drawn([&] { overlay->draw(); }).empty());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Switches::now(), mixed);
    for (int row = 0; row < DebugMemoryOverlay::kRowCount; ++row) {
        // A probe with a record would have set the mark, so a 0 shows that draw returned before
        // its first row.
        EXPECT_EQ(overlay->getLowestLargestFree(row), 0u) << "row " << row << " was probed";
    }
    // Has to come before the wait, as the request cannot finish while the lock is held.
    lock->leave();

    handle->wait();
    // draw needs idle channels, and the second half of the test depends on it drawing.
    vantor::drainResourceChannel(1);
    EXPECT_FALSE(drawn([&] { overlay->draw(); }).empty());
    EXPECT_FALSE(vantor::heapDebugSwitches().fill);
    EXPECT_GT(overlay->getLowestLargestFree(2), 0u);
    // The handle is given back while the service that issued it is still running.
    handle->release();
    vantor::shutdownResourceService();
}

TEST_F(MemoryOverlay, DrawTurnsTheFillSwitchOffForGoodAndDrawsEveryRow) {
    // SetUp turned the switch off, so it has to be on here for the change to be visible.
    DebugMemoryOverlay::setHeapFill(true);
    EXPECT_TRUE(drawn([&] { overlay->draw(); }).empty());  // not shown: probes only
    EXPECT_FALSE(vantor::heapDebugSwitches().fill);
    for (int row = 0; row < DebugMemoryOverlay::kRowCount; ++row) {
        EXPECT_GT(overlay->getLowestLargestFree(row), 0u) << row;
    }

    overlay->setShown(true);
    const std::vector<Quad> quads = drawn([&] { overlay->draw(); });
    EXPECT_FALSE(vantor::heapDebugSwitches().fill);
    std::set<float> tops;
    for (const Quad& q : quads) tops.insert(q.top);
    // The values are whole numbers that a float holds exactly, so comparing them for equality is
    // sound: 632 + 16 * row for rows 0 to 4.
    EXPECT_EQ(tops, (std::set<float>{632.0f, 648.0f, 664.0f, 680.0f, 696.0f}));
}

TEST_F(MemoryOverlay, AProbeNeitherStopsNorTracksAndRestoresTheSwitches) {
    g_breaks = 0;
    // Makes a debugger seem attached and counts the breaks in place of stopping the test.
    win32::setDebuggerPresentHook(&attached);
    win32::setDebugBreakHook(&countBreak);
    SwitchWatch watch;
    // The first call is there to get hold of the previous callback, which is put back at the end.
    mgfx::ICMemoryAllocatorCallBack* previous = mgfx::setAllocatorCallBack(nullptr, true);
    mgfx::setAllocatorCallBack(&watch, false);
    overlay->setShown(true);

    // Over the three sets each switch is on at least once and off at least once, so a probe that
    // left a fixed value behind would fail.
    for (const Switches& before :
         {Switches{false, true, true, true}, Switches{false, false, true, false},
          Switches{true, true, false, true}}) {
        before.apply();
        for (int row = 0; row < DebugMemoryOverlay::kRowCount; ++row) {
            DebugMemoryOverlay::RowStatistics record;
            overlay->probeHeap(&record, row);
            EXPECT_FALSE(record.freeRanges.empty()) << row;
        }
        EXPECT_EQ(Switches::now(), before);
    }
    EXPECT_EQ(g_breaks, 0);
    EXPECT_GT(watch.failures, 0);  // the system allocator's first trials fail
    EXPECT_EQ(watch.loud, 0);

    // Outside a probe, the same failure reaches the debugger.
    DebugMemoryOverlay::setHeapBreakOnFailure(true);
    // 16 MiB cannot come from the 8 MiB heap. The break it causes proves that the hooks work,
    // which gives the count of 0 above its meaning.
    EXPECT_EQ(framework.getMainAllocator()->allocate(16 * kMiB, nullptr), nullptr);
    EXPECT_EQ(g_breaks, 1);
    // The watch is a local object, so it must be unhooked before the test returns.
    mgfx::setAllocatorCallBack(previous, false);
}

TEST_F(MemoryOverlay, RowsOutsideZeroToFourNameNoHeap) {
    overlay->setShown(true);
    for (int row : {-1, 5, 100}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(overlay->allocate(row, 16), nullptr);
        EXPECT_EQ(DebugMemoryOverlay::rowLabel(row), nullptr);
        DebugMemoryOverlay::RowStatistics record;
        // Arbitrary non-zero figures, so that a record cleared by mistake differs from one left
        // alone.
        record.capacity = 123;
        record.freeBytes = 45;
        record.largestFree = 6;
        overlay->getStatistics(row, record);
        EXPECT_EQ(overlay->probeHeap(&record, row), 0u);
        EXPECT_EQ(record.capacity, 123u);
        EXPECT_EQ(record.freeBytes, 45u);
        EXPECT_EQ(record.largestFree, 6u);
        EXPECT_EQ(record.base, nullptr);
        EXPECT_TRUE(drawn([&] { overlay->drawRow(row); }).empty());
        // Not even a device state is set, because drawRow returns before it probes or draws.
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(overlay->getLowestLargestFree(row), 0u);
    }
    // Row 4 is the default heap, asked with {44, 0}.
    void* block = overlay->allocate(4, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(framework.getDefaultAllocator()->owns(block));
    overlay->free(4, block);
}

TEST(MemoryOverlayLabel, FiguresInMiB) {
    // The rounding cases: 1234567 bytes are 1.177 MiB and print as 1.18, one byte less than 1 MiB
    // prints as 1.00, and 5242 bytes stay just under 0.005 and print as 0.00. The largest 32-bit
    // value shows that the figures are treated as unsigned.
    struct Case {
        std::uint32_t freeBytes, largest, lowest, capacity;
        const char* label;
        const char* expected;
    } cases[] = {
        {3 * kMiB + kMiB / 2, 2 * kMiB, kMiB, 128 * kMiB, "SOUND",
         "3.50 (2.00)[1.00]/128.00MB SOUND"},
        {0, 0, 0, 0, "USER", "0.00 (0.00)[0.00]/0.00MB USER"},
        {1234567, 1048575, 5242, 0x17500000, "MGFX_SYSTEM",
         "1.18 (1.00)[0.00]/373.00MB MGFX_SYSTEM"},
        {0xFFFFFFFFu, 0, 0, 0xFFFFFFFFu, "SYSTEM", "4096.00 (0.00)[0.00]/4096.00MB SYSTEM"},
    };
    for (const Case& c : cases) {
        DebugMemoryOverlay::RowStatistics record;
        record.freeBytes = c.freeBytes;
        record.largestFree = c.largest;
        record.capacity = c.capacity;
        char label[256];
        DebugMemoryOverlay::formatLabel(label, record, c.lowest, c.label);
        EXPECT_STREQ(label, c.expected);
    }
    const char* labels[] = {"MGFX_GLOBAL", "SOUND", "MGFX_SYSTEM", "SYSTEM", "USER"};
    for (int row = 0; row < 5; ++row) EXPECT_STREQ(DebugMemoryOverlay::rowLabel(row), labels[row]);
}

TEST_F(MemoryOverlay, TheLabelIsPrintedAtTheBarsLeftEnd) {
    setUpPrinter();
    overlay->setTextPrinter(&printer);
    overlay->setShown(true);
    const std::vector<Quad> quads = drawn([&] { overlay->drawRow(4); });

    DebugMemoryOverlay::RowStatistics record;
    // Read after the drawing, so the text matches only if the probe has returned all its blocks
    // and the heap is as it was.
    overlay->getStatistics(4, record);
    char expected[256];
    DebugMemoryOverlay::formatLabel(expected, record, overlay->getLowestLargestFree(4), "USER");
    std::string text;
    const Quad* first = nullptr;
    for (const Quad& q : quads) {
        // Bars and characters come back in one list; the bars are told apart by their two colours.
        if (q.argb == kBlue || q.argb == kGreen) continue;
        if (!first) first = &q;
        // The font is a grid of 16 columns and 8 lines, and adding 0.5 rounds to the nearest cell.
        // For the letter U, code 85, u is 5/16 and v is 5/8, which gives 5 * 16 + 5.
        const int column = static_cast<int>(q.u * 16.0f + 0.5f);
        const int line = static_cast<int>(q.v * 8.0f + 0.5f);
        text.push_back(static_cast<char>(line * 16 + column));
    }
    EXPECT_EQ(text, expected);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->left, 8.0f);
    EXPECT_EQ(first->top, 696.0f);
    // The printer's saved place is free again.
    EXPECT_TRUE(printer.pushPosition(0, 0));
    printer.popPosition();
}

// Bars from made-up records: ranges sorted, one quad for each gap and each range, the rest of
// the capacity in blue, and never more than 1024 quads.
TEST_F(MemoryOverlay, AtMost1024QuadsPerRow) {
    // Each range has a gap before it and the heap a rest at its end, so n ranges need 2n + 1
    // quads: 7 for 3 and 1023 for 511. 512 ranges would need 1025 and stop at 1024.
    struct Case {
        std::uint32_t ranges;
        int quads;
    } cases[] = {{3, 7}, {511, 1023}, {512, 1024}, {2000, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ranges);
        DebugMemoryOverlay::RowStatistics record;
        // Filled from the highest offset down, so the bar is right only if drawBar sorts the
        // ranges.
        for (std::uint32_t i = c.ranges; i-- > 0;) {
            record.freeRanges.push_back({200 * kKiB * i + 100 * kKiB, 100 * kKiB});
        }
        // Used and free pieces of 100 KiB take turns, and the last 100 KiB are in use again. With
        // 2000 ranges this is about 410 million bytes, well within 32 bits.
        record.capacity = 200 * kKiB * c.ranges + 100 * kKiB;
        const std::vector<Quad> quads = drawn([&] { overlay->drawBar(3, record); });
        EXPECT_EQ(loggedQuads(), c.quads);
        // Only the small case is checked quad by quad; the large ones rely on the count from the
        // log.
        if (c.ranges == 3) {
            ASSERT_EQ(quads.size(), 7u);
            for (std::size_t i = 0; i < quads.size(); ++i) {
                EXPECT_EQ(quads[i].argb, i % 2 == 0 ? kBlue : kGreen) << i;
                // Edge i lies at i * 100 KiB, since all pieces have the same size; even numbers
                // are gaps and odd ones free ranges.
                EXPECT_NEAR(offsetAt(quads[i].left), 100.0 * kKiB * static_cast<double>(i), 64.0);
                EXPECT_EQ(quads[i].top, 680.0f);
            }
            EXPECT_NEAR(offsetAt(quads.back().right), record.capacity, 64.0);
        }
    }
}

}  // namespace
}  // namespace memory_overlay_test
