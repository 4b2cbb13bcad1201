// FindFirstFileA / FindNextFileA / FindClose over a sorted snapshot of the folder's names.
#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/kernel_object.h"
#include "platform/win32/native_path.h"

namespace win32 {
namespace {

// One listed entry: its name on the host (UTF-8) and as the caller sees it (code page 932).
struct FoundName {
    platform::CrtString host, native;
};

struct Find final : KernelObject {
    Find() : KernelObject(Kind::Find, true, true) {}
    platform::CrtString folder;  // host folder
    platform::CrtVector<FoundName> names;
    std::size_t next = 0;  // object lock
};

// Fills 'data' for the entry; false when it has gone since the folder was read.
bool describe(const platform::CrtString& folder, const FoundName& found, WIN32_FIND_DATAA& data) {
    std::string host(folder.c_str());
    if (host != "/") host += '/';
    host.append(found.host.c_str());
    const platform::CrtString& name = found.native;
    detail::HostStat stat;
    if (!detail::hostStat(-1, host.c_str(), stat) || name.size() >= sizeof data.cFileName) {
        return false;
    }
    data = WIN32_FIND_DATAA{};
    data.dwFileAttributes = detail::attributesOf(stat);
    data.ftCreationTime = stat.created;
    data.ftLastAccessTime = stat.accessed;
    data.ftLastWriteTime = stat.written;
    data.nFileSizeHigh = static_cast<DWORD>(stat.size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(stat.size);
    std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
    return true;
}

// Delivers the next entry that still exists; false at the end.
bool deliverNext(Find& find, WIN32_FIND_DATAA& data) {
    std::lock_guard lock(find.mutex);
    while (find.next < find.names.size()) {
        if (describe(find.folder, find.names[find.next++], data)) return true;
    }
    return false;
}

// The names of 'folder' that the last pattern component selects, sorted by native name, "."
// and ".." first. Host names that code page 932 cannot hold are left out: no native call
// could name them.
DWORD listMatches(const std::string& folder, const std::string& pattern, bool atRoot,
                  platform::CrtVector<FoundName>& names) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return detail::errorFromErrno(errno);
    using Pair = std::pair<std::string, std::string>;  // native, host
    std::vector<Pair> found;
    std::string native;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!detail::nativeFromHost(name, native)) continue;
        if (detail::matchesPattern(pattern, native)) found.emplace_back(native, std::move(name));
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    if (!detail::hasWildcards(pattern)) {
        // One entry: the exact name when it exists, else the first that differs in case only.
        auto exact = std::find_if(found.begin(), found.end(),
                                  [&](const Pair& entry) { return entry.first == pattern; });
        if (exact != found.end()) found = {*exact};
        if (found.size() > 1) found.resize(1);
    } else if (!atRoot) {
        // Folders list themselves and their parent, except at a drive's root.
        for (const char* dots : {"..", "."}) {
            if (detail::matchesPattern(pattern, dots)) found.insert(found.begin(), {dots, dots});
        }
    }
    names.clear();
    for (const Pair& entry : found) {
        names.push_back(FoundName{entry.second.c_str(), entry.first.c_str()});
    }
    return ERROR_SUCCESS;
}

// Splits a full native path at its last separator.
void splitLast(const std::string& full, std::string& folder, std::string& last) {
    std::size_t cut = 0;
    for (const char* p = full.c_str(); *p != '\0';) {
        const char* next = CharNextA(p);
        if (next == p + 1 && *p == '\\') cut = static_cast<std::size_t>(p - full.c_str()) + 1;
        p = next;
    }
    folder = full.substr(0, cut);
    last = full.substr(cut);
}

}  // namespace

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
    auto failFind = [](DWORD error) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    };
    if (pattern == nullptr || data == nullptr) return failFind(ERROR_INVALID_PARAMETER);
    std::string full;
    if (pattern[0] == '\0') return failFind(ERROR_PATH_NOT_FOUND);
    if (!detail::fullNativePath(pattern, full)) {
        return failFind(errno == EILSEQ ? ERROR_INVALID_NAME : ERROR_PATH_NOT_FOUND);
    }
    std::string folderPath, last;
    splitLast(full, folderPath, last);
    if (last.empty()) return failFind(ERROR_FILE_NOT_FOUND);  // a root or a trailing separator

    using Status = detail::HostPath::Status;
    const detail::HostPath folder = detail::resolveNative(folderPath.c_str());
    if (folder.status != Status::Found) {
        return failFind(folder.status == Status::LastMissing ? ERROR_PATH_NOT_FOUND
                                                             : folder.missingError());
    }
    if (!folder.stat.directory) return failFind(ERROR_PATH_NOT_FOUND);

    auto* find = new (std::nothrow) Find;
    if (find == nullptr) return failFind(ERROR_NOT_ENOUGH_MEMORY);
    find->folder = folder.host.c_str();
    const DWORD error = listMatches(folder.host, last, folder.atRoot, find->names);
    if (error != ERROR_SUCCESS || !deliverNext(*find, *data)) {
        delete find;
        return failFind(error != ERROR_SUCCESS ? error : ERROR_FILE_NOT_FOUND);
    }
    return detail::registerObject(find, 0);
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
    if (data == nullptr) return detail::fail(ERROR_INVALID_PARAMETER);
    auto* find = static_cast<Find*>(detail::acquire(handle, KernelObject::Kind::Find));
    if (find == nullptr) return detail::fail(ERROR_INVALID_HANDLE);
    const bool more = deliverNext(*find, *data);
    detail::release(find);
    return more ? TRUE : detail::fail(ERROR_NO_MORE_FILES);
}

BOOL FindClose(HANDLE handle) {
    KernelObject* find = detail::acquire(handle, KernelObject::Kind::Find);
    if (find == nullptr) return detail::fail(ERROR_INVALID_HANDLE);
    const BOOL closed = CloseHandle(handle);
    detail::release(find);
    return closed != FALSE ? TRUE : detail::fail(ERROR_INVALID_HANDLE);
}

}  // namespace win32
