// Coded data files and whole-file reads.
#include "system/files/data/coded_file.h"

#include <cstring>
#include <string>

#include "app/memory/byte_buffer.h"
#include "system/files/data/codec.h"
#include "system/files/buffered_stream.h"
#include "system/files/engine_files.h"
#include "system/fs/file_system.h"
#include "system/fs/handle_call.h"
#include "system/mgfx/system.h"

namespace vantor {
namespace {

constexpr int kReadPriority = 2;
constexpr std::uint32_t kMinHeaderEstimate = 1024;

std::string codedPath(const char* name) { return std::string(name) + ".e"; }

}  // namespace

bool readCodedFile(const char* name, ByteBuffer& out, std::uint32_t decodeSlack,
                   std::uint32_t* codedSize) {
    if (codedSize != nullptr) *codedSize = 0;
    if (name == nullptr) return false;
    const std::string path = codedPath(name);

    // The stream's block is the temporary copy of the coded bytes; it holds no empty file.
    VNBufferedFileInputStreamMemory stream;
    if (!stream.open(path.c_str(), 0, kReadPriority, 0)) return false;
    const std::uint8_t* coded = stream.getData();
    const std::uint32_t size = stream.getSize();
    if (coded == nullptr || size == 0) return false;

    std::uint64_t estimate = readCodedVersion(coded, size);
    if (estimate < kMinHeaderEstimate) estimate = std::uint64_t{decodeSlack} + 8ull * size;
    const std::uint64_t room = ((estimate > size ? estimate : size) + 15) & ~std::uint64_t{15};
    if (room > 0xFFFFFFF0u) return false;
    const auto capacity = static_cast<std::uint32_t>(room);

    if (out.allocate(capacity) == nullptr) {
        out.free();
        return false;
    }
    // allocate keeps the old length: restart it so that the whole block is zero filled.
    out.setLength(0, 0);
    out.setLength(capacity, 0);
    std::memcpy(out.getData(), coded, size);
    if (codedSize != nullptr) *codedSize = size;
    return true;
}

bool loadCodedFile(const char* name, ByteBuffer& out, std::uint32_t decodeSlack) {
    std::uint32_t size = 0;
    if (!readCodedFile(name, out, decodeSlack, &size)) return false;
    std::uint32_t decoded = 0;
    if (!decodeCodedData(out.getData(), size, out.getLength(), &decoded)) {
        out.setLength(0, 0);
        return false;
    }
    out.setLength(decoded, 0);
    return true;
}

bool loadCodedFileToVector(const char* name, std::vector<std::uint8_t>& out,
                           std::uint32_t decodeSlack) {
    ByteBuffer buffer;
    if (!loadCodedFile(name, buffer, decodeSlack)) return false;
    out.assign(buffer.getData(), buffer.getData() + buffer.getLength());
    return true;
}

bool loadCodedFileFixed(const char* name, std::uint8_t* buffer, std::uint32_t capacity,
                        std::uint32_t* decodedSize) {
    if (decodedSize != nullptr) *decodedSize = 0;
    if (name == nullptr || buffer == nullptr || capacity == 0) return false;
    std::memset(buffer, 0, capacity);
    const std::string path = codedPath(name);
    std::uint32_t count = 0;
    bool ok = readWholeFile(path.c_str(), buffer, capacity, &count) && count > 0;
    // A read that filled the room may have cut a longer file.
    if (ok && count == capacity) ok = getFileSize(path.c_str()) == count;
    if (!ok) {
        std::memset(buffer, 0, capacity);
        return false;
    }
    std::uint32_t decoded = 0;
    if (!decodeCodedData(buffer, count, capacity, &decoded)) return false;
    if (decodedSize != nullptr) *decodedSize = decoded;
    return true;
}

std::uint32_t getFileSize(const char* path) {
    if (path == nullptr) return 0;
    const std::uint32_t packed = findPackedFileSize(path);
    if (packed != 0) return packed;
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    if (fs == nullptr) return 0;
    mgfx::FileHandle handle = 0;
    if (fs->open(path, mgfx::FS_OPEN_READ, kReadPriority, &handle, 0, false) < 0) return 0;
    const std::uint64_t size = fs->getSize(handle);
    fs->close(&handle, false);
    return size > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(size);
}

bool readWholeFile(const char* path, void* buffer, std::uint32_t capacity, std::uint32_t* count) {
    if (count != nullptr) *count = 0;
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    if (path == nullptr || fs == nullptr || (buffer == nullptr && capacity != 0)) return false;
    mgfx::FileHandle handle = 0;
    if (fs->open(path, mgfx::FS_OPEN_READ, kReadPriority, &handle, 0, false) < 0) return false;
    std::uint64_t read = 0;
    const int readResult = fs->read(handle, buffer, capacity, &read, false);
    const int closeResult = fs->close(&handle, false);
    if (readResult < 0 || read > capacity) return false;
    if (count != nullptr) *count = static_cast<std::uint32_t>(read);
    return closeResult >= 0;
}

bool readFileToBuffer(const char* path, ByteBuffer& out) {
    const std::uint32_t size = getFileSize(path);
    if (size == 0) {
        out.free();
        return readWholeFile(path, nullptr, 0, nullptr);
    }
    std::uint32_t count = 0;
    // Zero filled first: a shorter read then only shrinks the length.
    if (out.allocate(size) == nullptr || !out.setLength(0, 0) || !out.setLength(size, 0) ||
        !readWholeFile(path, out.getData(), size, &count)) {
        out.free();
        return false;
    }
    out.setLength(count, 0);
    return true;
}

bool readFileToVector(const char* path, std::vector<std::uint8_t>& out) {
    const std::uint32_t size = getFileSize(path);
    out.assign(size, 0);
    std::uint32_t count = 0;
    if (!readWholeFile(path, out.data(), size, &count)) {
        out.clear();
        return false;
    }
    out.resize(count);
    return true;
}

bool isFileReadable(const char* path) {
    ByteBuffer buffer;
    return readFileToBuffer(path, buffer);
}

}  // namespace vantor
