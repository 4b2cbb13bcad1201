// The debug text printer, the end-of-scene overlay and the head-up display, read back from the
// stand-in's call log and the immediate vertex buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gfx/device/debug_overlay_access.h"
#include "gfx/device/debug_text_printer.h"
#include "gfx/device/device_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/device/head_up_display.h"
#include "platform/win32/win32.h"
#include "testing/code_blob_writer.h"
#include "testing/debug_draw_readback.h"
#include "testing/failing_allocator.h"

namespace mgfx {
namespace overlay_test {
namespace {

using testing::DeviceTest;

// Runs device frames and decodes the recorded draw calls back into characters, colours and
// positions, so the tests can compare what reached Direct3D with what was printed. readBack is the
// root of glyphs, textLines and hudLine, and it sees the draws since the last clearLog, so a test
// clears the log just before the frame it examines. The fixtures stack: DebugOverlay adds a font
// and printer to the device fixture, and HeadUpDisplayTest adds the display and a scripted input.
// The clock, the blink phase and the page draw records live outside the fixtures and are reset
// during set-up.
constexpr std::uint32_t kFrame = 0xAF2FAF2Fu;
// Red is the low byte and blue the third, so this colour has red AF and blue 5F and shows up a
// missing red-blue swap; kFrame has 2F in both and cannot.
constexpr std::uint32_t kValue = 0xAF5FAFAFu;
constexpr std::uint32_t kStats = 0xAFFFFFFFu;
constexpr float kCellW = 4.0f;  // line height 8
constexpr float kLineH = 8.0f;

// One quad of the immediate batch as the printer drew it.
struct DrawnGlyph {
    // 'A' is 65, which is row 4, column 1. A quad drawn without texture coordinates of a glyph
    // reads as 0, which the insert-mode test uses to find the filled cell.
    int code;             // from the texture rectangle: row * 16 + column of the 16 x 8 grid
    std::uint32_t color;  // red, green, blue, alpha in memory, as the printer was given it
    float left, top, width, height;
};
struct DrawnLine {
    std::uint32_t color;
    float x0, y0, x1, y1;
};

// A clock that moves by a fixed step at every read, so that each timed span is known.
std::int64_t g_overlayNow = 0;
// Both values outlive a test, so a test that installs the stepping clock sets them first.
std::int64_t g_overlayStep = 0;
// Returns the time before the step is added: with a start of 0 and a step of 1000 the reads give
// 0, 1000, 2000 and so on.
win32::LONGLONG steppingClockNow() {
    const std::int64_t now = g_overlayNow;
    g_overlayNow += g_overlayStep;
    return now;
}

// Answers from public fields that a test sets before the frame. The tests create it as a local or
// a fixture member, so the last release must not delete it and is merely counted.
class ScriptedHudInput : public CHudInput {
public:
    void onFinalRelease() override { ++finalReleases; }
    bool isActive() const override { return active; }
    std::uint32_t getFlags() const override { return flags; }
    bool isPressed(std::uint32_t key) const override {
        for (std::uint32_t k : pressed) {
            if (k == key) return true;
        }
        return false;
    }
    // Holds the chord and presses one key this frame.
    void chordPress(std::uint32_t key) {
        // The flags stay set after the frame, since hudLine clears just the pressed keys. A test
        // that wants to let go of the chord has to overwrite them.
        flags = kHudChordFlags;
        pressed = {key};
    }

    bool active = true;
    std::uint32_t flags = 0;
    std::vector<std::uint32_t> pressed;
    int finalReleases = 0;
};

// The pointers are kept for comparison with the test's own inputs; null means the display passed
// nothing in that position. The name is a copy, so a record stays readable after its page is gone.
struct PageDraw {
    std::string page;
    CHudInput* input;
    CHudInput* second;
    CHudInput* third;
};
std::vector<PageDraw> g_pageDraws;

// A page that joins the display's list when constructed and leaves it when destroyed, so its scope
// decides how long it is listed. Pages are locals of the tests, which is why the final release
// frees nothing.
class TestPage : public CHeadUpDisplayResource {
public:
    // With drawable false the base gets a null draw function, the case the display labels INVALID.
    TestPage(std::string name, CDX9GraphicsDevice* device, bool drawable = true)
        : CHeadUpDisplayResource(drawable ? &TestPage::drawPage : nullptr),
          m_name(std::move(name)),
          m_device(device) {}
    void onFinalRelease() override {}
    const char* name() const override { return m_name.c_str(); }
    CDX9GraphicsDevice* device() const override { return m_device; }
    bool wantsInput() const override { return wants[0]; }
    bool wantsSecondInput() const override { return wants[1]; }
    bool wantsThirdInput() const override { return wants[2]; }

    // Static because the base takes a plain function pointer; the page arrives as an argument and
    // the result goes to the global list.
    static void drawPage(CHeadUpDisplayResource* page, CDebugTextPrinter* printer, CHudInput* input,
                         CHudInput* second, CHudInput* third) {
        g_pageDraws.push_back({page->name(), input, second, third});
        printer->printLine("page");
    }

