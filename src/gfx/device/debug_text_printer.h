// A debug text printer: monospaced text from a font texture through the device's immediate 2D
// batch.
//
// The font texture is a grid of 16 glyphs per row; glyph c sits at column c & 15, row c >> 4.
// Each character takes one cell: a new line goes to column 0 of the next line, a line that has
// reached the wrap width continues on the next, and a character outside the accepted range
// takes its column but draws nothing. Printable characters (32..126) take the primary colour,
// others the secondary one; colours are words whose bytes in memory are red, green, blue, alpha.
// Call inside begin2D / end2D on the drawing thread. The printer holds a reference on its font
// texture context; the device must outlive it.
#pragma once

#include <cstdint>

namespace mgfx {

class CDX9GraphicsDevice;
class CDX9TexContext;

// What drawEditLine shows: text[0..length), the caret before text[cursor].
struct S_DEBUG_EDIT_LINE {
    const char* text;
    std::uint32_t length;
    std::uint32_t cursor;  // limited to length
    std::uint8_t insertMode;
};

class CDebugTextPrinter {
public:
    CDebugTextPrinter() = default;
    ~CDebugTextPrinter();
    CDebugTextPrinter(const CDebugTextPrinter&) = delete;
    CDebugTextPrinter& operator=(const CDebugTextPrinter&) = delete;

    // Glyph cells of cellWidth / textureWidth by lineHeight / textureHeight of the texture.
    void setup(CDX9GraphicsDevice* device, std::int32_t x, std::int32_t y, std::uint32_t columns,
               std::uint32_t textureWidth, std::uint32_t textureHeight, std::uint32_t cellWidth,
               std::uint32_t lineHeight, CDX9TexContext* context, std::uint32_t textureIndex);
    // Cells lineHeight / 2 wide; glyph cells of 1/16 by 1/8 of the texture.
    void setup(CDX9GraphicsDevice* device, std::int32_t x, std::int32_t y, std::uint32_t columns,
               std::uint32_t lineHeight, CDX9TexContext* context, std::uint32_t textureIndex);
    // Move only; both restart at line 0, column 0.
    void move(std::int32_t x, std::int32_t y, std::uint32_t columns, std::uint32_t lineHeight);
    void move(std::int32_t x, std::int32_t y, std::uint32_t columns, std::uint32_t cellWidth,
              std::uint32_t lineHeight);
    // Back to line 0, column 0 at the same origin.
    void home() {
        m_line = 0;
        m_column = 0;
    }

    void printText(const char* text);
    // Formatted into 1,024 bytes first (longer output is cut).
    void printFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void printLine(const char* text);
    void setColor(std::uint32_t primary) { m_primary = primary; }
    void setColors(std::uint32_t primary, std::uint32_t secondary) {
        m_primary = primary;
        m_secondary = secondary;
    }
    // One saved place each; a second push before the pop is refused (false).
    bool pushPosition(std::int32_t x, std::int32_t y);
    void popPosition();
    bool pushCharRange(std::uint32_t first, std::uint32_t last);
    void popCharRange();

    // Glyph 0x7F one cell in size at column 'position' of the current line.
    void drawCursorBlock(std::uint32_t position);
    void setEditLine(const S_DEBUG_EDIT_LINE& line);
    // The edit line's text with a blinking caret at its cursor.
    void drawEditLine();

    std::uint32_t line() const { return m_line; }
    std::uint32_t column() const { return m_column; }
    std::uint32_t primaryColor() const { return m_primary; }
    CDX9GraphicsDevice* device() const { return m_device; }

    // The caret's blink phase, shared by all printers; it advances by 188 / refresh rate + 1
    // per drawEditLine, as at 60 Hz when the rate is below 1.
    static std::uint8_t blinkPhase();
    static void setBlinkPhase(std::uint8_t phase);

private:
    void setFont(CDX9GraphicsDevice* device, CDX9TexContext* context, std::uint32_t textureIndex);
    void bindFont();
    void putChar(std::uint8_t c);
    void newLine() {
        m_column = 0;
        ++m_line;
    }
    void drawGlyph(std::uint32_t glyph, std::uint32_t color);
    float cellLeft() const;
    float cellTop() const;
    float depth() const;

    std::uint32_t m_line = 0;
    std::uint32_t m_column = 0;
    std::uint32_t m_columns = 80;  // wrap width
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    std::uint32_t m_cellWidth = 8;
    std::uint32_t m_lineHeight = 16;
    float m_glyphWidth = 1.0f / 16.0f;  // texture coordinates
    float m_glyphHeight = 1.0f / 8.0f;
    std::uint32_t m_primary = 0xFFFFFFFFu;
    std::uint32_t m_secondary = 0xFF808080u;
    CDX9TexContext* m_context = nullptr;  // one reference held
    std::uint32_t m_textureIndex = 0;
    CDX9GraphicsDevice* m_device = nullptr;
    std::int32_t m_savedX = 0;
    std::int32_t m_savedY = 0;
    std::uint32_t m_savedLine = 0;
    std::uint32_t m_savedColumn = 0;
    bool m_positionSaved = false;
    std::uint32_t m_first = 0;
    std::uint32_t m_last = 255;
    std::uint32_t m_savedFirst = 0;
    std::uint32_t m_savedLast = 255;
    bool m_rangeSaved = false;
    const char* m_editText = nullptr;
    std::uint32_t m_editLength = 0;
    std::uint32_t m_editCursor = 0;
    std::uint8_t m_insertMode = 0;
};

}  // namespace mgfx
