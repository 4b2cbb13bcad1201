// Pak look-up keys: plain names from the per-thread folders, every other name by the reference.
#include "system/files/pak_lookup_key.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "system/files/engine_files.h"
#include "system/files/files_internal.h"
#include "system/files/pak_archive.h"
#include "system/files/pak_lookup_text.h"
#include "system/fs/handle_call.h"

namespace vantor {
namespace pak_key {
namespace {

constexpr std::size_t kTextBytes = PakLookupKey::kTextBytes;
constexpr std::size_t kAliasBytes = 16;
constexpr std::size_t kAliasSlots = 4;
constexpr std::size_t kRootBytes = 512;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The key of a native folder that a name's part is appended to. The root directory is cut from
// the folder alone first: an occurrence that ends inside the folder is cut the same way in
// folder + part, since none starts earlier there. What is left to search in folder + part starts
// at searchFrom; spans tells whether an occurrence may start in the folder and end in the part.
struct FolderKey {
    std::uint16_t nativeLength;  // before the cut: the native path must fit kTextBytes
    std::uint16_t length;
    std::uint16_t searchFrom;
    bool spans;
    char text[kTextBytes];
};

// The folders of one alias: for a part that is relative (the mount's current directory) and
// for one that starts with a separator (the mount's root). An alias that does not resolve is
// kept too, so that its names go to the reference at once.
struct AliasFolders {
    std::uint64_t pathsVersion;
    std::uint64_t aliasesVersion;
    const mgfx::CFileSystem* fs;
    bool valid;
    bool resolves;
    std::uint8_t aliasLength;
    char alias[kAliasBytes];
    FolderKey relative;
    FolderKey absolute;
};

struct ThreadFolders {
    AliasFolders aliases[kAliasSlots];
    std::size_t nextSlot;
    bool rootValid;
    std::uint64_t rootVersion;
    std::size_t rootLength;
    char root[kRootBytes];
};

// Constant-initialised and trivially destroyed: reached without a guard.
thread_local ThreadFolders t_folders;

// Every occurrence of the directory cut from text[0, length), each search going on where the
// last cut was, from 'from'; answers where the last search started.
std::size_t cutDirectory(char* text, std::size_t& length, std::string_view directory,
                         std::size_t from) {
    std::size_t at = std::string_view(text, length).find(directory, from);
    for (; at != std::string_view::npos; at = std::string_view(text, length).find(directory, at)) {
        std::memmove(text + at, text + at + directory.size(), length - at - directory.size());
        length -= directory.size();
        from = at;
    }
    return from;
}

// The folder of alias + tail: its native path less the tail's last character, when that is
// the 'x' of the tail after a '\' the file system made; then the root directory cut from it.
bool probeFolder(mgfx::CFileSystem* fs, const char* alias, std::size_t aliasLength,
                 const char* tail, std::string_view root, FolderKey* folder) {
    char path[kAliasBytes + 4];
    std::memcpy(path, alias, aliasLength);
    std::strcpy(path + aliasLength, tail);
    char native[kTextBytes];
    if (fs->toNativePath(path, native, sizeof native) != mgfx::FS_OK) return false;
    std::size_t length = std::strlen(native);
    if (length < 2 || native[length - 1] != 'x' || native[length - 2] != '\\') return false;
    --length;
    folder->nativeLength = static_cast<std::uint16_t>(length);
    std::memcpy(folder->text, native, length);
    std::size_t from = 0;
    folder->spans = false;
    if (!root.empty()) {
        from = cutDirectory(folder->text, length, root, 0);
        // Occurrences starting below length - root.size() + 1 would end inside the folder.
        if (length + 1 > root.size()) from = std::max(from, length + 1 - root.size());
        for (std::size_t s = from; s < length && !folder->spans; ++s) {
            folder->spans = root.starts_with(std::string_view(folder->text + s, length - s));
        }
    }
    folder->length = static_cast<std::uint16_t>(length);
    folder->searchFrom = static_cast<std::uint16_t>(from);
    return true;
}

// The directory of "ROOT:" as the alias table holds it now; null when it changes while read or
// is too long to keep.
const ThreadFolders* rootDirectory(std::uint64_t version) {
    ThreadFolders& memo = t_folders;
    if (memo.rootValid && memo.rootVersion == version) return &memo;
    memo.rootValid = false;
    const std::string root = resolvePathAlias("ROOT:");
    if (root.size() >= kRootBytes || files_detail::pathAliasesVersion() != version) return nullptr;
    std::memcpy(memo.root, root.data(), root.size());
    memo.rootLength = root.size();
    memo.rootVersion = version;
    memo.rootValid = true;
    return &memo;
}

// The folders of the alias under the current mounts and root directory, probed anew when
// either changed; null when the mounts change while it is probed.
const AliasFolders* foldersOf(mgfx::CFileSystem* fs, std::uint64_t pathsVersion,
                              const ThreadFolders& root, const char* alias,
                              std::size_t aliasLength) {
    ThreadFolders& memo = t_folders;
    AliasFolders* slot = nullptr;
    for (AliasFolders& held : memo.aliases) {
        if (held.valid && held.aliasLength == aliasLength &&
            std::memcmp(held.alias, alias, aliasLength) == 0) {
            if (held.pathsVersion == pathsVersion && held.aliasesVersion == root.rootVersion &&
                held.fs == fs) {
                return &held;
            }
            slot = &held;
            break;
        }
    }
    if (slot == nullptr) {
        slot = &memo.aliases[memo.nextSlot];
        memo.nextSlot = (memo.nextSlot + 1) % kAliasSlots;
    }
    slot->valid = false;
    const std::string_view directory(root.root, root.rootLength);
    slot->resolves = probeFolder(fs, alias, aliasLength, "x", directory, &slot->relative) &&
                     probeFolder(fs, alias, aliasLength, "\\x", directory, &slot->absolute);
    if (mgfx::CFileSystem::pathsVersion() != pathsVersion) return nullptr;
    slot->pathsVersion = pathsVersion;
    slot->aliasesVersion = root.rootVersion;
    slot->fs = fs;
    slot->aliasLength = static_cast<std::uint8_t>(aliasLength);
    std::memcpy(slot->alias, alias, aliasLength);
    slot->valid = true;
    return slot;
}

}  // namespace
}  // namespace pak_key

std::string_view PakLookupKey::make(const char* name) {
    m_plain = name != nullptr && makePlain(name);
    if (m_plain) return std::string_view(m_text, m_length);
    m_reference = VNPakArchive::keyOf(name);
    return m_reference;
}

bool PakLookupKey::makePlain(const char* name) {
    using namespace pak_key;
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    if (fs == nullptr || fs->isPosixNames()) return false;
    const std::uint64_t pathsVersion = mgfx::CFileSystem::pathsVersion();
    const std::uint64_t aliasesVersion = files_detail::pathAliasesVersion();

    // The alias runs to the first ':' (none: the current mount's).
    const std::size_t total = std::strlen(name);
    const auto* colon = static_cast<const char*>(std::memchr(name, ':', total));
    const std::size_t aliasLength =
        colon != nullptr ? static_cast<std::size_t>(colon - name) + 1 : 0;
    if (aliasLength >= kAliasBytes) return false;
    for (std::size_t i = 0; i < aliasLength; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c >= 0x80) return false;
    }
    // One leading separator of the part chooses the root folder.
    const char* part = name + aliasLength;
    const bool absolute = isSeparator(*part);
    if (absolute) ++part;
    const std::size_t partLength = total - static_cast<std::size_t>(part - name);
    if (partLength == 0) return false;

    const ThreadFolders* root = rootDirectory(aliasesVersion);
    if (root == nullptr) return false;
    const AliasFolders* folders = foldersOf(fs, pathsVersion, *root, name, aliasLength);
    if (folders == nullptr || !folders->resolves) return false;
    const FolderKey& folder = absolute ? folders->absolute : folders->relative;
    if (folder.nativeLength + partLength >= kTextBytes) return false;  // the reference's limit

    // The part converted after the folder; a part that is not plain takes the reference.
    std::memcpy(m_text, folder.text, folder.length);
    bool firstSeen = false;
    const char first = root->rootLength > 0 ? root->root[0] : '\0';
    if (!pak_text::convertPart(part, partLength, m_text + folder.length, first, &firstSeen)) {
        return false;
    }
    m_length = folder.length + partLength;

    // An occurrence of the root directory left to cut starts in the folder and ends in the part,
    // or starts in the part with the directory's first character.
    if (root->rootLength > 0 && (folder.spans || firstSeen)) {
        cutDirectory(m_text, m_length, std::string_view(root->root, root->rootLength),
                     folder.searchFrom);
    }
    return true;
}

}  // namespace vantor
