// The zlib chunk stream: the block, the worker threads, reading and skipping in chunk order.
#include "system/files/zlib_chunk_stream.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "platform/win32/win32.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

constexpr S_ALLOCATION_INFO kChunkBlockInfo{ALLOC_TAG_CHUNK_STREAM, 0};
constexpr std::size_t kBlockSlack = 128;

std::size_t roundUp16(std::size_t n) { return (n + 15) & ~static_cast<std::size_t>(15); }
std::size_t outputSizeFor(std::uint32_t maxChunkSize) { return roundUp16(maxChunkSize); }
// A fifth more than the output, for data that deflate could not shrink and for the length word
// read in behind it. A maximum of 65536 gives 78643, rounded up to 78656.
std::size_t inputSizeFor(std::uint32_t maxChunkSize) {
    return roundUp16(outputSizeFor(maxChunkSize) * 12 / 10);
}

// Little-endian, put together byte by byte, so it also works at an odd address such as the end of
// a chunk's data.
std::uint32_t loadWord(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Reads until size bytes came or the source gives nothing more.
std::uint32_t readFully(IInputStream* source, void* buffer, std::uint32_t size) {
    // A source may give less than asked for in one call; the pieces are joined until the size is
    // reached or a read returns 0.
    std::uint32_t done = 0;
    while (done < size) {
        const std::uint32_t n = source->read(buffer, done, size - done);
        if (n == 0) break;
        done += n;
    }
    return done;
}

bool readWord(IInputStream* source, std::uint32_t& word) {
    std::uint8_t bytes[4];
    // On a short read the caller's word is left as it was.
    if (readFully(source, bytes, 4) != 4) return false;
    word = loadWord(bytes);
    return true;
}

// inflate's memory: zero-filled requests carved in order from a fixed arena; frees do nothing.
struct Arena {
    std::uint8_t* base;
    std::size_t size;
    std::size_t used;
};

voidpf arenaAlloc(voidpf opaque, uInt items, uInt size) {
    auto* arena = static_cast<Arena*>(opaque);
    const std::size_t bytes = static_cast<std::size_t>(items) * size;
    const auto address = reinterpret_cast<std::uintptr_t>(arena->base + arena->used);
    // The address is aligned to 16, not the offset, because the arena may begin anywhere:
    // inflateChunk places it right behind the compressed bytes. An address ending in hex 5 moves
    // on by 11.
    const std::size_t start = arena->used + (roundUp16(address) - address);
    // Testing start first keeps the subtraction from wrapping. A null answer makes zlib report a
    // memory error, which inflateWhole turns into -1.
    if (start > arena->size || bytes > arena->size - start) return Z_NULL;
    arena->used = start + bytes;
    std::memset(arena->base + start, 0, bytes);
    return arena->base + start;
}

// The arena is given up as a whole when its owner's buffer goes, so single frees have nothing to
// do.
void arenaFree(voidpf, voidpf) {}

// One Z_FINISH inflate of a whole zlib stream; the inflated size, or -1 when it does not reach
// the stream's end within 'capacity' bytes and the arena.
std::int64_t inflateWhole(const std::uint8_t* input, std::uint32_t length, std::uint8_t* output,
                          std::uint32_t capacity, std::uint8_t* arena, std::size_t arenaSize) {
    Arena memory{arena, arenaSize, 0};
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = length;
    stream.next_out = output;
    stream.avail_out = capacity;
    stream.zalloc = &arenaAlloc;
    stream.zfree = &arenaFree;
    stream.opaque = &memory;
    // zlib compares the first character of the version and the structure size with its own and
    // refuses to start if they differ.
    if (inflateInit_(&stream, "1.2.3", static_cast<int>(sizeof(z_stream))) != Z_OK) return -1;
    // One call has to finish the stream. Full output, cut-off input, damaged data or an exhausted
    // arena give a result other than Z_STREAM_END.
    const int result = inflate(&stream, Z_FINISH);
    const std::int64_t size =
        result == Z_STREAM_END ? static_cast<std::int64_t>(stream.total_out) : -1;
    inflateEnd(&stream);
    return size;
}

}  // namespace

