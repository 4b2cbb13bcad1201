// The debug text printer: characters as textured quads of the immediate 2D batch.
#include "gfx/device/debug_text_printer.h"

#include <cstdarg>
#include <cstdio>

#include "gfx/device/debug_overlay_access.h"
#include "gfx/device/graphics_device.h"

namespace mgfx {
namespace {

// Draws monospaced debug text by turning a line and column counter into pixel cells and sending
// one textured quad per character to the device. A setup call must come first, because it supplies
// the device, the font context and the cell sizes. Text methods bind the font and pass bytes
// through putChar, which wraps, filters and advances the column, while drawGlyph only draws at the
// current cell. The edit line uses the same path and adds a caret, whose phase lives in this one
// variable for all printers, so two edit lines in a frame make it blink twice as fast.
std::uint8_t g_blinkPhase = 0;

constexpr std::uint32_t kCursorGlyph = 0x7F;
constexpr std::uint32_t kBlinkSolidFrom = 101;  // the caret is opaque from this phase on
constexpr int kFallbackRefreshRate = 60;

// Replaces the top byte and keeps the other three: 0xFF808080 with alpha 1 becomes 0x01808080.
std::uint32_t caretColorWithAlpha(std::uint32_t color, std::uint32_t alpha) {
    return (color & 0x00FFFFFFu) | (alpha << 24);
}

}  // namespace

// Gives back the reference taken in setFont; the device pointer is not counted.
CDebugTextPrinter::~CDebugTextPrinter() { safeRelease(m_context); }

void CDebugTextPrinter::setup(CDX9GraphicsDevice* device, std::int32_t x, std::int32_t y,
                              std::uint32_t columns, std::uint32_t textureWidth,
                              std::uint32_t textureHeight, std::uint32_t cellWidth,
                              std::uint32_t lineHeight, CDX9TexContext* context,
                              std::uint32_t textureIndex) {
    move(x, y, columns, cellWidth, lineHeight);
    // A zero texture size gives a zero glyph size instead of a division by zero. An 8 pixel cell
    // in a 128 pixel texture gives 0.0625, one sixteenth.
    m_glyphWidth =
        textureWidth ? static_cast<float>(cellWidth) / static_cast<float>(textureWidth) : 0.0f;
    m_glyphHeight =
        textureHeight ? static_cast<float>(lineHeight) / static_cast<float>(textureHeight) : 0.0f;
    setFont(device, context, textureIndex);
}

void CDebugTextPrinter::setup(CDX9GraphicsDevice* device, std::int32_t x, std::int32_t y,
                              std::uint32_t columns, std::uint32_t lineHeight,
                              CDX9TexContext* context, std::uint32_t textureIndex) {
    move(x, y, columns, lineHeight);
    m_glyphWidth = 1.0f / 16.0f;
    m_glyphHeight = 1.0f / 8.0f;
    setFont(device, context, textureIndex);
}

void CDebugTextPrinter::setFont(CDX9GraphicsDevice* device, CDX9TexContext* context,
                                std::uint32_t textureIndex) {
    m_device = device;
    // The new context gains its reference before the old one loses its own, so passing the context
    // already held cannot drop its last reference.
    if (context) context->addRef();
    CDX9TexContext* old = m_context;
    m_context = context;
    if (old) old->release();
    m_textureIndex = textureIndex;
}

void CDebugTextPrinter::move(std::int32_t x, std::int32_t y, std::uint32_t columns,
                             std::uint32_t lineHeight) {
    // Odd heights round down: 15 gives cells 7 wide.
    move(x, y, columns, lineHeight / 2, lineHeight);
}

void CDebugTextPrinter::move(std::int32_t x, std::int32_t y, std::uint32_t columns,
                             std::uint32_t cellWidth, std::uint32_t lineHeight) {
    m_x = x;
    m_y = y;
    m_columns = columns;
    m_cellWidth = cellWidth;
    m_lineHeight = lineHeight;
    m_line = 0;
    m_column = 0;
}

float CDebugTextPrinter::cellLeft() const {
    // The 64-bit sum keeps negative origins right. With m_x at -20, column 1 and 8 pixel cells it
    // gives -12, where mixed 32-bit arithmetic would wrap to 4294967284.
    return static_cast<float>(static_cast<std::int64_t>(m_x) +
                              std::int64_t{m_column} * m_cellWidth);
}

float CDebugTextPrinter::cellTop() const {
    return static_cast<float>(static_cast<std::int64_t>(m_y) + std::int64_t{m_line} * m_lineHeight);
}

float CDebugTextPrinter::depth() const {
    return m_device ? DebugOverlayAccess::viewportMinDepth(*m_device) : 0.0f;
}

void CDebugTextPrinter::bindFont() {
    if (!m_device || !m_context) return;
    // An index past the context's count selects a null record instead of reading beyond the array.
    const S_DX9_GD_TEXTURE* record =
        m_textureIndex < m_context->m_count ? m_context->m_textures[m_textureIndex] : nullptr;
    m_device->setTextureStage(0, record);
}

void CDebugTextPrinter::drawGlyph(std::uint32_t glyph, std::uint32_t color) {
    if (!m_device) return;
    const float left = cellLeft();
    const float top = cellTop();
    const float rect[4] = {left, top, left + static_cast<float>(m_cellWidth),
                           top + static_cast<float>(m_lineHeight)};
    // With the default glyph size, 'A' (0x41) is column 1, row 4, so u is 0.0625 and v is 0.5.
    const float u = static_cast<float>(glyph & 15) * m_glyphWidth;
    const float v = static_cast<float>(glyph >> 4) * m_glyphHeight;
    const float uv[4] = {u, v, u + m_glyphWidth, v + m_glyphHeight};
    m_device->addQuadRect(rect, uv, color, depth());
}

void CDebugTextPrinter::putChar(std::uint8_t c) {
    // Handled before the wrap test, so a newline after an exactly full line moves down one line
    // and not two.
    if (c == '\n') {
        newLine();
        return;
    }
    // Wrapping waits for the next character: after 80 characters in 80 columns the column stays at
    // 80, and the 81st starts the next line.
    if (m_column >= m_columns) newLine();
    if (c >= m_first && c <= m_last) {
        drawGlyph(c, c >= 32 && c <= 126 ? m_primary : m_secondary);
    }
    ++m_column;
}

void CDebugTextPrinter::printText(const char* text) {
    if (!text) return;
    // Bound on each call, since other drawing may have changed stage 0 in between.
    bindFont();
    for (const char* p = text; *p; ++p) putChar(static_cast<std::uint8_t>(*p));
}

void CDebugTextPrinter::printFormat(const char* format, ...) {
    if (!format) return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // Only a negative result, a formatting error, drops the text; a result above 1023 means it was
    // cut, and the cut text is printed.
    if (n < 0) return;
    printText(buffer);
}

void CDebugTextPrinter::printLine(const char* text) {
    printText(text);
    newLine();
}

bool CDebugTextPrinter::pushPosition(std::int32_t x, std::int32_t y) {
    // After a refused push the caller must not pop, as that would end the first push. The wrap
    // width and cell size are not part of the saved place.
    if (m_positionSaved) return false;
    m_savedX = m_x;
    m_savedY = m_y;
    m_savedLine = m_line;
    m_savedColumn = m_column;
    m_positionSaved = true;
    m_x = x;
    m_y = y;
    m_line = 0;
    m_column = 0;
    return true;
}

void CDebugTextPrinter::popPosition() {
    if (!m_positionSaved) return;
    m_x = m_savedX;
    m_y = m_savedY;
    m_line = m_savedLine;
    m_column = m_savedColumn;
    m_positionSaved = false;
}

bool CDebugTextPrinter::pushCharRange(std::uint32_t first, std::uint32_t last) {
    if (m_rangeSaved) return false;
    m_savedFirst = m_first;
    m_savedLast = m_last;
    m_rangeSaved = true;
    // Both ends are included; first above last draws nothing, though columns still advance.
    m_first = first;
    m_last = last;
    return true;
}

void CDebugTextPrinter::popCharRange() {
    if (!m_rangeSaved) return;
    m_first = m_savedFirst;
    m_last = m_savedLast;
    m_rangeSaved = false;
}

void CDebugTextPrinter::drawCursorBlock(std::uint32_t position) {
    const std::uint32_t column = m_column;
    // The column is only borrowed for this glyph, with no wrapping and no character range test.
    m_column = position;
    bindFont();
    drawGlyph(kCursorGlyph, m_primary);
    m_column = column;
}

void CDebugTextPrinter::setEditLine(const S_DEBUG_EDIT_LINE& line) {
    // Only the pointer is kept, so the text must stay alive until drawEditLine has run; it needs
    // no terminator.
    m_editText = line.text;
    m_editLength = line.text ? line.length : 0;
    m_editCursor = line.cursor < m_editLength ? line.cursor : m_editLength;
    m_insertMode = line.insertMode;
}

std::uint8_t CDebugTextPrinter::blinkPhase() { return g_blinkPhase; }

void CDebugTextPrinter::setBlinkPhase(std::uint8_t phase) { g_blinkPhase = phase; }

void CDebugTextPrinter::drawEditLine() {
    if (!m_device) return;
    bindFont();
    for (std::uint32_t i = 0; i < m_editCursor; ++i) {
        putChar(static_cast<std::uint8_t>(m_editText[i]));
    }

    // Below 1 Hz (unknown, or a mode that reports 0) the caret blinks as at 60 Hz.
    const float refresh = m_device->getRefreshRate();
    const int rate = refresh >= 1.0f ? static_cast<int>(refresh) : kFallbackRefreshRate;
    // At 60 Hz the step is 188 / 60 + 1 = 4, so the 8-bit phase wraps after 64 calls, about a
    // second. The 1 keeps it moving above 188 Hz.
    g_blinkPhase = static_cast<std::uint8_t>(g_blinkPhase + 188 / rate + 1);
    const std::uint32_t phase = g_blinkPhase;
    // Alpha climbs from 1 at phase 0 to 101 at phase 100, then jumps to 255.
    const std::uint32_t caret =
        caretColorWithAlpha(m_primary, phase < kBlinkSolidFrom ? phase + 1 : 255);

    std::uint32_t rest = m_editCursor;
    if (m_insertMode) {
        // The block bypasses putChar, so it wraps here; the character drawn next then lands in the
        // same cell.
        if (m_column >= m_columns) newLine();
        const float left = cellLeft();
        const float top = cellTop();
        const float rect[4] = {left, top, left + static_cast<float>(m_cellWidth),
                               top + static_cast<float>(m_lineHeight)};
        const float uv[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const std::uint32_t mode = DebugOverlayAccess::pixelMode(*m_device);
        CDX9HLPixelShader* shader = DebugOverlayAccess::pixelShader(*m_device);
        if (shader) shader->addRef();  // kept across the switch to the untextured mode
        m_device->setImmediatePixelMode(0, shader);
        m_device->addQuadRect(rect, uv, caret, depth());
        m_device->setImmediatePixelMode(mode, shader);
        if (shader) shader->release();
        if (m_editCursor < m_editLength) {
            const std::uint32_t primary = m_primary;
            const std::uint32_t secondary = m_secondary;
            // Under an opaque caret the character's colour is inverted, or it would vanish into a
            // block of the same colour. White 0xFFFFFFFF turns into 0xFF000000, with alpha kept.
            if (phase >= kBlinkSolidFrom) {
                m_primary ^= 0x00FFFFFFu;
                m_secondary ^= 0x00FFFFFFu;
            }
            putChar(static_cast<std::uint8_t>(m_editText[m_editCursor]));
            m_primary = primary;
            m_secondary = secondary;
            rest = m_editCursor + 1;
        }
    } else {
        // On a full line the thin caret is placed where the next character will wrap to, without
        // moving the counters; putChar does the real wrap.
        const float x = m_column >= m_columns ? static_cast<float>(m_x) : cellLeft();
        const float top =
            m_column >= m_columns ? cellTop() + static_cast<float>(m_lineHeight) : cellTop();
        m_device->addLine(x, top, x, top + static_cast<float>(m_lineHeight), caret, depth());
    }
    for (std::uint32_t i = rest; i < m_editLength; ++i) {
        putChar(static_cast<std::uint8_t>(m_editText[i]));
    }
}

}  // namespace mgfx
