// Tests of the disc cache: the cache file, entries and extents, copy jobs, and reads of a
// CD-ROM file mirrored through a real file system.
#include "system/fs/disc_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "system/fs/file_system.h"
#include "system/mgfx/system.h"
#include "testing/platform_hooks.h"

namespace mgfx {
namespace {

constexpr std::uint64_t kUnit = CFileDiscCache::kUnitBytes;
constexpr int kCdRom = 0;
constexpr int kLocal = 1;

// A host folder under the system's temporary folder, removed with its contents; native() is
// its "Z:\..." form.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "z64-disc-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) m_host = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!m_host.empty()) std::filesystem::remove_all(m_host, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& host() const { return m_host; }
    std::string native() const {
        std::string path = "Z:" + m_host;
        for (char& c : path) c = c == '/' ? '\\' : c;
        return path;
    }
    std::string file(const std::string& name) const { return m_host + "/" + name; }

private:
    std::string m_host;
};

std::vector<unsigned char> discPattern(std::size_t length, unsigned seed) {
    std::vector<unsigned char> bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<unsigned char>((i * 131 + i / 251 + seed * 17) & 0xFF);
    }
    return bytes;
}

void writeHostFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Overwrites bytes in place (the file keeps its identity, as a changed disc would).
void overwriteHostFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> readHostFile(const std::string& path, std::uint64_t offset,
                                        std::uint64_t length) {
    std::vector<unsigned char> bytes(length);
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// A file as a device worker describes it to the cache, with its bytes.
struct FakeFile {
    FakeFile(std::string name, std::size_t size, FileHandle id, int device = kCdRom)
        : key(std::move(name)), bytes(discPattern(size, static_cast<unsigned>(id))) {
        source.key = key.c_str();
        source.regionStart = 0;
        source.fileSize = size;
        source.isRegion = false;
        source.isPlainFile = true;
        source.deviceIndex = device;
        source.handle = id;
        source.waitEvent = win32::CreateEventA(win32::FALSE, win32::FALSE, nullptr);
    }
    ~FakeFile() { win32::CloseHandle(source.waitEvent); }
    FakeFile(const FakeFile&) = delete;
    FakeFile& operator=(const FakeFile&) = delete;

    std::string key;
    std::vector<unsigned char> bytes;
    S_DISC_CACHE_SOURCE source{};
};

// A system object whose file system has the CD-ROM and local devices and a disc cache; the
// folder 'cd' is drive Q: (a CD-ROM) mounted as "cd:", the folder 'local' is mounted as "hd:".
class DiscCacheTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (system != nullptr) {
            fs->closeDiscCache();
            system->release();
        }
        win32::setDrive('Q', nullptr, win32::DRIVE_UNKNOWN);
        win32::setFileFaultHook(nullptr);
    }

    void start(int entries, std::uint64_t cacheUnits) {
        ASSERT_FALSE(cd.host().empty());
        ASSERT_FALSE(local.host().empty());
        win32::setDrive('Q', cd.host().c_str(), win32::DRIVE_CDROM);
        S_SYSTEM_CONFIG config{};
        config.fileSystem = {
            FS_FLAG_CDROM | FS_FLAG_LOCAL | FS_FLAG_DISC_CACHE, 8, 3, 0, 0, entries};
        system = createSystemInBlock(block.data(), block.size(), &config);
        ASSERT_NE(system, nullptr);
        fs = system->getFileSystem();
        ASSERT_NE(fs, nullptr);
        cache = fs->discCache();
        ASSERT_NE(cache, nullptr);
        ASSERT_EQ(fs->mount("Q:", "cd:"), 0);
        ASSERT_EQ(fs->mount(local.native().c_str(), "hd:"), 0);
        ASSERT_EQ(fs->openDiscCache("hd:/disc.bin", cacheUnits * kUnit), 0);
        ASSERT_EQ(cache->cacheDeviceIndex(), kLocal);
    }

    // Offers a chunk of the file as the worker would, then waits for its copy.
    void feed(FakeFile& file, std::uint64_t offset, std::uint64_t length, bool written = false) {
        cache->record(file.source, offset, file.bytes.data() + offset, length, written);
        cache->waitForJobs(file.source.handle);
    }
    std::uint64_t held(FakeFile& file) { return cache->query(file.source, false); }
    // The first unit of the file's extent, or -1 when nothing is held.
    std::int64_t unitOf(FakeFile& file) {
        S_DISC_CACHE_READ where{};
        if (!cache->mapRead(file.source, 0, 1, &where)) return -1;
        cache->endRead();
        return static_cast<std::int64_t>(where.position / kUnit);
    }
    // The held bytes as the cache file stores them.
    std::vector<unsigned char> cachedBytes(FakeFile& file) {
        S_DISC_CACHE_READ where{};
        if (!cache->mapRead(file.source, 0, file.bytes.size(), &where)) return {};
        cache->endRead();
        return readHostFile(local.file("disc.bin"), where.position, where.length);
    }
    std::vector<unsigned char> prefix(const FakeFile& file, std::uint64_t length) {
        return {file.bytes.begin(), file.bytes.begin() + static_cast<std::ptrdiff_t>(length)};
    }

    z64test::InstantSleep sleep;
    TempFolder cd;
    TempFolder local;
    std::vector<unsigned char> block = std::vector<unsigned char>(4 << 20);
    CDX9System* system = nullptr;
    CFileSystem* fs = nullptr;
    CFileDiscCache* cache = nullptr;
};

