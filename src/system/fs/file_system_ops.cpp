// Mounts, the current directory and the path-level operations (resolve under the locks, then
// call Win32 with no lock held).
#include <atomic>
#include <cstring>

#include "system/fs/block_cache.h"
#include "system/fs/disc_cache.h"
#include "system/fs/file_system_records.h"

namespace mgfx {
namespace {

// Size of the buffer in which rename builds the new native path, terminator included, so the
// directory part and the new name together may take at most 259 bytes.
constexpr std::size_t kRenameTargetBytes = 260;

// Shared by all CFileSystem objects of the process, so a change in one object also alters the
// reading that a user of another object sees.
std::atomic<std::uint64_t> g_pathsVersion{0};

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Letters, digits and '_', with one ':' allowed only as the last character.
bool validColonName(const char* name) {
    // "data:" passes at the colon because the terminator follows it; "da:ta" fails because there
    // the ':' is tested as a name character. An empty name would pass the loop, but mount refuses
    // names shorter than 2 before it gets here.
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p == ':' && p[1] == '\0') return true;
        if (!isNameCharacter(*p)) return false;
    }
    return true;
}

// '/' followed by segments of letters, digits and '_' separated by single '/'.
bool validSlashName(const char* name) {
    if (name[0] != '/') return false;
    // Starting with an empty segment makes "/" alone fail at the end. "/data/sub" passes,
    // "/data//sub" fails at the second '/' in a row, and "/data/" fails because its last segment
    // stayed empty.
    bool segmentEmpty = true;
    for (const char* p = name + 1; *p != '\0'; ++p) {
        if (*p == '/') {
            if (segmentEmpty) return false;
            segmentEmpty = true;
        } else if (isNameCharacter(*p)) {
            segmentEmpty = false;
        } else {
            return false;
        }
    }
    return !segmentEmpty;
}

// A new name for rename must stay in its directory.
bool isPlainName(const char* name) {
    if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        return false;
    }
    // Steps by whole characters: in some double-byte code pages the second byte of a character can
    // equal '\', and a bytewise loop would take it for a separator.
    for (const char* p = name; *p != '\0'; p = fs_text::next(p)) {
        if (fs_text::isControl(*p) || fs_text::isSeparator(*p) || *p == ':') return false;
    }
    return true;
}

// Existing directory: 0; existing non-directory: -6; missing: created.
int createOne(const char* native) {
    // The query can fail for reasons other than a missing entry. The create is tried then as well,
    // and its error is the one the caller gets.
    const win32::DWORD attributes = win32::GetFileAttributesA(native);
    if (attributes == win32::INVALID_FILE_ATTRIBUTES) {
        return win32::CreateDirectoryA(native, nullptr) ? FS_OK : win32Failure();
    }
    return (attributes & win32::FILE_ATTRIBUTE_DIRECTORY) != 0 ? FS_OK : FS_ERR_BAD_PATH;
}

// Offset just after the last '\' of a native path, or 0 when it has none.
std::size_t directoryLength(const char* native) {
    // For "C:\a\b.txt" the answer is 5: the first five bytes are "C:\a\", separator included, so
    // rename can put the new name directly behind them.
    std::size_t after = 0;
    for (const char* p = native; *p != '\0'; p = fs_text::next(p)) {
        if (*p == '\\') after = static_cast<std::size_t>(p - native) + 1;
    }
    return after;
}

// The two caches know the same file under different keys: the disc cache by the path under the
// mount's name, the block cache by the path under the mount's root. Both are told after target has
// released the object's lock.
void dropFromCaches(CFileSystem& fs, const PathTarget& target) {
    if (fs.discCache() != nullptr && fs.discCache()->isActive()) {
        fs.discCache()->dropFile(target.infoPath);
    }
    if (fs.blockCache() != nullptr && fs.blockCache()->isActive()) {
        fs.blockCache()->dropFile(target.blockKey);
    }
}

}  // namespace

void notePathsChange() { g_pathsVersion.fetch_add(1); }

std::uint64_t CFileSystem::pathsVersion() { return g_pathsVersion.load(); }