    bool wants[3] = {false, false, false};

private:
    std::string m_name;
    CDX9GraphicsDevice* m_device;
};

class DebugOverlay : public DeviceTest {
protected:
    void SetUp() override {
        // The clock is set before the base set-up so that the device already runs on it when
        // created. Its frequency of 10,000,000 ticks per second is what the FPS figures below are
        // computed from.
        win32::setManualClock(10'000'000);
        win32::setManualClockTicks(1'000'000);
        DeviceTest::SetUp();
        // A fatal assertion in the base ends just that function, so this one has to stop by itself
        // before it uses a device that may not exist.
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(font.attach(device, printer, 64, 8));
        g_pageDraws.clear();
        // The phase is shared by all printers, so without this a test would start where the
        // previous one left it.
        CDebugTextPrinter::setBlinkPhase(0);
    }

    void TearDown() override {
        font.release(printer);
        // Set-up may have failed before there was a device. The overlay is detached here because
        // the device holds a pointer to the printer, which belongs to this fixture.
        if (device) device->setDebugOverlay(nullptr, 0);
        DeviceTest::TearDown();
        // Comes last so that the base teardown still runs on the test's clock, and the next test
        // does not inherit it.
        win32::setClock({nullptr, 0});
    }

    // The overlay is drawn inside endScene, so its calls lie before those of present. A failed
    // assertion here leaves this helper but not the calling test, which then goes on with an
    // incomplete log.
    void frame() {
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        device->endScene();
        ASSERT_TRUE(device->unbindAll());
        device->present(nullptr);
    }

    // Every quad and line drawn through the immediate buffers since the log was cleared.
    void readBack(std::vector<DrawnGlyph>* glyphs, std::vector<DrawnLine>* lines) const {
        const z64test::ImmediateDraws draws =
            z64test::readImmediateDraws(d3d(), calls("DrawIndexedPrimitive("));
        // Stops before decoding a partial read, which would otherwise look like missing text.
        ASSERT_TRUE(draws.complete);
        if (glyphs) {
            for (const z64test::ImmediateQuad& q : draws.quads) {
                // Quads are stored half a pixel up and to the left, as Direct3D 9 needs to line
                // texels up with pixels: a cell printed at 40 is stored at 39.5. Adding the half
                // gives back the printed position; in width and height it cancels out. The vertex
                // colour has red and blue exchanged and is swapped back.
                glyphs->push_back({z64test::glyphCode(q), z64test::swapRedBlue(q.topLeft.color),
                                   q.topLeft.x + 0.5f, q.topLeft.y + 0.5f,
                                   q.bottomRight.x - q.topLeft.x, q.bottomRight.y - q.topLeft.y});
            }
        }
        if (lines) {
            // Lines are taken as stored, without the half pixel: the caret before column 1 reads
            // exactly 4.
            for (const z64test::ImmediateLine& l : draws.lines) {
                lines->push_back(
                    {z64test::swapRedBlue(l.from.color), l.from.x, l.from.y, l.to.x, l.to.y});
            }
        }
    }

    std::vector<DrawnGlyph> glyphs() const {
        std::vector<DrawnGlyph> out;
        readBack(&out, nullptr);
        return out;
    }

    // The drawn text, lines split where the quads move down.
    std::vector<std::string> textLines() const {
        // Spaces survive because the printer draws a quad for them too. Columns are not looked at,
        // so a character that was skipped leaves no gap in the string.
        std::vector<std::string> out;
        float top = -1.0f;
        for (const DrawnGlyph& g : glyphs()) {
            // The empty check makes the first glyph open a line whatever its top is. Glyphs of one
            // line share the same top, so an exact float comparison is enough.
            if (out.empty() || g.top != top) {
                out.emplace_back();
                top = g.top;
            }
            out.back() += static_cast<char>(g.code);
        }
        return out;
    }