// One worker's buffers, thread and current chunk. The state hands the record back and forth: the
// reader fills in a chunk while it is 0 and then stores 1; the worker writes its results and then
// stores 0. The release stores and acquire loads make the plain fields visible to the other side.
struct CZlibDecompressInputStream::Worker {
    std::uint8_t* output = nullptr;
    std::uint8_t* input = nullptr;
    CDX9SimpleThread* thread = nullptr;
    IInputStream* source = nullptr;
    // Unread inflated bytes lie from readPosition up to dataEnd; equal values mean that the output
    // is used up.
    std::uint32_t readPosition = 0;
    std::uint32_t dataEnd = 0;
    std::size_t inputSize = 0;
    std::uint32_t compressedLength = 0;
    std::uint32_t chunkSize = 0;
    std::atomic<std::int32_t> state{0};  // 0 idle, 1 inflating, -1 stop
    bool inflated = false;               // written by the worker: the chunk reached its end
    bool pending = false;                // reader: a started chunk not yet checked
    bool last = false;                   // reader: the word after the chunk was 0
};

// ---- workers

std::uint32_t CZlibDecompressInputStream::workerMain(CDX9SimpleThread* thread, void* userData) {
    auto* worker = static_cast<Worker*>(userData);
    for (;;) {
        win32::WaitForSingleObject(thread->getStartEvent(), win32::INFINITE);
        const std::int32_t state = worker->state.load(std::memory_order_acquire);
        if (state == -1) {
            // Storing 0 answers the stop request, so the waitIdle in stopWorkers can end before
            // the thread is joined.
            worker->state.store(0, std::memory_order_release);
            return 0;
        }
        // waitIdle may signal the event again just as the worker finishes, so a wake-up without
        // work is normal.
        if (state == 0) continue;
        // The arena lives on the worker's stack, so the stack size given at creation must leave
        // room for kArenaBytes.
        alignas(16) std::uint8_t arena[kArenaBytes];
        const std::int64_t size =
            inflateWhole(worker->input, worker->compressedLength, worker->output, worker->chunkSize,
                         arena, sizeof arena);
        worker->inflated = size >= 0;
        worker->dataEnd = size >= 0 ? static_cast<std::uint32_t>(size) : 0;
        // Must come last: from here on the reader may take the output or start another chunk in
        // the same buffers.
        worker->state.store(0, std::memory_order_release);
    }
}

namespace {

// A template, so that the nested record type need not be named outside its class.
template <class W>
void waitIdle(W& worker) {
    while (worker.state.load(std::memory_order_acquire) != 0) {
        // Signals again on each pass, so a worker still waiting on its event is woken to handle
        // its state. An idle worker is not signalled.
        win32::SetEvent(worker.thread->getStartEvent());
        win32::Sleep(0);
    }
}

}  // namespace

// ---- life cycle

CZlibDecompressInputStream::~CZlibDecompressInputStream() {
    CZlibDecompressInputStream::close();
    // Needed even if no source was attached, since close() then returns at once and the threads
    // are still running.
    stopWorkers();
}

std::size_t CZlibDecompressInputStream::getRequiredStreamMemory(std::uint32_t maxChunkSize,
                                                                std::uint32_t workerCount) {
    return (outputSizeFor(maxChunkSize) + inputSizeFor(maxChunkSize) + sizeof(Worker)) *
               workerCount +
           kBlockSlack;
}

std::size_t CZlibDecompressInputStream::getBufferMemory(std::uint32_t maxChunkSize,
                                                        std::uint32_t workerCount) {
    return (outputSizeFor(maxChunkSize) + inputSizeFor(maxChunkSize)) * workerCount;
}