// ---- the cache file

TEST_F(DiscCacheTest, OpenAndCloseTheCacheFile) {
    start(4, 4);
    const std::string path = local.file("disc.bin");
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(cache->isActive());
    EXPECT_EQ(fs->openDiscCache("hd:/other.bin", 4 * kUnit), FS_ERR_ALREADY_OPEN);

    FakeFile file("cd:/a.bin", 1000, 11);
    feed(file, 0, 1000);
    EXPECT_EQ(held(file), 1000u);

    EXPECT_EQ(fs->closeDiscCache(), 0);
    EXPECT_FALSE(cache->isActive());
    EXPECT_EQ(cache->cacheDeviceIndex(), -1);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(fs->closeDiscCache(), FS_ERR_NOT_OPEN);
    EXPECT_EQ(held(file), 0u);

    struct Case {
        const char* path;
        std::uint64_t size;
        int result;
    };
    const Case cases[] = {
        {"hd:/disc.bin", kUnit - 1, FS_ERR_INVALID_ARGUMENT},
        {"hd:/disc.bin", std::uint64_t{1} << 46, FS_ERR_INVALID_ARGUMENT},
        {"hd:/disc.bin", 0, FS_ERR_INVALID_ARGUMENT},
        {"cd:/disc.bin", 4 * kUnit, FS_ERR_NOT_WRITABLE},  // the CD-ROM device takes no writes
        {"nowhere:/disc.bin", 4 * kUnit, FS_ERR_BAD_PATH},
        {"hd:/disc.bin", 3 * kUnit + 100, 0},  // the remainder is dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.size));
        EXPECT_EQ(fs->openDiscCache(c.path, c.size), c.result);
    }
    // A reopened cache starts empty and uses the whole units only.
    EXPECT_EQ(held(file), 0u);
    FakeFile big("cd:/big.bin", 3 * kUnit, 12);
    feed(big, 0, 3 * kUnit);
    EXPECT_EQ(held(big), 3 * kUnit);
    FakeFile tooBig("cd:/huge.bin", 3 * kUnit + 1, 13);
    feed(tooBig, 0, 1000);
    EXPECT_EQ(held(tooBig), 0u);
    EXPECT_EQ(held(big), 3 * kUnit);  // nothing was evicted for a file that cannot fit
}

