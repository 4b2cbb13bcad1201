// Path text, resolution against the mounts, native paths and the Win32 helpers they share.
#include <cstring>

#include "system/fs/file_system_records.h"

namespace mgfx {

// ---------------------------------------------------------------------------------------------
// Text

namespace fs_text {

// Answers the start of the following character, and stays put on the terminator, so a loop may
// call it without testing first.
const char* next(const char* text) {
    if (*text == '\0') return text;
    // No code page has a lead byte below 0x80: ASCII is always one character.
    if (static_cast<unsigned char>(*text) < 0x80) return text + 1;
    const char* after = win32::CharNextA(text);
    // A lead byte at the end of the text is one character; its terminator is not skipped.
    if (after > text + 1 && text[1] == '\0') return text + 1;
    // Moves at least one byte whatever CharNextA answers, so the loops built on this function come
    // to an end.
    return after > text ? after : text + 1;
}

std::size_t length(const char* text) {
    // Counts bytes up to the first control character. The loop has no other end test, so isControl
    // has to answer true for the terminator.
    std::size_t n = 0;
    while (!isControl(text[n])) ++n;
    return n;
}

// Needs a size of at least 1, as the terminator is written even on failure. With size 4 and
// separator '/', "a\bcd" leaves "a/b" in the buffer and answers false: the text is cut between
// characters, never inside one.
bool copyConverted(char* out, std::size_t size, const char* text, char separator) {
    std::size_t n = 0;
    for (const char* p = text; *p != '\0';) {
        const char* q = next(p);
        const auto len = static_cast<std::size_t>(q - p);
        if (n + len >= size) {
            out[n] = '\0';
            return false;
        }
        // Only one-byte characters can be separators; the bytes of a longer character are copied
        // as they are, even if one of them equals '\'.
        if (len == 1) {
            out[n++] = isSeparator(*p) ? separator : *p;
        } else {
            std::memcpy(out + n, p, len);
            n += len;
        }
        p = q;
    }
    out[n] = '\0';
    return true;
}

bool append(char* out, std::size_t size, const char* text) {
    const std::size_t have = std::strlen(out);
    const std::size_t add = std::strlen(text);
    // On overflow the text already in the buffer stays unchanged.
    if (have + add >= size) return false;
    std::memcpy(out + have, text, add + 1);
    return true;
}

// Folds ASCII letters only and compares other bytes exactly. That is enough for colon names, which
// validColonName limits to ASCII.
bool equalNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
        if (x == '\0') return true;
    }
}

}  // namespace fs_text

