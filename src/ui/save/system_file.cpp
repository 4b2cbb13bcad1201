// Reading and writing the coded system file through the graphics library's file system.
#include "ui/save/system_file.h"

#include <cstring>

#include "app/memory/byte_buffer.h"
#include "save/image/save_data_status.h"
#include "save/image/save_image.h"
#include "system/files/data/codec.h"
#include "system/fs/file_system.h"
#include "system/fs/handle_call.h"
#include "system/fs/replacing_write.h"

const char* const kSystemFilePath = "SAVEDATA:SAVEDATA/SYSTEM.DAT";

namespace {

constexpr int kSystemFilePriority = 2;

// The system image at its full size; null when there is none or it cannot be sized.
std::uint8_t* systemFileSizedImage(SaveImagePair& pair) {
    if (pair.system == nullptr || !pair.system->setLength(kSystemImageSize, 0)) return nullptr;
    return pair.system->getData();
}

// The read has run, whatever it found.
void markSystemFileRead() {
    systemLoadedFlag = 1;
    systemReady = 1;
}

}  // namespace

std::int32_t readSystemFile(SaveImagePair& pair) {
    std::uint8_t* image = systemFileSizedImage(pair);
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    if (image == nullptr || fs == nullptr) {
        markSystemFileRead();
        return -1;
    }
    std::memset(image, 0, kSystemImageSize);
    mgfx::S_FILE_INFO info;
    if (fs->getFileInfo(kSystemFilePath, &info) != 0) {
        markSystemFileRead();
        return 0;
    }
    std::int32_t result = 0;
    mgfx::FileHandle handle = 0;
    if (fs->open(kSystemFilePath, mgfx::FS_OPEN_READ, kSystemFilePriority, &handle, 0, false) < 0) {
        result = -1;
    } else {
        std::uint64_t got = 0;
        if (fs->read(handle, image, kSystemImageSize, &got, false) < 0) result = -1;
        fs->close(&handle, false);
    }
    if (result == 0) {
        // A file that does not decode leaves the image cleared, which the header test rejects.
        vantor::codeSystemData(image, kSystemImageSize, 0);
    } else {
        std::memset(image, 0, kSystemImageSize);
    }
    markSystemFileRead();
    return result;
}

std::int32_t writeSystemFile(SaveImagePair& pair) {
    std::uint8_t* image = systemFileSizedImage(pair);
    if (image == nullptr || mgfx::systemFileSystem() == nullptr) return -1;
    if (!vantor::codeSystemData(image, kSystemImageSize, 1)) return -1;
    return mgfx::writeFileReplacing(kSystemFilePath, image, kSystemImageSize, kSystemFilePriority) <
                   0
               ? -1
               : 0;
}
