// Debug lines and texts: the frame's buffers, the line-stream upload and the text projection.
#include "app/framework/debug/debug_primitive_buffer.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gfx/device/debug_text_printer.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"

namespace {

constexpr std::uint32_t kDebugBufferStreamUsage = 1;
constexpr std::uint32_t kDebugBufferLineList = 1;
// The size passed to vsnprintf, one byte less than the 256 of Text::text, so the last byte of a
// slot is never written by formatting.
constexpr std::size_t kDebugTextFormatBytes = 255;  // at most 254 characters and the terminator
constexpr float kDebugScreenW = -1.0f;

// start + direction x length over x, y, z; w of start.
Vector4 debugRayEnd(const Vector4& start, const Vector4& direction, float length) {
    return {start.x + direction.x * length, start.y + direction.y * length,
            start.z + direction.z * length, start.w};
}

// A null format or a formatting error leaves an empty text. A text that is too long is no error:
// for 300 characters vsnprintf returns 300, not a negative value, so the first 254 stay.
void formatDebugText(char* text, const char* format, std::va_list args) {
    if (!format || std::vsnprintf(text, kDebugTextFormatBytes, format, args) < 0) text[0] = '\0';
}

// A float that converts to a 32-bit integer without leaving its range.
bool debugFitsInt32(float v) { return std::isfinite(v) && v > -2147483904.0f && v < 2147483648.0f; }

// Four bytes of colour and six floats make the 28 of kDebugLineVertexBytes, by which upload steps,
// so the two must change together. The point's w is not written.
void writeDebugLineVertex(std::uint8_t* out, std::uint32_t color, const Vector4& p) {
    const float words[6] = {1.0f, 0.0f, 0.0f, p.x, p.y, p.z};
    std::memcpy(out, &color, 4);
    std::memcpy(out + 4, words, sizeof words);
}

}  // namespace

bool projectDebugPoint(std::int32_t* outX, std::int32_t* outY, const Vector4& point,
                       const Matrix4& viewProjection, std::uint32_t width, std::uint32_t height) {
    const Vector4 p = viewProjection.transform(point);
    // Guards the two divisions below. Only an exact 0 stops here; a NaN w' passes and is caught by
    // the range check.
    if (p.w == 0.0f) return false;
    const float halfW = static_cast<float>(width) / 2.0f;
    const float halfH = static_cast<float>(height) / 2.0f;
    // On a 64 x 32 screen a point with x'/w' = y'/w' = 0.5 gives 32 * 0.5 + 32 = 48 and 16 - 16 *
    // 0.5 = 8; y is subtracted because pixel rows count downwards.
    const float sx = halfW * (p.x / p.w) + halfW;
    const float sy = halfH - halfH * (p.y / p.w);
    // Converting a float outside the integer's range is undefined in C++, so both values are
    // checked before either output is written.
    if (!debugFitsInt32(sx) || !debugFitsInt32(sy)) return false;
    *outX = static_cast<std::int32_t>(sx);
    *outY = static_cast<std::int32_t>(sy);
    return true;
}

bool DebugPrimitiveBuffer::setup(mgfx::CDX9GraphicsDevice* device) {
    // Gives back the stream of an earlier setup, whose pointer would otherwise be overwritten
    // while its reference is still held.
    release();
    m_device = device;
    std::memset(m_lines, 0, sizeof m_lines);
    m_stream = device ? device->createVertexStream(nullptr, kStreamBytes, kDebugBufferStreamUsage)
                      : nullptr;
    if (!m_stream) return false;
    std::memset(m_texts, 0, sizeof m_texts);
    m_textCount = 0;
    return true;
}

void DebugPrimitiveBuffer::release() {
    if (m_stream) m_stream->release();
    // The destructor calls release again; the null pointer turns that second call into a no-op and
    // makes drawLines return early.
    m_stream = nullptr;
}

// Old entries stay in memory and are overwritten by later adds. Clearing the uploaded flag is what
// makes the next drawLines write the stream again.
void DebugPrimitiveBuffer::reset() {
    m_lineCount = 0;
    m_textCount = 0;
    m_uploaded = 0;
}

// The matrix is applied here, so the caller may change it before the draw. Add a frame's lines
// before its first upload or draw, because an add does not clear the uploaded flag.
void DebugPrimitiveBuffer::addLine(const Vector4& start, const Vector4& end, std::uint32_t color,
                                   const Matrix4& matrix) {
    if (m_lineCount >= lineCapacity()) return;
    m_lines[m_lineCount++] = {matrix.transform(start), matrix.transform(end), color};
}

