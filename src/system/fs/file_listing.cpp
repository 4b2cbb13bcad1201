// Directory listings: findFirst, findNext, findClose, abortFind, and the listing of mounts with
// its pattern matching.
#include <cstring>

#include "system/fs/file_system_records.h"

namespace mgfx {
namespace {

// Folds the ASCII letters alone and does not depend on the locale; other bytes come back
// unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// One character of each: single-byte ones without regard to case, double-byte ones exactly.
bool sameCharacter(const char* a, const char* b) {
    // Both pointers must be at a character, not at the terminator; matchPattern checks this before
    // it calls. Double-byte characters are compared as raw bytes, because a second byte that
    // happens to look like a letter must not be folded.
    const auto lengthA = fs_text::next(a) - a;
    const auto lengthB = fs_text::next(b) - b;
    if (lengthA != lengthB) return false;
    if (lengthA == 1) return upper(*a) == upper(*b);
    return std::memcmp(a, b, static_cast<std::size_t>(lengthA)) == 0;
}

}  // namespace

// '*' matches any run (also none), '?' one character; a control character fails the match.
bool matchPattern(const char* pattern, const char* text) {
    // The whole pattern is checked before matching starts, so a control character fails the match
    // even where the comparison would have ended before reaching it.
    for (const char* p = pattern; *p != '\0'; ++p) {
        if (fs_text::isControl(*p)) return false;
    }
    // Matching is greedy with one point of return: star is the pattern just after the latest '*',
    // starText the place in the text where its run ends for now. No recursion is needed, as a
    // later '*' can absorb whatever an earlier one would have.
    const char* p = pattern;
    const char* t = text;
    const char* star = nullptr;
    const char* starText = nullptr;
    while (*t != '\0') {
        if (*p == '*') {
            star = ++p;
            starText = t;
        } else if (*p != '\0' && (*p == '?' || sameCharacter(p, t))) {
            p = fs_text::next(p);
            t = fs_text::next(t);
        } else if (star != nullptr) {
            // On a mismatch the run of the latest '*' grows by one character and matching restarts
            // behind it. For "*ab" on "aab", the first 'a' matches, 'b' fails against the second
            // 'a', the run becomes "a" and "ab" then matches.
            p = star;
            starText = fs_text::next(starText);
            t = starText;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    // The text is used up, so what remains of the pattern may consist of '*' alone, each matching
    // nothing.
    return *p == '\0';
}

// Continues a listing of mounts from the descriptor's cursor, which is a position in the list and
// not a pointer, so no mount is held between calls. findFirst and findNext call it with m_lock
// held; the descriptor lock is taken inside that one.
int FileSystemAccess::nextMount(CFileSystem& fs, CFileRequest* r, S_FILE_INFO* info) {
    CFileDescriptor* d = r->descriptor;
    FsLock lock(&d->lock);
    int index = 0;
    for (CFileMount* m = fs.m_mountedList; m != nullptr; m = m->next, ++index) {
        if (index < d->mountCursor) continue;
        // Both strings have their leading '/' skipped. '*' also runs across a '/', so "/AL*" finds
        // a mount named "/al/x".
        if (matchPattern(d->path + 1, m->name + 1)) {
            d->mountCursor = index + 1;
            *info = S_FILE_INFO{};
            info->kind = 2;
            info->driveKind = FS_DRIVE_REMOTE;
            std::strcpy(info->path, m->name);
            return FS_OK;
        }
    }
    d->mountCursor = index;
    return FS_ERR_NO_MORE_ENTRIES;
}

int CFileSystem::findFirst(const char* pattern, std::uint32_t flags, int priority,
                           S_FILE_INFO* info, FileHandle* out, bool noWait) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    if (pattern == nullptr || info == nullptr || out == nullptr) return FS_ERR_INVALID_ARGUMENT;
    const char* last = pattern;
    for (const char* p = pattern; *p != '\0'; p = fs_text::next(p)) {
        if (fs_text::isSeparator(*p) || *p == ':') last = p + 1;
    }
    if (fs_text::isControl(*last)) return FS_ERR_BAD_PATH;
    const auto directoryLength = static_cast<std::size_t>(last - pattern);
    if (directoryLength >= kPathBytes || std::strlen(last) >= kPathBytes) return FS_ERR_TOO_LONG;
    char directory[kPathBytes];
    std::memcpy(directory, pattern, directoryLength);
    directory[directoryLength] = '\0';

    char resolved[kPathBytes];
    char listing[kPathBytes];
    CFileMount* mount = nullptr;
    // Resolving to success without a mount means the root of slash names. A caller asking for a
    // native path skips this branch.
    if (m_slashNames && (flags & FS_OPEN_NATIVE_PATH) == 0 &&
        FileSystemAccess::resolve(*this, directory, '/', &mount, resolved) == FS_OK &&
        mount == nullptr) {
        // The root of slash names: a listing of the mounts, served here.
        listing[0] = '/';
        std::strcpy(listing + 1, last);
        CFileRequest* r = nullptr;
        const int bound = FileSystemAccess::bind(*this, RECORD_LISTING, flags, priority, nullptr,
                                                 nullptr, listing, &r);
        if (bound != FS_OK) return bound;
        r->mountListing = true;
        // The first entry is fetched before the handle is given out. If no mount matches, the
        // record is released and *out stays untouched, so the caller has nothing to close.
        const int result = FileSystemAccess::nextMount(*this, r, info);
        if (result != FS_OK) {
            FileSystemAccess::release(*this, r);
            return result;
        }
        {
            // findNext answers FS_ERR_BUSY for a record in a state other than idle, closed or
            // failed, so this must be set before the caller gets the handle.
            FsLock recordLock(&r->lock);
            r->state = FS_STATE_IDLE;
        }
        *out = r->handle;
        return FS_OK;
    }

    int result = FileSystemAccess::resolveForOpen(*this, directory, flags, &mount, resolved);
    if (result != FS_OK) return result;
    std::strcpy(listing, resolved);
    const std::size_t length = std::strlen(listing);
    // The length test comes first because an empty path has no last character to look at. A
    // separator is added only where resolving left none, so "T:/list" and "T:/list/" give the same
    // listing path.
    if ((length == 0 || !fs_text::isSeparator(listing[length - 1])) &&
        !fs_text::append(listing, sizeof listing, "/")) {
        return FS_ERR_TOO_LONG;
    }
    if (!fs_text::append(listing, sizeof listing, last)) return FS_ERR_TOO_LONG;
    CFileRequest* r = nullptr;
    result = FileSystemAccess::bind(*this, RECORD_LISTING, flags, priority, mount, mount->device,
                                    listing, &r);
    if (result != FS_OK) return result;
    return FileSystemAccess::startOpen(*this, r, info, noWait, out);
}

int CFileSystem::findNext(FileHandle handle, S_FILE_INFO* info, bool noWait) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    CFileRequest* r = FileSystemAccess::find(*this, handle);
    if (r == nullptr) return FS_ERR_INVALID_HANDLE;
    if (info == nullptr) return FS_ERR_INVALID_ARGUMENT;
    if (r->kind != RECORD_LISTING) return FS_ERR_WRONG_KIND;
    {
        // The record lock covers just the state check and is dropped before nextMount or queue
        // runs; m_lock stays held throughout. A failed record returns its stored error again on
        // each call.
        FsLock recordLock(&r->lock);
        if (r->state == FS_STATE_CLOSED) return FS_ERR_NOT_OPEN;
        if (r->state == FS_STATE_FAILED) return r->error;
        if (r->state != FS_STATE_IDLE) return FS_ERR_BUSY;
    }
    if (r->mountListing) {
        const int result = FileSystemAccess::nextMount(*this, r, info);
        // The end of the list is stored as the record's error, so further calls return
        // FS_ERR_NO_MORE_ENTRIES from the state check without another walk.
        if (result != FS_OK) FileSystemAccess::setFailed(r, result);
        return result;
    }
    // The request carries the caller's info pointer. With noWait this returns while the entry is
    // still pending, so info has to stay alive until the request completes.
    const int queued = FileSystemAccess::queue(r, r->device, FS_STATE_READING, info, 0, 0, false);
    if (queued != FS_OK || noWait) return queued;
    return FileSystemAccess::wait(*this, r);
}

int CFileSystem::findClose(FileHandle* handle, bool noWait) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    if (handle == nullptr) return FS_ERR_INVALID_ARGUMENT;
    CFileRequest* r = FileSystemAccess::find(*this, *handle);
    if (r == nullptr) return FS_ERR_INVALID_HANDLE;
    // Listings and files have separate closing calls. The handle comes by pointer so that closing
    // can clear it, which abortFind, taking it by value, cannot do.
    if (r->kind != RECORD_LISTING) return FS_ERR_WRONG_KIND;
    return FileSystemAccess::closeRecord(*this, r, handle, noWait);
}

int CFileSystem::abortFind(FileHandle handle) {
    FsLock lock(&m_lock);
    if (m_state != 1) return FS_ERR_NOT_INITIALISED;
    return FileSystemAccess::abort(*this, handle, true);
}

}  // namespace mgfx
