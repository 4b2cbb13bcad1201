// Debug lines and texts: capacities, the stored points, the line-stream bytes, the line draw
// and the text positions, read from the stand-in's call log and buffer bytes.
#include "app/framework/debug/debug_primitive_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gfx/device/debug_text_printer.h"
#include "gfx/device/device_test_support.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "testing/debug_draw_readback.h"

namespace debug_buffer_test {
namespace {

constexpr Matrix4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
// Moves points by (10, 20, 30) (row 3 is the translation).
constexpr Matrix4 kMove{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}};

// 8192 lines of 36 bytes and 2048 texts of 276 bytes come to 860160 bytes, hence the heap. The
// buffer starts without a device or stream, which is enough for the tests of adding.
std::unique_ptr<DebugPrimitiveBuffer> makeBuffer() {
    return std::make_unique<DebugPrimitiveBuffer>();
}

// Exact comparison works because the expected coordinates are small whole numbers, which floats
// hold without rounding. EXPECT rather than ASSERT lets one failure report all four components.
void expectPoint(const Vector4& got, float x, float y, float z, float w) {
    EXPECT_EQ(got.x, x);
    EXPECT_EQ(got.y, y);
    EXPECT_EQ(got.z, z);
    EXPECT_EQ(got.w, w);
}

// Fills both buffers without a device, so only the counts and the stored entries are under test.
TEST(DebugPrimitiveBufferAdds, FullBuffersDropFurtherAddsAndResetMakesRoom) {
    auto buffer = makeBuffer();
    const std::uint32_t lines = DebugPrimitiveBuffer::lineCapacity();
    const std::uint32_t texts = DebugPrimitiveBuffer::textCapacity();
    ASSERT_EQ(lines, 8192u);
    ASSERT_EQ(texts, 2048u);
    // The bound is inclusive, which makes one add more than the capacity. The index serves as the
    // colour, so the last stored entry shows which add was dropped.
    for (std::uint32_t i = 0; i <= lines; ++i) {
        buffer->addLine({0, 0, 0, 1}, {1, 1, 1, 1}, i, kIdentity);
    }
    for (std::uint32_t i = 0; i <= texts; ++i) buffer->addScreenText(i, 0, i, "%u", i);
    EXPECT_EQ(buffer->lineCount(), lines);
    // Colour 8191 in the last slot shows that the extra add, with colour 8192, neither replaced an
    // entry nor wrapped round to the start.
    EXPECT_EQ(buffer->line(lines - 1).color, lines - 1) << "the 8193rd line is dropped";
    EXPECT_EQ(buffer->textCount(), texts);
    EXPECT_STREQ(buffer->text(texts - 1).text, "2047") << "the 2049th text is dropped";

    // The buffers are still full here, so the remaining add methods must respect the same limits
    // as the two used in the loops.
    buffer->addRay({0, 0, 0, 1}, {1, 0, 0, 0}, 2.0f, 7, kIdentity);
    buffer->addText({0, 0, 0, 1}, 7, "x");
    buffer->addWorldText({0, 0, 0, 1}, kIdentity, 7, "x");
    buffer->addRayText(kIdentity, {0, 0, 0, 1}, {1, 0, 0, 0}, 1.0f, 7, "x");
    EXPECT_EQ(buffer->lineCount(), lines);
    EXPECT_EQ(buffer->textCount(), texts);

    buffer->upload();  // no stream: nothing written, but marked
    EXPECT_TRUE(buffer->isUploaded());
    buffer->reset();
    EXPECT_EQ(buffer->lineCount(), 0u);
    EXPECT_EQ(buffer->textCount(), 0u);
    EXPECT_FALSE(buffer->isUploaded());
    // After a reset the adds start again at slot 0, over the entries left from the first fill.
    buffer->addLine({0, 0, 0, 1}, {1, 1, 1, 1}, 0xAB, kIdentity);
    buffer->addScreenText(1, 2, 0xCD, "after");
    ASSERT_EQ(buffer->lineCount(), 1u);
    ASSERT_EQ(buffer->textCount(), 1u);
    EXPECT_EQ(buffer->line(0).color, 0xABu);
    EXPECT_STREQ(buffer->text(0).text, "after");
}

// Checks which adds apply a matrix and which w each stored point ends up with.
TEST(DebugPrimitiveBufferAdds, PointsAreStoredThroughTheMatrix) {
    auto buffer = makeBuffer();
    buffer->addLine({1, 2, 3, 1}, {-1, 0, 5, 0}, 0x11, kMove);  // w 0: a direction, not moved
    // The direction's w of 9 is there to show that it is ignored: the end is (1, 2 + 4, 3, 1)
    // before the move and (11, 26, 33, 1) after it.
    buffer->addRay({1, 2, 3, 1}, {0, 1, 0, 9}, 4.0f, 0x22, kMove);
    ASSERT_EQ(buffer->lineCount(), 2u);
    expectPoint(buffer->line(0).start, 11, 22, 33, 1);
    expectPoint(buffer->line(0).end, -1, 0, 5, 0);
    expectPoint(buffer->line(1).start, 11, 22, 33, 1);
    expectPoint(buffer->line(1).end, 11, 26, 33, 1);  // the end keeps the start's w
    EXPECT_EQ(buffer->line(1).color, 0x22u);

    buffer->addScreenText(640, 360, 0x33, "s%d", 1);
    // addText takes no matrix, so the position, with its w of 4, must come back unchanged.
    buffer->addText({1, 2, 3, 4}, 0x44, "t");
    buffer->addWorldText({1, 2, 3, 1}, kMove, 0x55, "w");
    // Half of the direction's 2 adds 1 to z, so 3 + 1 + 30 = 34 is stored.
    buffer->addRayText(kMove, {1, 2, 3, 1}, {0, 0, 2, 0}, 0.5f, 0x66, "r");
    ASSERT_EQ(buffer->textCount(), 4u);
    expectPoint(buffer->text(0).position, 640, 360, 0, -1);
    expectPoint(buffer->text(1).position, 1, 2, 3, 4);
    expectPoint(buffer->text(2).position, 11, 22, 33, 1);
    expectPoint(buffer->text(3).position, 11, 22, 34, 1);
    EXPECT_STREQ(buffer->text(0).text, "s1");
    EXPECT_EQ(buffer->text(3).color, 0x66u);
}

TEST(DebugPrimitiveBufferAdds, ATextIsCutTo254Characters) {
    auto buffer = makeBuffer();
    const std::string longText(300, 'q');
    buffer->addScreenText(0, 0, 0, "%s", longText.c_str());
    // The boundary case: 253 letters and the mark fill the 254 characters exactly, so the mark
    // must survive at index 253. The temporary string lives until the end of the full call
    // expression, so its c_str stays valid while it is formatted.
    buffer->addText({0, 0, 0, 1}, 0, "%s!", std::string(253, 'z').c_str());  // exactly 254
    ASSERT_EQ(buffer->textCount(), 2u);
    EXPECT_EQ(std::strlen(buffer->text(0).text), 254u);
    EXPECT_EQ(std::string(buffer->text(0).text), longText.substr(0, 254));
    EXPECT_EQ(std::strlen(buffer->text(1).text), 254u);
    EXPECT_EQ(buffer->text(1).text[253], '!');
}

// One row of the projection table. The expected x and y are compared only for printed rows; for
// the others the test checks that its own starting values are still there.
struct ProjectCase {
    const char* what;
    Vector4 point;
    Matrix4 matrix;
    bool printed;
    std::int32_t x, y;
};

// Runs each row on a 64 x 32 screen, whose halves are 32 and 16, so the expected pixels are easy
// to work out by hand.
TEST(DebugPrimitiveBufferProjection, PointsAndMatricesToScreenPositions) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // w' = z: a point's depth divides its position.
    constexpr Matrix4 perspective{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0}};
    constexpr Matrix4 shiftRight{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1}};
    // "divided by w" gives 0.5 / 2 = 0.25, so x = 32 * 0.25 + 32 = 40. The truncated row has x =
    // 32 - 32.32 = -0.32, which becomes 0, where rounding down would give -1. In the perspective
    // row z = 4 becomes w', so x = 32 * 2 / 4 + 32 = 48 and y = 16 - 16 / 4 = 12.
    const ProjectCase cases[] = {
        {"centre", {0, 0, 0, 1}, kIdentity, true, 32, 16},
        {"top right corner", {1, 1, 0, 1}, kIdentity, true, 64, 0},
        {"bottom left corner", {-1, -1, 0, 1}, kIdentity, true, 0, 32},
        {"divided by w", {0.5f, -0.5f, 0, 2}, kIdentity, true, 40, 20},
        {"truncated towards zero", {-1.01f, 0.99f, 0, 1}, kIdentity, true, 0, 0},
        {"translated", {0, 0, 0, 1}, shiftRight, true, 48, 16},
        {"perspective", {2, 1, 4, 1}, perspective, true, 48, 12},
        {"w' of 0", {1, 1, 0, 1}, perspective, false, 0, 0},
        {"w of 0", {1, 1, 0, 0}, kIdentity, false, 0, 0},
        {"infinite x", {inf, 0, 0, 1}, kIdentity, false, 0, 0},
        {"NaN y", {0, nan, 0, 1}, kIdentity, false, 0, 0},
        {"beyond 32 bits", {1e10f, 0, 0, 1}, kIdentity, false, 0, 0},
        {"beyond 32 bits below", {0, 1e10f, 0, 1}, kIdentity, false, 0, 0},
    };
    for (const ProjectCase& c : cases) {
        // No row expects -7, so any write to the outputs by a rejected point would show.
        std::int32_t x = -7, y = -7;
        EXPECT_EQ(projectDebugPoint(&x, &y, c.point, c.matrix, 64, 32), c.printed) << c.what;
        if (c.printed) {
            EXPECT_EQ(x, c.x) << c.what;
            EXPECT_EQ(y, c.y) << c.what;
        } else {
            EXPECT_EQ(x, -7) << c.what << ": outputs untouched";
            EXPECT_EQ(y, -7) << c.what;
        }
    }
}

