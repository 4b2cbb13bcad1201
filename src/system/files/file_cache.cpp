// The engine input stream over a file handle and the open-file cache keyed by full path.
#include <cstring>
#include <map>
#include <mutex>

#include "system/files/engine_files.h"
#include "system/files/files_internal.h"
#include "system/fs/handle_call.h"
#include "system/mgfx/allocator.h"

namespace vantor {

// ---- VNFileInputStream

VNFileInputStream::~VNFileInputStream() { closeHandle(); }

bool VNFileInputStream::open(const char* path, std::uint32_t flags, int priority,
                             std::uint32_t extra) {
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
    const std::uint64_t before = fs->getPosition(m_handle);
    std::uint64_t after = 0;
    if (fs->seek(m_handle, count, 1, &after, false) != 0 || after < before) return 0;
    return static_cast<std::uint32_t>(after - before);
}

std::uint32_t VNFileInputStream::readByte(std::uint8_t& out) { return read(&out, 0, 1); }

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

// ---- the cache

namespace {

constexpr mgfx::S_ALLOCATION_INFO kDataInfo{mgfx::ALLOC_TAG_NEW, 0};
constexpr std::uint32_t kLastCountedId = 0xFFFFFFFEu;
constexpr std::uint32_t kWrappedId = 10001;

std::uint32_t idAfter(std::uint32_t counter) {
    return counter < kLastCountedId ? counter + 1 : kWrappedId;
}

}  // namespace

struct FileCacheAccess {
    // Every member under g_lock.
    static std::mutex& lock() {
        static std::mutex m;
        return m;
    }
    static std::map<std::uint32_t, VNFileObject>& map() {
        static std::map<std::uint32_t, VNFileObject> objects;
        return objects;
    }
    static std::uint32_t& counter() {
        static std::uint32_t value = 0;
        return value;
    }

    static VNFileObject* findLocked(const std::string& path) {
        for (auto& [id, object] : map()) {
            if (object.m_path == path) return &object;
        }
        return nullptr;
    }

    // Frees the data and removes the object; the stream closes with it.
    static void eraseLocked(std::uint32_t id) {
        const auto found = map().find(id);
        if (found == map().end()) return;
        VNFileObject& object = found->second;
        object.m_stream.closeHandle();
        if (object.m_data != nullptr) {
            if (mgfx::IMemoryAllocator* heap = getFileHeap()) heap->free(object.m_data);
            object.m_data = nullptr;
        }
        map().erase(found);
    }

    // Reads what is still missing when the handle has no request pending.
    static void issueRead(VNFileObject& object) {
        if (object.m_stream.getState(nullptr) != mgfx::FS_STATE_IDLE) return;
        if (object.m_bytesRead >= object.m_size) return;
        object.m_bytesRead += object.m_stream.read(object.m_data, object.m_bytesRead,
                                                   object.m_size - object.m_bytesRead);
        object.m_state = 2;
    }

    // Opens the file and reads it whole; false when it cannot be held.
    static bool load(VNFileObject& object) {
        object.m_openFlags |= mgfx::FS_OPEN_READ;
        if (!object.m_stream.open(object.m_path.c_str(), object.m_openFlags,
                                  static_cast<int>(object.m_priority), object.m_openExtra)) {
            return false;
        }
        const std::uint64_t size = object.m_stream.getSize();
        if (size > UINT32_MAX) return false;
        object.m_size = static_cast<std::uint32_t>(size);
        if (object.m_size > 0) {
            mgfx::IMemoryAllocator* heap = getFileHeap();
            if (heap == nullptr) return false;
            object.m_data = static_cast<std::uint8_t*>(heap->allocate(object.m_size, &kDataInfo));
            if (object.m_data == nullptr) return false;
        }
        object.m_state = 1;
        issueRead(object);
        object.update();
        return true;
    }

    // The cached object of the full path with one more reference, or a new one read whole.
    static VNFileObject* open(const char* path, std::uint32_t callerWord, int priority) {
        const std::string full = withRootPrefix(path);
        if (full.empty()) return nullptr;
        std::lock_guard<std::mutex> hold(lock());
        if (VNFileObject* cached = findLocked(full)) {
            ++cached->m_references;
            return cached;
        }
        auto& objects = map();
        std::uint32_t id = idAfter(counter());
        while (objects.count(id) != 0) id = idAfter(id);  // after a wrap, held ids are skipped

        VNFileObject& object = objects[id];
        object.m_id = id;
        object.m_callerWord = callerWord;
        object.m_references = 1;
        object.m_priority = static_cast<std::uint32_t>(priority);
        object.m_path = full;
        const std::size_t cut = full.find_last_of("\\/");
        object.m_fileName = cut == std::string::npos ? full : full.substr(cut + 1);
        if (!load(object)) {
            eraseLocked(id);  // a file that cannot be held is not cached and takes no id
            return nullptr;
        }
        counter() = id;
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
    return 0;
}

VNFileObject* openFile(const char* path, std::uint32_t callerWord, int priority,
                       std::uint32_t /*spare*/) {
    return FileCacheAccess::open(path, callerWord, priority);
}

VNFileObject* findFileObject(const char* path) {
    const std::string full = withRootPrefix(path);
    if (full.empty()) return nullptr;
    std::lock_guard<std::mutex> hold(FileCacheAccess::lock());
    return FileCacheAccess::findLocked(full);
}

void eraseFileObject(VNFileObject* object) {
    if (object == nullptr) return;
    std::lock_guard<std::mutex> hold(FileCacheAccess::lock());
    FileCacheAccess::eraseLocked(object->id());
}

void clearFileObjects() {
    std::lock_guard<std::mutex> hold(FileCacheAccess::lock());
    while (!FileCacheAccess::map().empty()) {
        FileCacheAccess::eraseLocked(FileCacheAccess::map().begin()->first);
    }
}

std::uint32_t peekNextFileId() {
    std::lock_guard<std::mutex> hold(FileCacheAccess::lock());
    return idAfter(FileCacheAccess::counter());
}

void setNextFileIdForTest(std::uint32_t counter) {
    std::lock_guard<std::mutex> hold(FileCacheAccess::lock());
    FileCacheAccess::counter() = counter;
}

void updateFiles() {
    std::lock_guard<std::mutex> hold(FileCacheAccess::lock());
    for (auto& [id, object] : FileCacheAccess::map()) object.update();
}

}  // namespace vantor