TEST_F(DiscCacheTest, OperationsWithoutAnActiveCache) {
    win32::setDrive('Q', cd.host().c_str(), win32::DRIVE_CDROM);
    S_SYSTEM_CONFIG config{};
    config.fileSystem = {FS_FLAG_CDROM | FS_FLAG_LOCAL, 4, 2, 0, 0, 0};
    system = createSystemInBlock(block.data(), block.size(), &config);
    ASSERT_NE(system, nullptr);
    fs = system->getFileSystem();
    ASSERT_EQ(fs->discCache(), nullptr);
    ASSERT_EQ(fs->mount(local.native().c_str(), "hd:"), 0);
    std::uint64_t heldBytes = 99;
    EXPECT_EQ(fs->openDiscCache("hd:/disc.bin", 4 * kUnit), FS_ERR_NOT_INITIALISED);
    EXPECT_EQ(fs->closeDiscCache(), FS_ERR_NOT_INITIALISED);
    EXPECT_EQ(fs->queryDiscCache("hd:/a.bin", &heldBytes, false), FS_ERR_NOT_INITIALISED);
    EXPECT_FALSE(std::filesystem::exists(local.file("disc.bin")));

    // Enabled but without a cache file: nothing is held or recorded.
    CFileDiscCache idle;
    std::vector<unsigned char> memory(CFileDiscCache::requiredMemory(2));
    idle.setup(fs, 2, memory.data());
    EXPECT_TRUE(idle.isEnabled());
    EXPECT_FALSE(idle.isActive());
    FakeFile file("cd:/a.bin", 100, 1);
    idle.record(file.source, 0, file.bytes.data(), 100, false);
    idle.waitForJobs(file.source.handle);
    EXPECT_EQ(idle.query(file.source, true), 0u);
    EXPECT_FALSE(idle.holdsData(file.source, 0));
    EXPECT_EQ(idle.close(), FS_ERR_NOT_OPEN);
    idle.shutdown();
    EXPECT_FALSE(idle.isEnabled());
}

// ---- chunks, held bytes and copy jobs

TEST_F(DiscCacheTest, ChunksGrowTheHeldPrefix) {
    start(4, 8);
    FakeFile file("cd:/data.bin", 100000, 21);
    struct Step {
        std::uint64_t offset, length;
        bool written;
        std::uint64_t heldAfter;
    };
    const Step steps[] = {
        {40000, 1000, false, 0},       // an unknown file starts only at offset 0
        {0, 40000, false, 40000},      // creates the entry and copies the chunk
        {40000, 30000, false, 70000},  // continues the prefix
        {0, 10000, false, 70000},      // within the held bytes: nothing to copy
        {80000, 5000, false, 70000},   // starts beyond the held bytes
        {60000, 30000, false, 90000},  // only its part beyond the held bytes is copied
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.offset);
        feed(file, step.offset, step.length, step.written);
        EXPECT_EQ(held(file), step.heldAfter);
        EXPECT_EQ(cachedBytes(file), prefix(file, step.heldAfter));
    }
    EXPECT_TRUE(cache->holdsData(file.source, 89999));
    EXPECT_FALSE(cache->holdsData(file.source, 90000));

    // A written chunk cuts the prefix back to its offset and is copied.
    for (std::size_t i = 10000; i < 15000; ++i) file.bytes[i] ^= 0x5A;
    feed(file, 10000, 5000, true);
    EXPECT_EQ(held(file), 15000u);
    EXPECT_EQ(cachedBytes(file), prefix(file, 15000));

    // mapRead cuts the length to the held bytes and places it in the file's extent.
    S_DISC_CACHE_READ where{};
    ASSERT_TRUE(cache->mapRead(file.source, 14000, 5000, &where));
    cache->endRead();
    EXPECT_EQ(where.position % kUnit, 14000u);
    EXPECT_EQ(where.length, 1000u);
    EXPECT_FALSE(cache->mapRead(file.source, 15000, 10, &where));
}

TEST_F(DiscCacheTest, SourcesThatAreNotMirrored) {
    start(8, 16);
    FakeFile onCacheDevice("hd:/local.bin", 1000, 31, kLocal);
    FakeFile listing("cd:/list", 1000, 32);
    listing.source.isPlainFile = false;
    FakeFile noEvent("cd:/e.bin", 1000, 33);
    win32::CloseHandle(noEvent.source.waitEvent);
    noEvent.source.waitEvent = nullptr;
    FakeFile* ignored[] = {&onCacheDevice, &listing, &noEvent};
    for (FakeFile* file : ignored) {
        SCOPED_TRACE(file->key);
        feed(*file, 0, 1000);
        EXPECT_EQ(held(*file), 0u);
    }

    // The same file by size and region: each view has its own entry.
    FakeFile whole("cd:/pack.bin", 200000, 34);
    FakeFile region("cd:/pack.bin", 50000, 35);
    region.source.isRegion = true;
    region.source.regionStart = 100000;
    feed(whole, 0, 3000);
    EXPECT_EQ(held(region), 0u);
    feed(region, 0, 2000);
    EXPECT_EQ(held(whole), 3000u);
    EXPECT_EQ(held(region), 2000u);
    FakeFile resized("cd:/pack.bin", 200001, 36);
    EXPECT_EQ(held(resized), 0u);
    // A query without a size (by path) finds the plain file under any size.
    resized.source.fileSize = 0;
    EXPECT_EQ(held(resized), 3000u);
}

