// Stream files on the graphics library's file system.
#include "sound/mgfx/sound_stream_file.h"

#include <cstring>

#include "system/fs/file_system.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

constexpr std::int32_t kNoFileSystem = -4;
constexpr std::int32_t kPriorityRefused = -6;
// The open state in which read has to reopen the handle before it can use it.
constexpr int kOpenStateSuspended = 8;
// The same file-system priority that setPriority gives for level 2.
constexpr int kNamePriority = 5;

// Looked up for each operation instead of being stored, so a file can exist before the graphics
// system or after it. Callers must handle null.
CFileSystem* streamFileSystem() {
    CDX9System* system = getSystem();
    return system != nullptr ? system->getFileSystem() : nullptr;
}

// Public operations with an error argument clear it first. A failure that doesn't come from the
// file system, such as a bad argument, therefore leaves 0 there and shows only in the result code.
void clearStreamError(std::uint32_t* lastError) {
    if (lastError != nullptr) *lastError = 0;
}

void setStreamError(std::uint32_t* lastError, int fileSystemError) {
    if (lastError != nullptr) *lastError = CSoundStreamFile::mapError(fileSystemError);
}

}  // namespace

// The qualified call names this class's close, the one a destructor would reach anyway, since
// virtual dispatch doesn't go to derived classes at this point. An attached handle stays open here
// too.
CSoundStreamFile::~CSoundStreamFile() { CSoundStreamFile::close(nullptr); }

std::uint32_t CSoundStreamFile::mapError(int fileSystemError) {
    switch (fileSystemError) {
        case 0:
            return 0;
        case -34:
            return 183;  // already exists
        case -26:
            return 2;  // file not found
        case -24:
            return 18;  // no more files
        case -5:
            return 4;  // too many open files
        case -1:
            return 160;  // bad arguments
        default:
            return 1359;  // internal error
    }
}

std::int32_t CSoundStreamFile::kindOfDrive(std::uint32_t driveKind) {
    if (driveKind >= 1 && driveKind <= 3) return msnd::MSND_STRFILE_FIXED;
    if (driveKind == 4) return msnd::MSND_STRFILE_CDROM;
    return msnd::MSND_STRFILE_OTHER;
}

std::int32_t CSoundStreamFile::openA(const char* path, std::uint32_t* lastError) {
    return openByName(path, FS_OPEN_READ, kNamePriority, 0, lastError);
}

// Fields are written only after the handle information has been read, so a failure leaves the
// object as it was. The handle then still belongs to the caller, which must close it if it opened
// it.
std::int32_t CSoundStreamFile::adopt(std::uint64_t handle, bool attached) {
    CFileSystem* fs = streamFileSystem();
    S_FILE_INFO info{};
    if (fs == nullptr || fs->getHandleInfo(handle, &info) != FS_OK) {
        return msnd::MSND_STRFILE_E_OPEN_FAILED;
    }
    m_fileHandle = handle;
    m_attached = attached ? 1 : 0;
    m_size = info.size;
    m_kind = kindOfDrive(info.driveKind);
    return msnd::MSND_STRFILE_OK;
}

std::int32_t CSoundStreamFile::openByName(const char* path, std::uint32_t flags, int priority,
                                          std::uint32_t value, std::uint32_t* lastError) {
    clearStreamError(lastError);
    // Opening over a held handle would overwrite it and lose the only means of closing it.
    if (isOpen()) return msnd::MSND_STRFILE_E_ALREADY_OPEN;
    if (path == nullptr) return msnd::MSND_STRFILE_E_INVALID_ARG;
    CFileSystem* fs = streamFileSystem();
    if (fs == nullptr) return kNoFileSystem;
    FileHandle handle = 0;
    const int result = fs->open(path, flags, priority, &handle, value, false);
    if (result != FS_OK) {
        setStreamError(lastError, result);
        return msnd::MSND_STRFILE_E_OPEN_FAILED;
    }
    if (adopt(handle, false) != msnd::MSND_STRFILE_OK) {
        // Close the local handle here: it never reached m_fileHandle, so close() would not know of
        // it.
        fs->close(&handle, false);
        return msnd::MSND_STRFILE_E_OPEN_FAILED;
    }
    return msnd::MSND_STRFILE_OK;
}

// The file system makes a new handle for the region. This object owns and later closes that one,
// while the handle passed in remains the caller's.
std::int32_t CSoundStreamFile::openView(std::uint64_t handle, std::uint64_t offset,
                                        std::uint64_t size, std::uint32_t flags, int priority,
                                        std::uint32_t /*value*/, std::uint32_t* lastError) {
    clearStreamError(lastError);
    if (isOpen()) return msnd::MSND_STRFILE_E_ALREADY_OPEN;
    if (handle == 0) return msnd::MSND_STRFILE_E_INVALID_ARG;
    CFileSystem* fs = streamFileSystem();
    if (fs == nullptr) return kNoFileSystem;
    FileHandle view = 0;
    const int result = fs->openRegion(handle, offset, size, flags, priority, &view);
    if (result != FS_OK) {
        setStreamError(lastError, result);
        return msnd::MSND_STRFILE_E_OPEN_FAILED;
    }
    if (adopt(view, false) != msnd::MSND_STRFILE_OK) {
        fs->close(&view, false);
        return msnd::MSND_STRFILE_E_OPEN_FAILED;
    }
    // Replaces the size adopt took from the handle information with the length that was asked for.
    m_size = size;
    return msnd::MSND_STRFILE_OK;
}