bool CZlibDecompressInputStream::open(std::uint32_t maxChunkSize, std::uint32_t workerCount,
                                      IMemoryAllocator* allocator,
                                      const S_ZLIB_THREAD_PARAMS* params) {
    // The earlier source, threads and block go first, so a failed open leaves the stream closed
    // rather than in its old setup.
    close();
    stopWorkers();
    CDX9System* system = getSystem();
    if (maxChunkSize == 0 || workerCount == 0 || system == nullptr) return false;
    if (allocator == nullptr) allocator = system->getAllocator();
    if (allocator == nullptr) return false;
    const S_ZLIB_THREAD_PARAMS defaults;
    if (params == nullptr) params = &defaults;

    const std::size_t outputSize = outputSizeFor(maxChunkSize);
    const std::size_t inputSize = inputSizeFor(maxChunkSize);
    auto* block = static_cast<std::uint8_t*>(
        allocator->allocateZeroed(getRequiredStreamMemory(maxChunkSize, workerCount), &kChunkBlockInfo));
    if (block == nullptr) return false;
    m_allocator = allocator;
    m_block = block;
    m_stride = outputSize + inputSize;
    m_maxChunkSize = maxChunkSize;
    // The block holds an output and an input buffer for each worker, then the records. Both buffer
    // sizes are multiples of 16, so the records begin a multiple of 16 bytes into the block.
    m_workers = reinterpret_cast<Worker*>(block + m_stride * workerCount);
    for (std::uint32_t i = 0; i < workerCount; ++i) {
        Worker* worker = new (&m_workers[i]) Worker();
        // Raised before the thread is created: if that fails, stopWorkers destroys this record too
        // and skips its null thread.
        m_workerCount = i + 1;  // constructed records, for stopWorkers
        worker->output = block + i * m_stride;
        worker->input = worker->output + outputSize;
        worker->inputSize = inputSize;
        worker->thread = system->createThread(&workerMain, worker, params->stackSize,
                                              params->priorityIndex, nullptr);
        if (worker->thread == nullptr) {
            stopWorkers();
            return false;
        }
        worker->thread->start();
    }
    return true;
}

void CZlibDecompressInputStream::stopWorkers() {
    for (std::uint32_t i = 0; i < m_workerCount; ++i) {
        Worker& worker = m_workers[i];
        if (worker.thread != nullptr) {
            // A running chunk must finish first. Otherwise the worker's closing store of 0 could
            // overwrite the -1 and the thread would go on waiting.
            waitIdle(worker);
            worker.state.store(-1, std::memory_order_release);
            win32::SetEvent(worker.thread->getStartEvent());
            waitIdle(worker);
            worker.thread->join();
            safeRelease(worker.thread);
        }
        worker.~Worker();
    }
    // The records lie inside the block, so it is freed after the threads are joined and the
    // records destroyed.
    if (m_block != nullptr) m_allocator->free(m_block);
    m_allocator = nullptr;
    m_block = nullptr;
    m_workers = nullptr;
    m_workerCount = 0;
    m_stride = 0;
    m_maxChunkSize = 0;
}

bool CZlibDecompressInputStream::attach(IInputStream* source, std::uint32_t chunkSize) {
    if (m_block == nullptr || source == nullptr || chunkSize == 0 || chunkSize > m_maxChunkSize) {
        return false;
    }
    close();
    m_failed = false;
    m_stopped = false;
    std::uint32_t length = 0;
    // If the first length cannot be read, the source is not taken over, and close() will not close
    // it.
    if (!readWord(source, length)) return false;
    m_source = source;
    m_chunkSize = chunkSize;
    // Gives each worker a chunk in order; each call returns the length of the next one. After a 0
    // the remaining workers stay without a chunk.
    for (std::uint32_t i = 0; i < m_workerCount; ++i) length = startChunk(m_workers[i], length);
    m_nextLength = length;
    return true;
}

