// Resource archives: recognising, inflating and reading the header and entry table of a file.
#include "system/files/resource_archive.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "system/files/buffered_stream.h"
#include "system/files/zlib_chunk_stream.h"

namespace vantor {

namespace {

// Entry records reserved before any is read: the table grows only with bytes actually read.
constexpr std::uint32_t kReserveLimit = 1024;

std::uint32_t wordAt(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

// Reads until size bytes came or the source gives nothing more.
std::uint32_t readFully(mgfx::IInputStream& source, std::uint8_t* out, std::uint32_t size) {
    std::uint32_t total = 0;
    while (total < size) {
        const std::uint32_t got = source.read(out, total, size - total);
        if (got == 0 || got > size - total) break;
        total += got;
    }
    return total;
}

bool contains(std::string_view name, std::string_view part) {
    return name.find(part) != std::string_view::npos;
}

}  // namespace

std::string_view resourceEntryName(const VNResourceArchiveEntry& entry) {
    const char* end = static_cast<const char*>(std::memchr(entry.name, 0, sizeof entry.name));
    return {entry.name,
            end != nullptr ? static_cast<std::size_t>(end - entry.name) : sizeof entry.name};
}

bool isResourceArchiveName(std::string_view name) { return contains(name, ".vantor"); }
bool isCompressedResourceName(std::string_view name) { return contains(name, ".gz"); }

bool isStoredResourceArchive(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size < 8) return false;
    return wordAt(data) == kResourceArchiveTag && wordAt(data + 4) <= 1;
}

bool readResourceArchive(mgfx::IInputStream& source, std::uint64_t availableBytes,
                         VNResourceArchiveState& state) {
    state.header = {};
    state.entries.clear();
    auto fail = [&state] {
        std::vector<VNResourceArchiveEntry>().swap(state.entries);  // gives the memory back
        return false;
    };

    std::uint8_t raw[kResourceArchiveEntryBytes] = {};
    if (readFully(source, raw, kResourceArchiveHeaderBytes) != kResourceArchiveHeaderBytes) {
        return fail();
    }
    VNResourceArchiveHeader& header = state.header;
    header.tag = wordAt(raw);
    header.version = wordAt(raw + 4);
    header.payloadSize = wordAt(raw + 8);
    header.payloadOffset = wordAt(raw + 12);
    header.payloadOffset2 = wordAt(raw + 16);
    header.entryCount = wordAt(raw + 20);
    header.extra = wordAt(raw + 24);
    if (header.tag != kResourceArchiveTag) return fail();

    const std::uint32_t entryBytes =
        header.version == 0 ? kResourceArchiveEntryBytesV0 : kResourceArchiveEntryBytes;
    const std::uint64_t tableEnd =
        kResourceArchiveHeaderBytes + std::uint64_t{header.entryCount} * entryBytes;
    const std::uint64_t dataBegin = std::uint64_t{header.payloadOffset} + header.payloadOffset2;
    const std::uint64_t dataEnd = dataBegin + header.payloadSize;
    // The data follow the table directly, and the window must fit the stream's 32-bit position.
    if (dataBegin != tableEnd || dataEnd > 0xFFFFFFFFu) return fail();
    if (availableBytes != kUnknownSize && dataEnd > availableBytes) return fail();
    // An inflating source can back a table far larger than its file: the count is capped before
    // anything is stored.
    if (header.entryCount > kResourceArchiveMaxEntries) return fail();

    try {
        state.entries.reserve(std::min(header.entryCount, kReserveLimit));
        std::uint64_t dataBytes = 0;
        for (std::uint32_t i = 0; i < header.entryCount; ++i) {
            std::memset(raw, 0, sizeof raw);
            if (readFully(source, raw, entryBytes) != entryBytes) return fail();
            VNResourceArchiveEntry entry;
            entry.word = wordAt(raw);
            entry.size = wordAt(raw + 4);
            std::memcpy(entry.name, raw + 8, sizeof entry.name);
            dataBytes += entry.size;
            if (dataBytes > header.payloadSize) return fail();
            state.entries.push_back(entry);
        }
    } catch (const std::bad_alloc&) {
        return fail();  // a table the memory cannot hold fails the load
    }
    return true;
}

VNResourceInputStream::~VNResourceInputStream() { VNResourceInputStream::close(); }

bool VNResourceInputStream::open(const char* path, VNResourceArchiveState& state,
                                 VNBufferedFileInputStreamMemory& file,
                                 mgfx::CZlibDecompressInputStream& inflater,
                                 mgfx::IMemoryAllocator* heap) {
    close();
    m_tag = 0;
    m_zero = 0;
    m_position = 0;
    m_end = 0;
    state.entries.clear();
    state.header = {};

    if (!file.open(path, 1, 2, 0)) return false;

    if (state.archive && isStoredResourceArchive(file.getData(), file.getSize())) {
        state.compressed = false;
    }
    file.setPosition(0);

    if (state.compressed) {
        mgfx::S_ZLIB_THREAD_PARAMS params;
        if (!inflater.open(kResourceMaxChunkBytes, 1, heap, &params) ||
            !inflater.attach(&file, kResourceChunkBytes) || inflater.failed()) {
            // A first chunk that cannot even start is a file that is not a chunk stream.
            inflater.close();
            file.close();
            return false;
        }
        m_source = &inflater;
        m_inflater = &inflater;
    } else {
        m_source = &file;
        m_inflater = nullptr;
    }

    if (state.archive) {
        const std::uint64_t available = state.compressed ? kUnknownSize : file.getSize();
        if (!readResourceArchive(*m_source, available, state) ||
            (state.compressed && inflater.failed())) {
            state.entries.clear();
            close();
            file.close();
            m_tag = 0;
            return false;
        }
        m_tag = state.header.tag;
        m_position = state.header.payloadOffset + state.header.payloadOffset2;
        m_end = m_position + state.header.payloadSize;
    }
    return true;
}

bool VNResourceInputStream::damaged() const {
    return m_inflater != nullptr && m_inflater->failed();
}

void VNResourceInputStream::close() {
    if (m_source != nullptr) m_source->close();
    m_source = nullptr;
}

std::uint32_t VNResourceInputStream::skip(std::uint32_t count) {
    if (m_source == nullptr) return 0;
    const std::uint32_t skipped = m_source->skip(count);
    m_position = skipped > 0xFFFFFFFFu - m_position ? 0xFFFFFFFFu : m_position + skipped;
    return skipped;
}

std::uint32_t VNResourceInputStream::readByte(std::uint8_t& out) {
    if (m_source == nullptr || m_position >= m_end) return 0;
    const std::uint32_t got = std::min<std::uint32_t>(m_source->readByte(out), 1);
    m_position += got;
    return got;
}

std::uint32_t VNResourceInputStream::read(void* buffer, std::uint32_t offset, std::uint32_t size) {
    if (m_source == nullptr || buffer == nullptr || m_position >= m_end) return 0;
    const std::uint32_t wanted = std::min(size, m_end - m_position);
    const std::uint32_t got = std::min(m_source->read(buffer, offset, wanted), wanted);
    m_position += got;
    return got;
}

}  // namespace vantor