    // SetRenderState lines of the states the overlay changes, in order, as (state, value).
    std::vector<std::pair<unsigned, unsigned>> overlayStates(std::size_t from,
                                                             std::size_t to) const {
        // Direct3D 9 render state numbers, in order: stencil enable, alpha test enable, alpha
        // function, alpha reference, alpha blend enable, blend operation, source blend,
        // destination blend, colour write mask, scissor test enable, slope-scaled depth bias and
        // depth bias.
        static const unsigned kWatched[] = {52, 15, 25, 24, 27, 171, 19, 20, 168, 174, 175, 195};
        std::vector<std::pair<unsigned, unsigned>> out;
        const std::vector<std::string> all = log();
        // The end is exclusive and clamped to the log, so the log size that firstLine and lastLine
        // return for no match is a valid bound.
        for (std::size_t i = from; i < to && i < all.size(); ++i) {
            unsigned state = 0, value = 0;
            // Lines of other calls do not convert two numbers and are passed over.
            if (std::sscanf(all[i].c_str(), "SetRenderState(%u,%u)", &state, &value) != 2) continue;
            for (unsigned w : kWatched) {
                if (w == state) out.emplace_back(state, value);
            }
        }
        return out;
    }
    // Returns the log size when nothing matches, so callers must compare the result with the size
    // before indexing with it.
    std::size_t firstLine(const std::string& prefix) const {
        const std::vector<std::string> all = log();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].compare(0, prefix.size(), prefix) == 0) return i;
        }
        return all.size();
    }
    std::size_t lastLine(const std::string& prefix) const {
        const std::vector<std::string> all = log();
        // Testing before decrementing lets the unsigned index reach 0 without wrapping round.
        for (std::size_t i = all.size(); i-- > 0;) {
            if (all[i].compare(0, prefix.size(), prefix) == 0) return i;
        }
        return all.size();
    }

    z64test::DebugPrinterFont font;
    CDebugTextPrinter printer;
};

// ---- The overlay ------------------------------------------------------------------------------

TEST_F(DebugOverlay, StatesAreSavedSetAndRestoredOnlyWhereTheyDiffer) {
    const std::vector<std::uint8_t> blob = z64test::codeBlob(true, 2, 0, {});
    CDX9HLPixelShader* pixel =
        device->createPixelShader(reinterpret_cast<const std::uint32_t*>(blob.data()),
                                  static_cast<std::uint32_t>(blob.size()));
    const std::vector<std::uint8_t> vblob = z64test::codeBlob(false, 2, 0, {});
    CDX9HLVertexShader* vertex =
        device->createVertexShader(reinterpret_cast<const std::uint32_t*>(vblob.data()),
                                   static_cast<std::uint32_t>(vblob.size()));
    ASSERT_NE(pixel, nullptr);
    ASSERT_NE(vertex, nullptr);
    // The state set from here on differs from what the overlay needs, so that it has to change and
    // put back each of these: another pixel mode with a shader, stencil and scissor on, and alpha
    // writes off.
    device->setImmediatePixelMode(5, pixel);
    device->setImmediateVertexShader(vertex);
    device->setPixelShader(nullptr);
    device->setStencilEnable(true);
    device->setScissorTestEnable(true);
    device->setColorWriteEnable(0, true, false);
    device->setDepthBiasMode(1);
    // Left as the cache starts: alpha test off, ALWAYS, 0; blending off; blend word 0x554400.
    device->setDebugOverlay(&printer, 0);
    clearLog();
    // Without unbindAll and present the log ends with the overlay's own clean-up, which keeps the
    // range after the last draw free of other calls.
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    device->endScene();

    // The draws cut the log in two: states sent before the first one are the overlay's set-up,
    // those after the last one its restore.
    const std::size_t firstDraw = firstLine("DrawIndexedPrimitive(");
    const std::size_t lastDraw = lastLine("DrawIndexedPrimitive(");
    ASSERT_LT(firstDraw, log().size());
    // States 171, 19 and 20 are watched but absent, because the cached blend word already matches.
    // With GREATER and 100, texels whose alpha is 100 or less are dropped. Mask 15 is red, green,
    // blue and alpha (1+2+4+8).
    const std::vector<std::pair<unsigned, unsigned>> set = {
        {52, 0},  {15, 1}, {25, d3d9::D3DCMP_GREATER}, {24, 100}, {27, 1}, {168, 15}, {174, 0},
        {175, 0}, {195, 0}};
    EXPECT_EQ(overlayStates(0, firstDraw), set);
    // Mask 7 is the colour channels without alpha, as set above. The two bias states carry 0 in
    // both lists, so it is their being sent that is checked here, not a change of value.
    const std::vector<std::pair<unsigned, unsigned>> restored = {
        {52, 1},  {15, 0}, {25, d3d9::D3DCMP_ALWAYS}, {24, 0}, {27, 0}, {168, 7}, {174, 1},
        {175, 0}, {195, 0}};
    EXPECT_EQ(overlayStates(lastDraw, log().size()), restored);

    // Drawn in pixel mode 4 without the immediate shaders, which come back afterwards.
    EXPECT_EQ(calls("SetVertexShader(#").size(), 0u);
    // State 1 of stage 0 is the colour operation, so its first appearance tells which pixel mode
    // the text was drawn in.
    const std::size_t modeLine = firstLine("SetTextureStageState(0,1,");
    ASSERT_LT(modeLine, firstDraw);
    EXPECT_EQ(log()[modeLine], "SetTextureStageState(0,1,5)");  // MODULATE2X
    EXPECT_EQ(DebugOverlayAccess::pixelMode(*device), 5u);
    EXPECT_EQ(DebugOverlayAccess::pixelShader(*device), pixel);
    // Saving holds one extra reference on each shader until the restore. If that were not dropped,
    // this would read 4 and the vertex shader's count 3.
    EXPECT_EQ(pixel->getRefCount(), 3);  // the caller's, the immediate mode's, the binding's
    EXPECT_EQ(vertex->getRefCount(), 2);
    EXPECT_FALSE(calls("SetPixelShader(#").empty());  // re-bound with the pixel mode

    // A second frame with nothing changed sends the same states again, and only those.
    clearLog();
    // Getting the same list again also shows that the restore went through the caches: had they
    // kept the overlay's values, this frame would find nothing to send.
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    device->endScene();
    EXPECT_EQ(overlayStates(0, firstLine("DrawIndexedPrimitive(")), set);

    // The device lets go of its references first, so that the two releases below are the last
    // ones.
    device->setImmediateVertexShader(nullptr);
    device->setImmediatePixelMode(4, nullptr);
    EXPECT_TRUE(device->unbindAll());
    pixel->release();
    vertex->release();
}