// A copy whose write fails drops its entry and wakes its waiters.
TEST_F(DiscCacheTest, FailedCopyDropsTheEntry) {
    start(4, 8);
    FakeFile first("cd:/a.bin", 5000, 41);
    feed(first, 0, 5000);
    ASSERT_EQ(held(first), 5000u);

    win32::setFileFaultHook([](bool write, win32::HANDLE, win32::DWORD, win32::DWORD* allow) {
        *allow = 0;
        return write ? win32::ERROR_DISK_FULL : win32::ERROR_SUCCESS;
    });
    FakeFile failing("cd:/b.bin", 5000, 42);
    feed(failing, 0, 5000);  // returns: the waiter is woken
    EXPECT_EQ(held(failing), 0u);
    EXPECT_FALSE(cache->holdsData(failing.source, 0));
    EXPECT_EQ(held(first), 5000u);
    // Each failure gives its record back: more files than records all come back empty.
    for (FileHandle id = 50; id < 60; ++id) {
        FakeFile next("cd:/n" + std::to_string(id), 3000, id);
        feed(next, 0, 3000);
        EXPECT_EQ(held(next), 0u);
    }
    EXPECT_EQ(held(first), 5000u);
    win32::setFileFaultHook(nullptr);
}

// Writes into the cache file stop in the fault hook until the test lets them go.
struct HeldWrites {
    HeldWrites() {
        win32::ResetEvent(started);
        win32::ResetEvent(release);
        win32::setFileFaultHook(&hook);
    }
    ~HeldWrites() { win32::setFileFaultHook(nullptr); }
    HeldWrites(const HeldWrites&) = delete;
    HeldWrites& operator=(const HeldWrites&) = delete;
    static win32::DWORD hook(bool write, win32::HANDLE, win32::DWORD, win32::DWORD*) {
        if (write) {
            win32::SetEvent(started);
            win32::WaitForSingleObject(release, win32::INFINITE);
        }
        return win32::ERROR_SUCCESS;
    }
    static inline win32::HANDLE started = win32::CreateEventA(win32::FALSE, win32::FALSE, nullptr);
    static inline win32::HANDLE release = win32::CreateEventA(win32::FALSE, win32::FALSE, nullptr);
};

TEST_F(DiscCacheTest, ChangesWhileACopyIsBeingWritten) {
    start(4, 8);
    {
        HeldWrites writes;
        FakeFile a("cd:/a.bin", 2 * kUnit, 1);
        cache->record(a.source, 0, a.bytes.data(), 1000, false);
        win32::WaitForSingleObject(HeldWrites::started, win32::INFINITE);
        EXPECT_EQ(cache->query(a.source, false), 0u);  // held once the copy is written
        EXPECT_FALSE(cache->holdsData(a.source, 0));
        cache->dropFile("cd:/a.bin");
        std::thread waiter([&] { cache->waitForJobs(a.source.handle); });
        win32::SetEvent(HeldWrites::release);
        waiter.join();
        EXPECT_EQ(held(a), 0u);  // dropped while copied: its extent went back
    }
    FakeFile whole("cd:/whole.bin", 8 * kUnit, 2);
    feed(whole, 0, 1000);
    EXPECT_EQ(unitOf(whole), 0);

    // A chunk that finds its entry's copy pending waits for it and continues the prefix.
    {
        HeldWrites writes;
        FakeFile first("cd:/b.bin", 60000, 3);
        FakeFile second("cd:/b.bin", 60000, 4);
        second.bytes = first.bytes;
        cache->record(first.source, 0, first.bytes.data(), 40000, false);
        win32::WaitForSingleObject(HeldWrites::started, win32::INFINITE);
        std::thread next([&] { feed(second, 40000, 20000); });
        win32::setFileFaultHook(nullptr);
        win32::SetEvent(HeldWrites::release);
        next.join();
        cache->waitForJobs(first.source.handle);
        EXPECT_EQ(held(first), 60000u);
        EXPECT_EQ(cachedBytes(first), first.bytes);
    }

    // Closing waits for the copy being written, then deletes the cache file.
    {
        HeldWrites writes;
        FakeFile c("cd:/c.bin", 1000, 5);
        cache->record(c.source, 0, c.bytes.data(), 1000, false);
        win32::WaitForSingleObject(HeldWrites::started, win32::INFINITE);
        int closed = 1;
        std::thread closer([&] { closed = fs->closeDiscCache(); });
        std::thread waiter([&] { cache->waitForJobs(c.source.handle); });
        win32::SetEvent(HeldWrites::release);
        closer.join();
        waiter.join();
        EXPECT_EQ(closed, 0);
        EXPECT_FALSE(std::filesystem::exists(local.file("disc.bin")));
        EXPECT_EQ(held(c), 0u);
    }
}