void CZlibDecompressInputStream::close() {
    if (m_source == nullptr) return;
    for (std::uint32_t i = 0; i < m_workerCount; ++i) {
        Worker& worker = m_workers[i];
        // The worker may still be writing its output and dataEnd, so it has to be idle before the
        // fields are cleared. Threads and buffers stay for the next attach.
        waitIdle(worker);
        worker.readPosition = worker.dataEnd = 0;
        worker.compressedLength = 0;
        worker.chunkSize = 0;
        worker.source = nullptr;
        worker.pending = false;
    }
    m_source->close();
    m_source = nullptr;
    m_chunkSize = 0;
    m_current = 0;
    m_nextLength = 0;
    m_stopped = false;
}

// ---- chunks

std::uint32_t CZlibDecompressInputStream::startChunk(Worker& worker, std::uint32_t length) {
    if (worker.readPosition < worker.dataEnd || length == 0) return 0;
    worker.readPosition = worker.dataEnd = 0;
    worker.compressedLength = length;
    // The chunk's data and the length word behind it.
    const std::uint64_t wanted = static_cast<std::uint64_t>(length) + 4;
    // The sum is 64-bit because a length of 0xFFFFFFFF plus 4 would wrap to 3 and pass the size
    // test.
    if (wanted > worker.inputSize ||
        readFully(m_source, worker.input, static_cast<std::uint32_t>(wanted)) != wanted) {
        // Only m_failed is set, not m_stopped, so chunks already given to workers can still be
        // read.
        m_failed = true;  // the stream ends here
        return 0;
    }
    // Reading the following length along with the data tells whether this chunk is the last before
    // the worker starts.
    const std::uint32_t next = loadWord(worker.input + length);
    worker.source = m_source;
    worker.chunkSize = m_chunkSize;
    worker.inflated = false;
    worker.pending = true;
    worker.last = next == 0;
    // The store publishes the fields above, so they must be set before it, and the event follows
    // it so that the woken worker finds state 1.
    worker.state.store(1, std::memory_order_release);
    win32::SetEvent(worker.thread->getStartEvent());
    return next;
}

void CZlibDecompressInputStream::settle(Worker& worker) {
    waitIdle(worker);
    // A chunk is checked once, at its first use; later reads from the same chunk pass straight
    // through.
    if (!worker.pending) return;
    worker.pending = false;
    // Only the last chunk may be short. With a chunk size of 65536, an earlier one that inflates
    // to 65000 stops the stream and none of it is handed out.
    if (!worker.inflated || (!worker.last && worker.dataEnd != m_chunkSize)) {
        worker.readPosition = worker.dataEnd = 0;
        m_failed = true;
        m_stopped = true;
    }
}

// Takes bytes from the current worker's chunk and no further, so callers loop for more. A null out
// skips the bytes; 0 means the end or a failure.
std::uint32_t CZlibDecompressInputStream::consume(std::uint32_t wanted, std::uint8_t* out) {
    if (m_source == nullptr || m_stopped) return 0;
    Worker& worker = m_workers[m_current];
    settle(worker);
    if (m_stopped) return 0;
    const std::uint32_t n = std::min(wanted, worker.dataEnd - worker.readPosition);
    if (out != nullptr && n != 0) std::memcpy(out, worker.output + worker.readPosition, n);
    worker.readPosition += n;
    // The used-up worker gets the next chunk from the source and the turn passes on. With two
    // workers, chunks 0, 2, 4 go to the first and 1, 3 to the second, which keeps the output in
    // order.
    if (worker.readPosition == worker.dataEnd) {
        if (m_nextLength != 0) m_nextLength = startChunk(worker, m_nextLength);
        m_current = m_current + 1 == m_workerCount ? 0 : m_current + 1;
    }
    return n;
}

std::uint32_t CZlibDecompressInputStream::read(void* buffer, std::uint32_t offset,
                                               std::uint32_t size) {
    if (buffer == nullptr) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer) + offset;
    std::uint32_t done = 0;
    while (done < size) {
        const std::uint32_t n = consume(size - done, out + done);
        if (n == 0) break;
        done += n;
    }
    return done;
}

std::uint32_t CZlibDecompressInputStream::readByte(std::uint8_t& out) { return read(&out, 0, 1); }

