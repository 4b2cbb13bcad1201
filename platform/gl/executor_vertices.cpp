// The draw executor's native vertices: the device's vertex and index buffers as GL buffers (kept
// per buffer and version), its declarations as vertex-array state, and the check that GL would
// draw exactly the primitives the software assembles (else the draw takes the assembled path).
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/gl/executor.h"
#include "platform/gl/executor_impl.h"

namespace gl::detail {

using d3d9::BYTE;
using d3d9::UINT;
using d3d9::raster::DrawCall;
using d3d9::raster::DrawState;
using d3d9::raster::FetchLayout;
using d3d9::raster::Stream;

namespace {

// The attribute location of each fetch slot (glsl_interface.h).
constexpr GLuint kVertLocation[d3d9::raster::kFetchSlots] = {0, 1, 2, 3, 4, 9, 10, 11, 5, 6, 7, 8};

// A declaration type as GL fetches it; size 0: none that decodes as the software does.
struct VertFormat {
    GLint size = 0;  // components (GL_BGRA for D3DCOLOR)
    GLenum type = GL_FLOAT;
    GLboolean normalised = GL_FALSE;
    int components = 0;  // that the type gives
};

VertFormat vertFormat(BYTE type, bool snorm) {
    using namespace d3d9;
    switch (type) {
        case D3DDECLTYPE_FLOAT1:
        case D3DDECLTYPE_FLOAT2:
        case D3DDECLTYPE_FLOAT3:
        case D3DDECLTYPE_FLOAT4:
            return {type + 1, GL_FLOAT, GL_FALSE, type + 1};
        case D3DDECLTYPE_D3DCOLOR:  // bytes B, G, R, A
            return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4};
        case D3DDECLTYPE_UBYTE4:
            return {4, GL_UNSIGNED_BYTE, GL_FALSE, 4};
        case D3DDECLTYPE_UBYTE4N:
            return {4, GL_UNSIGNED_BYTE, GL_TRUE, 4};
        case D3DDECLTYPE_SHORT2:
            return {2, GL_SHORT, GL_FALSE, 2};
        case D3DDECLTYPE_SHORT4:
            return {4, GL_SHORT, GL_FALSE, 4};
        // GL 4.2's rule, max(c / 32767, -1), is the software's; GL 3.3's (2c + 1) / 65535 is not.
        case D3DDECLTYPE_SHORT2N:
            return snorm ? VertFormat{2, GL_SHORT, GL_TRUE, 2} : VertFormat{};
        case D3DDECLTYPE_SHORT4N:
            return snorm ? VertFormat{4, GL_SHORT, GL_TRUE, 4} : VertFormat{};
        case D3DDECLTYPE_USHORT2N:
            return {2, GL_UNSIGNED_SHORT, GL_TRUE, 2};
        case D3DDECLTYPE_USHORT4N:
            return {4, GL_UNSIGNED_SHORT, GL_TRUE, 4};
        case D3DDECLTYPE_FLOAT16_2:
            return {2, GL_HALF_FLOAT, GL_FALSE, 2};
        case D3DDECLTYPE_FLOAT16_4:
            return {4, GL_HALF_FLOAT, GL_FALSE, 4};
        default:
            return {};
    }
}

// The vertices a call of this many primitives reads in order (0: an unknown type).
std::uint64_t vertCount(d3d9::D3DPRIMITIVETYPE type, std::uint64_t n) {
    switch (type) {
        case d3d9::D3DPT_POINTLIST:
            return n;
        case d3d9::D3DPT_LINELIST:
            return 2 * n;
        case d3d9::D3DPT_LINESTRIP:
            return n + 1;
        case d3d9::D3DPT_TRIANGLELIST:
            return 3 * n;
        case d3d9::D3DPT_TRIANGLESTRIP:
        case d3d9::D3DPT_TRIANGLEFAN:
            return n + 2;
        default:
            return 0;
    }
}

GLenum vertMode(d3d9::D3DPRIMITIVETYPE type) {
    switch (type) {
        case d3d9::D3DPT_POINTLIST:
            return GL_POINTS;
        case d3d9::D3DPT_LINELIST:
            return GL_LINES;
        case d3d9::D3DPT_LINESTRIP:
            return GL_LINE_STRIP;
        case d3d9::D3DPT_TRIANGLESTRIP:
            return GL_TRIANGLE_STRIP;
        case d3d9::D3DPT_TRIANGLEFAN:
            return GL_TRIANGLE_FAN;
        default:
            return GL_TRIANGLES;
    }
}

// The least and greatest of count indices.
template <class T>
void vertIndexRange(const std::uint8_t* p, std::uint64_t count, std::uint64_t& lo,
                    std::uint64_t& hi) {
    T a = static_cast<T>(~T{0}), b = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        T v;
        std::memcpy(&v, p + i * sizeof(T), sizeof(T));
        a = std::min(a, v);
        b = std::max(b, v);
    }
    lo = a;
    hi = b;
}

