// Fuzz target of the save slot files: the input is written as a slot file, once as it is and
// once zero-padded to the image size, and each time read as the slot screen reads it (the image
// and the row summary) and loaded and applied by a save-data manager. Only a whole file may load;
// the row must fit its buffer; nothing may write the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "fuzz_decode.h"
#include "platform/win32/win32.h"
#include "save/image/save_data_hooks.h"
#include "save/image/save_data_manager.h"
#include "save/image/save_image.h"
#include "save/modes/slot_files.h"
#include "testing/engine_heaps.h"
#include "testing/fuzz_support.h"
#include "testing/mounted_folder.h"

namespace z64fuzz_slot_file {

namespace {

using z64test::fuzzCheck;

constexpr std::size_t kMaxInput = kUserImageSize + 4096;
constexpr const char* kSlotFuzzPath = "SAVEDATA:SAVEDATA/GAMEDATA00";

int slotFuzzWrites = 0;
win32::DWORD slotFuzzCountWrites(bool write, win32::HANDLE, win32::DWORD, win32::DWORD*) {
    if (write) ++slotFuzzWrites;
    return win32::ERROR_SUCCESS;
}

// The mounted save folder and the heaps, kept for the process; only the folder is removed at
// exit.
struct SlotFuzzSetup {
    SlotFuzzSetup() {
        fuzzCheck(mounted->ok());
        dir = mounted->folder() / "SAVEDATA";
        std::filesystem::create_directories(dir);
    }
    ~SlotFuzzSetup() {
        std::error_code ignored;
        std::filesystem::remove_all(mounted->folder(), ignored);
    }
    z64test::MountedFolder* mounted = new z64test::MountedFolder("SAVEDATA:", 8);
    z64test::ScopedEngineHeaps* heaps = new z64test::ScopedEngineHeaps(16u << 20);
    std::filesystem::path dir;
};

SlotFuzzSetup& slotFuzzSetup() {
    static SlotFuzzSetup setup;
    return setup;
}

std::vector<std::uint8_t> slotFuzzRead(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void slotFuzzOne(const std::vector<std::uint8_t>& file) {
    const std::filesystem::path host = slotFuzzSetup().dir / "GAMEDATA00";
    {
        std::ofstream out(host, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()),
                  static_cast<std::streamsize>(file.size()));
    }
    const bool whole = file.size() >= kUserImageSize;
    slotFuzzWrites = 0;
    win32::setFileFaultHook(&slotFuzzCountWrites);

    const char* row = formatSlotSummary(kSlotFuzzPath);
    fuzzCheck(std::memchr(row, '\0', kSlotSummaryBytes) != nullptr);

    clearSaveResultFlags();
    {
        SaveDataManager manager(nullptr);
        fuzzCheck(manager.prepareLoad() == 0);
        fuzzCheck(readSlotImage(kSlotFuzzPath, &manager.userImage()) == whole);
        fuzzCheck(manager.userImage().getLength() == kUserImageSize);
        if (whole) {
            fuzzCheck(std::memcmp(manager.userImage().getData(), file.data(), kUserImageSize) == 0);
        }
        imageLoadedFlag = 1;
        const std::int32_t result = manager.poll();
        fuzzCheck(result == kSavePollUserLoaded || result == kSavePollApplyFailed ||
                  result == kSaveResultHeaderOrParty || result == kSaveResultPlayGo);
        // A file shorter than the image is never applied, not even in part.
        if (!whole) fuzzCheck(result == kSaveResultHeaderOrParty);
    }
    clearSaveResultFlags();
    win32::setFileFaultHook(nullptr);
    fuzzCheck(slotFuzzWrites == 0);
    fuzzCheck(slotFuzzRead(host) == file);
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(slot_file)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    std::vector<std::uint8_t> file(data, data + size);
    slotFuzzOne(file);
    // The same bytes as the start of a whole image, so that the blocks are parsed.
    if (file.size() < kUserImageSize) {
        file.resize(kUserImageSize, 0);
        slotFuzzOne(file);
    }
    return 0;
}

// The corpus keeps no valid/ folder: a slot file has no payload of its own to compare.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_slot_file