TEST_F(DebugOverlay, TheBannerNamesTheLibraryAndALinearBackBuffer) {
    device->setDebugOverlay(&printer, 0);
    clearLog();
    frame();
    const std::vector<DrawnGlyph> drawn = glyphs();
    const std::vector<std::pair<std::string, std::uint32_t>> parts = {{"-- MGFX For DX9[", kFrame},
                                                                      {"R2.3.2", kValue},
                                                                      {":", kFrame},
                                                                      {"RTL", kValue},
                                                                      {"] CS[", kFrame},
                                                                      {"Linear", kValue},
                                                                      {"] --", kFrame}};
    // Runs on across the parts, so the positions also prove that no gap opens where the colour
    // changes: the 'R' of the second part is character 16 and has to lie at 16 * 4 = 64.
    std::size_t i = 0;
    for (const auto& [text, color] : parts) {
        for (char c : text) {
            ASSERT_LT(i, drawn.size());
            EXPECT_EQ(drawn[i].code, c) << "character " << i;
            EXPECT_EQ(drawn[i].color, color) << "character " << i;
            EXPECT_EQ(drawn[i].left, static_cast<float>(i) * kCellW);
            EXPECT_EQ(drawn[i].top, 0.0f);
            EXPECT_EQ(drawn[i].width, kCellW);
            EXPECT_EQ(drawn[i].height, kLineH);
            ++i;
        }
    }
    EXPECT_EQ(drawn.size(), i);  // level 0: no statistics
    // The next frame prints from the origin again.
    clearLog();
    frame();
    EXPECT_EQ(textLines(), std::vector<std::string>{"-- MGFX For DX9[R2.3.2:RTL] CS[Linear] --"});
}

class DebugOverlaySrgb : public DebugOverlay {
protected:
    // Done in the constructor because it runs before SetUp, which creates the device from these
    // display settings; in the test body it would come too late.
    DebugOverlaySrgb() { display.sRGB = 1; }
};

TEST_F(DebugOverlaySrgb, TheBannerNamesAnSrgbBackBuffer) {
    device->setDebugOverlay(&printer, 0);
    clearLog();
    frame();
    EXPECT_EQ(textLines(), std::vector<std::string>{"-- MGFX For DX9[R2.3.2:RTL] CS[sRGB] --"});
}

TEST_F(DebugOverlay, LevelOneAddsTheFrameStatistics) {
    // Each clock read moves 1,000 ticks: setDebugOverlay, the overlay and present's two reads.
    g_overlayNow = 0;
    g_overlayStep = 1000;
    // Has to precede setDebugOverlay, whose clock read is the start of the first frame time.
    win32::setClock({&steppingClockNow, 10'000'000});
    device->setDebugOverlay(&printer, 1);
    frame();  // overlay at 1000 (frame 1000, no present yet); present 2000..3000
    // Drops the first frame's text, but not its counts: the figures printed next describe the
    // frame before.
    clearLog();
    frame();  // overlay at 4000: frame 3000, present 1000
    const std::vector<std::string> text = textLines();
    ASSERT_EQ(text.size(), 5u);
    // The overlay runs at 1000 and 4000, so the frame took 3000 ticks, shown in brackets; less the
    // 1000 spent in present that leaves 2000.
    EXPECT_EQ(text[1], "PU CLCK   2000(  3000)");
    EXPECT_EQ(text[2], "V  WAIT   1000");
    // Frequency over ticks: 10,000,000 / 3000 = 3333.33 for the whole frame, and 10,000,000 / 2000
    // = 5000.00 without the time in present.
    EXPECT_EQ(text[3], "FPS     3333.33(5000.00)");
    // The first frame drew its banner and statistics in one batch.
    EXPECT_EQ(text[4], "DRAW CALL 2D[1] 3D[0]");
    for (const DrawnGlyph& g : glyphs()) {
        if (g.top >= kLineH) {
            EXPECT_EQ(g.color, kStats);
        }
    }
}