// ---- On a device ------------------------------------------------------------------------------

// A glyph quad of the immediate batch: its character (from the texture rectangle of the 16 x 8
// grid), top-left pixel and colour as the printer was given it.
struct DrawnText {
    int code;
    float left, top;
    std::uint32_t color;
};

// Shares one device, buffer and printer per test. The declaration and index stream stay null
// unless a test calls bindDrawState, and the printer has no font until setUpPrinter.
class DebugPrimitiveBufferDevice : public mgfx::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // asked for here before going on.
        if (::testing::Test::HasFatalFailure()) return;
        buffer = makeBuffer();
    }

    void TearDown() override {
        // The buffer is null when SetUp stopped early. The stream and the other resources go back
        // before the base class tears the device down.
        if (buffer) buffer->release();
        font.release(printer);
        if (declaration) declaration->release();
        if (indices) indices->release();
        DeviceTest::TearDown();
    }

    // A declaration bound (drawPrimitive needs one) and an index stream in the device's cache.
    void bindDrawState() {
        const mgfx::S_DX9_GD_VERTEX_ELEMENT position{0, 4, 2, 0, 0, 0};
        declaration = device->getVertexDeclaration(&position, 1);
        ASSERT_NE(declaration, nullptr);
        device->setVertexDeclaration(declaration);
        indices = device->createIndexStream(nullptr, 64, 1, 0);
        ASSERT_NE(indices, nullptr);
        device->setIndexStream(indices);
        ASSERT_EQ(device->getCachedIndexStream(), indices);
        // Removes the calls made by this preparation, so the tests count only what the buffer
        // itself sends to the device.
        clearLog();
    }

    // A failed assertion here returns from this helper only; the calling test has to check
    // HasFatalFailure itself.
    void setUpPrinter() { ASSERT_TRUE(font.attach(device, printer, 64, 8)); }

    // Every glyph quad drawn through the immediate buffers since the log was cleared.
    std::vector<DrawnText> drawnTexts() const {
        const z64test::ImmediateDraws draws =
            z64test::readImmediateDraws(d3d(), calls("DrawIndexedPrimitive("));
        EXPECT_TRUE(draws.complete);
        std::vector<DrawnText> out;
        for (const z64test::ImmediateQuad& q : draws.quads) {
            // The quad's corner lies half a pixel up and left of the position given to the
            // printer, so 9.5 is read back as 10. Red and blue are swapped back to compare with
            // the colour passed to the add.
            out.push_back({z64test::glyphCode(q), q.topLeft.x + 0.5f, q.topLeft.y + 0.5f,
                           z64test::swapRedBlue(q.topLeft.color)});
        }
        return out;
    }

    std::unique_ptr<DebugPrimitiveBuffer> buffer;
    mgfx::CDX9VertexDeclaration* declaration = nullptr;
    mgfx::CDX9IndexStream* indices = nullptr;
    z64test::DebugPrinterFont font;
    mgfx::CDebugTextPrinter printer;
};