std::int32_t CSoundStreamFile::attach(std::uint64_t handle) {
    if (m_fileHandle != 0 || handle == 0) return msnd::MSND_STRFILE_E_INVALID_ARG;
    if (streamFileSystem() == nullptr) return kNoFileSystem;
    // Marked as attached, so close() only forgets the handle and its owner remains responsible for
    // closing it.
    return adopt(handle, true);
}

// May be called repeatedly: without an owned handle it just resets the fields. These are reset
// even when the file system is gone, so the object always ends up closed and can be opened again.
std::int32_t CSoundStreamFile::close(std::uint32_t* lastError) {
    clearStreamError(lastError);
    if (m_fileHandle != 0 && m_attached == 0) {
        if (CFileSystem* fs = streamFileSystem()) {
            FileHandle handle = m_fileHandle;
            fs->close(&handle, false);
        }
    }
    m_fileHandle = 0;
    m_attached = 0;
    m_memory = nullptr;
    m_size = 0;
    m_kind = msnd::MSND_STRFILE_CLOSED;
    return msnd::MSND_STRFILE_OK;
}

// Succeeds only when all byteCount bytes were delivered. The checks run in a fixed order, so a
// null buffer is an error even for zero bytes, and a closed file is reported before either.
std::int32_t CSoundStreamFile::read(void* buffer, std::uint32_t byteCount, std::uint64_t offset,
                                    std::uint32_t* lastError) {
    clearStreamError(lastError);
    if (!isOpen()) return msnd::MSND_STRFILE_E_NOT_OPEN;
    if (buffer == nullptr) return msnd::MSND_STRFILE_E_INVALID_ARG;
    if (byteCount == 0) return msnd::MSND_STRFILE_OK;
    // A memory block needs no file system.
    if (m_memory != nullptr) {
        // Written as a subtraction because offset + byteCount could wrap around. The first test
        // keeps the subtraction itself from going below zero. With a size of 100 and offset 90, 10
        // bytes pass and 20 are refused.
        if (offset > m_size || byteCount > m_size - offset) return msnd::MSND_STRFILE_E_INVALID_ARG;
        std::memcpy(buffer, m_memory + offset, byteCount);
        return msnd::MSND_STRFILE_OK;
    }
    CFileSystem* fs = streamFileSystem();
    if (fs == nullptr) return kNoFileSystem;
    // A suspended handle is reopened on demand, and the read goes on only if that works.
    if (fs->getOpenState(m_fileHandle) == kOpenStateSuspended) {
        const int reopened = fs->reopen(m_fileHandle);
        if (reopened != FS_OK) {
            setStreamError(lastError, reopened);
            return msnd::MSND_STRFILE_E_READ_FAILED;
        }
    }
    // The file counts as in use just while readAt runs. The use is released before the result is
    // examined, so both the failing and the successful path give it back.
    addUse();
    std::uint64_t done = 0;
    const int result = fs->readAt(m_fileHandle, offset, buffer, byteCount, &done, false);
    releaseUse();
    if (result != FS_OK) {
        setStreamError(lastError, result);
        return msnd::MSND_STRFILE_E_READ_FAILED;
    }
    // A short read is a failure, for instance 1000 bytes delivered of 4096. The error argument
    // stays 0 then, as the file system reported none.
    return done == byteCount ? msnd::MSND_STRFILE_OK : msnd::MSND_STRFILE_E_READ_FAILED;
}

bool CSoundStreamFile::isOpen() const { return m_memory != nullptr || m_fileHandle != 0; }

// Looks only at the file handle, so a file over a memory block reports 2 although isOpen() is
// true.
std::int32_t CSoundStreamFile::getStatus() {
    CFileSystem* fs = streamFileSystem();
    if (m_fileHandle == 0 || fs == nullptr) return 2;
    return statusOfState(fs->getState(m_fileHandle, nullptr));
}

std::int32_t CSoundStreamFile::statusOfState(int state) {
    switch (state) {
        case 0:
            return 0;
        case 1:
        case 2:
        case 3:
        case 4:
            return 1;
        case 6:
            return 3;
        case 7:
            return 4;
        default:
            return 2;
    }
}

// Needs a file handle: a closed file and one over a memory block are both refused before the level
// is looked at.
std::int32_t CSoundStreamFile::setPriority(std::int32_t level) {
    if (m_fileHandle == 0) return kPriorityRefused;
    CFileSystem* fs = streamFileSystem();
    if (fs == nullptr) return kNoFileSystem;
    // Indexed by level, so the range check below must come before the lookup. Level 0 gives 0 and
    // level 1 gives 4; from there each level adds one, up to 7 for level 4.
    static constexpr int kPriorities[] = {0, 4, 5, 6, 7};
    if (level < 0 || level > 4) return msnd::MSND_STRFILE_E_INVALID_ARG;
    const int result = fs->setPriority(m_fileHandle, kPriorities[level]);
    if (result == FS_OK) return msnd::MSND_STRFILE_OK;
    // Only an invalid argument keeps its own code; other file-system errors become the general
    // refusal.
    return result == FS_ERR_INVALID_ARGUMENT ? msnd::MSND_STRFILE_E_INVALID_ARG : kPriorityRefused;
}

}  // namespace mgfx