TEST_F(DebugOverlay, AFrameTimeOfZeroDividesByOne) {
    device->setDebugOverlay(&printer, 1);  // the manual clock stands still
    clearLog();
    frame();
    const std::vector<std::string> text = textLines();
    ASSERT_EQ(text.size(), 5u);
    EXPECT_EQ(text[1], "PU CLCK      0(     0)");
    EXPECT_EQ(text[2], "V  WAIT      0");
    // Both spans are 0 and count as 1 in the division, which gives the clock frequency itself.
    EXPECT_EQ(text[3], "FPS     10000000.00(10000000.00)");
}

// ---- The printer ------------------------------------------------------------------------------

TEST_F(DebugOverlay, CharactersOutsideTheRangeTakeAColumnAndTextWraps) {
    // The text starts at pixel 10, 20 and wraps after 5 columns: "DEFGH" fills columns 0 to 4 and
    // 'I' opens the next line.
    printer.move(10, 20, 5, 8);
    printer.setColors(0x11223344u, 0x55667788u);
    EXPECT_TRUE(printer.pushCharRange('A', 'Z'));
    // The refused push must leave A to Z in force. The missing 'b' in the expected glyphs shows
    // that it does.
    EXPECT_FALSE(printer.pushCharRange('a', 'z'));  // one saved range
    clearLog();
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    ASSERT_TRUE(device->begin2D());
    // 'b' lies outside the range: it draws nothing but still takes column 1, so 'C' lands in
    // column 2.
    printer.printText("AbC\nDEFGHIJ");
    printer.popCharRange();
    printer.printLine("\x01z");  // control characters take the secondary colour
    device->end2D();
    device->endScene();

    struct Expect {
        char c;
        float column, line;
        std::uint32_t color;
    };
    const Expect want[] = {
        {'A', 0, 0, 0x11223344u}, {'C', 2, 0, 0x11223344u}, {'D', 0, 1, 0x11223344u},
        {'E', 1, 1, 0x11223344u}, {'F', 2, 1, 0x11223344u}, {'G', 3, 1, 0x11223344u},
        {'H', 4, 1, 0x11223344u}, {'I', 0, 2, 0x11223344u}, {'J', 1, 2, 0x11223344u},
        {1, 2, 2, 0x55667788u},   {'z', 3, 2, 0x11223344u}};
    const std::vector<DrawnGlyph> drawn = glyphs();
    ASSERT_EQ(drawn.size(), std::size(want));
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].code, want[i].c) << i;
        EXPECT_EQ(drawn[i].left, 10.0f + want[i].column * kCellW) << i;
        EXPECT_EQ(drawn[i].top, 20.0f + want[i].line * kLineH) << i;
        EXPECT_EQ(drawn[i].color, want[i].color) << i;
    }
    EXPECT_EQ(printer.line(), 3u);
    EXPECT_EQ(printer.column(), 0u);
    // The font went to stage 0 once, before the first character.
    EXPECT_EQ(calls("SetTexture(0,#").size(), 1u);
}

TEST_F(DebugOverlay, PositionsPushAndPopAndTheCursorBlockIsGlyph127) {
    clearLog();
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    ASSERT_TRUE(device->begin2D());
    printer.printText("ab");
    EXPECT_TRUE(printer.pushPosition(40, 16));
    // The single saved position is taken, so this push must neither move the cursor nor replace
    // what was saved: 'c' still lands at 40, 16 and 'd' back at column 2.
    EXPECT_FALSE(printer.pushPosition(0, 0));
    printer.printText("c");
    printer.popPosition();
    printer.printText("d");
    // Takes its column as an argument, independent of where the text stands.
    printer.drawCursorBlock(5);
    device->end2D();
    device->endScene();
    const std::vector<DrawnGlyph> drawn = glyphs();
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[2].code, 'c');
    EXPECT_EQ(drawn[2].left, 40.0f);
    EXPECT_EQ(drawn[2].top, 16.0f);
    EXPECT_EQ(drawn[3].code, 'd');
    EXPECT_EQ(drawn[3].left, 2 * kCellW);
    EXPECT_EQ(drawn[4].code, 0x7F);
    EXPECT_EQ(drawn[4].left, 5 * kCellW);
    EXPECT_EQ(printer.column(), 3u);  // the block does not move the column
}

struct BlinkCase {
    unsigned refreshRate;
    unsigned step;  // 188 / rate + 1, as at 60 Hz below 1 Hz
};

