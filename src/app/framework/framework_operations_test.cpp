// The framework's further operations: device reset, the frame's drawing alone, the available
// virtual memory, the sound device table, and its debug output with the heap report.
#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/framework/framework_test_support.h"
#include "app/framework/locks.h"
#include "sound/mgfx/sound_device.h"

namespace vantor::framework_test {
namespace {

// Counts its draws; the device's calls are read from the stand-in's log.
class DrawingFramework : public VNFramework {
public:
    // Runs between beginScene and endScene of drawFrameContents. drawnInScene keeps the result of
    // the latest call, while draws adds up over the whole test.
    void onDraw(mgfx::CDX9GraphicsDevice* device) override {
        ++draws;
        drawnInScene = device != nullptr && device->isInScene();
    }
    int draws = 0;
    bool drawnInScene = false;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

using FrameworkOperations = FrameworkFixture;

// Takes resetDevice through its cases in order: no device, the framework's own record, a given
// record, back to its own, a failing reset, and a device already gone.
TEST_F(FrameworkOperations, ResetDeviceWithTheCurrentOrAGivenRecord) {
    DrawingFramework framework;
    EXPECT_FALSE(framework.resetDevice());  // no device yet
    prepare(framework);
    ASSERT_EQ(framework.initialize(0, 0), 0);
    mgfx::CDX9GraphicsDevice* device = framework.getDevice();
    d3d9::IDirect3DDevice9* d3d = device->getD3DDevice();
    // Turned on after initialize, so the single "Reset" counted below belongs to the resetDevice
    // call that follows.
    d3d->enableCallLog();

    EXPECT_TRUE(framework.resetDevice());
    const std::vector<std::string> calls = d3d->callLog();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Reset"), 1);
    EXPECT_EQ(device->getDisplaySetting().width, 1280);

    // A copy, so the changes below do not touch the framework's record. The size lives in the
    // display settings and quadCount in the presentation block, so both halves that resetDevice
    // takes from a record are covered.
    DisplayParams smaller = framework.displayParams();
    smaller.display.width = 800;
    smaller.display.height = 600;
    smaller.device.present.quadCount = 32;
    EXPECT_TRUE(framework.resetDevice(&smaller));
    EXPECT_EQ(device->getDisplaySetting().width, 800);
    EXPECT_EQ(device->getDisplaySetting().height, 600);
    EXPECT_EQ(device->getQuadCount(), 32u);
    EXPECT_EQ(framework.displaySetting().width, 1280);  // the framework's record is kept

    // With no argument the own record applies again: 800 goes back to 1280 and the quad count from
    // 32 to 256, so nothing of the smaller record has stayed behind.
    EXPECT_TRUE(framework.resetDevice());  // back to the framework's own record
    EXPECT_EQ(device->getDisplaySetting().width, 1280);
    EXPECT_EQ(device->getQuadCount(), 256u);

    // Scripts the next Direct3D Reset to fail, which resetDevice has to pass on as false.
    factory->script().failNext(d3d9::Op::Reset);
    EXPECT_FALSE(framework.resetDevice());
    framework.finalize();
    EXPECT_FALSE(framework.resetDevice());
}

TEST_F(FrameworkOperations, DrawFrameContentsClearsDrawsAndEndsTheScene) {
    DrawingFramework framework;
    prepare(framework);
    ASSERT_EQ(framework.initialize(0, 0), 0);
    mgfx::CDX9GraphicsDevice* device = framework.getDevice();
    framework.setBackgroundColor(0xFF102030u);
    // Zeroed first, so the 1 read below shows that drawFrameContents set it.
    framework.frameDrawn = 0;

    ASSERT_TRUE(framework.drawFrameContents());
    EXPECT_EQ(framework.draws, 1);
    EXPECT_TRUE(framework.drawnInScene);
    EXPECT_EQ(framework.frameDrawn.load(), 1);
    EXPECT_FALSE(device->isInScene());
    // The caller supplies the memory: 1280 x 720 pixels of three bytes are 2,764,800 bytes.
    std::vector<std::uint8_t> pixels(1280 * 720 * 3);
    // onDraw here draws nothing, so the picture holds just the clear colour and the first triple
    // will do, whichever row comes first. 0xFF102030 gives 0x30, 0x20, 0x10; the top byte is not
    // copied.
    ASSERT_TRUE(framework.captureBackBuffer(pixels.data()));
    // Cleared to the background colour, whose low byte is red.
    EXPECT_EQ(pixels[0], 0x30);
    EXPECT_EQ(pixels[1], 0x20);
    EXPECT_EQ(pixels[2], 0x10);

    // An exit asked for: the scene is still begun and ended, but nothing is drawn.
    framework.exitRequested = 1;
    // Still true, because the scene did begin; the draw count staying at 1 is what shows that
    // onDraw was left out.
    EXPECT_TRUE(framework.drawFrameContents());
    EXPECT_EQ(framework.draws, 1);
    framework.exitRequested = 0;

    // A scene that does not begin draws nothing and leaves frameDrawn alone.
    framework.frameDrawn = 0;
    // Makes beginScene fail, so drawFrameContents returns before it stores frameDrawn or reaches
    // onDraw.
    factory->script().failNext(d3d9::Op::BeginScene);
    EXPECT_FALSE(framework.drawFrameContents());
    EXPECT_EQ(framework.draws, 1);
    EXPECT_EQ(framework.frameDrawn.load(), 0);
    framework.finalize();

    // frameDevice falls back to the global device, so that one must be gone too before the next
    // call can count as having no device.
    EXPECT_EQ(getGraphicsDevice(), nullptr);
    EXPECT_FALSE(framework.drawFrameContents());  // no device at all
}

TEST_F(FrameworkOperations, AvailableVirtualMemoryComesFromTheMemoryStatus) {
    const std::uint64_t host = getAvailableVirtualMemory();
    EXPECT_GT(host, 0u);
    win32::MEMORYSTATUSEX scripted{};
    // The value needs more than 32 bits: cut to 32 it would read 0x23456789, so the comparison
    // also shows that the full width is returned.
    scripted.ullAvailVirtual = 0x123456789ull;
    win32::setMemoryStatusOverride(&scripted);
    EXPECT_EQ(getAvailableVirtualMemory(), 0x123456789ull);
    // Null takes the override away, so the scripted status does not reach into later tests.
    win32::setMemoryStatusOverride(nullptr);
    EXPECT_GT(getResidentMemory(), 0u);
}

TEST_F(FrameworkOperations, SlotZerosSoundDeviceLivesWithTheSoundSystem) {
    DrawingFramework framework;
    prepare(framework);
    // Checked before initialize, so the device found afterwards is one that start-up put there.
    EXPECT_EQ(getSoundDeviceEntry(0), nullptr);
    ASSERT_EQ(framework.initialize(0, 0), 0);
    mgfx::CSoundDevice* device = getSoundDeviceEntry(0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device, mgfx::getSoundDevice(0));
    EXPECT_EQ(device->getSlot(), 0);
    EXPECT_NE(device->getCore(), nullptr);
    // -1 and kSoundDeviceSlots lie just outside the table at either end. Index 1 must give null as
    // well, since initialize fills slot 0 and no device is expected there.
    for (int index : {-1, 1, mgfx::kSoundDeviceSlots}) {
        EXPECT_EQ(getSoundDeviceEntry(index), nullptr) << index;
    }
    framework.finalize();
    EXPECT_EQ(getSoundDeviceEntry(0), nullptr);
}

TEST_F(FrameworkOperations, DebugOutputIsOffUntilTurnedOn) {
    {
        DebugCapture capture;
        traceFrameworkStep("someStep");
        debugPrint("value %d\n", 7);
        // The trace adds the prefix and the newline itself, whereas debugPrint sends its text just
        // as formatted.
        EXPECT_EQ(capture.take(), "z64: someStep\nvalue 7\n");
        setDebugOutput(false);
        traceFrameworkStep("quietStep");
        debugPrint("quiet\n");
        // take has already handed over the first two lines, so an empty result means that neither
        // quiet call got through.
        EXPECT_EQ(capture.take(), "");
    }
    EXPECT_FALSE(isDebugOutputOn());
}

TEST_F(FrameworkOperations, StartUpAndShutDownTellHeapsDeviceAndHeapReport) {
    DebugCapture capture;
    DrawingFramework framework;
    prepare(framework);
    ASSERT_EQ(framework.initialize(0, 0), 0);
    // Taking the text here splits it in two: what finalize prints is collected separately in end.
    const std::string start = capture.take();
    EXPECT_TRUE(contains(start, "z64: createWindow\n")) << start;
    // 2097152 bytes are 2 MiB, not the standard 0x1300000, so the framework runs with heap sizes
    // that prepare chose for the test.
    EXPECT_TRUE(contains(start, "z64: heap default: 2097152 bytes, ")) << start;
    EXPECT_TRUE(contains(start,
                         "z64: device 1280 x 720, windowed, 2 back buffer(s), "
                         "multisample 0, trial level 6\n"))
        << start;
    framework.finalize();
    const std::string end = capture.take();
    for (int heap = 0; heap < HeapUsage::COUNT; ++heap) {
        // The start-up figure is expected twice in each line, as the usage now and as the usage
        // then, so a heap that ended with even one byte more would not match.
        const std::size_t used = framework.startUpHeapUsage().used[heap];
        EXPECT_TRUE(contains(end, "z64: heap report: " + std::string(HeapUsage::name(heap)) + " " +
                                      std::to_string(used) + " bytes in use, " +
                                      std::to_string(used) + " at start-up\n"))
            << end;
    }
    EXPECT_TRUE(contains(end, "every engine heap is back to its start-up usage")) << end;
    // Test binaries keep the standard global new: it never falls back.
    EXPECT_TRUE(contains(end, "z64: heap report: global new took 0 request(s), 0 bytes, ")) << end;
    EXPECT_EQ(framework.shutDownHeapUsage(), framework.startUpHeapUsage());
}

TEST_F(FrameworkOperations, TheHeapReportShowsAHeapLeftFuller) {
    DebugCapture capture;
    DrawingFramework framework;
    prepare(framework);
    ASSERT_EQ(framework.initialize(0, 0), 0);
    const mgfx::S_ALLOCATION_INFO info{45, 0};
    // Left behind in the default heap until it is released.
    ASSERT_NE(framework.getDefaultAllocator()->allocate(64 * 1024, &info), nullptr);
    framework.finalize();
    const HeapUsage& start = framework.startUpHeapUsage();
    const HeapUsage& end = framework.shutDownHeapUsage();
    // At least 65536 bytes more and not exactly that, because the heap also counts what the block
    // costs beyond the request. The next test checks the exact figure.
    EXPECT_GE(end.used[HeapUsage::DEFAULT], start.used[HeapUsage::DEFAULT] + 64 * 1024);
    // The main heap must be unchanged, in keeping with the report's count of one heap not back.
    EXPECT_EQ(end.used[HeapUsage::MAIN], start.used[HeapUsage::MAIN]);
    EXPECT_TRUE(contains(capture.take(), "z64: heap report: 1 engine heap(s) not back"));
}

TEST_F(FrameworkOperations, TheHeapReportShowsASmallLeakToTheByte) {
    DebugCapture capture;
    DrawingFramework framework;
    prepare(framework);
    ASSERT_EQ(framework.initialize(0, 0), 0);
    const mgfx::S_ALLOCATION_INFO info{45, 0};
    VNMemoryAllocator* main = framework.getMainAllocator();
    void* leaked = main->allocate(24, &info);
    ASSERT_NE(leaked, nullptr);
    // Read while the heap still exists, since finalize releases it. The block's real size is used
    // and not the 24 bytes asked for: a block of exactly 24 would cost 32, and one rounded up
    // costs more.
    const std::size_t cost = main->getBlockSize(leaked) + 8;  // with the header word
    framework.finalize();
    const HeapUsage& start = framework.startUpHeapUsage();
    const HeapUsage& end = framework.shutDownHeapUsage();
    // An exact match: the leak is the whole difference between the two measurements, so anything
    // else finalize left in the main heap would fail here.
    EXPECT_EQ(end.used[HeapUsage::MAIN], start.used[HeapUsage::MAIN] + cost);
    const std::string report = capture.take();
    EXPECT_TRUE(contains(
        report, "z64: heap report: main " + std::to_string(start.used[HeapUsage::MAIN] + cost) +
                    " bytes in use, " + std::to_string(start.used[HeapUsage::MAIN]) +
                    " at start-up\n"))
        << report;
    EXPECT_TRUE(contains(report, "z64: heap report: 1 engine heap(s) not back")) << report;
}

}  // namespace
}  // namespace vantor::framework_test
