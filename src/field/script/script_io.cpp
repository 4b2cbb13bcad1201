// The script machine's files and memory over the engine's file layer and heaps.
#include "field/script/script_io.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <new>

#include "app/framework/framework.h"
#include "app/memory/memory_allocator.h"
#include "script/compiled.h"
#include "script/host.h"
#include "script/vm.h"
#include "system/files/buffered_stream.h"

namespace nspSQ {

namespace {

// Loads scripts and gives the script machine its file and memory services. loadFile opens a stream
// through the provider, chooses a decoder from the first two bytes, then hands the raw buffer to
// the compiled-script reader or a character reader to the compiler; a holder closes the stream on
// return. The memory hooks send the machine's blocks to the framework's unaligned heap, while
// stream objects come from the default heap. The open-stream count is shared state, raised in open
// and lowered in close.
constexpr mgfx::S_ALLOCATION_INFO kScriptIoVmInfo{kScriptMemoryTag, 0};
constexpr mgfx::S_ALLOCATION_INFO kScriptIoStreamInfo{kScriptObjectTag, 0};

mgfx::IMemoryAllocator* scriptIoVmHeap() {
    vantor::VNFramework* framework = vantor::getFramework();
    return framework != nullptr ? framework->getUnalignedAllocator() : nullptr;
}

// One open script file: the whole file in an engine stream, read all-or-nothing, never written.
class ScriptIoEngineStream final : public sq::FileStream {
public:
    explicit ScriptIoEngineStream(const char* path) {
        // A file that cannot be opened leaves the stream empty.
        m_stream.open(path, 0, 2, 0);
    }
    ~ScriptIoEngineStream() override { m_stream.close(); }

    std::size_t read(void* out, std::size_t size) override {
        // The engine read takes a 32-bit count, so larger sizes are refused before the cast, which
        // would cut 2^32 + 1 down to 1.
        if (size == 0 || size > std::numeric_limits<std::uint32_t>::max()) return 0;
        return m_stream.read(out, 0, static_cast<std::uint32_t>(size));
    }
    bool partialReads() const override { return false; }
    bool write(const void*, std::size_t) override { return false; }
    bool readOnly() const override { return true; }
    bool seek(std::int64_t offset, sq::SeekOrigin origin) override {
        if (origin == sq::SeekOrigin::End) {
            // The engine stream's own rule: the last byte, whatever the offset.
            m_stream.seek(0, 2);
            return true;
        }
        const std::int64_t base = origin == sq::SeekOrigin::Begin ? 0 : tell();
        const std::int64_t target = base + offset;
        // Offset and target must both be in range, and a refused seek leaves the position alone.
        // In a ten-byte file at position 4, offset 11 fails the first test and offset -5 from the
        // current position fails with target -1. Target 10, just past the last byte, is allowed.
        if (offset < -length() || offset > length() || target < 0 || target > length())
            return false;
        m_stream.setPosition(static_cast<std::uint32_t>(target));
        return true;
    }
    std::int64_t tell() const override { return m_stream.getPosition(); }
    std::int64_t length() const override { return m_stream.getSize(); }
    bool atEnd() const override { return m_stream.getPosition() >= m_stream.getSize(); }
    bool flush() override { return true; }

    const std::uint8_t* data() const { return m_stream.getData(); }
    std::uint32_t size() const { return m_stream.getSize(); }

    mgfx::IMemoryAllocator* heap = nullptr;  // the heap this object came from

private:
    vantor::VNBufferedFileInputStreamMemory m_stream;
};

// Counted, not locked: the loading thread and then the game thread use the provider in turn.
std::atomic<int> scriptIoOpenCount{0};

class ScriptIoEngineProvider final : public sq::FileProvider {
public:
    sq::FileStream* open(const char* path, const char*) override {
        mgfx::IMemoryAllocator* heap = vantor::heapForType(vantor::HEAP_DEFAULT);
        if (heap == nullptr) return nullptr;
        void* memory =
            vantor::allocatorNew(sizeof(ScriptIoEngineStream), heap, &kScriptIoStreamInfo);
        if (memory == nullptr) return nullptr;
        ++scriptIoOpenCount;
        // The constructor reports no failure, so a path that cannot be opened still yields a
        // counted stream, of length zero. A null result from open means that the heap or the
        // memory was not available.
        auto* stream = new (memory) ScriptIoEngineStream(path);
        stream->heap = heap;
        return stream;
    }
    void close(sq::FileStream* stream) override {
        if (stream == nullptr) return;
        --scriptIoOpenCount;
        // The cast is unchecked, so the stream must be one that this provider's open returned.
        auto* engineStream = static_cast<ScriptIoEngineStream*>(stream);
        vantor::allocatorDestroy(engineStream, engineStream->heap);
    }
};

// Closes a provider stream when the load ends.
struct ScriptIoStreamHolder {
    ScriptIoEngineStream* stream;
    ~ScriptIoStreamHolder() { ScriptIo::fileProvider().close(stream); }
};

int scriptIoReadByte(ScriptIoEngineStream& stream) {
    std::uint8_t byte = 0;
    return stream.read(&byte, 1) == 1 ? byte : -1;
}

// Text readers: the next character, 0 at the end of the text (a failed read ends it too).
int scriptIoByteReader(void* user) {
    const int b = scriptIoReadByte(*static_cast<ScriptIoEngineStream*>(user));
    return b < 0 ? 0 : b;
}

// Decodes one code point per call. For C5 81 the high four bits of C5 are 12, giving length 2;
// mask 0x1F leaves 5, and 5 * 64 + 1 = 321, U+0141. A sequence cut short by the end of the file
// returns 0 and so ends the text.
int scriptIoUtf8Reader(void* user) {
    auto& stream = *static_cast<ScriptIoEngineStream*>(user);
    const int b = scriptIoReadByte(stream);
    if (b < 0) return 0;
    if (b < 0x80) return b;
    // Sequence length by the lead byte's high four bits; 0 for a continuation or invalid byte.
    static constexpr int kLength[16] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 2, 2, 3, 4};
    static constexpr int kMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    const int length = kLength[b >> 4];
    if (length == 0) return 0;
    int value = b & kMask[length];
    for (int i = 1; i < length; ++i) {
        const int next = scriptIoReadByte(stream);
        if (next < 0) return 0;
        value = value * 64 + (next & 0x3F);
    }
    return value;
}

// Little-endian 41 01 (U+0141) gives 0x41, and U+3000 gives 0, which ends the text early. A lone
// last byte fails the two-byte read and ends it too.
int scriptIoUtf16Unit(void* user, bool bigEndian) {
    std::uint8_t unit[2];
    if (static_cast<ScriptIoEngineStream*>(user)->read(unit, 2) != 2) return 0;
    return bigEndian ? unit[1] : unit[0];  // the unit's low byte
}
int scriptIoUtf16LeReader(void* user) { return scriptIoUtf16Unit(user, false); }
int scriptIoUtf16BeReader(void* user) { return scriptIoUtf16Unit(user, true); }

int scriptIoFail(sq::VM& vm, const char* message) {
    sq::raiseError(vm, message);
    return -1;
}

}  // namespace

