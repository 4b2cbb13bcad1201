// The path-alias table, the root prefix and the existence test.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/win32/win32.h"
#include "system/files/engine_files.h"
#include "system/files/files_internal.h"
#include "system/fs/handle_call.h"
#include "system/mgfx/system.h"

namespace vantor {
namespace {

constexpr std::size_t kPathBytes = 512;
constexpr const char kRootPrefix[] = "ROOT:";

std::mutex g_aliasLock;
std::atomic<std::uint64_t> g_aliasesVersion{0};
std::map<std::string, std::string>& aliases() {
    static std::map<std::string, std::string> table;
    return table;
}

void record(const char* directory, const char* alias) {
    std::lock_guard<std::mutex> hold(g_aliasLock);
    aliases()[alias] = directory;
    g_aliasesVersion.fetch_add(1);
}

}  // namespace

namespace files_detail {

void clearPathAliases() {
    std::lock_guard<std::mutex> hold(g_aliasLock);
    aliases().clear();
    g_aliasesVersion.fetch_add(1);
}

std::uint64_t pathAliasesVersion() { return g_aliasesVersion.load(); }

}  // namespace files_detail

std::string withRootPrefix(const char* path) {
    if (path == nullptr) return {};
    if (std::strchr(path, ':') != nullptr) return path;
    if (sizeof kRootPrefix + std::strlen(path) > kPathBytes) return {};
    return std::string(kRootPrefix) + path;
}

void setupPathAliases() {
    char current[kPathBytes];
    const win32::DWORD length = win32::GetCurrentDirectoryA(sizeof current, current);
    if (length > 0 && length < sizeof current) {
        const std::string root = current;
        const std::string resources = root + "\\Data\\Win32";
        mountPathAlias(root.c_str(), "ROOT:");
        mountPathAlias(resources.c_str(), "RES:");
        mountPathAlias(resources.c_str(), "DISC:");
        mountPathAlias((root + "\\DLC\\").c_str(), "DLC:");
        mountPathAlias(root.c_str(), "ROOTDLC:");
        mountPathAlias(resources.c_str(), "RESDLC:");
    }
    char documents[win32::MAX_PATH];
    if (win32::SHGetFolderPathA(nullptr, win32::CSIDL_PERSONAL, nullptr, win32::SHGFP_TYPE_CURRENT,
                                documents) == 0) {
        mountPathAlias((std::string(documents) + "\\Harbeck\\Z64").c_str(), "SAVEDATA:");
    }
}

void mountPathAlias(const char* directory, const char* alias) {
    if (directory == nullptr || alias == nullptr) return;
    if (mgfx::CFileSystem* fs = mgfx::systemFileSystem()) fs->mount(directory, alias);
    record(directory, alias);
}

void remountPathAlias(const char* directory, const char* alias) {
    if (directory == nullptr || alias == nullptr) return;
    if (mgfx::CFileSystem* fs = mgfx::systemFileSystem()) fs->unmount(alias);
    mountPathAlias(directory, alias);
}

std::string resolvePathAlias(const char* alias) {
    if (alias == nullptr) return {};
    std::lock_guard<std::mutex> hold(g_aliasLock);
    const auto found = aliases().find(alias);
    return found != aliases().end() ? found->second : std::string();
}

std::string findAliasForDirectory(const char* directory) {
    if (directory == nullptr) return {};
    std::lock_guard<std::mutex> hold(g_aliasLock);
    for (const auto& [alias, recorded] : aliases()) {
        if (recorded == directory) return alias;
    }
    return {};
}

bool toNativePath(const char* path, char* buffer, std::size_t length) {
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    return fs != nullptr && path != nullptr && fs->toNativePath(path, buffer, length) == 0;
}

bool fileExists(const char* path) {
    if (path == nullptr) return false;
    if (findPackedFileSize(path) > 0) return true;
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    mgfx::S_FILE_INFO info;
    return fs != nullptr && fs->getFileInfo(path, &info) == 0;
}

}  // namespace vantor