// Gathers what a path operation needs under one hold of the object's lock. The results are copies
// in *out, so the caller can go on to Win32 without a lock even if the mount is removed in the
// meantime.
int FileSystemAccess::target(CFileSystem& fs, const char* path, PathTarget* out) {
    if (path == nullptr) return FS_ERR_INVALID_ARGUMENT;
    FsLock lock(&fs.m_lock);
    if (fs.m_state != 1) return FS_ERR_NOT_INITIALISED;
    CFileMount* mount = nullptr;
    int result = resolve(fs, path, '/', &mount, out->resolved);
    if (result != FS_OK) return result;
    // Only the root of slash names resolves without a mount, and no native directory stands behind
    // it.
    if (mount == nullptr) return FS_ERR_BAD_PATH;
    result = nativePath(mount, out->resolved, out->native, sizeof out->native);
    if (result != FS_OK) return result;
    // With a mount named "data:" on root "C:\game", the path "/a.txt" gives infoPath "data:/a.txt"
    // and blockKey "C:\game/a.txt".
    if (!keyOf(mount, out->resolved, false, out->infoPath) ||
        !keyOf(mount, out->resolved, true, out->blockKey)) {
        return FS_ERR_TOO_LONG;
    }
    out->driveKind = mount->device->driveKind();
    return FS_OK;
}

// ---------------------------------------------------------------------------------------------
// Mounts

int CFileSystem::mount(const char* root, const char* name) {
    if (root == nullptr || name == nullptr) return FS_ERR_INVALID_ARGUMENT;
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    const char* colon = nullptr;
    if (root[0] != '\0') {
        // This only asks whether there is a ':' after the first character. Its exact position is
        // tested further down, so for a root such as "ab:" a bad name is reported before the
        // misplaced colon.
        for (const char* p = fs_text::next(root); *p != '\0'; p = fs_text::next(p)) {
            if (*p == ':') {
                colon = p;
                break;
            }
        }
    }
    if (colon == nullptr) return FS_ERR_BAD_PATH;
    const std::size_t nameLength = std::strlen(name);
    if (nameLength < 2) return FS_ERR_INVALID_ARGUMENT;
    if (nameLength >= kNameBytes) return FS_ERR_TOO_LONG;
    if (!(m_slashNames ? validSlashName(name) : validColonName(name))) {
        return FS_ERR_INVALID_ARGUMENT;
    }
    if (FileSystemAccess::findMounted(*this, name) != nullptr) return FS_ERR_ALREADY_MOUNTED;
    if (colon != root + 1) return FS_ERR_BAD_PATH;  // a drive letter, then ':'
    if (std::strlen(root) >= kPathBytes) return FS_ERR_TOO_LONG;
    const int index = driveDeviceIndex(root[0]);
    if (index < 0) return FS_ERR_BAD_PATH;
    CFileDevice* device = m_devices[index];
    if (device == nullptr) return FS_ERR_NO_DEVICE;
    CFileMount* slot = m_freeMounts;
    if (slot == nullptr) return FS_ERR_NO_MOUNT_SLOT;
    if (slot->device != nullptr) return FS_ERR_IN_USE;

    // Every check that can refuse the mount lies above this line; nothing below can fail, so the
    // slot never has to be put back on the free list.
    m_freeMounts = slot->next;
    {
        // nativePath and keyOf read the root and the name under the mount's own lock, so the
        // fields are filled under it as well, in addition to the object's lock.
        FsLock mountLock(&slot->lock);
        std::memcpy(slot->name, name, nameLength + 1);
        std::strcpy(slot->root, root);
        slot->currentDirectory[0] = '\0';
        slot->device = device;
    }
    slot->requests = nullptr;
    slot->next = m_mountedList;
    m_mountedList = slot;
    // Under colon names the first mount becomes the current one, so that relative paths work at
    // once. Under slash names a null current mount already has a meaning, the root "/", and is
    // left alone.
    if (!m_slashNames && m_currentMount == nullptr) m_currentMount = slot;
    notePathsChange();
    return FS_OK;
}