int ScriptIo::loadFile(sq::VM* vm, const char* path, bool printErrors) {
    if (vm == nullptr) return -1;
    auto* stream = static_cast<ScriptIoEngineStream*>(fileProvider().open(path, "rb"));
    if (stream == nullptr) return scriptIoFail(*vm, "cannot open the file");
    // From here every return closes the stream, so the buffer behind data() lasts until the
    // closure has been read and pushed.
    ScriptIoStreamHolder holder{stream};

    std::uint8_t mark[2] = {0, 0};
    // The first byte goes into the low half, so the cases below show the file's bytes swapped: EF
    // BB becomes 0xBBEF. A file shorter than two bytes gives 0 and takes the default case.
    const unsigned value = stream->read(mark, 2) == 2 ? (mark[0] | (mark[1] << 8)) : 0u;
    sq::Reader reader = &scriptIoByteReader;
    switch (value) {
        case 0xFAFA: {
            // Only our compiled form, after its verifier.
            sq::Value closure;
            const char* message = sq::kInvalidCompiledScript;
            if (!sq::readCompiledScript(*vm, stream->data(), stream->size(), closure, &message))
                return scriptIoFail(*vm, message);
            return sq::pushValue(*vm, closure) ? 0 : -1;
        }
        // The UTF-8 mark is three bytes long; the third is checked and consumed here so that it
        // does not reach the compiler as text.
        case 0xBBEF: {
            const int third = scriptIoReadByte(*stream);
            if (third < 0) return scriptIoFail(*vm, "io error");
            if (third != 0xBF) return scriptIoFail(*vm, "Unrecognozed ecoding");
            reader = &scriptIoUtf8Reader;
            break;
        }
        case 0xFEFF:
            reader = &scriptIoUtf16LeReader;
            break;
        case 0xFFFE:
            reader = &scriptIoUtf16BeReader;
            break;
        default:
            // The two bytes tested above are part of the text and must be read again; without
            // this, "1+2" would compile as "2".
            stream->seek(0, sq::SeekOrigin::Begin);
            break;
    }
    // The readers cast their user pointer straight back to ScriptIoEngineStream, so the pointer
    // passed here must have that type and not the base class.
    return sq::compileToStack(*vm, reader, stream, path, printErrors) ? 0 : -1;
}

void* ScriptIo::vmMalloc(void*, std::size_t size) {
    mgfx::IMemoryAllocator* heap = scriptIoVmHeap();
    return heap != nullptr ? heap->allocate(size, &kScriptIoVmInfo) : nullptr;
}

void* ScriptIo::vmRealloc(void*, void* block, std::size_t, std::size_t newSize) {
    mgfx::IMemoryAllocator* heap = scriptIoVmHeap();
    return heap != nullptr ? heap->reallocate(block, newSize, &kScriptIoVmInfo) : nullptr;
}

void ScriptIo::vmFree(void*, void* block, std::size_t) {
    if (mgfx::IMemoryAllocator* heap = scriptIoVmHeap()) heap->free(block);
}

sq::Allocator ScriptIo::vmAllocator() {
    sq::Allocator allocator;
    allocator.allocate = &ScriptIo::vmMalloc;
    allocator.reallocate = &ScriptIo::vmRealloc;
    allocator.free = &ScriptIo::vmFree;
    return allocator;
}

// Built on the first call and kept for the rest of the process, so the pointer that registerIo
// hands to the io library stays valid after it returns.
sq::FileProvider& ScriptIo::fileProvider() {
    static ScriptIoEngineProvider provider;
    return provider;
}

int ScriptIo::openFileCount() { return scriptIoOpenCount.load(); }

bool ScriptIo::registerIo(sq::VM& vm) {
    return sq::registerIoLibraryAs(vm, vm.rootTable(), &fileProvider(), kScriptFileTypeName,
                                   kScriptFileTypeTag);
}

}  // namespace nspSQ