TEST_F(DebugPrimitiveBufferDevice, SetupMakesADynamicStreamAndAFailedStreamDrawsNothing) {
    ASSERT_TRUE(buffer->setup(device));
    mgfx::CDX9VertexStream* stream = buffer->vertexStream();
    ASSERT_NE(stream, nullptr);
    // 8192 lines x 2 vertices x 28 bytes = 458752 = 0x70000.
    EXPECT_EQ(stream->m_size, 0x70000u);
    EXPECT_TRUE(stream->isDynamic());
    buffer->release();
    EXPECT_EQ(buffer->vertexStream(), nullptr);

    bindDrawState();
    // Scripted only after bindDrawState, which creates a stream of its own, so that the failure is
    // left for the one made by setup.
    factory->script().failNext(d3d9::Op::CreateBuffer);
    EXPECT_FALSE(buffer->setup(device));
    EXPECT_EQ(buffer->vertexStream(), nullptr);
    // With one line stored the count no longer stops drawLines, so it is the null stream that
    // does.
    buffer->addLine({0, 0, 0, 1}, {1, 1, 1, 1}, 1, kIdentity);
    buffer->drawLines();
    EXPECT_TRUE(calls("DrawPrimitive(").empty());
    // The early return comes before the bindings are dropped, so the index stream must still be
    // cached.
    EXPECT_EQ(device->getCachedIndexStream(), indices);
}