// ---- extents and eviction

TEST_F(DiscCacheTest, ExtentsAreTakenInUnitOrderAndEvictedLeastRecentlyUsedFirst) {
    start(8, 8);
    FakeFile a("cd:/a.bin", 2 * kUnit, 1);
    FakeFile b("cd:/b.bin", 2 * kUnit + 1, 2);  // 3 units
    FakeFile c("cd:/c.bin", 3 * kUnit, 3);
    for (FakeFile* file : {&a, &b, &c}) feed(*file, 0, 1000);
    EXPECT_EQ(unitOf(a), 0);
    EXPECT_EQ(unitOf(b), 2);
    EXPECT_EQ(unitOf(c), 5);

    // Used order now c, b, a; touching a leaves b least recently used, then c.
    EXPECT_EQ(cache->query(a.source, true), 1000u);
    FakeFile d("cd:/d.bin", 4 * kUnit, 4);
    feed(d, 0, 2000);
    // b alone (3 units) is too small; c joins it: 6 units from unit 2, d takes 4 of them.
    EXPECT_EQ(unitOf(d), 2);
    EXPECT_EQ(held(b), 0u);
    EXPECT_EQ(held(c), 0u);
    EXPECT_EQ(held(a), 1000u);
    EXPECT_EQ(cachedBytes(a), prefix(a, 1000));
    EXPECT_EQ(cachedBytes(d), prefix(d, 2000));

    // The remainder (units 6-7) is free: a 2-unit file goes there without evicting.
    FakeFile e("cd:/e.bin", kUnit + 1, 5);
    feed(e, 0, 1000);
    EXPECT_EQ(unitOf(e), 6);
    EXPECT_EQ(held(a), 1000u);
    EXPECT_EQ(held(d), 2000u);
}

TEST_F(DiscCacheTest, DroppedExtentsMergeWithTheirNeighbours) {
    start(8, 8);
    FakeFile a("cd:/a.bin", 2 * kUnit, 1);
    FakeFile b("cd:/b.bin", 3 * kUnit, 2);
    FakeFile c("cd:/c.bin", 3 * kUnit, 3);
    for (FakeFile* file : {&a, &b, &c}) feed(*file, 0, 1000);
    cache->dropFile("cd:/b.bin");  // units 2-4
    cache->dropFile("cd:/a.bin");  // units 0-1, merged with the following 2-4
    EXPECT_EQ(held(a), 0u);
    FakeFile f("cd:/f.bin", 5 * kUnit, 6);
    feed(f, 0, 1000);
    EXPECT_EQ(unitOf(f), 0);
    EXPECT_EQ(held(c), 1000u);  // no eviction was needed

    // c (5-7) merges with the preceding f (0-4): 8 units.
    cache->dropFile("cd:/f.bin");
    cache->dropFile("cd:/c.bin");
    FakeFile g("cd:/g.bin", 8 * kUnit, 7);
    feed(g, 0, 1000);
    EXPECT_EQ(unitOf(g), 0);
}

