// Package files: parsing an image in memory (inflating it first when compressed) and loading a
// package file.
#include "system/files/package_file.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "app/memory/memory_allocator.h"
#include "system/files/zlib_chunk_stream.h"
#include "system/mgfx/file.h"

namespace mgfx {
namespace {

// Turns a package image into separate heap copies, one for each entry that has data.
// loadPackageFile reads the file whole, decides from the path whether it is compressed and passes
// the bytes to parsePackage, which inflates them if needed. Parsing makes two passes: the first
// checks the table and all sizes, the second copies. The caller's list is touched only after both
// succeed.
constexpr std::uint32_t kCountOffset = 20;
constexpr std::uint32_t kSizeInEntry = 4;

std::uint32_t loadWord(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The image inflated into a block of 48 x length bytes (cut there); null when the chunk stream
// cannot be opened or attached, or is damaged.
std::unique_ptr<std::uint8_t[]> inflateImage(const void* data, std::uint32_t length,
                                             std::uint32_t& imageLength) {
    // Multiplied in 64 bits so the product cannot wrap: 100 bytes give room for 4800, and a length
    // above 89478485 would pass the 32-bit limit and is refused below.
    const std::uint64_t capacity =
        static_cast<std::uint64_t>(length) * CPackageFile::kInflateFactor;
    if (capacity == 0 || capacity > 0xFFFFFFFFu) return nullptr;
    std::unique_ptr<std::uint8_t[]> image(new (std::nothrow) std::uint8_t[capacity]);
    if (!image) return nullptr;
    CByteArrayInputStream bytes;
    bytes.setBuffer(data, 0, length);
    CZlibDecompressInputStream stream;
    if (!stream.open(20480, 1, vantor::heapForType(vantor::HEAP_DEFAULT)) ||
        !stream.attach(&bytes, CPackageFile::kChunkSize)) {
        return nullptr;
    }
    imageLength = stream.read(image.get(), 0, static_cast<std::uint32_t>(capacity));
    // Asked before close, so the verdict does not depend on what closing does to the stream's
    // state.
    const bool damaged = stream.failed();
    stream.close();
    if (damaged) return nullptr;
    return image;
}

}  // namespace

bool CPackageFile::parsePackage(const void* data, std::uint32_t length, bool compressed,
                                std::vector<S_PACKAGE_ITEM>& items) {
    // Set before any check, so isCompressed describes the latest call even when that call fails.
    m_compressed = compressed ? 1 : 0;
    if (data == nullptr) return false;
    std::unique_ptr<std::uint8_t[]> inflated;
    const auto* image = static_cast<const std::uint8_t*>(data);
    std::uint32_t imageLength = length;
    if (compressed) {
        inflated = inflateImage(data, length, imageLength);
        if (!inflated) return false;
        image = inflated.get();
    }

    // Check the table and every entry's data before copying anything.
    if (imageLength < kHeaderBytes) return false;
    const std::uint32_t count = loadWord(image + kCountOffset);
    // An image of 140 bytes has 112 after the header, room for two entries; a count of 3 is
    // refused. Once this holds, the 32-bit product in the next line cannot wrap.
    if (static_cast<std::uint64_t>(count) * kEntryBytes > imageLength - kHeaderBytes) return false;
    const std::uint32_t dataStart = kHeaderBytes + count * kEntryBytes;
    std::uint32_t offset = dataStart;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t size = loadWord(image + kHeaderBytes + i * kEntryBytes + kSizeInEntry);
        // offset never passes imageLength, so the subtraction cannot wrap. With 100 bytes and one
        // entry the data starts at 84, which allows a size of up to 16.
        if (size > imageLength - offset) return false;
        offset += size;
    }

    std::vector<S_PACKAGE_ITEM> found;
    offset = dataStart;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t size = loadWord(image + kHeaderBytes + i * kEntryBytes + kSizeInEntry);
        // Entries without data add no item, so an item's index can differ from its entry's: sizes
        // 5, 0, 3 give two items.
        if (size == 0) continue;
        auto* copy = new (std::nothrow) std::uint8_t[size];
        if (copy == nullptr) {
            // Frees the copies made so far; items still holds only what the caller had.
            releasePackageItems(found);
            return false;
        }
        std::memcpy(copy, image + offset, size);
        found.push_back({copy, size});
        offset += size;
    }
    items.insert(items.end(), found.begin(), found.end());
    return true;
}

bool CPackageFile::loadPackageFile(const char* path, std::vector<S_PACKAGE_ITEM>& items) {
    CNormalFile file;
    if (path == nullptr || file.open(path, FS_OPEN_READ, 2, false, 0) != 0) {
        std::printf("\nCould not open the file.[%s]\n", path != nullptr ? path : "");
        return false;
    }
    std::printf("Open reading the file [%s].\n", path);
    S_FILE_INFO info{};
    if (file.getHandleInfo(&info) != 0) return false;
    const std::uint64_t blockBytes = packageReadBlockBytes(info.size);
    if (blockBytes == 0) return false;
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow)
                                              std::uint8_t[static_cast<std::size_t>(blockBytes)]);
    if (!bytes) return false;
    std::uint64_t count = 0;
    // A failed read is treated as zero bytes, which the parse then refuses as too short for a
    // header or for inflating.
    if (info.size != 0 && file.read(bytes.get(), info.size, &count, false) < 0) count = 0;
    if (count > info.size) count = 0;
    file.close(false);
    // Each load decides from its own path: a flag left by an earlier load must not make a plain
    // package inflate.
    m_compressed = std::strstr(path, ".gz") != nullptr ? 1 : 0;
    // The cast loses nothing: files over the 32-bit limit were turned away when the block size
    // came back as 0.
    const bool result =
        parsePackage(bytes.get(), static_cast<std::uint32_t>(count), m_compressed != 0, items);
    file.abortClose();
    return result;
}

// Even an empty file gives 1, so 0 can only mean a file that is too large.
std::uint64_t packageReadBlockBytes(std::uint64_t fileSize) {
    // The parse takes a 32-bit length; the spare byte may take the block past 4 GiB.
    return fileSize > 0xFFFFFFFFu ? 0 : fileSize + 1;
}

void releasePackageItems(std::vector<S_PACKAGE_ITEM>& items) {
    // The copies come from new[], so they need delete[]. Clearing the list afterwards leaves no
    // pointers to freed data and makes a second call harmless.
    for (S_PACKAGE_ITEM& item : items) delete[] item.data;
    items.clear();
}

}  // namespace mgfx