TEST_F(DebugOverlay, TheCaretBlinksByTheRefreshRateAndAsAt60HzWithout) {
    // In whole numbers 188/60 + 1 = 4, 188/30 + 1 = 7, 188/120 + 1 = 2 and 188/200 + 1 = 1. A rate
    // of 0 would divide by zero and is treated as 60, hence 4.
    const BlinkCase cases[] = {{0, 4}, {60, 4}, {30, 7}, {120, 2}, {200, 1}};
    const char text[] = "abc";
    printer.setEditLine({text, 3, 1, 0});
    for (const BlinkCase& c : cases) {
        factory->script().displayMode.RefreshRate = c.refreshRate;
        // The device is set up again so that it picks up the new refresh rate.
        ASSERT_TRUE(device->setupDevice(display, false)) << c.refreshRate;
        // Drawing the edit line advances the phase, so every case starts it again from 10.
        CDebugTextPrinter::setBlinkPhase(10);
        clearLog();
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        ASSERT_TRUE(device->begin2D());
        printer.home();
        printer.drawEditLine();
        device->end2D();
        device->endScene();
        EXPECT_EQ(CDebugTextPrinter::blinkPhase(), 10 + c.step) << c.refreshRate;
        std::vector<DrawnGlyph> drawn;
        std::vector<DrawnLine> lines;
        readBack(&drawn, &lines);
        ASSERT_EQ(drawn.size(), 3u);
        ASSERT_EQ(lines.size(), 1u);
        // At 60 Hz the phase goes from 10 to 14 and the alpha is 15, which makes the colour
        // 0x0FFFFFFF.
        EXPECT_EQ(lines[0].color, 0x00FFFFFFu | (11u + c.step) << 24);  // alpha phase + 1
        EXPECT_EQ(lines[0].x0, kCellW);                                 // before text[1]
        EXPECT_EQ(lines[0].y1 - lines[0].y0, kLineH);
        EXPECT_EQ(drawn[1].code, 'b');
        EXPECT_EQ(drawn[1].left, kCellW);
    }
}

TEST_F(DebugOverlay, InsertModeDrawsAFilledCellAndInvertsTheCharacterWhileSolid) {
    const char text[] = "xyz";
    printer.setColor(0xFF102030u);
    // One start for either side of the threshold of 100: from 0 the cell is still faint, from 200
    // it is solid.
    for (std::uint8_t start : {std::uint8_t{0}, std::uint8_t{200}}) {
        printer.setEditLine({text, 3, 1, 1});
        CDebugTextPrinter::setBlinkPhase(start);
        clearLog();
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        ASSERT_TRUE(device->begin2D());
        // Puts the text in a known mode, so that the switch away for the cell and the switch back
        // both appear in the log.
        device->setImmediatePixelMode(4, nullptr);
        printer.home();
        printer.drawEditLine();
        device->end2D();
        device->endScene();
        // Read after drawing, because drawing moves the phase on and the cell uses the new value.
        const bool solid = CDebugTextPrinter::blinkPhase() > 100;
        const std::vector<DrawnGlyph> drawn = glyphs();
        // Three characters and the cell. The cell comes before 'y', so the character is drawn on
        // top of it.
        ASSERT_EQ(drawn.size(), 4u);
        EXPECT_EQ(drawn[0].code, 'x');
        EXPECT_EQ(drawn[1].code, 0);  // the untextured cell
        // From 0 the phase becomes 4 and the alpha phase + 1 = 5; when solid, the printer's own
        // colour is used unchanged.
        EXPECT_EQ(drawn[1].color, solid ? 0xFF102030u : 0x05102030u);
        EXPECT_EQ(drawn[1].left, kCellW);
        EXPECT_EQ(drawn[2].code, 'y');
        // While solid, the character has its colour inverted and its alpha kept, so that it stands
        // out from the cell: 10, 20, 30 become EF, DF, CF.
        EXPECT_EQ(drawn[2].color, solid ? 0xFFEFDFCFu : 0xFF102030u);
        EXPECT_EQ(drawn[3].code, 'z');
        EXPECT_EQ(drawn[3].left, 2 * kCellW);
        // The cell went out in pixel mode 0 and the text in mode 4.
        std::vector<std::string> ops = calls("SetTextureStageState(0,1,");
        // Guards the unsigned subtractions below. Just the last three operations count, as earlier
        // ones belong to the preparation of the batch.
        ASSERT_GE(ops.size(), 3u);
        EXPECT_EQ(ops[ops.size() - 3], "SetTextureStageState(0,1,5)");
        EXPECT_EQ(ops[ops.size() - 2], "SetTextureStageState(0,1,1)");
        EXPECT_EQ(ops[ops.size() - 1], "SetTextureStageState(0,1,5)");
    }
}

// ---- The head-up display ----------------------------------------------------------------------