// A name that is not mounted counts as success, so unmounting twice is no error. A mount that
// still has requests is refused with FS_ERR_BUSY and stays as it was.
int CFileSystem::unmount(const char* name) {
    if (name == nullptr) return FS_ERR_INVALID_ARGUMENT;
    // The slot's texts are cleared under the locks, but the caches are purged after the locks are
    // released; these copies carry the root and the name across.
    char root[kPathBytes];
    char mountName[kNameBytes];
    {
        FsLock lock(&m_lock);
        if (m_state != 1) return FS_ERR_NOT_INITIALISED;
        CFileMount* slot = FileSystemAccess::findMounted(*this, name);
        if (slot == nullptr) return FS_OK;
        if (slot->requests != nullptr) return FS_ERR_BUSY;
        // Walks the links rather than the nodes, so the head of the list is unhooked in the same
        // way as an inner entry.
        for (CFileMount** link = &m_mountedList; *link != nullptr; link = &(*link)->next) {
            if (*link == slot) {
                *link = slot->next;
                break;
            }
        }
        // Under colon names, relative paths then fail with FS_ERR_BAD_PATH until changeDirectory
        // or the next mount sets a current mount; under slash names they start from "/".
        if (m_currentMount == slot) m_currentMount = nullptr;
        {
            FsLock mountLock(&slot->lock);
            std::strcpy(root, slot->root);
            std::strcpy(mountName, slot->name);
            slot->name[0] = slot->root[0] = slot->currentDirectory[0] = '\0';
            slot->device = nullptr;
        }
        slot->next = m_freeMounts;
        m_freeMounts = slot;
        notePathsChange();
    }
    // The caches take their own locks (the disc cache may wait for a copy job).
    if (m_blockCache != nullptr && m_blockCache->isActive()) m_blockCache->dropPrefix(root);
    if (m_discCache != nullptr && m_discCache->isActive()) m_discCache->dropPrefix(mountName);
    return FS_OK;
}

int CFileSystem::getMountCount() {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    int n = 0;
    for (CFileMount* m = m_mountedList; m != nullptr; m = m->next) ++n;
    return n;
}

// Each new mount takes index 0 and moves the others up by one, so indices hold only while nothing
// is mounted or unmounted. An index past the end answers FS_ERR_INVALID_ARGUMENT.
int CFileSystem::getMountName(int index, char* buffer, std::size_t size) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    if (buffer == nullptr || index < 0) return FS_ERR_INVALID_ARGUMENT;
    CFileMount* m = m_mountedList;
    for (int i = 0; m != nullptr && i < index; ++i) m = m->next;
    if (m == nullptr) return FS_ERR_INVALID_ARGUMENT;
    const std::size_t length = std::strlen(m->name);
    if (length >= size) return FS_ERR_TOO_LONG;
    std::memcpy(buffer, m->name, length + 1);
    return FS_OK;
}

// ---------------------------------------------------------------------------------------------
// Current directory

int CFileSystem::changeDirectory(const char* path) {
    // Works on the text and the mounts alone: the disc is not asked whether the directory exists.
    if (path == nullptr) return FS_ERR_INVALID_ARGUMENT;
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    CFileMount* mount = nullptr;
    char resolved[kPathBytes];
    const int result = FileSystemAccess::resolve(*this, path, '/', &mount, resolved);
    if (result != FS_OK) return result;
    if (mount == nullptr) {  // the root of slash names
        m_currentMount = nullptr;
        notePathsChange();
        return FS_OK;
    }
    const std::size_t length = std::strlen(resolved);
    // normalise puts its own separator before each component, so a stored "/a/" would turn a later
    // "b" into "/a//b". For "data:/a/" the text kept is "/a".
    if (length != 0 && resolved[length - 1] == '/') resolved[length - 1] = '\0';
    {
        FsLock mountLock(&mount->lock);
        std::strcpy(mount->currentDirectory, resolved);
    }
    m_currentMount = mount;
    notePathsChange();
    return FS_OK;
}