// The GL copy of a stream's or the index buffer's bytes: kept per buffer and version, or (no
// buffer named, or a version unknown) uploaded again into a scratch buffer.
GLuint vertBuffer(Executor::Impl& m, std::uint64_t buffer, std::uint64_t version,
                  const std::uint8_t* bytes, std::size_t size, GLuint& scratch) {
    GLuint name = scratch;
    if (buffer != 0 && version != 0) {
        ExecBuffer& b = m.buffers[buffer];
        if (b.name == 0) glGenBuffers(1, &b.name);
        name = b.name;
        if (b.version == version && b.size == size) return name;
        b.version = version;
        b.size = size;
    } else if (name == 0) {
        glGenBuffers(1, &scratch);
        name = scratch;
    }
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), bytes, GL_STATIC_DRAW);
    ++m.bufferUploads;
    return name;
}

}  // namespace

bool execPlanNative(const Executor::Impl& m, const DrawState& state, const DrawCall& call,
                    const FetchLayout& layout, ExecNativePlan& plan) {
    const std::uint64_t count = vertCount(call.type, call.primitiveCount);
    if (count == 0 || count > 0x7FFFFFFF) return false;
    // The vertex numbers read: [lo, hi].
    std::uint64_t lo = 0, hi = 0;
    if (call.indexed) {
        const std::size_t indexSize = state.index32 ? 4 : 2;
        if (state.indices == nullptr || call.startIndex > state.indexBytes / indexSize ||
            state.indexBytes / indexSize - call.startIndex < count)
            return false;  // the software stops at the index buffer's end
        const std::uint8_t* p = state.indices + std::size_t{call.startIndex} * indexSize;
        if (state.index32)
            vertIndexRange<std::uint32_t>(p, count, lo, hi);
        else
            vertIndexRange<std::uint16_t>(p, count, lo, hi);
        const std::int64_t first = static_cast<std::int64_t>(lo) + call.baseVertex;
        if (first < 0) return false;  // primitives with a negative vertex number are left out
        lo = static_cast<std::uint64_t>(first);
        hi = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) + call.baseVertex);
    } else {
        lo = call.startVertex;
        hi = lo + count - 1;
        if (hi > 0x7FFFFFFF) return false;
    }
    bool moving = false;  // a stream that steps per vertex (else the same-vertex rule)
    std::fill(std::begin(plan.fetch), std::end(plan.fetch), 0);
    for (int s = 0; s < d3d9::raster::kFetchSlots; ++s) {
        const d3d9::raster::FetchElement& e = layout.slots[s];
        ExecNativeAttrib& a = plan.attribs[s];
        a = {};
        if (!e.present) continue;
        if (e.stream >= d3d9::raster::kStreams) return false;
        const Stream& st = state.streams[e.stream];
        if (st.bytes == nullptr) return false;
        const VertFormat f = vertFormat(e.type, m.snormRule);
        if (f.size == 0) return false;
        // Every vertex read must lie inside the stream (the software leaves out primitives with
        // one that does not).
        if (st.stride != 0 && hi > st.size / st.stride) return false;
        const std::uint64_t at = std::uint64_t{st.offset} + e.offset;
        const std::uint64_t last = at + std::uint64_t{st.stride} * hi + e.size;
        if (last > st.size) return false;
        if (st.stride != 0) moving = true;
        a.present = true;
        a.stream = e.stream;
        a.size = f.size;
        a.type = f.type;
        a.normalised = f.normalised;
        a.components = f.components;
        a.offset = static_cast<std::size_t>(at);
        a.stride = static_cast<GLsizei>(st.stride);
        plan.fetch[kVertLocation[s]] = f.components;
    }
    if (!call.indexed && !moving) return false;  // the same-vertex limit
    plan.mode = vertMode(call.type);
    plan.count = static_cast<GLsizei>(count);
    return true;
}