class HeadUpDisplayTest : public DebugOverlay {
protected:
    void SetUp() override {
        DebugOverlay::SetUp();
        if (::testing::Test::HasFatalFailure()) return;
        hud = createHeadUpDisplay(nullptr);
        ASSERT_NE(hud, nullptr);
        attachHeadUpDisplay(device);
        setHudInput(&input);
        // Level 0 prints no statistics, so the display's line comes directly after the banner,
        // where hudLine looks for it.
        device->setDebugOverlay(&printer, 0);
    }
    void TearDown() override {
        // Null when the test has already destroyed the display. Detaching drops the device's
        // reference first, so the release here must be the last one and return 0.
        if (hud) {
            attachHeadUpDisplay(nullptr);
            EXPECT_EQ(hud->release(), 0);
        }
        // The input is a member of this fixture, so the display has to have let go of it by now.
        EXPECT_EQ(input.getRefCount(), 0);
        DebugOverlay::TearDown();
    }
    // The HUD line of one frame with the given keys.
    std::string hudLine() {
        clearLog();
        frame();
        // Keys last for one frame. Left in place, a toggle would act again in the next one.
        input.pressed.clear();
        const std::vector<std::string> text = textLines();
        return text.size() > 1 ? text[1] : std::string();
    }

    CHeadUpDisplay* hud = nullptr;
    ScriptedHudInput input;
};

TEST_F(HeadUpDisplayTest, WithoutPagesTheLineReadsNoEntryOrDisable) {
    EXPECT_EQ(hudLine(), "-- MGFX HUD( 0)[DISABLE] --");
    setHudEnabled(true);
    EXPECT_TRUE(isHudEnabled());
    EXPECT_EQ(hudLine(), "-- MGFX HUD( 0)[NO_ENTRY] --");
    // The log still holds the frame of the last hudLine, so its colours can be checked without
    // drawing again.
    const std::vector<DrawnGlyph> drawn = glyphs();
    const std::size_t banner = std::strlen("-- MGFX For DX9[R2.3.2:RTL] CS[Linear] --");
    // 28 is the length of the display's line: 12 + 2 + 2 + 8 + 4 for the parts checked below.
    ASSERT_EQ(drawn.size(), banner + 28);
    // "-- MGFX HUD(" in the frame colour, the count and the state in the value colour.
    EXPECT_EQ(drawn[banner].color, kFrame);
    EXPECT_EQ(drawn[banner + 12].color, kValue);  // " 0"
    EXPECT_EQ(drawn[banner + 14].color, kFrame);  // ")["
    EXPECT_EQ(drawn[banner + 16].color, kValue);  // "NO_ENTRY"
    EXPECT_EQ(drawn[banner + 24].color, kFrame);  // "] --"
}

TEST_F(HeadUpDisplayTest, TheScriptedInputTogglesAndPagesThrough) {
    // Constructing the pages registers them in this order, which is the order the next and
    // previous keys follow.
    TestPage first("first", device);
    TestPage second("second", device);
    TestPage third("third", device);
    input.chordPress(kHudToggleKey);
    EXPECT_EQ(hudLine(), "-- MGFX HUD( 3)[first] --");
    ASSERT_EQ(g_pageDraws.size(), 1u);
    EXPECT_EQ(g_pageDraws[0].input, nullptr);  // the HUD kept the keys
    input.chordPress(kHudNextKey);
    EXPECT_EQ(hudLine(), "-- MGFX HUD( 3)[second] --");
    input.chordPress(kHudPreviousKey);
    EXPECT_EQ(hudLine(), "-- MGFX HUD( 3)[first] --");
    input.chordPress(kHudPreviousKey);
    EXPECT_EQ(hudLine(), "-- MGFX HUD( 3)[third] --");  // wraps to the last
    input.chordPress(kHudNextKey);
    EXPECT_EQ(hudLine(), "-- MGFX HUD( 3)[first] --");  // and back to the first

    // Without the chord the keys are the page's, and it gets the input only when it asks.
    input.flags = 0x1;
    input.pressed = {kHudNextKey, kHudToggleKey};
    g_pageDraws.clear();
    EXPECT_EQ(hudLine(), "-- MGFX HUD( 3)[first] --");
    first.wants[0] = true;
    input.pressed = {kHudToggleKey};
    EXPECT_EQ(hudLine(), "-- MGFX HUD( 3)[first] --");
    ASSERT_EQ(g_pageDraws.size(), 2u);
    EXPECT_EQ(g_pageDraws[0].input, nullptr);
    EXPECT_EQ(g_pageDraws[1].input, &input);
    EXPECT_EQ(g_pageDraws[1].second, nullptr);
    EXPECT_TRUE(hudWantsInput());
    EXPECT_FALSE(hudWantsSecondInput());

    // An inactive input is not read; the chord toggles the HUD off.
    input.active = false;
    // The toggle is held while the input is inactive, and the display has to stay enabled.
    input.chordPress(kHudToggleKey);
    EXPECT_EQ(hudLine(), "-- MGFX HUD( 3)[first] --");
    input.active = true;
    input.chordPress(kHudToggleKey);
    EXPECT_EQ(hudLine(), "-- MGFX HUD( 3)[DISABLE] --");
    EXPECT_FALSE(hudWantsInput());  // only while enabled
}

