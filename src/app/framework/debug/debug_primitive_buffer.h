// Debug lines and texts over a frame: up to 8192 coloured segments drawn as one line list from
// a vertex stream, and up to 2048 short texts printed with the debug text printer, either at
// pixel positions or projected from a point. Development code fills the buffer during a frame,
// draws it, and resets it for the next.
//
// Adds beyond a buffer's capacity are dropped. A text is formatted into 255 bytes (at most 254
// characters). A text whose projection has w' = 0, or whose screen position is not finite or
// does not fit a 32-bit integer, is not printed. The object is large (about 0.9 MiB): make it
// on the heap. Drawing thread only.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "gfx/model/gfx_math.h"

namespace mgfx {
class CDX9GraphicsDevice;
class CDX9VertexStream;
class CDebugTextPrinter;
}  // namespace mgfx

// Bytes of one line-stream vertex: ARGB colour, 1.0, 0.0, 0.0, then x, y, z.
inline constexpr std::uint32_t kDebugLineVertexBytes = 28;
inline constexpr std::uint32_t kDebugLineCapacity = 8192;
inline constexpr std::uint32_t kDebugTextCapacity = 2048;

// Screen position of a point p x viewProjection on a width x height screen:
// x = W/2 x'/w' + W/2, y = H/2 - H/2 y'/w', truncated. False (outputs untouched) when w' is 0
// or either position is not finite or outside the 32-bit range.
bool projectDebugPoint(std::int32_t* outX, std::int32_t* outY, const Vector4& point,
                       const Matrix4& viewProjection, std::uint32_t width, std::uint32_t height);

class DebugPrimitiveBuffer {
public:
    struct Line {
        Vector4 start;
        Vector4 end;
        std::uint32_t color;  // ARGB
    };
    // A negative w marks (x, y) as screen pixels; other positions are projected when drawn.
    struct Text {
        Vector4 position;
        std::uint32_t color;  // ARGB
        char text[256];
    };
    static_assert(sizeof(Line) == 36 && sizeof(Text) == 276);

    static constexpr std::uint32_t lineCapacity() { return kDebugLineCapacity; }
    static constexpr std::uint32_t textCapacity() { return kDebugTextCapacity; }
    static constexpr std::uint32_t kStreamBytes = kDebugLineCapacity * 2 * kDebugLineVertexBytes;

    DebugPrimitiveBuffer() = default;
    ~DebugPrimitiveBuffer() { release(); }
    DebugPrimitiveBuffer(const DebugPrimitiveBuffer&) = delete;
    DebugPrimitiveBuffer& operator=(const DebugPrimitiveBuffer&) = delete;

    // Keeps the device and creates the dynamic vertex stream of kStreamBytes; false when the
    // stream cannot be made (the buffer then draws nothing).
    bool setup(mgfx::CDX9GraphicsDevice* device);
    // Drops the vertex stream.
    void release();
    // Empties both buffers for the next frame.
    void reset();

    // Points are row vectors times the matrix.
    void addLine(const Vector4& start, const Vector4& end, std::uint32_t color,
                 const Matrix4& matrix);
    // To start + direction x length (x, y, z; w of start).
    void addRay(const Vector4& start, const Vector4& direction, float length, std::uint32_t color,
                const Matrix4& matrix);
    void addScreenText(std::uint32_t x, std::uint32_t y, std::uint32_t color, const char* format,
                       ...) __attribute__((format(printf, 5, 6)));
    void addText(const Vector4& position, std::uint32_t color, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    void addWorldText(const Vector4& point, const Matrix4& matrix, std::uint32_t color,
                      const char* format, ...) __attribute__((format(printf, 5, 6)));
    void addRayText(const Matrix4& matrix, const Vector4& start, const Vector4& direction,
                    float length, std::uint32_t color, const char* format, ...)
        __attribute__((format(printf, 7, 8)));

    // Writes this frame's lines into the vertex stream (two vertices each); marks the buffer
    // uploaded in every case.
    void upload();
    // Uploads when needed; with lines, binds the stream as stream 0 (stride 28) with the
    // device's cached index binding dropped, and draws one line list. The caller sets the
    // vertex declaration and shaders.
    void drawLines();
    // Prints every text in the order added, each at its own position through the printer's
    // saved position.
    void drawTexts(mgfx::CDebugTextPrinter* printer, const Matrix4& viewProjection,
                   std::uint32_t width, std::uint32_t height) const;

    std::uint32_t lineCount() const { return m_lineCount; }
    std::uint32_t textCount() const { return m_textCount; }
    const Line& line(std::uint32_t i) const { return m_lines[i]; }
    const Text& text(std::uint32_t i) const { return m_texts[i]; }
    bool isUploaded() const { return m_uploaded != 0; }
    mgfx::CDX9VertexStream* vertexStream() const { return m_stream; }

private:
    // Takes the next text slot, if any, and formats the text into it.
    void addTextAt(const Vector4& position, std::uint32_t color, const char* format,
                   std::va_list args);

    Line m_lines[kDebugLineCapacity] = {};
    std::uint32_t m_lineCount = 0;
    mgfx::CDX9VertexStream* m_stream = nullptr;  // one reference held
    mgfx::CDX9GraphicsDevice* m_device = nullptr;
    std::uint8_t m_uploaded = 0;
    Text m_texts[kDebugTextCapacity] = {};
    std::uint32_t m_textCount = 0;
};
