// Files the program cannot read: telling the reason and reporting each file once.
#include "system/files/file_faults.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <mutex>
#include <string_view>

#include "system/files/buffered_stream.h"
#include "system/files/data/coded_file.h"
#include "system/files/data/xml_document.h"
#include "system/files/engine_files.h"
#include "system/mgfx/debug_log.h"

namespace vantor {
namespace {

// The paths reported, as hashes in a fixed table, so that reporting never allocates. A full
// table remembers no more paths: their lines are then written each time (never none).
constexpr std::size_t kFaultReportedSlots = 4096;

struct FaultReportedPaths {
    std::mutex lock;
    std::array<std::uint64_t, kFaultReportedSlots> hashes{};
    std::size_t used = 0;
};

FaultReportedPaths& faultReportedPaths() {
    static FaultReportedPaths paths;
    return paths;
}

// FNV-1a over the path with '\' as '/' and letters folded, as the file layer resolves names;
// never 0, which marks a free slot.
std::uint64_t faultPathHash(const char* path) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char* p = path; *p != '\0'; ++p) {
        char c = *p == '\\' ? '/' : *p;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    }
    return hash != 0 ? hash : 1;
}

// True when the path was not in the table (it is now, unless the table is full).
bool faultRememberPath(const char* path) {
    FaultReportedPaths& paths = faultReportedPaths();
    const std::uint64_t hash = faultPathHash(path);
    std::lock_guard hold(paths.lock);
    std::size_t slot = static_cast<std::size_t>(hash % kFaultReportedSlots);
    for (std::size_t probe = 0; probe < kFaultReportedSlots; ++probe) {
        std::uint64_t& entry = paths.hashes[slot];
        if (entry == hash) return false;
        if (entry == 0) {
            // Half full at most: probes stay short.
            if (paths.used >= kFaultReportedSlots / 2) return true;
            entry = hash;
            ++paths.used;
            return true;
        }
        slot = (slot + 1) % kFaultReportedSlots;
    }
    return true;
}

thread_local FileFaultNote t_lastFault;

void faultNote(const char* path, FileFault fault) {
    std::strncpy(t_lastFault.path, path, FileFaultNote::kPathChars - 1);
    t_lastFault.path[FileFaultNote::kPathChars - 1] = '\0';
    t_lastFault.fault = fault;
}

bool faultEndsWith(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = text[text.size() - tail.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

std::uint32_t faultLoad32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// Inflates one zlib stream of the chunk to nowhere: 0 when it reaches its end inside the
// bytes, else the fault.
int faultInflateChunk(const std::uint8_t* bytes, std::uint32_t size, FileFault* fault) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return 0;  // no room to tell: the verdict stands
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = size;
    std::uint8_t sink[4096];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = sink;
        stream.avail_out = sizeof sink;
        result = inflate(&stream, Z_NO_FLUSH);
        // No progress without input left: the stream ends early.
        if (result == Z_BUF_ERROR && stream.avail_in == 0) {
            inflateEnd(&stream);
            *fault = FileFault::cutShort;
            return 1;
        }
    }
    inflateEnd(&stream);
    if (result == Z_STREAM_END) return 0;
    *fault = FileFault::notOfFormat;
    return 1;
}

// Two bytes that open a zlib stream (deflate, a window of at most 32 KiB, a valid check).
bool faultIsZlibHeader(const std::uint8_t* p) {
    return (p[0] & 0x0F) == 8 && (p[0] >> 4) <= 7 && ((p[0] << 8) | p[1]) % 31 == 0;
}

// The chunked zlib stream: {length, one zlib stream} per chunk, closed by a 0 word.
FileFault faultChunkedZlib(const std::uint8_t* bytes, std::uint32_t size, FileFault verdict) {
    std::uint32_t at = 0;
    for (;;) {
        if (size - at < 4) return FileFault::cutShort;
        const std::uint32_t length = faultLoad32(bytes + at);
        at += 4;
        if (length == 0) return verdict;
        if (size - at >= 2 && !faultIsZlibHeader(bytes + at)) return FileFault::notOfFormat;
        if (length > size - at) return FileFault::cutShort;
        FileFault fault = verdict;
        if (faultInflateChunk(bytes + at, length, &fault) != 0) return fault;
        at += length;
    }
}

FileFault faultXmlDocument(const char* path, FileFault verdict) {
    VNXMLDocument document;
    const int error = document.loadFile(path);
    if (error == XML_ID_FILE_NOT_FOUND) return FileFault::missing;
    if (error == XML_ID_EMPTY_DOCUMENT) return FileFault::cutShort;
    if (error != XML_ID_SUCCESS || document.RootElement() == nullptr) return FileFault::notOfFormat;
    return verdict;
}

}  // namespace

const char* fileFaultText(FileFault fault) {
    switch (fault) {
        case FileFault::missing:
            return "missing";
        case FileFault::cutShort:
            return "cut short";
        case FileFault::notOfFormat:
            return "not of its format";
        case FileFault::refused:
            return "refused by its check";
    }
    return "not of its format";
}

FileFault tellFileFault(const char* path, FileFault verdict) {
    if (path == nullptr || !fileExists(path)) return FileFault::missing;
    if (getFileSize(path) == 0) return FileFault::cutShort;
    const std::string_view name(path);
    if (faultEndsWith(name, ".xml")) return faultXmlDocument(path, verdict);
    if (faultEndsWith(name, ".gz")) {
        VNBufferedFileInputStreamMemory stream;
        if (!stream.open(path, 0, 2, 0) || stream.getData() == nullptr) return verdict;
        return faultChunkedZlib(stream.getData(), stream.getSize(), verdict);
    }
    return verdict;
}

bool reportFileFault(const char* what, const char* path, FileFault fault) {
    if (path == nullptr) path = "";
    faultNote(path, fault);
    if (!faultRememberPath(path)) return false;
    mgfx::printDebug("z64: the %s %s could not be read (%s)\n", what != nullptr ? what : "file",
                     path, fileFaultText(fault));
    return true;
}

FileFault reportUnreadableFile(const char* what, const char* path, FileFault verdict) {
    const FileFault fault = tellFileFault(path, verdict);
    reportFileFault(what, path, fault);
    return fault;
}

void resetFileReports() {
    FaultReportedPaths& paths = faultReportedPaths();
    std::lock_guard hold(paths.lock);
    paths.hashes.fill(0);
    paths.used = 0;
}

const FileFaultNote& lastFileFault() { return t_lastFault; }

void clearLastFileFault() { t_lastFault = FileFaultNote(); }

}  // namespace vantor