TEST_F(HeadUpDisplayTest, PagesOfAnotherDeviceOrWithoutADrawFunctionDoNotDraw) {
    // The cast merely yields an address that differs from the device's. It must not be used as a
    // device, so this works as long as the display just compares it.
    TestPage other("other", reinterpret_cast<CDX9GraphicsDevice*>(&input));
    TestPage blank("blank", device, false);
    setHudEnabled(true);
    EXPECT_EQ(hudLine(), "-- MGFX HUD( 2)[other(OTHER)] --");
    addHudPageAndSelect(&blank);  // already registered: only selected
    EXPECT_EQ(hudLine(), "-- MGFX HUD( 2)[blank(INVALID)] --");
    EXPECT_TRUE(g_pageDraws.empty());
}

TEST_F(HeadUpDisplayTest, RemovingTheCurrentPageDisablesTheHud) {
    TestPage first("first", device);
    TestPage second("second", device);
    addHudPage(&first);  // not twice
    setHudEnabled(true);
    addHudPageAndSelect(&second);
    EXPECT_EQ(hudLine(), "-- MGFX HUD( 2)[second] --");
    removeHudPage(&first);  // not the current one
    EXPECT_TRUE(isHudEnabled());
    EXPECT_EQ(hudLine(), "-- MGFX HUD( 1)[second] --");
    // Listed again so that a page is left when the current one goes: the display still switches
    // itself off, and "first" is current once it is enabled again.
    addHudPage(&first);
    removeHudPage(&second);
    EXPECT_FALSE(isHudEnabled());
    setHudEnabled(true);
    EXPECT_EQ(hudLine(), "-- MGFX HUD( 1)[first] --");
    {
        // The inner scope ends the page's life while the display is in use; the count has to go
        // from 2 back to 1 with the selection unchanged.
        TestPage passing("passing", device);  // unregisters when it goes
        EXPECT_EQ(hudLine(), "-- MGFX HUD( 2)[first] --");
    }
    EXPECT_EQ(hudLine(), "-- MGFX HUD( 1)[first] --");
    removeHudPage(&first);
    setHudEnabled(true);
    EXPECT_EQ(hudLine(), "-- MGFX HUD( 0)[NO_ENTRY] --");
}

TEST_F(HeadUpDisplayTest, InputsAreHeldAndTheHudIsOnePerProcess) {
    ScriptedHudInput second;
    ScriptedHudInput third;
    setHudSecondInput(&second);
    setHudThirdInput(&third);
    EXPECT_EQ(second.getRefCount(), 1);
    // A second creation returns the existing display with one more reference, which the release
    // below gives back.
    CHeadUpDisplay* again = createHeadUpDisplay(nullptr);
    EXPECT_EQ(again, hud);
    again->release();
    TestPage page("page", device);
    page.wants[1] = true;
    page.wants[2] = true;
    setHudEnabled(true);
    hudLine();
    ASSERT_EQ(g_pageDraws.size(), 1u);
    // The page asked for the second and third input but not the first, so this one stays null
    // although an input is set.
    EXPECT_EQ(g_pageDraws[0].input, nullptr);
    EXPECT_EQ(g_pageDraws[0].second, &second);
    EXPECT_EQ(g_pageDraws[0].third, &third);
    setHudThirdInput(nullptr);
    // Replacing an input with null drops its reference at once, not when the display goes.
    EXPECT_EQ(third.getRefCount(), 0);
    EXPECT_EQ(third.finalReleases, 1);
    // The last reference releases the inputs and unlinks the pages.
    attachHeadUpDisplay(nullptr);
    // Destroyed within the test because it holds references to local inputs, which would be gone
    // by the time TearDown runs. Clearing the pointer keeps TearDown from releasing it again.
    EXPECT_EQ(hud->release(), 0);
    hud = nullptr;
    EXPECT_EQ(second.getRefCount(), 0);
    EXPECT_EQ(input.getRefCount(), 0);
    // The page outlives the display here, so its link has to be cleared before its destructor
    // takes it off the list.
    EXPECT_EQ(page.m_next, nullptr);
    EXPECT_FALSE(isHudEnabled());
    EXPECT_EQ(hudLine(), "");  // no HUD line any more
}

TEST(HeadUpDisplayAllocation, AFailedAllocationCreatesNothing) {
    z64test::BareSystem system{1u << 20};
    z64test::FailingAllocator allocator(0);
    // The first allocation fails. Nothing may stay behind, neither memory nor a half-made display
    // that the next creation would return.
    EXPECT_EQ(createHeadUpDisplay(&allocator), nullptr);
    EXPECT_EQ(allocator.live(), 0);
    // With -1 no allocation fails, and the count of 1 below shows that the display is a single
    // block from the allocator it was given.
    allocator.failAt(-1);
    CHeadUpDisplay* hud = createHeadUpDisplay(&allocator);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(allocator.live(), 1);
    EXPECT_EQ(hud->release(), 0);
    EXPECT_EQ(allocator.live(), 0);
}

}  // namespace
}  // namespace overlay_test
}  // namespace mgfx