int CFileSystem::getCurrentDirectory(char* buffer, std::size_t size) {
    if (buffer == nullptr) return FS_ERR_INVALID_ARGUMENT;
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    char text[kNameBytes + kPathBytes] = "";
    if (m_currentMount == nullptr) {
        if (!m_slashNames) return FS_ERR_NO_CURRENT_DIRECTORY;
        std::strcpy(text, "/");
    } else {
        std::strcpy(text, m_currentMount->name);
        // The object's lock is enough for this read, since mount, unmount and changeDirectory
        // change these fields with both locks held.
        const char* directory = m_currentMount->currentDirectory;
        // A colon mount at its top is answered as "data:/", whereas the slash name "/data" is
        // already a complete path and gets nothing added.
        std::strcat(text, directory[0] != '\0' ? directory : (m_slashNames ? "" : "/"));
    }
    const std::size_t length = std::strlen(text);
    if (length >= size) return FS_ERR_TOO_LONG;
    std::memcpy(buffer, text, length + 1);
    return static_cast<int>(length);
}

// ---------------------------------------------------------------------------------------------
// Path operations

int CFileSystem::toNativePath(const char* path, char* buffer, std::size_t size) {
    if (buffer == nullptr) return FS_ERR_INVALID_ARGUMENT;
    PathTarget target;
    const int result = FileSystemAccess::target(*this, path, &target);
    if (result != FS_OK) return result;
    const std::size_t length = std::strlen(target.native);
    // The terminator needs room too: a path of 10 bytes needs a size of 11. A buffer that is too
    // small is left untouched.
    if (length >= size) return FS_ERR_TOO_LONG;
    std::memcpy(buffer, target.native, length + 1);
    return FS_OK;
}

int CFileSystem::getFileInfo(const char* path, S_FILE_INFO* info) {
    if (info == nullptr) return FS_ERR_INVALID_ARGUMENT;
    PathTarget target;
    const int result = FileSystemAccess::target(*this, path, &target);
    if (result != FS_OK) return result;
    win32::WIN32_FIND_DATAA data;
    win32::HANDLE find = win32::FindFirstFileA(target.native, &data);
    if (find == win32::INVALID_HANDLE_VALUE) return win32Failure();
    win32::FindClose(find);
    fillInfo(info, data, target.driveKind);
    // This is the resolved path under the name as it was mounted: for a mount "data:", a query for
    // "DATA:/x/../a" reports "data:/a".
    std::strcpy(info->path, target.infoPath);
    return FS_OK;
}

int CFileSystem::createDirectory(const char* path) {
    PathTarget target;
    const int result = FileSystemAccess::target(*this, path, &target);
    return result != FS_OK ? result : createOne(target.native);
}

// For the native path "C:\a\b\f.txt" this makes "C:\a" and then "C:\a\b", and stops at "f.txt".
// With a separator at the end the last component is made as well. Directories made before a
// failure remain.
int CFileSystem::createDirectories(const char* path) {
    PathTarget target;
    const int result = FileSystemAccess::target(*this, path, &target);
    if (result != FS_OK) return result;
    char* native = target.native;
    char* p = native[0] != '\0' ? const_cast<char*>(fs_text::next(native)) : native;
    while (*p != '\0' && *p != '\\') p = const_cast<char*>(fs_text::next(p));
    if (*p == '\0') return FS_ERR_BAD_PATH;
    ++p;
    // Every component followed by a separator is a directory; the last one names a file.
    while (*p != '\0') {
        char* start = p;
        while (*p != '\0' && *p != '\\') p = const_cast<char*>(fs_text::next(p));
        if (*p == '\0') break;
        if (p == start) return FS_ERR_BAD_PATH;
        *p = '\0';
        // The path is cut in place so that createOne sees only the part up to here. The separator
        // goes back before the result is tested, and the loop continues on the whole path.
        const int made = createOne(native);
        *p = '\\';
        if (made != FS_OK) return made;
        ++p;
    }
    return FS_OK;
}

int CFileSystem::removeDirectory(const char* path) {
    PathTarget target;
    const int result = FileSystemAccess::target(*this, path, &target);
    if (result != FS_OK) return result;
    return win32::RemoveDirectoryA(target.native) ? FS_OK : win32Failure();
}