TEST_F(DiscCacheTest, DropPrefixRemovesOneMountsEntries) {
    start(8, 8);
    FakeFile a("cd:/a.bin", 1000, 1);
    FakeFile b("cdx:/b.bin", 1000, 2);
    FakeFile c("cd:/sub/c.bin", 1000, 3);
    for (FakeFile* file : {&a, &b, &c}) feed(*file, 0, 1000);
    cache->dropPrefix("cd:");
    EXPECT_EQ(held(a), 0u);
    EXPECT_EQ(held(b), 1000u);
    EXPECT_EQ(held(c), 0u);
}

TEST_F(DiscCacheTest, EntryRecordsLimitTheEntries) {
    start(1, 8);  // one record: the whole file or one entry
    FakeFile a("cd:/a.bin", 1000, 1);
    FakeFile b("cd:/b.bin", 1000, 2);
    feed(a, 0, 1000);
    EXPECT_EQ(held(a), 1000u);
    feed(b, 0, 1000);
    EXPECT_EQ(held(a), 0u);
    EXPECT_EQ(held(b), 1000u);
    EXPECT_EQ(unitOf(b), 0);
    // Shut down with the cache file still open: the records simply go.
    EXPECT_EQ(system->release(), 0);
    system = nullptr;
}

// ---- through the file system: a CD-ROM drive mirrored into a cache file on the local drive

class MirroredReadTest : public DiscCacheTest {
protected:
    std::vector<unsigned char> put(const std::string& name, std::size_t size, unsigned seed) {
        std::vector<unsigned char> bytes = discPattern(size, seed);
        writeHostFile(cd.file(name), bytes);
        return bytes;
    }
    FileHandle openMirrored(const char* path, std::uint32_t flags = FS_OPEN_DISC_CACHE) {
        FileHandle handle = 0;
        EXPECT_EQ(fs->open(path, FS_OPEN_READ | flags, 2, &handle, 0, false), 0) << path;
        return handle;
    }
    std::vector<unsigned char> readAt(FileHandle handle, std::uint64_t offset, std::size_t size) {
        std::vector<unsigned char> bytes(size);
        std::uint64_t count = 0;
        EXPECT_EQ(fs->readAt(handle, offset, bytes.data(), size, &count, false), 0);
        bytes.resize(static_cast<std::size_t>(count));
        return bytes;
    }
    std::uint64_t heldOf(const char* path, bool touch = false) {
        std::uint64_t bytes = 99;
        EXPECT_EQ(fs->queryDiscCache(path, &bytes, touch), 0) << path;
        return bytes;
    }
    static std::vector<unsigned char> slice(const std::vector<unsigned char>& bytes,
                                            std::size_t offset, std::size_t size) {
        return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                bytes.begin() + static_cast<std::ptrdiff_t>(offset + size)};
    }
};

TEST_F(MirroredReadTest, ReadsFromTheStartAreMirroredAndServedFromTheCacheFile) {
    start(8, 32);
    const std::vector<unsigned char> original = put("data.bin", 600000, 1);
    FileHandle handle = openMirrored("cd:/data.bin");
    // Two CD-ROM chunks (256 KiB, then the rest): two copy jobs, one after the other.
    EXPECT_EQ(readAt(handle, 0, 300000), slice(original, 0, 300000));
    EXPECT_EQ(heldOf("cd:/data.bin"), 300000u);
    std::uint64_t byHandle = 0;
    EXPECT_EQ(fs->queryDiscCacheByHandle(handle, &byHandle, false), 0);
    EXPECT_EQ(byHandle, 300000u);

    // The disc changes behind the cache: what is held is served as it was copied.
    const std::vector<unsigned char> changed = discPattern(600000, 2);
    overwriteHostFile(cd.file("data.bin"), changed);
    EXPECT_EQ(readAt(handle, 0, 50000), slice(original, 0, 50000));
    EXPECT_EQ(readAt(handle, 400000, 50000), slice(changed, 400000, 50000));
    EXPECT_EQ(heldOf("cd:/data.bin"), 300000u);  // a read beyond the held bytes is not copied

    // Across the end of the held bytes: the cache file, then the disc, which extends the copy.
    std::vector<unsigned char> across = slice(original, 290000, 10000);
    const std::vector<unsigned char> fromDisc = slice(changed, 300000, 10000);
    across.insert(across.end(), fromDisc.begin(), fromDisc.end());
    EXPECT_EQ(readAt(handle, 290000, 20000), across);
    EXPECT_EQ(heldOf("cd:/data.bin"), 310000u);

    // A second handle on the same file reads the copy as well.
    FileHandle second = openMirrored("cd:/data.bin");
    EXPECT_EQ(readAt(second, 0, 1000), slice(original, 0, 1000));
    EXPECT_EQ(fs->close(&second, false), 0);
    EXPECT_EQ(fs->close(&handle, false), 0);

    // Unmounting drops the mount's entries: a mount of another disc under the name starts empty.
    EXPECT_EQ(fs->unmount("cd:"), 0);
    ASSERT_EQ(fs->mount("Q:", "cd:"), 0);
    EXPECT_EQ(heldOf("cd:/data.bin"), 0u);
}

