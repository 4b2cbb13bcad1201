// The engine's file layer: path aliases, the existence test, the shared open-file cache, the
// engine input stream over a file handle, the three pack slots and the content provider hook.
//
// Paths carry an alias ("ROOT:", "RES:", ...) that is a mount of the graphics library's file
// system; a name without any ':' is taken as relative to "ROOT:". The alias table, the file
// cache and the root-prefix helper may be used from several threads at once (the two loader
// threads do); each cached object is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "system/fs/file_system.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"

namespace vantor {

// ---- life cycle

// Takes the file system of the graphics system and the heap whole files are read into; starts
// the background runner and creates the empty pack slots. False when there is no file system.
bool initFileSystem(mgfx::IMemoryAllocator* fileHeap);
void shutdownFileSystem();
// Per-frame step: advances every cached object in id order.
void updateFiles();
mgfx::IMemoryAllocator* getFileHeap();

// ---- aliases and paths

// "ROOT:" + path for a path without ':', the path itself otherwise; empty when the result would
// not fit in 512 bytes.
std::string withRootPrefix(const char* path);
// Registers the seven aliases from the current directory and the documents folder.
void setupPathAliases();
void mountPathAlias(const char* directory, const char* alias);
void remountPathAlias(const char* directory, const char* alias);
// The directory recorded for the alias; an alias never registered answers the empty text.
std::string resolvePathAlias(const char* alias);
// The alias whose recorded directory equals the text exactly; empty when none does.
std::string findAliasForDirectory(const char* directory);
bool toNativePath(const char* path, char* buffer, std::size_t length);
// True when a loaded pack slot holds the path with a size above 0, or the file system finds it.
bool fileExists(const char* path);

// ---- the engine input stream over one graphics-library file handle

class VNFileInputStream : public mgfx::IInputStream {
public:
    ~VNFileInputStream() override;
    bool open(const char* path, std::uint32_t flags, int priority, std::uint32_t extra);
    void close() override;
    // The file system's result of closing; 0 when already closed.
    int closeHandle();
    // Moves n bytes from the current position; answers the distance moved, 0 on failure.
    std::uint32_t skip(std::uint32_t count) override;
    std::uint32_t readByte(std::uint8_t& out) override;
    std::uint32_t read(void* buffer, std::uint32_t offset, std::uint32_t size) override;
    std::uint64_t getSize();
    int getState(int* error);
    int waitForCompletion(int* state);
    mgfx::FileHandle handle() const { return m_handle; }

private:
    mgfx::FileHandle m_handle = 0;
};

// ---- the open-file cache

// One whole file read into memory and shared by its path with a reference count.
class VNFileObject {
public:
    // Copies length bytes at the read cursor; false (nothing copied) when they pass the size.
    bool read(void* destination, std::uint32_t length);
    // length bytes at the cursor as text, cut at the first zero byte.
    bool readString(std::string& text, std::uint32_t length);
    // Advances the cursor; false (cursor unchanged) when it would pass the size.
    bool skip(std::uint32_t length);
    // Drops one reference; at 0 the object closes, frees its data, leaves the cache and 0 is
    // answered.
    int release();
    // One per-frame step of the pending read.
    void update();

    std::uint32_t id() const { return m_id; }
    std::uint32_t size() const { return m_size; }
    std::uint32_t bytesRead() const { return m_bytesRead; }
    const std::uint8_t* data() const { return m_data; }
    int references() const { return m_references; }
    int state() const { return m_state; }
    const std::string& fileName() const { return m_fileName; }
    const std::string& path() const { return m_path; }
    std::uint32_t cursor() const { return m_cursor; }

private:
    friend struct FileCacheAccess;
    VNFileInputStream m_stream;
    std::uint8_t* m_data = nullptr;
    std::uint32_t m_id = 0;
    int m_references = 0;
    std::uint32_t m_size = 0;
    std::uint32_t m_bytesRead = 0;
    std::uint32_t m_callerWord = 0;
    int m_state = 0;  // 0 created, 1 ready, 2 read issued
    std::uint32_t m_priority = 2;
    std::uint32_t m_openFlags = 0;
    std::string m_fileName;
    std::string m_path;  // the full path with its alias, as first asked for
    std::uint32_t m_cursor = 0;
    std::uint32_t m_openExtra = 0;
};

// The cached object of the path with one more reference, or a new one holding the whole file.
// Null when the file cannot be opened (nothing is cached then).
VNFileObject* openFile(const char* path, std::uint32_t callerWord = 0, int priority = 2,
                       std::uint32_t spare = 0);
VNFileObject* findFileObject(const char* path);
void eraseFileObject(VNFileObject* object);
void clearFileObjects();
// The id the next new object will get (ids count from 1 and wrap to 10001).
std::uint32_t peekNextFileId();
void setNextFileIdForTest(std::uint32_t counter);

// ---- pack slots (consulted before the disk; loaded at start-up, then only read)

constexpr int kPackSlots = 3;
void createPackSlots();
bool loadPackFile(int slot, const char* path);
bool loadPackFileToMemory(int slot, const char* path);
bool hasPackFiles();
std::uint32_t findPackedFileSize(const char* path);
// mode 1: a fresh copy from the main heap that the caller frees; 0: memory of the pack.
void* getPackedFileData(const char* path, std::uint32_t* size, int* mode);
void listPackedFiles(const char* pattern, std::vector<std::string>& list);
// Appends the names of the packed entries under a folder taken relative to "ROOT:" (a folder
// that names an alias is taken as it is), from every loaded slot in slot order; the list is
// left as it was when no slot holds such entries.
void listRootFolder(const char* folder, std::vector<std::string>& list);
void unloadPackFiles();
// The heap whole packs are read into by loadPackFileToMemory (the framework's growable heap);
// without one, or when it has no room, packs open in directory mode.
void setPackMemoryHeap(mgfx::IMemoryAllocator* heap);

// ---- downloadable-content provider (only the do-nothing provider exists)

class IVNFileDLC {
public:
    virtual int count() = 0;
    virtual int count(int key) = 0;
    virtual bool has(int key) = 0;
    virtual bool isInstalled(int key) = 0;
    virtual bool has(int key, int item) = 0;
    virtual bool isInstalled(int key, int item) = 0;
    virtual ~IVNFileDLC() = default;
};

class VNFileDummyDLC : public IVNFileDLC {
public:
    int count() override { return 0; }
    int count(int) override { return 0; }
    bool has(int) override { return false; }
    bool isInstalled(int) override { return false; }
    bool has(int, int) override { return false; }
    bool isInstalled(int, int) override { return false; }
};

// Null restores the dummy.
void setFileDLCProvider(IVNFileDLC* provider);
IVNFileDLC* getFileDLCProvider();

}  // namespace vantor