namespace {

using fs_text::isControl;
using fs_text::isSeparator;

// Offset of the last separator in out[0, n), or -1; walks whole characters.
long lastSeparator(const char* out, char separator) {
    long last = -1;
    for (const char* p = out; *p != '\0'; p = fs_text::next(p)) {
        if (*p == separator) last = p - out;
    }
    return last;
}

// base, then each component of 'relative' as separator plus component ("." skipped, ".."
// removing the last one); a trailing separator of 'relative' is kept.
int normalise(const char* base, const char* relative, char separator, char* out) {
    // Base "/a/b" with relative "../c/./d/" goes to "/a", "/a/c", stays there for ".", then
    // "/a/c/d", and ends as "/a/c/d/". The base is copied without looking for dots or doubled
    // separators in it, and it should not end in a separator.
    std::size_t n = 0;
    for (const char* p = base; *p != '\0';) {
        if (isControl(*p)) return FS_ERR_BAD_PATH;
        const char* q = fs_text::next(p);
        const auto len = static_cast<std::size_t>(q - p);
        if (n + len >= kFsPathBytes) return FS_ERR_TOO_LONG;
        if (len == 1) {
            out[n++] = isSeparator(*p) ? separator : *p;
        } else {
            std::memcpy(out + n, p, len);
            n += len;
        }
        p = q;
    }
    out[n] = '\0';

    const char* p = relative;
    // One leading separator is dropped because each component brings its own. A second one leaves
    // an empty component and fails below.
    if (isSeparator(*p)) ++p;
    while (*p != '\0') {
        const char* start = p;
        while (*p != '\0' && !isSeparator(*p)) {
            if (isControl(*p)) return FS_ERR_BAD_PATH;
            p = fs_text::next(p);
        }
        const auto len = static_cast<std::size_t>(p - start);
        if (len == 0) return FS_ERR_BAD_PATH;  // two separators in a row
        if (len == 1 && start[0] == '.') {
            // stays
        } else if (len == 2 && start[0] == '.' && start[1] == '.') {
            // Cutting at the last separator removes it together with its component: "/a/b" becomes
            // "/a", and "/a" becomes the empty text. A further ".." then finds no separator.
            const long last = lastSeparator(out, separator);
            if (last < 0) return FS_ERR_BAD_PATH;  // above the root
            n = static_cast<std::size_t>(last);
            out[n] = '\0';
        } else {
            if (n + 1 + len >= kFsPathBytes) return FS_ERR_TOO_LONG;
            out[n++] = separator;
            std::memcpy(out + n, start, len);
            n += len;
            out[n] = '\0';
        }
        if (isSeparator(*p)) {
            ++p;
            // Only a separator at the very end is written here; any other is written together with
            // the component that follows it.
            if (*p == '\0') {
                if (n + 1 >= kFsPathBytes) return FS_ERR_TOO_LONG;
                out[n++] = separator;
                out[n] = '\0';
            }
        }
    }
    return FS_OK;
}

// The name is looked up with its colon. "data:/a" starts at the top of that mount, "data:a" at
// that mount's own current directory, and "a" at the current directory of the current mount. As
// ".." works on the part behind the name, it cannot leave the mount.
int resolveColon(CFileSystem& fs, CFileMount* current, const char* path, char separator,
                 CFileMount** mount, char* out) {
    const char* colon = nullptr;
    for (const char* p = path; !isControl(*p); p = fs_text::next(p)) {
        if (*p == ':') {
            colon = p;
            break;
        }
    }
    const char* rest = path;
    CFileMount* found = current;
    if (colon != nullptr) {
        const auto len = static_cast<std::size_t>(colon - path) + 1;
        if (len >= kFsNameBytes) return FS_ERR_TOO_LONG;
        char name[kFsNameBytes];
        std::memcpy(name, path, len);
        name[len] = '\0';
        found = FileSystemAccess::findMounted(fs, name);
        rest = colon + 1;
    }
    // Either the name is not mounted, or the path has no name and there is no current mount.
    if (found == nullptr) return FS_ERR_BAD_PATH;
    *mount = found;
    return normalise(isSeparator(*rest) ? "" : found->currentDirectory, rest, separator, out);
}

// Builds the whole path with '/' first, because mount names are stored that way, and applies the
// wanted separator only to the part behind the name. The base includes the mount's name, so from
// "/data" the path "../other/x" reaches the mount "/other".
int resolveSlash(CFileMount* mounted, CFileMount* current, const char* path, char separator,
                 CFileMount** mount, char* out) {
    *mount = nullptr;
    char full[kFsPathBytes];
    int result;
    if (path[0] == '/') {
        if (path[1] == '\0') {
            full[0] = '/';
            full[1] = '\0';
            result = FS_OK;
        } else {
            result = normalise("", path, '/', full);
        }
    } else {
        char base[kFsPathBytes] = "";
        if (current != nullptr &&
            (!fs_text::append(base, sizeof base, current->name) ||
             !fs_text::append(base, sizeof base, current->currentDirectory))) {
            return FS_ERR_TOO_LONG;
        }
        result = normalise(base, path, '/', full);
    }
    if (result != FS_OK) return result;
    // Reached when ".." removes the last component, as in "/data/..", or for an empty path without
    // a current mount. Like "/", it succeeds with a null mount.
    if (full[0] == '\0') {
        out[0] = '\0';
        return FS_OK;
    }
    if (full[0] == '/' && full[1] == '\0') {
        out[0] = separator;
        out[1] = '\0';
        return FS_OK;
    }
    // The newest mount that fits wins, not the longest name: with "/data" mounted after
    // "/data/sub", the path "/data/sub/x" goes to "/data" as "/sub/x". The test behind the name
    // keeps "/data" from matching "/database".
    for (CFileMount* m = mounted; m != nullptr; m = m->next) {
        const std::size_t len = std::strlen(m->name);
        if (std::strncmp(full, m->name, len) == 0 &&
            (full[len] == '\0' || isSeparator(full[len]))) {
            *mount = m;
            // Conversion keeps the length, and this is the tail of a buffer of the same size, so
            // the copy cannot run out of room.
            fs_text::copyConverted(out, kFsPathBytes, full + len, separator);
            return FS_OK;
        }
    }
    return FS_ERR_BAD_PATH;
}

CFileDevice* deviceOfDrive(CFileSystem& fs, char letter) {
    const int index = driveDeviceIndex(letter);
    return index >= 0 ? FileSystemAccess::device(&fs, index) : nullptr;
}

// A path outside the mounts, on the embedded mount of the device that serves it.
int resolveNative(CFileSystem& fs, const char* path, CFileMount** mount, char* out) {
    if (path[0] == '\\' && path[1] == '\\') {
        CFileDevice* remote = FileSystemAccess::device(&fs, DEVICE_REMOTE);
        if (remote == nullptr) return FS_ERR_BAD_PATH;
        // The two leading backslashes are kept and only the rest is converted: "\\srv\share\f"
        // becomes "\\srv/share/f". nativePath turns the rest back when the file is opened by its
        // native name.
        out[0] = out[1] = '\\';
        if (!fs_text::copyConverted(out + 2, kFsPathBytes - 2, path + 2, '/')) {
            return FS_ERR_TOO_LONG;
        }
        *mount = &remote->m_mount;
        return FS_OK;
    }
    char full[kFsPathBytes];
    // An empty path stands for ".". The full path has to start with a drive letter and ':', since
    // the letter selects the device.
    if (win32::FullPath(full, path[0] != '\0' ? path : ".", sizeof full) == nullptr ||
        full[0] == '\0' || full[1] != ':') {
        return FS_ERR_BAD_PATH;
    }
    CFileDevice* device = deviceOfDrive(fs, full[0]);
    if (device == nullptr) return FS_ERR_BAD_PATH;
    fs_text::copyConverted(out, kFsPathBytes, full, '/');
    *mount = &device->m_mount;
    return FS_OK;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Resolution

int driveDeviceIndex(char letter) {
    // GetDriveTypeA wants the root directory, such as "C:\". A letter without a drive, or an
    // unknown kind, ends in -1. The other answers index the file system's device table.
    const char root[4] = {letter, ':', '\\', '\0'};
    switch (win32::GetDriveTypeA(root)) {
        case win32::DRIVE_CDROM:
            return DEVICE_CDROM;
        case win32::DRIVE_REMOTE:
            return DEVICE_REMOTE;
        case win32::DRIVE_REMOVABLE:
        case win32::DRIVE_FIXED:
        case win32::DRIVE_RAMDISK:
            return DEVICE_LOCAL;
        default:
            return -1;
    }
}

// The caller holds the object's lock, which guards the list. Colon names ignore case, so mount
// refuses "DATA:" while "data:" is there; slash names have to match exactly.
CFileMount* FileSystemAccess::findMounted(CFileSystem& fs, const char* name) {
    for (CFileMount* m = fs.m_mountedList; m != nullptr; m = m->next) {
        if (fs.m_slashNames ? std::strcmp(m->name, name) == 0
                            : fs_text::equalNoCase(m->name, name)) {
            return m;
        }
    }
    return nullptr;
}

// Call with the object's lock held. The answer in *mount counts only with FS_OK, as a failed
// resolution may already have set it; FS_OK with a null mount means the root of slash names.
int FileSystemAccess::resolve(CFileSystem& fs, const char* path, char separator, CFileMount** mount,
                              char* out) {
    *mount = nullptr;
    out[0] = '\0';
    if (path[0] == '\\' && path[1] == '\\') return FS_ERR_BAD_PATH;
    if (fs.m_slashNames) {
        return resolveSlash(fs.m_mountedList, fs.m_currentMount, path, separator, mount, out);
    }
    return resolveColon(fs, fs.m_currentMount, path, separator, mount, out);
}

int FileSystemAccess::resolveForOpen(CFileSystem& fs, const char* path, std::uint32_t flags,
                                     CFileMount** mount, char* out) {
    // This flag bypasses the mounts altogether. Otherwise the mounts are tried first, and a native
    // path is only the second choice.
    if ((flags & FS_OPEN_NATIVE_PATH) != 0) return resolveNative(fs, path, mount, out);
    int result = resolve(fs, path, '/', mount, out);
    if (result == FS_OK && *mount != nullptr) return FS_OK;
    if (result == FS_OK) result = FS_ERR_BAD_PATH;  // the root of slash names holds no file
    // With this flag the caller gets the exact error of the mount resolution; without it, and with
    // native paths off, each failure becomes FS_ERR_BAD_PATH.
    if ((flags & FS_OPEN_NO_NATIVE_FALLBACK) != 0) return result;
    if (fs.m_nativePaths) return resolveNative(fs, path, mount, out);
    return FS_ERR_BAD_PATH;
}

// Root "C:\game" and path "/a/b" give "C:\game\a\b". The root is copied as it was given to mount;
// only the path behind it is converted.
int FileSystemAccess::nativePath(CFileMount* mount, const char* path, char* out, std::size_t size) {
    FsLock lock(&mount->lock);
    const std::size_t rootLength = std::strlen(mount->root);
    if (rootLength >= size) return FS_ERR_TOO_LONG;
    std::memcpy(out, mount->root, rootLength + 1);
    if (!fs_text::copyConverted(out + rootLength, size - rootLength, path, '\\')) {
        return FS_ERR_TOO_LONG;
    }
    return FS_OK;
}

// The key starts with exactly the root or the name that unmount later passes to dropPrefix, so a
// change to this form has to be matched there.
bool FileSystemAccess::keyOf(CFileMount* mount, const char* path, bool root, char* out) {
    FsLock lock(&mount->lock);
    out[0] = '\0';
    return fs_text::append(out, kFsPathBytes, root ? mount->root : mount->name) &&
           fs_text::copyConverted(out + std::strlen(out), kFsPathBytes - std::strlen(out), path,
                                  '/');
}

// ---------------------------------------------------------------------------------------------
// Win32 helpers

int mapWin32Error(win32::DWORD error) {
    switch (error) {
        case win32::ERROR_SUCCESS:
            return FS_OK;
        case win32::ERROR_NO_MORE_FILES:
            return FS_ERR_NO_MORE_ENTRIES;
        case win32::ERROR_BAD_ARGUMENTS:
            return FS_ERR_INVALID_ARGUMENT;
        case win32::ERROR_ALREADY_EXISTS:
            return FS_ERR_ALREADY_EXISTS;
        // Everything else ends up here, a missing file included, so callers cannot tell those
        // causes apart by the code.
        default:
            return FS_ERR_SYSTEM;
    }
}

// Has to be called right after the failing Win32 call, before another one replaces the last error.
// If that error reads as success, the answer is still a failure code.
int win32Failure() {
    const int code = mapWin32Error(win32::GetLastError());
    return code != FS_OK ? code : FS_ERR_SYSTEM;
}

S_FILE_TIME fromFileTime(const win32::FILETIME& time) {
    win32::FILETIME local{};
    win32::SYSTEMTIME st{};
    // A time that cannot be converted is reported as all zeros rather than as an error.
    if (!win32::FileTimeToLocalFileTime(&time, &local) ||
        !win32::FileTimeToSystemTime(&local, &st)) {
        return S_FILE_TIME{};
    }
    return S_FILE_TIME{static_cast<std::int16_t>(st.wYear),
                       static_cast<std::uint8_t>(st.wMonth),
                       static_cast<std::uint8_t>(st.wDay),
                       static_cast<std::uint8_t>(st.wHour),
                       static_cast<std::uint8_t>(st.wMinute),
                       static_cast<std::uint8_t>(st.wSecond),
                       0};
}

bool toFileTime(const S_FILE_TIME& time, win32::FILETIME* out) {
    // The third field is the weekday, which SystemTimeToFileTime ignores. Impossible dates, such
    // as month 13, make the conversion fail, and setFileTimes then answers
    // FS_ERR_INVALID_ARGUMENT.
    const win32::SYSTEMTIME st{static_cast<win32::WORD>(time.year),
                               time.month,
                               0,
                               time.day,
                               time.hour,
                               time.minute,
                               time.second,
                               0};
    win32::FILETIME local{};
    return win32::SystemTimeToFileTime(&st, &local) && win32::LocalFileTimeToFileTime(&local, out);
}

// Leaves info->path alone, since the find data holds only the last component; getFileInfo copies
// the full path in afterwards.
void fillInfo(S_FILE_INFO* info, const win32::WIN32_FIND_DATAA& data, std::uint32_t driveKind) {
    info->kind = (data.dwFileAttributes & win32::FILE_ATTRIBUTE_DIRECTORY) != 0 ? 2u : 1u;
    info->driveKind = driveKind;
    // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32. High 1
    // and low 5 give 4294967301.
    info->size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    info->created = fromFileTime(data.ftCreationTime);
    info->lastWritten = fromFileTime(data.ftLastWriteTime);
    info->lastAccessed = fromFileTime(data.ftLastAccessTime);
}

}  // namespace mgfx