void DebugPrimitiveBuffer::addRay(const Vector4& start, const Vector4& direction, float length,
                                  std::uint32_t color, const Matrix4& matrix) {
    // The end is found before the matrix is applied, so a matrix that scales by 2 turns a length
    // of 3 into 6.
    addLine(start, debugRayEnd(start, direction, length), color, matrix);
}

void DebugPrimitiveBuffer::addTextAt(const Vector4& position, std::uint32_t color,
                                     const char* format, std::va_list args) {
    if (m_textCount >= textCapacity()) return;
    // The slot is taken before formatting, so a text that fails to format still counts, as an
    // empty one.
    Text& t = m_texts[m_textCount++];
    t.position = position;
    t.color = color;
    formatDebugText(t.text, format, args);
}

void DebugPrimitiveBuffer::addScreenText(std::uint32_t x, std::uint32_t y, std::uint32_t color,
                                         const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    addTextAt({static_cast<float>(x), static_cast<float>(y), 0.0f, kDebugScreenW}, color, format,
              args);
    va_end(args);
}

void DebugPrimitiveBuffer::addText(const Vector4& position, std::uint32_t color, const char* format,
                                   ...) {
    std::va_list args;
    va_start(args, format);
    addTextAt(position, color, format, args);
    va_end(args);
}

void DebugPrimitiveBuffer::addWorldText(const Vector4& point, const Matrix4& matrix,
                                        std::uint32_t color, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    addTextAt(matrix.transform(point), color, format, args);
    va_end(args);
}

void DebugPrimitiveBuffer::addRayText(const Matrix4& matrix, const Vector4& start,
                                      const Vector4& direction, float length, std::uint32_t color,
                                      const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    // The same end point as addRay computes from these arguments, so the text sits at the tip of
    // that ray. The view-projection follows in drawTexts.
    addTextAt(matrix.transform(debugRayEnd(start, direction, length)), color, format, args);
    va_end(args);
}

// The landed stream lock takes the whole stream; only the first lineCount x 56 bytes are
// written.
void DebugPrimitiveBuffer::upload() {
    if (m_lineCount > 0 && m_stream) {
        // A failed lock writes nothing and skips the unlock. The flag below is set even then, so
        // drawLines does not try again until reset.
        if (auto* out = static_cast<std::uint8_t*>(m_stream->lock(1))) {
            for (std::uint32_t i = 0; i < m_lineCount; ++i) {
                const Line& l = m_lines[i];
                writeDebugLineVertex(out, l.color, l.start);
                writeDebugLineVertex(out + kDebugLineVertexBytes, l.color, l.end);
                out += 2 * kDebugLineVertexBytes;
            }
            m_stream->unlock();
        }
    }
    m_uploaded = 1;
}

void DebugPrimitiveBuffer::drawLines() {
    if (!m_uploaded) upload();
    if (m_lineCount == 0 || !m_device || !m_stream) return;
    // Dropping the cached index binding also forgets stream 0, so the stream is bound after.
    m_device->dropIndexAndStream0Bindings();
    m_device->setVertexStream(0, m_stream, kDebugLineVertexBytes, 0);
    m_device->drawPrimitive(kDebugBufferLineList, 0, 2 * m_lineCount);
}

void DebugPrimitiveBuffer::drawTexts(mgfx::CDebugTextPrinter* printer,
                                     const Matrix4& viewProjection, std::uint32_t width,
                                     std::uint32_t height) const {
    if (!printer) return;
    for (std::uint32_t i = 0; i < m_textCount; ++i) {
        const Text& t = m_texts[i];
        std::int32_t x = 0, y = 0;
        // A w of 0 or NaN is not negative, so such a position takes the projection branch.
        if (t.position.w < 0.0f) {
            if (!debugFitsInt32(t.position.x) || !debugFitsInt32(t.position.y)) continue;
            x = static_cast<std::int32_t>(t.position.x);
            y = static_cast<std::int32_t>(t.position.y);
        } else if (!projectDebugPoint(&x, &y, t.position, viewProjection, width, height)) {
            continue;
        }
        printer->setColor(t.color);
        // A refused push has saved nothing, so the text is skipped without the matching pop.
        if (!printer->pushPosition(x, y)) continue;
        printer->printText(t.text);
        printer->popPosition();
    }
}