TEST_F(MirroredReadTest, ReadsThatAreNotMirrored) {
    start(8, 32);
    const std::vector<unsigned char> late = put("late.bin", 100000, 3);
    const std::vector<unsigned char> plain = put("plain.bin", 100000, 4);
    const std::vector<unsigned char> onHd = discPattern(100000, 5);
    writeHostFile(local.file("local.bin"), onHd);

    FileHandle handle = openMirrored("cd:/late.bin");
    EXPECT_EQ(readAt(handle, 50000, 10000), slice(late, 50000, 10000));
    EXPECT_EQ(heldOf("cd:/late.bin"), 0u);  // the first read did not start at 0
    EXPECT_EQ(readAt(handle, 0, 20000), slice(late, 0, 20000));
    EXPECT_EQ(heldOf("cd:/late.bin"), 20000u);  // a later read from 0 is
    EXPECT_EQ(fs->close(&handle, false), 0);

    handle = openMirrored("cd:/plain.bin", 0);
    EXPECT_EQ(readAt(handle, 0, 20000), slice(plain, 0, 20000));
    EXPECT_EQ(heldOf("cd:/plain.bin"), 0u);  // opened without the mirroring flag
    EXPECT_EQ(fs->close(&handle, false), 0);

    handle = openMirrored("hd:/local.bin");
    EXPECT_EQ(readAt(handle, 0, 20000), slice(onHd, 0, 20000));
    EXPECT_EQ(heldOf("hd:/local.bin"), 0u);  // on the cache file's own device
    std::uint64_t byHandle = 99;
    EXPECT_EQ(fs->queryDiscCacheByHandle(handle, &byHandle, false), 0);
    EXPECT_EQ(byHandle, 0u);
    EXPECT_EQ(fs->close(&handle, false), 0);
    EXPECT_EQ(fs->queryDiscCacheByHandle(handle, &byHandle, false), FS_ERR_INVALID_HANDLE);
    EXPECT_EQ(fs->queryDiscCache("nowhere:/x.bin", &byHandle, false), FS_ERR_BAD_PATH);
}

TEST_F(MirroredReadTest, FullCacheEvictsTheLeastRecentlyUsedFile) {
    start(8, 4);
    const char* const paths[] = {"cd:/a.bin", "cd:/b.bin", "cd:/c.bin"};
    std::vector<std::vector<unsigned char>> files;
    for (unsigned i = 0; i < 3; ++i) files.push_back(put(paths[i] + 4, 60000, 10 + i));  // 2 units
    for (int i = 0; i < 2; ++i) {
        FileHandle handle = openMirrored(paths[i]);
        EXPECT_EQ(readAt(handle, 0, 60000), files[static_cast<std::size_t>(i)]);
        EXPECT_EQ(fs->close(&handle, false), 0);
    }
    EXPECT_EQ(heldOf("cd:/a.bin", true), 60000u);  // a becomes the most recently used
    FileHandle handle = openMirrored(paths[2]);
    EXPECT_EQ(readAt(handle, 0, 60000), files[2]);
    EXPECT_EQ(fs->close(&handle, false), 0);
    EXPECT_EQ(heldOf("cd:/a.bin"), 60000u);
    EXPECT_EQ(heldOf("cd:/b.bin"), 0u);
    EXPECT_EQ(heldOf("cd:/c.bin"), 60000u);
}

}  // namespace
}  // namespace mgfx
