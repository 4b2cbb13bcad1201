// The zlib chunk stream: an input stream that inflates a chunked zlib stream on worker threads.
//
// Format (words 32-bit little-endian): {compressed length, one complete zlib stream} per chunk,
// closed by a 0 word. Every chunk inflates to the chunk size agreed with the writer, the last
// to at most that. Each worker inflates one chunk ahead of the reader into its own buffer; the
// bytes come out in chunk order whichever worker finishes first.
// A damaged stream sets failed(): a chunk that does not inflate to its end, a chunk before the
// last that inflates to fewer bytes than the chunk size, a length that does not fit the input
// buffer, a source that ends before the 0 word. The bytes before the damage are delivered,
// nothing after it; failed() holds until the next attach.
// All memory is one block taken at open; reads and the workers never allocate (inflate works in
// a 10240-byte arena on the worker's stack). One reader thread calls every operation; a worker
// touches only its own record while its state is 1, and the reader waits by yielding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"

namespace mgfx {

class CDX9SimpleThread;

// Thread parameters of open. The per-thread words are handed on to nobody: thread creation
// does not use them.
struct S_ZLIB_THREAD_PARAMS {
    int priorityIndex = 3;  // normal
    unsigned stackSize = 0x8000;
    std::uintptr_t threadWord = 0;
    const std::uintptr_t* threadWords = nullptr;
};

class CZlibDecompressInputStream : public IInputStream {
public:
    // Bytes of inflate's arena on each worker's stack.
    static constexpr std::size_t kArenaBytes = 10240;

    CZlibDecompressInputStream() = default;
    // close, then stops the workers and frees the block.
    ~CZlibDecompressInputStream() override;

    // Stops and frees anything of an earlier open, then makes the block and one started thread
    // per worker. A null allocator means the system allocator; null params the defaults.
    // False (unopened) when a size or count is 0, or the block or a thread cannot be had.
    bool open(std::uint32_t maxChunkSize, std::uint32_t workerCount, IMemoryAllocator* allocator,
              const S_ZLIB_THREAD_PARAMS* params = nullptr);
    // Closes an earlier source, reads the first length word and starts the first chunks.
    // False when unopened, for a null source, a chunk size of 0 or above the maximum, or when
    // the first word cannot be read (nothing is attached then).
    bool attach(IInputStream* source, std::uint32_t chunkSize);
    // Waits for the workers, closes the source and detaches it.
    void close() override;

    std::uint32_t skip(std::uint32_t count) override;
    std::uint32_t readByte(std::uint8_t& out) override;
    std::uint32_t read(void* buffer, std::uint32_t offset, std::uint32_t size) override;

    bool isOpen() const { return m_block != nullptr; }
    bool isAttached() const { return m_source != nullptr; }
    bool failed() const { return m_failed; }

    // ---- the same family, for callers that inflate chunks themselves

    // The block that open allocates.
    static std::size_t getRequiredStreamMemory(std::uint32_t maxChunkSize,
                                               std::uint32_t workerCount);
    // The workers' output and input buffers together.
    static std::size_t getBufferMemory(std::uint32_t maxChunkSize, std::uint32_t workerCount);
    // Work area for inflateChunk of a chunk that inflates to at most 'size' bytes:
    // size x 1.2 + 10240 (saturating).
    static std::uint32_t getWorkAreaSize(std::uint32_t size);
    // Reads one length word and that chunk from source (its bytes go to the front of the work
    // area, the rest is inflate's arena) and inflates it into destination, whose capacity is
    // *size. True with the inflated size in *size when inflate reaches the end; a 0 word is
    // true with *size 0. Bytes taken from the source are added to *bytesRead.
    static bool inflateChunk(void* destination, std::uint32_t* size, IInputStream* source,
                             std::uint32_t* bytesRead, void* workArea, std::uint32_t workAreaSize);
    // Skips count whole chunks by their length words (a 0 word is no chunk); answers count, or
    // minus the index of the chunk that could not be skipped. Bytes taken are added to *bytes.
    static std::int32_t skipChunks(std::int32_t count, IInputStream* source, std::uint32_t* bytes);

private:
    struct Worker;
    static std::uint32_t workerMain(CDX9SimpleThread* thread, void* userData);

    // Gives the chunk of 'length' compressed bytes to an idle, used-up worker; answers the
    // length word that follows it, 0 when the chunk cannot start.
    std::uint32_t startChunk(Worker& worker, std::uint32_t length);
    // Waits for the worker and checks a chunk it finished; a bad chunk stops the stream.
    void settle(Worker& worker);
    // Up to 'wanted' bytes of the current worker (copied to out unless null); moves to the next
    // worker, restarting this one, once it is used up. 0 at the end or when stopped.
    std::uint32_t consume(std::uint32_t wanted, std::uint8_t* out);
    void stopWorkers();

    IMemoryAllocator* m_allocator = nullptr;
    IInputStream* m_source = nullptr;
    std::uint8_t* m_block = nullptr;
    Worker* m_workers = nullptr;
    std::uint32_t m_chunkSize = 0;
    std::uint32_t m_workerCount = 0;
    std::uint32_t m_current = 0;
    std::uint32_t m_nextLength = 0;
    std::size_t m_stride = 0;
    std::uint32_t m_maxChunkSize = 0;
    bool m_failed = false;
    bool m_stopped = false;  // a bad chunk was reached: nothing more is delivered
};

}  // namespace mgfx