std::uint32_t CZlibDecompressInputStream::skip(std::uint32_t count) {
    if (count == 0) return 0;
    // Getting less than asked for means the current chunk is used up, so what follows begins on a
    // chunk boundary.
    std::uint32_t consumed = consume(count, nullptr);
    if (consumed == 0 || consumed == count) return consumed;

    // The current worker now starts a chunk and every worker holds one. Whole chunks beyond
    // the ones the workers hold are skipped in the source without inflating them.
    std::uint32_t whole = (count - consumed) / m_chunkSize;
    // With two workers and five whole chunks left, three are passed over in the source and the
    // other two are taken from the workers.
    while (whole > m_workerCount && m_nextLength != 0) {
        std::uint32_t next = 0;
        if (static_cast<std::uint64_t>(m_nextLength) + 4 > m_workers[0].inputSize ||
            m_source->skip(m_nextLength) != m_nextLength || !readWord(m_source, next)) {
            // The source now stands at an unknown place within a chunk, so reading cannot go on
            // from it.
            close();
            m_failed = true;
            return consumed;
        }
        m_nextLength = next;
        consumed += m_chunkSize;
        --whole;
    }
    // The rest, chunk by chunk through the workers (each non-final chunk is whole).
    while (consumed < count) {
        const std::uint32_t n = consume(count - consumed, nullptr);
        if (n == 0) break;
        consumed += n;
    }
    return consumed;
}

// ---- one-shot chunks

std::uint32_t CZlibDecompressInputStream::getWorkAreaSize(std::uint32_t size) {
    constexpr std::uint32_t kMax = 0xFFFFFFFFu - kArenaBytes;
    const float scaled = static_cast<float>(size) * 1.2f;
    // Tested before the conversion, because converting a float too large for the integer type is
    // undefined. Sizes near the 32-bit limit get 0xFFFFFFFF instead.
    if (!(scaled < static_cast<float>(kMax))) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(scaled) + kArenaBytes;
}

// On entry *size is the room at destination, on success the inflated size. *bytesRead is added to,
// not reset, so the caller can sum over several chunks.
bool CZlibDecompressInputStream::inflateChunk(void* destination, std::uint32_t* size,
                                              IInputStream* source, std::uint32_t* bytesRead,
                                              void* workArea, std::uint32_t workAreaSize) {
    if (size == nullptr || source == nullptr || bytesRead == nullptr) return false;
    std::uint32_t length = 0;
    if (!readWord(source, length)) return false;
    *bytesRead += 4;
    // The end mark counts as success with size 0, and is answered before destination and workArea
    // are tested, so both may be null here.
    if (length == 0) {
        *size = 0;
        return true;
    }
    if (destination == nullptr || workArea == nullptr || length > workAreaSize) return false;
    auto* work = static_cast<std::uint8_t*>(workArea);
    const std::uint32_t got = readFully(source, work, length);
    *bytesRead += got;
    if (got != length) return false;
    // The work area is shared: the compressed bytes come first and inflate's arena gets the rest,
    // so a larger chunk leaves inflate less memory.
    const std::int64_t inflated =
        inflateWhole(work, length, static_cast<std::uint8_t*>(destination), *size, work + length,
                     workAreaSize - length);
    if (inflated < 0) return false;
    *size = static_cast<std::uint32_t>(inflated);
    return true;
}

// Returns count when that many chunks were skipped, otherwise the number skipped before the stop,
// negated. Asking for three when the end mark follows the first gives -1; stopping at the very
// first gives 0.
std::int32_t CZlibDecompressInputStream::skipChunks(std::int32_t count, IInputStream* source,
                                                    std::uint32_t* bytes) {
    if (source == nullptr || bytes == nullptr) return 0;
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t length = 0;
        if (!readWord(source, length)) return -i;
        *bytes += 4;
        if (length == 0) return -i;
        const std::uint32_t skipped = source->skip(length);
        *bytes += skipped;
        if (skipped != length) return -i;
    }
    return count;
}

}  // namespace mgfx
