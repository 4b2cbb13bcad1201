// The engine input stream over a file handle and the open-file cache keyed by file identity.
#include "system/files/file_cache.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/win32/win32.h"
#include "system/files/engine_files.h"
#include "system/files/files_internal.h"
#include "system/fs/handle_call.h"
#include "system/mgfx/allocator.h"

namespace vantor {

// ---- VNFileInputStream

VNFileInputStream::~VNFileInputStream() { closeHandle(); }

bool VNFileInputStream::open(const char* path, std::uint32_t flags, int priority,
                             std::uint32_t extra) {
    // The old handle goes first, so a failed open leaves the stream closed and not on its former
    // file.
    closeHandle();
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    if (fs == nullptr || path == nullptr) return false;
    mgfx::FileHandle handle = 0;
    if (fs->open(path, flags, priority, &handle, extra, false) != 0) return false;
    m_handle = handle;
    return true;
}

void VNFileInputStream::close() { closeHandle(); }

int VNFileInputStream::closeHandle() { return mgfx::closeHeldHandle(m_handle); }

std::uint32_t VNFileInputStream::skip(std::uint32_t count) {
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    if (m_handle == 0 || fs == nullptr) return 0;
    // The answer is the distance between the two positions, not the count asked for. The check on
    // the next lines keeps a backward result from wrapping in the unsigned subtraction.
    const std::uint64_t before = fs->getPosition(m_handle);
    std::uint64_t after = 0;
    if (fs->seek(m_handle, count, 1, &after, false) != 0 || after < before) return 0;
    return static_cast<std::uint32_t>(after - before);
}

std::uint32_t VNFileInputStream::readByte(std::uint8_t& out) { return read(&out, 0, 1); }

// The offset is added to the buffer pointer and does not choose a place in the file. A failed read
// answers 0, the same as a read that got no bytes.
std::uint32_t VNFileInputStream::read(void* buffer, std::uint32_t offset, std::uint32_t size) {
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    if (m_handle == 0 || fs == nullptr || buffer == nullptr) return 0;
    std::uint64_t count = 0;
    if (fs->read(m_handle, static_cast<std::uint8_t*>(buffer) + offset, size, &count, false) != 0) {
        return 0;
    }
    return static_cast<std::uint32_t>(count);
}

std::uint64_t VNFileInputStream::getSize() {
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    return m_handle != 0 && fs != nullptr ? fs->getSize(m_handle) : 0;
}

int VNFileInputStream::getState(int* error) {
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    return m_handle != 0 && fs != nullptr ? fs->getState(m_handle, error) : 0;
}

int VNFileInputStream::waitForCompletion(int* state) {
    mgfx::CFileSystem* fs = mgfx::systemFileSystem();
    return m_handle != 0 && fs != nullptr ? fs->waitForCompletion(m_handle, state) : 0;
}

// ---- keys

std::string fileKeyOf(const char* path) {
    // Keys are built from the native path, so one file reached through two aliases of the same
    // folder shares one cache entry. A path that cannot be converted serves as its own key.
    if (path == nullptr) return {};
    char native[2048];
    std::string key = toNativePath(path, native, sizeof native) ? native : path;
    std::string folded;
    folded.reserve(key.size());
    // Folding goes by whole characters because the second byte of a double-byte character may look
    // like an ASCII letter or a backslash. In code page 932 the pair 0x83 0x41 ends in the byte of
    // 'A'; folding it to 0x61 would make another character.
    for (const char* p = key.c_str(); *p != '\0';) {
        const char* next = win32::CharNextA(p);
        if (next == p + 1) {
            char c = *p;
            if (c == '/') c = '\\';
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            folded.push_back(c);
        } else {
            folded.append(p, next);  // a double-byte character is compared as it is
        }
        p = next;
    }
    return folded;
}

// ---- the cache

namespace {

constexpr mgfx::S_ALLOCATION_INFO kDataInfo{mgfx::ALLOC_TAG_NEW, 0};
constexpr std::uint32_t kLastCountedId = 0xFFFFFFFEu;
constexpr std::uint32_t kWrappedId = 10001;

// Takes the last id and gives the next: 0 gives 1, 0xFFFFFFFD gives 0xFFFFFFFE, and from there it
// goes to 10001. Ids 0 and 0xFFFFFFFF are therefore not produced.
std::uint32_t idAfter(std::uint32_t counter) {
    return counter < kLastCountedId ? counter + 1 : kWrappedId;
}

// One slot of the cache. While 'loading', the object belongs to the caller reading it: no
// other caller sees it, the frame update passes it over and erasing waits for it.
struct FileCacheEntry {
    VNFileObject object;
    std::string key;
    bool loading = false;
};

}  // namespace

// Holds the cache's shared state and the steps that need the private members of VNFileObject. The
// functions ending in Locked expect the caller to hold lock() already; the mutex is not recursive,
// so they must not take it again.
struct FileCacheAccess {
    // Every member under lock(); loaded() is signalled when a loading entry is published or
    // dropped.
    static std::mutex& lock() {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& loaded() {
        static std::condition_variable signal;
        return signal;
    }
    // Callers keep pointers to the objects in here, and open keeps a reference to its entry while
    // the lock is released. That works because a std::map leaves its elements in place when others
    // are added or removed; a container that moves them would break it.
    static std::map<std::uint32_t, FileCacheEntry>& map() {
        static std::map<std::uint32_t, FileCacheEntry> objects;
        return objects;
    }
    // The last id given out, not the next one.
    static std::uint32_t& counter() {
        static std::uint32_t value = 0;
        return value;
    }
    static int& waiters() {
        static int value = 0;
        return value;
    }

    // Scans all entries, since the map is ordered by id and not by key. Loading entries are found
    // too, which is how open knows to wait.
    static FileCacheEntry* findLocked(const std::string& key) {
        for (auto& [id, entry] : map()) {
            if (entry.key == key) return &entry;
        }
        return nullptr;
    }

    // Frees the data and removes the object; the stream closes with it. A loading entry is
    // left to its reader.
    static void eraseLocked(std::uint32_t id) {
        const auto found = map().find(id);
        if (found == map().end() || found->second.loading) return;
        VNFileObject& object = found->second.object;
        object.m_stream.closeHandle();
        if (object.m_data != nullptr) {
            if (mgfx::IMemoryAllocator* heap = getFileHeap()) heap->free(object.m_data);
            object.m_data = nullptr;
        }
        map().erase(found);
    }

    // Waits until the entry of the id is no longer loading, then removes it.
    static void eraseWhenLoaded(std::unique_lock<std::mutex>& hold, std::uint32_t id) {
        // The entry is looked up again after each wait: waiting releases the lock, and a reader
        // whose load failed removes the entry meanwhile.
        for (auto found = map().find(id); found != map().end() && found->second.loading;
             found = map().find(id)) {
            loaded().wait(hold);
        }
        eraseLocked(id);
    }

    // Reads what is still missing when the handle has no request pending.
    static void issueRead(VNFileObject& object) {
        // Continues where the last read stopped: with 60 of 100 bytes present it asks for 40 at
        // offset 60. State 2 stays until update sees the whole size, so a short read is continued
        // there.
        if (object.m_stream.getState(nullptr) != mgfx::FS_STATE_IDLE) return;
        if (object.m_bytesRead >= object.m_size) return;
        object.m_bytesRead += object.m_stream.read(object.m_data, object.m_bytesRead,
                                                   object.m_size - object.m_bytesRead);
        object.m_state = 2;
    }

    // Opens the file and reads it whole, outside the lock ('hold' is released on entry and on
    // return); only the heap is used under the lock. False when the file cannot be held.
    static bool load(VNFileObject& object, std::unique_lock<std::mutex>& hold) {
        object.m_openFlags |= mgfx::FS_OPEN_READ;
        if (!object.m_stream.open(object.m_path.c_str(), object.m_openFlags,
                                  static_cast<int>(object.m_priority), object.m_openExtra)) {
            return false;
        }
        const std::uint64_t size = object.m_stream.getSize();
        // The size is kept in 32 bits; a file of 0x100000000 bytes would otherwise count as empty.
        if (size > UINT32_MAX) return false;
        object.m_size = static_cast<std::uint32_t>(size);
        if (object.m_size > 0) {
            hold.lock();
            mgfx::IMemoryAllocator* heap = getFileHeap();
            if (heap != nullptr) {
                object.m_data =
                    static_cast<std::uint8_t*>(heap->allocate(object.m_size, &kDataInfo));
            }
            hold.unlock();
            // A missing heap and a failed allocation both end here. The stream is still open then;
            // open closes it through eraseLocked.
            if (object.m_data == nullptr) return false;
        }
        // Ready is set before the read: an empty file issues none and stays at 1, any other goes
        // on to 2.
        object.m_state = 1;
        issueRead(object);
        return true;
    }

    // The cached object of the file with one more reference, or a new one read whole. A file
    // another caller is reading is waited for, not read twice.
    static VNFileObject* open(const char* path, std::uint32_t callerWord, int priority) {
        const std::string full = withRootPrefix(path);
        if (full.empty()) return nullptr;
        std::string key = fileKeyOf(full.c_str());
        std::unique_lock<std::mutex> hold(lock());
        // The search starts over after each wait. If the other caller's load failed, the entry is
        // gone and this caller goes on to read the file itself.
        while (FileCacheEntry* cached = findLocked(key)) {
            if (!cached->loading) {
                // Later callers share the object as it is, read cursor included; their own caller
                // word and priority are not used.
                ++cached->object.m_references;
                return &cached->object;
            }
            ++waiters();
            loaded().wait(hold);
            --waiters();
        }

        auto& objects = map();
        const std::uint32_t previous = counter();
        std::uint32_t id = idAfter(previous);
        while (objects.count(id) != 0) id = idAfter(id);  // after a wrap, held ids are skipped
        counter() = id;

        FileCacheEntry& entry = objects.try_emplace(id).first->second;
        entry.key = std::move(key);
        // Must be set before the lock is released below, so that others wait for the entry and do
        // not use or erase it half read.
        entry.loading = true;
        VNFileObject& object = entry.object;
        object.m_id = id;
        object.m_callerWord = callerWord;
        object.m_references = 1;
        object.m_priority = static_cast<std::uint32_t>(priority);
        object.m_path = full;
        // "RES:a/b.bin" gives "b.bin", while "ROOT:a.txt" has no separator and keeps its alias.
        const std::size_t cut = full.find_last_of("\\/");
        object.m_fileName = cut == std::string::npos ? full : full.substr(cut + 1);

        hold.unlock();
        const bool held = load(object, hold);
        hold.lock();
        // Cleared before the erase below, which leaves loading entries alone. The woken callers
        // cannot run on until this one releases the lock, so they find the entry either usable or
        // gone.
        entry.loading = false;
        loaded().notify_all();
        if (!held) {
            eraseLocked(id);  // a file that cannot be held is not cached and takes no id
            // The id is given back only if no other open took one during the read. With the
            // counter at 4, a failed id 5 returns it to 4; if 6 was handed out meanwhile, 5 is
            // just left out.
            if (counter() == id) counter() = previous;
            return nullptr;
        }
        // Turns a completed read from state 2 to 1 at once. The object may still be returned in
        // state 2; updateFiles then carries it on.
        object.update();
        return &object;
    }
};

void VNFileObject::update() {
    if (m_state != 2 || m_stream.getState(nullptr) != mgfx::FS_STATE_IDLE) return;
    if (m_bytesRead < m_size) {
        FileCacheAccess::issueRead(*this);
    } else {
        m_state = 1;
    }
}

bool VNFileObject::read(void* destination, std::uint32_t length) {
    // The limit is the bytes that have arrived, not the file size, so a partly read object never
    // gives out unread memory. The sum is 64 bits wide: cursor 8 plus length 0xFFFFFFFC would wrap
    // to 4 in 32 bits and pass.
    if (std::uint64_t{m_cursor} + length > m_bytesRead) return false;
    if (length > 0) {
        if (destination == nullptr) return false;
        std::memcpy(destination, m_data + m_cursor, length);
    }
    m_cursor += length;
    return true;
}

bool VNFileObject::readString(std::string& text, std::uint32_t length) {
    if (std::uint64_t{m_cursor} + length > m_bytesRead) return false;
    if (length == 0) {
        text.clear();
        return true;
    }
    const auto* start = reinterpret_cast<const char*>(m_data + m_cursor);
    const void* zero = std::memchr(start, 0, length);
    text.assign(start, zero != nullptr ? static_cast<const char*>(zero) - start : length);
    // The cursor moves by the full length even when the text was cut: 5 bytes "ab", zero, "cd"
    // give "ab" and advance 5.
    m_cursor += length;
    return true;
}

bool VNFileObject::skip(std::uint32_t length) {
    if (std::uint64_t{m_cursor} + length > m_bytesRead) return false;
    m_cursor += length;
    return true;
}

int VNFileObject::release() {
    std::lock_guard<std::mutex> hold(FileCacheAccess::lock());
    if (--m_references > 0) return m_references;
    FileCacheAccess::eraseLocked(m_id);
    // The object was destroyed with its entry, so its count can no longer be read and the caller's
    // pointer is dead.
    return 0;
}

VNFileObject* openFile(const char* path, std::uint32_t callerWord, int priority,
                       std::uint32_t /*spare*/) {
    return FileCacheAccess::open(path, callerWord, priority);
}

VNFileObject* findFileObject(const char* path) {
    const std::string full = withRootPrefix(path);
    if (full.empty()) return nullptr;
    const std::string key = fileKeyOf(full.c_str());
    std::lock_guard<std::mutex> hold(FileCacheAccess::lock());
    FileCacheEntry* entry = FileCacheAccess::findLocked(key);
    // No reference is added, so the pointer holds only as long as someone else keeps the object. A
    // file still being read counts as not found.
    return entry != nullptr && !entry->loading ? &entry->object : nullptr;
}

void eraseFileObject(VNFileObject* object) {
    if (object == nullptr) return;
    std::unique_lock<std::mutex> hold(FileCacheAccess::lock());
    // Removes the object whatever its reference count; pointers other callers still hold become
    // invalid.
    FileCacheAccess::eraseWhenLoaded(hold, object->id());
}

void clearFileObjects() {
    std::unique_lock<std::mutex> hold(FileCacheAccess::lock());
    auto& objects = FileCacheAccess::map();
    while (!objects.empty()) {
        // Each pass searches from the start, because the wait below releases the lock and the map
        // may change in that time.
        const auto idle = std::find_if(objects.begin(), objects.end(),
                                       [](const auto& slot) { return !slot.second.loading; });
        if (idle != objects.end()) {
            FileCacheAccess::eraseLocked(idle->first);
        } else {
            FileCacheAccess::loaded().wait(hold);  // only reads in progress remain
        }
    }
}

std::uint32_t peekNextFileId() {
    std::lock_guard<std::mutex> hold(FileCacheAccess::lock());
    return idAfter(FileCacheAccess::counter());
}

void setNextFileIdForTest(std::uint32_t counter) {
    std::lock_guard<std::mutex> hold(FileCacheAccess::lock());
    // Sets the last id given out: 41 makes 42 the next candidate.
    FileCacheAccess::counter() = counter;
}

int fileLoadWaitersForTest() {
    std::lock_guard<std::mutex> hold(FileCacheAccess::lock());
    return FileCacheAccess::waiters();
}

// Objects still being read are passed over: their readers publish them.
void updateFiles() {
    std::lock_guard<std::mutex> hold(FileCacheAccess::lock());
    for (auto& [id, entry] : FileCacheAccess::map()) {
        if (!entry.loading) entry.object.update();
    }
}

}  // namespace vantor