void execDrawNative(Executor::Impl& m, const DrawState& state, const DrawCall& call,
                    const FetchLayout& layout, const ExecNativePlan& plan) {
    if (m.nativeVao == 0) {
        glGenVertexArrays(1, &m.nativeVao);
        for (ExecAttribState& a : m.attribs) a = {};
    }
    // Each stream the draw reads, uploaded where its copy is older.
    GLuint names[d3d9::raster::kStreams] = {};
    for (const ExecNativeAttrib& a : plan.attribs) {
        if (!a.present || names[a.stream] != 0) continue;
        const Stream& st = state.streams[a.stream];
        names[a.stream] =
            vertBuffer(m, st.buffer, st.version, st.bytes, st.size, m.scratch[a.stream]);
    }
    GLuint indexName = 0;
    if (call.indexed)
        indexName = vertBuffer(m, state.indexBuffer, state.indexVersion, state.indices,
                               state.indexBytes, m.scratch[d3d9::raster::kStreams]);
    glBindVertexArray(m.nativeVao);
    if (call.indexed && m.boundIndices != indexName) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexName);
        m.boundIndices = indexName;
    }
    GLuint arrayBuffer = 0;
    bool instanced = false;
    for (int s = 0; s < d3d9::raster::kFetchSlots; ++s) {
        const ExecNativeAttrib& a = plan.attribs[s];
        ExecAttribState& held = m.attribs[s];
        const GLuint loc = kVertLocation[s];
        if (!a.present) {
            if (held.enabled) glDisableVertexAttribArray(loc);
            held.enabled = false;
            continue;
        }
        const GLuint divisor = a.stride == 0 ? 1 : 0;  // a stride-0 stream: every vertex reads one
        if (divisor != 0) instanced = true;
        const ExecAttribState want{true,         names[a.stream], a.size,   a.type,
                                   a.normalised, a.stride,        a.offset, divisor};
        if (!held.enabled) glEnableVertexAttribArray(loc);
        if (held.buffer != want.buffer || held.size != want.size || held.type != want.type ||
            held.normalised != want.normalised || held.stride != want.stride ||
            held.offset != want.offset || !held.enabled) {
            if (arrayBuffer != want.buffer) {
                glBindBuffer(GL_ARRAY_BUFFER, want.buffer);
                arrayBuffer = want.buffer;
            }
            glVertexAttribPointer(loc, a.size, a.type, a.normalised, a.stride,
                                  reinterpret_cast<const void*>(a.offset));
        }
        if (held.divisor != divisor || !held.enabled) glVertexAttribDivisor(loc, divisor);
        held = want;
    }
    glVertexAttrib1f(12, static_cast<float>(layout.weightCount));
    if (call.indexed) {
        const std::size_t indexSize = state.index32 ? 4 : 2;
        const GLenum type = state.index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        const auto* at = reinterpret_cast<const void*>(std::size_t{call.startIndex} * indexSize);
        if (instanced)
            glDrawElementsInstancedBaseVertex(plan.mode, plan.count, type, at, 1, call.baseVertex);
        else
            glDrawElementsBaseVertex(plan.mode, plan.count, type, at, call.baseVertex);
    } else if (instanced) {
        glDrawArraysInstanced(plan.mode, static_cast<GLint>(call.startVertex), plan.count, 1);
    } else {
        glDrawArrays(plan.mode, static_cast<GLint>(call.startVertex), plan.count);
    }
    glBindVertexArray(0);
    ++m.nativeDraws;
}

bool execForgetBuffer(Executor::Impl& m, std::uint64_t buffer) {
    const auto it = m.buffers.find(buffer);
    if (it == m.buffers.end()) return false;
    if (it->second.name != 0) {
        // A vertex array still naming it would keep its storage alive.
        for (ExecAttribState& a : m.attribs)
            if (a.buffer == it->second.name) a = {};
        if (m.boundIndices == it->second.name) m.boundIndices = 0;
        glDeleteBuffers(1, &it->second.name);
    }
    m.buffers.erase(it);
    return true;
}

void execForgetBuffers(Executor::Impl& m) {
    for (auto& [id, b] : m.buffers)
        if (b.name != 0) glDeleteBuffers(1, &b.name);
    m.buffers.clear();
    for (GLuint& name : m.scratch)
        if (name != 0) glDeleteBuffers(1, &name);
    std::fill(std::begin(m.scratch), std::end(m.scratch), 0u);
    if (m.nativeVao != 0) glDeleteVertexArrays(1, &m.nativeVao);
    m.nativeVao = 0;
    m.boundIndices = 0;
    for (ExecAttribState& a : m.attribs) a = {};
}

}  // namespace gl::detail

namespace gl {

bool Executor::forgetBuffer(std::uint64_t buffer) {
    return detail::execForgetBuffer(*impl_, buffer);
}

std::size_t Executor::bufferCount() const { return impl_->buffers.size(); }

std::size_t Executor::nativeDrawCount() const { return impl_->nativeDraws; }

std::size_t Executor::bufferUploadCount() const { return impl_->bufferUploads; }

}  // namespace gl