// Reads the raw stream bytes back after an upload without a draw, so the layout is checked apart
// from the bindings.
TEST_F(DebugPrimitiveBufferDevice, UploadWritesTwoColouredVerticesPerLine) {
    ASSERT_TRUE(buffer->setup(device));
    buffer->addLine({1, 2, 3, 1}, {4, 5, 6, 1}, 0x80FF0010u, kIdentity);
    // The four colour bytes all differ, so a change in their order would show. The end (-1, -2,
    // -3) is stored as (9, 18, 27) after the move.
    buffer->addLine({0, 0, 0, 1}, {-1, -2, -3, 1}, 0x01020304u, kMove);
    buffer->upload();
    EXPECT_TRUE(buffer->isUploaded());

    const std::uint8_t* bytes = buffer->vertexStream()->m_buffer->bytes();
    struct Vertex {
        std::uint32_t color;
        float words[6];
    };
    const Vertex want[] = {
        {0x80FF0010u, {1, 0, 0, 1, 2, 3}},
        {0x80FF0010u, {1, 0, 0, 4, 5, 6}},
        {0x01020304u, {1, 0, 0, 10, 20, 30}},
        {0x01020304u, {1, 0, 0, 9, 18, 27}},
    };
    for (std::size_t v = 0; v < std::size(want); ++v) {
        // Each vertex is copied out by byte offset, using the same stride that drawLines gives the
        // device.
        const std::uint8_t* at = bytes + v * kDebugLineVertexBytes;
        std::uint32_t color;
        float words[6];
        std::memcpy(&color, at, 4);
        std::memcpy(words, at + 4, sizeof words);
        EXPECT_EQ(color, want[v].color) << v;
        for (int k = 0; k < 6; ++k) EXPECT_EQ(words[k], want[v].words[k]) << v << "," << k;
    }
    // Nothing past the second line was written.
    const std::uint8_t* past = bytes + 4 * kDebugLineVertexBytes;
    // 56 bytes are the room of a third line. The check relies on the test device's new buffer
    // being filled with zeros.
    EXPECT_EQ(std::count(past, past + 56, 0), 56);
    EXPECT_FALSE(buffer->vertexStream()->m_buffer->locked());
}