int CFileSystem::deleteFile(const char* path) {
    PathTarget target;
    const int result = FileSystemAccess::target(*this, path, &target);
    if (result != FS_OK) return result;
    // The cached data goes before the file does, so it is also dropped when the delete then fails.
    dropFromCaches(*this, target);
    return win32::DeleteFileA(target.native) ? FS_OK : win32Failure();
}

int CFileSystem::rename(const char* path, const char* newName) {
    if (newName == nullptr || !isPlainName(newName)) return FS_ERR_INVALID_ARGUMENT;
    PathTarget target;
    const int result = FileSystemAccess::target(*this, path, &target);
    if (result != FS_OK) return result;
    const std::size_t directory = directoryLength(target.native);
    if (directory == 0) return FS_ERR_BAD_PATH;
    const std::size_t nameLength = std::strlen(newName);
    if (directory + nameLength >= kRenameTargetBytes) return FS_ERR_TOO_LONG;
    char renamed[kRenameTargetBytes];
    std::memcpy(renamed, target.native, directory);
    std::memcpy(renamed + directory, newName, nameLength + 1);
    dropFromCaches(*this, target);
    // MoveFileA fails when the new name already exists, so a rename does not overwrite another
    // file; replaceFile is the call for that.
    return win32::MoveFileA(target.native, renamed) ? FS_OK : win32Failure();
}

int CFileSystem::replaceFile(const char* path, const char* targetPath) {
    PathTarget from;
    int result = FileSystemAccess::target(*this, path, &from);
    if (result != FS_OK) return result;
    PathTarget to;
    result = FileSystemAccess::target(*this, targetPath, &to);
    if (result != FS_OK) return result;
    dropFromCaches(*this, from);
    // The target's old contents may be cached too, and would no longer match the file once the
    // move is done.
    dropFromCaches(*this, to);
    // MOVEFILE_COPY_ALLOWED is not given, so a move to another volume fails instead of turning
    // into a copy and a delete.
    return win32::MoveFileExA(from.native, to.native,
                              win32::MOVEFILE_REPLACE_EXISTING | win32::MOVEFILE_WRITE_THROUGH)
               ? FS_OK
               : win32Failure();
}

int CFileSystem::setFileTimes(const char* path, const S_FILE_TIME* created,
                              const S_FILE_TIME* lastWritten, const S_FILE_TIME* lastAccessed) {
    PathTarget target;
    const int result = FileSystemAccess::target(*this, path, &target);
    if (result != FS_OK) return result;
    win32::FILETIME times[3];
    // The order is that of SetFileTime's arguments, with access before write, and differs from
    // this method's own parameters. A null entry leaves that time of the file unchanged.
    const S_FILE_TIME* given[3] = {created, lastAccessed, lastWritten};
    // All times are converted before the file is opened, so an invalid date leaves the file
    // untouched.
    for (int i = 0; i < 3; ++i) {
        if (given[i] != nullptr && !toFileTime(*given[i], &times[i])) {
            return FS_ERR_INVALID_ARGUMENT;
        }
    }
    // Share mode 0 makes the open fail while another handle to the file is in use. Directories
    // cannot be opened this way, as that would need FILE_FLAG_BACKUP_SEMANTICS.
    win32::HANDLE file =
        win32::CreateFileA(target.native, win32::GENERIC_WRITE, 0, nullptr, win32::OPEN_EXISTING,
                           win32::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == win32::INVALID_HANDLE_VALUE) return win32Failure();
    const bool ok = win32::SetFileTime(file, given[0] != nullptr ? &times[0] : nullptr,
                                       given[1] != nullptr ? &times[1] : nullptr,
                                       given[2] != nullptr ? &times[2] : nullptr) != win32::FALSE;
    // The error is read before CloseHandle, which could replace the thread's last error.
    const int error = ok ? FS_OK : win32Failure();
    win32::CloseHandle(file);
    return error;
}

}  // namespace mgfx
