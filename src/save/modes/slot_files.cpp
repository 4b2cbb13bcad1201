// Reading, summarising and writing the save slot files through the graphics library's file
// system.
#include "save/modes/slot_files.h"

#include <cstdio>
#include <cstring>

#include "app/memory/byte_buffer.h"
#include "save/image/save_data_manager.h"
#include "save/image/save_image.h"
#include "save/image/save_slots.h"
#include "save/state/save_summary.h"
#include "system/files/engine_files.h"
#include "system/fs/file_system.h"
#include "system/fs/handle_call.h"
#include "system/fs/replacing_write.h"

namespace {

constexpr int kSlotFilePriority = 2;
// Widths of the row's texts: with the two " : " they add up to the summary's 254 characters.
constexpr std::size_t kSlotDateWidth = 48;
constexpr std::size_t kSlotPlayTimeWidth = 48;
constexpr std::size_t kSlotPlaceWidth = 152;

void (*g_slotWriteMidway)() = nullptr;
void (*g_slotWriteObserver)(const char*, std::uint64_t, std::int32_t) = nullptr;

bool slotLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Bytes of the text (code page 932, at most kSummaryTextSize bytes long) that fit in width
// without splitting a two-byte character.
int slotTextCut(const char* text, std::size_t width) {
    const void* end = std::memchr(text, '\0', kSummaryTextSize);
    const std::size_t length = end != nullptr
                                   ? static_cast<std::size_t>(static_cast<const char*>(end) - text)
                                   : kSummaryTextSize;
    std::size_t cut = 0;
    while (cut < length) {
        const std::size_t step = slotLeadByte(static_cast<unsigned char>(text[cut])) ? 2 : 1;
        if (cut + step > width || cut + step > length) break;
        cut += step;
    }
    return static_cast<int>(cut);
}

}  // namespace

bool slotFilePath(std::int32_t slot, char (&out)[kSlotPathBytes]) {
    out[0] = '\0';
    if (slot < 0 || slot >= kSaveSlotCount) return false;
    std::snprintf(out, sizeof out, "SAVEDATA:SAVEDATA/GAMEDATA%02d", static_cast<int>(slot));
    return true;
}

bool slotFileExists(std::int32_t slot) {
    char path[kSlotPathBytes];
    return slotFilePath(slot, path) && vantor::fileExists(path);
}

bool readSlotImage(const char* path, ByteBuffer* buffer) {
    if (buffer == nullptr) return false;
    if (buffer->getCapacity() < kUserImageSize && buffer->allocate(kUserImageSize) == nullptr)
        return false;
    if (!buffer->setLength(kUserImageSize, 0)) return false;
    std::uint8_t* image = buffer->getData();
    // The length only grows with zeros: clear what an earlier image left.
    std::memset(image, 0, kUserImageSize);
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    if (fs == nullptr || path == nullptr) return false;
    mgfx::FileHandle handle = 0;
    if (fs->open(path, mgfx::FS_OPEN_READ, kSlotFilePriority, &handle, 0, false) < 0) return false;
    std::uint64_t got = 0;
    const int read = fs->read(handle, image, kUserImageSize, &got, false);
    mgfx::closeHeldHandle(handle);
    if (read < 0 || got != kUserImageSize) {
        // Part of an image is never handed on.
        std::memset(image, 0, kUserImageSize);
        return false;
    }
    return true;
}

const char* formatSlotSummary(const char* path) {
    static char summary[kSlotSummaryBytes];
    clearInfo();
    {
        SaveDataManager reader(nullptr);
        readSlotImage(path, &reader.userImage());
        reader.loadKind(false, "Info");
    }
    const SaveSummary& info = saveSummary();
    std::snprintf(summary, sizeof summary, "%12.*s : %8.*s : %-25.*s",
                  slotTextCut(info.saveDate, kSlotDateWidth), info.saveDate,
                  slotTextCut(info.playTime, kSlotPlayTimeWidth), info.playTime,
                  slotTextCut(info.place, kSlotPlaceWidth), info.place);
    return summary;
}

std::int32_t writeSlotImage(const char* path, const ByteBuffer* image) {
    // Only a whole image replaces a slot: anything else would leave a slot that cannot load.
    if (path == nullptr || image == nullptr || image->getData() == nullptr ||
        image->getLength() != kUserImageSize)
        return mgfx::FS_ERR_INVALID_ARGUMENT;
    const std::int32_t result = mgfx::writeFileReplacing(path, image->getData(), kUserImageSize,
                                                         kSlotFilePriority, g_slotWriteMidway);
    if (g_slotWriteObserver != nullptr) g_slotWriteObserver(path, kUserImageSize, result);
    return result;
}

void setSlotWriteMidwayHook(void (*hook)()) { g_slotWriteMidway = hook; }

void setSlotWriteObserver(void (*observer)(const char* path, std::uint64_t bytes,
                                           std::int32_t result)) {
    g_slotWriteObserver = observer;
}