TEST_F(DebugPrimitiveBufferDevice, DrawLinesDrawsOneLineListAfterDroppingTheIndexBinding) {
    ASSERT_TRUE(buffer->setup(device));
    bindDrawState();
    for (int i = 0; i < 3; ++i) {
        buffer->addLine({0, 0, 0, 1}, {1, 1, 1, 1}, static_cast<std::uint32_t>(i), kIdentity);
    }
    buffer->drawLines();  // uploads first
    EXPECT_TRUE(buffer->isUploaded());
    // The null index binding and the bound stream 0 together prove the order: a drop made after
    // the bind would have cleared stream 0 from the cache as well.
    EXPECT_EQ(device->getCachedIndexStream(), nullptr);
    EXPECT_EQ(device->getCachedVertexStream(0), buffer->vertexStream());
    EXPECT_EQ(device->getCachedStreamStride(0), kDebugLineVertexBytes);
    EXPECT_EQ(device->getCachedStreamOffset(0), 0u);

    const std::vector<std::string> binds = calls("SetStreamSource(");
    ASSERT_EQ(binds.size(), 1u);
    // The 19 characters compared end at the '#', since the object's number after it is not fixed.
    // The tail checked next holds the offset 0 and the stride 28.
    EXPECT_EQ(binds[0].compare(0, 19, "SetStreamSource(0,#"), 0) << binds[0];
    EXPECT_NE(binds[0].find(",0,28)"), std::string::npos) << binds[0];
    // Three lines: six vertices, three line-list primitives.
    const std::vector<std::string> draws = calls("Draw");
    // The filter "Draw" matches any logged call that carries this name, so a size of 1 also rules
    // out a separate draw per line.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], "DrawPrimitive(2,0,3)");
}

// The counterpart of the failed stream: here the stream exists, and the line count of 0 alone
// stops the draw. The upload step still runs first and sets the flag.
TEST_F(DebugPrimitiveBufferDevice, WithoutLinesNothingIsBoundOrDrawnButTheBufferIsUploaded) {
    ASSERT_TRUE(buffer->setup(device));
    bindDrawState();
    buffer->drawLines();
    EXPECT_TRUE(buffer->isUploaded());
    EXPECT_TRUE(calls("SetStreamSource(").empty());
    EXPECT_TRUE(calls("Draw").empty());
    EXPECT_EQ(device->getCachedIndexStream(), indices);
    EXPECT_EQ(device->getCachedVertexStream(0), nullptr);
}

TEST_F(DebugPrimitiveBufferDevice, TextsDrawAtPixelsOrProjectedAndUnprintableOnesAreSkipped) {
    setUpPrinter();
    if (::testing::Test::HasFatalFailure()) return;
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // Eight texts go in and four are expected out, with a rejected group in the middle, so the
    // loop must go on after a skip and keep the order of the rest.
    buffer->addScreenText(10, 20, 0xFF112233u, "A");
    buffer->addText({0.5f, 0.5f, 0, 1}, 0xFF445566u, "B");  // projected to (48, 8)
    buffer->addText({0, 0, 0, 0}, 0xFFFFFFFFu, "C");        // w' = 0
    buffer->addText({nan, 0, 0, 1}, 0xFFFFFFFFu, "D");
    buffer->addText({1e10f, 0, 0, 1}, 0xFFFFFFFFu, "E");
    // As a float this x becomes 4294967296, above the 32-bit signed range, so the pixel branch
    // rejects it.
    buffer->addScreenText(0xFFFFFFFFu, 0, 0xFFFFFFFFu, "F");      // no 32-bit screen position
    // Any negative w selects pixels, not just the one addScreenText stores. The fractions are
    // truncated towards zero, to -3 and 5, and z plays no part.
    buffer->addText({-3.7f, 5.2f, 9, -1}, 0xFF778899u, "G");      // pixels, not projected
    buffer->addWorldText({0, 0, 0, 1}, kMove, 0xFFFFFFFFu, "H");  // far off screen, still printed

    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    ASSERT_TRUE(device->begin2D());
    buffer->drawTexts(&printer, kIdentity, 64, 32);
    device->end2D();
    device->endScene();

    const std::vector<DrawnText> drawn = drawnTexts();
    // H is moved to (10, 20, 30), so x = 32 * 10 + 32 = 352 and y = 16 - 16 * 20 = -304: positions
    // outside the screen are passed on, not filtered.
    const DrawnText want[] = {{'A', 10, 20, 0xFF112233u},
                              {'B', 48, 8, 0xFF445566u},
                              {'G', -3, 5, 0xFF778899u},
                              {'H', 32 * 10 + 32, 16 - 16 * 20, 0xFFFFFFFFu}};
    ASSERT_EQ(drawn.size(), std::size(want));
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].code, want[i].code) << i;
        EXPECT_EQ(drawn[i].left, want[i].left) << i;
        EXPECT_EQ(drawn[i].top, want[i].top) << i;
        EXPECT_EQ(drawn[i].color, want[i].color) << i;
    }
    // Every text's position was given back.
    EXPECT_TRUE(printer.pushPosition(0, 0));
    printer.popPosition();
}

}  // namespace
}  // namespace debug_buffer_test
