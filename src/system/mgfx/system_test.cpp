// Tests of the system object: creation, start-up with and without a file system, shut-down,
// timer, lock hook and service chain.
#include "system/mgfx/system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/cpu/cpu.h"
#include "system/fs/file_system.h"
#include "system/mgfx/system_test_support.h"
#include "testing/platform_hooks.h"

namespace mgfx {
namespace {

// Exercises the process-wide system object: how it is created in a raw block or through an
// allocator, what it reports, and how it goes away. The tests that start one check it and then
// release every reference they took, because getSystem and getLockHook are shared state that would
// carry over into the next test. The config flags choose the start-up path: 0 gives a system
// without a file system, while 0x20007 and 0x30007 start one with it. The refusal tests check that
// a failed creation leaves neither a system nor used memory behind.
S_SYSTEM_CONFIG configWithFlags(std::int32_t flags) {
    S_SYSTEM_CONFIG config = defaultSystemConfig();
    config.fileSystem.flags = flags;
    return config;
}

class SystemTest : public ::testing::Test {
protected:
    // Runs after each test body, so a reference left over shows up here as a non-null system.
    // Otherwise the next creation would hand back that same object instead of building a new one.
    void TearDown() override {
        EXPECT_EQ(getSystem(), nullptr);
        EXPECT_EQ(getLockHook(), nullptr);
    }
    // The system object and its allocator live inside these 1 << 20 = 1,048,576 bytes, so the
    // block has to outlast the final release. As a fixture member it lasts until after TearDown.
    std::vector<unsigned char> block = std::vector<unsigned char>(1 << 20);
};

// Records the order in which the chain is released.
class RecordingService : public CSystemService {
public:
    RecordingService(std::vector<int>* log, int id) : log_(log), id_(id) {}
    // Logs its id and frees nothing, so the services can be locals of the test.
    void release() override { log_->push_back(id_); }

private:
    // Borrowed from the test; it is written when the system goes away, so it must live at least
    // that long.
    std::vector<int>* log_;
    int id_;
};

TEST_F(SystemTest, DefaultConfiguration) {
    const S_SYSTEM_CONFIG config = defaultSystemConfig();
    // 0x20007 is 0x20000 plus the low bits 1, 2 and 4. FailedFileSystemLeavesNoSystem shows that
    // 0x20000 alone is refused.
    EXPECT_EQ(config.fileSystem.flags, 0x20007);
    EXPECT_EQ(config.fileSystem.handleCount, 5);
    EXPECT_EQ(config.fileSystem.mountCount, 0);
    EXPECT_EQ(config.fileSystem.workerPriority, 1);
    EXPECT_EQ(config.fileSystem.blockCacheBytes, 0);
    EXPECT_EQ(config.fileSystem.discCacheEntries, 0);
    EXPECT_EQ(config.existing, nullptr);
}

TEST_F(SystemTest, SecondCreationAddsAReferenceAndShutDownWaitsForTheLast) {
    const S_SYSTEM_CONFIG config = configWithFlags(0);
    CDX9System* first = createSystemInBlock(block.data(), block.size(), &config);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(getSystem(), first);
    EXPECT_EQ(first->getFileSystem(), nullptr);
    EXPECT_EQ(getLockHook(), &lockHook);
    // Placed at the end of the block; the bytes in front are its allocator's.
    EXPECT_LE(reinterpret_cast<unsigned char*>(first) + sizeof(CDX9System),
              block.data() + block.size());
    // Together with the check above, this allows at most 15 unused bytes between the object's end
    // and the block's end.
    EXPECT_GT(reinterpret_cast<unsigned char*>(first) + sizeof(CDX9System) + 16,
              block.data() + block.size());
    EXPECT_TRUE(first->getAllocator()->isThreadSafe());
    // Beyond the object itself, fewer than 256 bytes of the block may be missing from the
    // capacity.
    EXPECT_GT(first->getAllocator()->getCapacity(), block.size() - sizeof(CDX9System) - 256);

    std::vector<int> released;
    RecordingService a(&released, 1);
    RecordingService b(&released, 2);
    RecordingService c(&released, 3);
    // addService returns the service added before, or null for the first one. The chain is
    // released newest first, hence 3, 2, 1 at the end.
    EXPECT_EQ(first->addService(&a), nullptr);
    EXPECT_EQ(first->addService(&b), &a);
    EXPECT_EQ(first->addService(&c), &b);

    std::vector<unsigned char> other(1 << 16);
    // While a system exists, the offered block is passed over and the existing object comes back,
    // its count going from 1 to 2.
    CDX9System* second = createSystemInBlock(other.data(), other.size(), &config);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->getRefCount(), 2);
    EXPECT_EQ(createSystem(nullptr, &config), first);  // an existing system needs no allocator
    // createSystem took a reference too, so the count stands at 3. Each release returns what is
    // left: 2, 1, then 0.
    EXPECT_EQ(first->release(), 2);
    EXPECT_EQ(first->release(), 1);
    // With one reference left nothing has been torn down: the services are unreleased and the
    // global pointer still stands.
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(getSystem(), first);
    EXPECT_EQ(first->release(), 0);
    EXPECT_EQ(released, (std::vector<int>{3, 2, 1}));
}

TEST_F(SystemTest, ProcessorAndCounterFlags) {
    const S_SYSTEM_CONFIG config = configWithFlags(0);
    CDX9System* system = createSystemInBlock(block.data(), block.size(), &config);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->hasIdentification(), cpu::hasIdentification());
    // Bit 4 (0x10) of EDX in CPUID leaf 1 reports the time-stamp counter. The support check comes
    // first, since the leaf means nothing on a processor without the instruction.
    const bool tsc = cpu::hasIdentification() && (cpu::identify(1, 0).edx & 0x10) != 0;
    EXPECT_EQ(system->hasTimeStampCounter(), tsc);
    EXPECT_EQ(system->hasHighResolutionCounter(), tsc);  // the default clock has a counter
    // Without a time-stamp counter the system falls back to 1000 ticks a second, even though the
    // clock offers a counter.
    EXPECT_EQ(system->getCounterFrequency(), tsc ? 10'000'000 : 1000);
    system->release();
}

TEST_F(SystemTest, TimerTicksComeFromTheHighResolutionCounter) {
    // Set up before the system is created, so its frequency of 1,000,000 is already there for the
    // system to report.
    z64test::ManualClock clock(1'000'000);
    clock.set(123'456'789);
    const S_SYSTEM_CONFIG config = configWithFlags(0);
    CDX9System* system = createSystemInBlock(block.data(), block.size(), &config);
    ASSERT_NE(system, nullptr);
    // On such a processor the system does not use the clock's counter and the values below would
    // not hold. The release has to come first, because GTEST_SKIP returns from the test.
    if (!system->hasTimeStampCounter()) {
        system->release();
        GTEST_SKIP() << "no time-stamp counter";
    }
    EXPECT_TRUE(system->hasHighResolutionCounter());
    EXPECT_EQ(system->getCounterFrequency(), 1'000'000);
    // Ticks are the raw counter value, neither scaled by the frequency nor counted from start-up,
    // so advancing the clock by 5 adds exactly 5.
    EXPECT_EQ(getTimerTicks(), 123'456'789);
    clock.advance(5);
    EXPECT_EQ(getTimerTicks(), 123'456'794);
    system->release();
}

TEST_F(SystemTest, WithoutACounterTicksAreMilliseconds) {
    z64test::ManualClock clock(0);  // frequency 0: no high-resolution counter; ticks are ms
    clock.set(4'000);
    const S_SYSTEM_CONFIG config = configWithFlags(0);
    CDX9System* system = createSystemInBlock(block.data(), block.size(), &config);
    ASSERT_NE(system, nullptr);
    EXPECT_FALSE(system->hasHighResolutionCounter());
    EXPECT_EQ(system->getCounterFrequency(), 1000);
    EXPECT_EQ(getTimerTicks(), 4'000);
    clock.set(0x80000005LL);  // a 32-bit count, widened with its sign
    // 0x80000005 is 2,147,483,653; read as a signed 32-bit value it is that minus 4,294,967,296,
    // which gives -2,147,483,643.
    EXPECT_EQ(getTimerTicks(), -0x7FFFFFFBLL);
    system->release();
}

TEST_F(SystemTest, FileSystemStartsInTheCurrentDirectory) {
    const S_SYSTEM_CONFIG config = configWithFlags(0x20007);
    CDX9System* system = createSystemInBlock(block.data(), block.size(), &config);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->getFileSystem(), nullptr);
    char cwd[260];
    ASSERT_GT(win32::GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
    std::string expected = cwd;
    // The native path comes with backslashes, so they are turned round before the comparison.
    for (char& c : expected) c = c == '\\' ? '/' : c;
    char current[CFileSystem::kPathBytes];
    ASSERT_GT(system->getFileSystem()->getCurrentDirectory(current, sizeof current), 0);
    EXPECT_EQ(current, expected);
    // At least the file system's stated requirement must be charged to the system tag; other
    // system memory may carry the same tag, so the check is not for equality.
    EXPECT_GE(system->getAllocator()->getTagUsedSize(ALLOC_TAG_SYSTEM),
              CFileSystem::getRequiredMemory(&config.fileSystem));
    system->release();
}

// Makes the process's current directory a fresh folder for the scope.
class CurrentDirectory {
public:
    // The old directory is saved before the move, as it could not be read back afterwards. The
    // process id in the folder name keeps test processes running at the same time apart.
    explicit CurrentDirectory(const std::string& leaf) {
        previous_ = std::filesystem::current_path();
        path_ = std::filesystem::temp_directory_path() /
                ("z64-mgfx-" + std::to_string(::getpid())) / leaf;
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    // Moves back first, so the folder is no longer the current directory when it is removed.
    // Removing the parent takes the leaf with it.
    ~CurrentDirectory() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_.parent_path());
    }
    std::string text() const { return path_.string(); }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

TEST_F(SystemTest, SlashNamesMoveTheDriveBehindASlash) {
    // A folder literally named "C:" puts a second colon in the native path, which shows that only
    // the first one is taken out. For /tmp/z64-mgfx-42/C: the expected answer is
    // /Z/tmp/z64-mgfx-42/C:.
    CurrentDirectory folder("C:");
    const std::string cwd = folder.text();  // ".../C:"
    // 0x30007 is the 0x20007 of the test above plus 0x10000, the bit that changes the form of the
    // answer.
    const S_SYSTEM_CONFIG config = configWithFlags(0x30007);
    CDX9System* system = createSystemInBlock(block.data(), block.size(), &config);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->getFileSystem(), nullptr);
    // The native form Z:\...\C: loses its first ':': the drive moves right over it, behind a
    // new '/'. The file system answers with '/' separators.
    const std::string expected = "/Z" + cwd;
    char current[CFileSystem::kPathBytes];
    ASSERT_GT(system->getFileSystem()->getCurrentDirectory(current, sizeof current), 0);
    EXPECT_EQ(current, expected);
    system->release();
}

TEST_F(SystemTest, RefusedBlocks) {
    const S_SYSTEM_CONFIG config = configWithFlags(0);
    // A block of exactly the object's size is refused like a smaller one, since nothing would
    // remain for the allocator in front of it.
    EXPECT_EQ(createSystemInBlock(block.data(), sizeof(CDX9System), &config), nullptr);
    EXPECT_EQ(createSystemInBlock(block.data(), sizeof(CDX9System) - 1, &config), nullptr);
    EXPECT_EQ(createSystemInBlock(nullptr, block.size(), &config), nullptr);
    EXPECT_EQ(getSystem(), nullptr);
    // Just larger than the object: starts, with an allocator that has nothing to give.
    CDX9System* tight = createSystemInBlock(block.data(), sizeof(CDX9System) + 16, &config);
    ASSERT_NE(tight, nullptr);
    EXPECT_EQ(tight->getAllocator()->allocate(1, nullptr), nullptr);
    tight->release();
}

TEST_F(SystemTest, FailedFileSystemLeavesNoSystem) {
    // No device bit: the file system refuses. A block too small for the file system's memory.
    const S_SYSTEM_CONFIG noDevice = configWithFlags(0x20000);
    EXPECT_EQ(createSystemInBlock(block.data(), block.size(), &noDevice), nullptr);
    // A stale global pointer would make the next creation return it instead of building a system.
    EXPECT_EQ(getSystem(), nullptr);
    const S_SYSTEM_CONFIG config = configWithFlags(0x20007);
    // Without a file system 16 spare bytes are enough to start, so it is the file system's memory
    // that does not fit in these 256.
    EXPECT_EQ(createSystemInBlock(block.data(), sizeof(CDX9System) + 256, &config), nullptr);
    EXPECT_EQ(getSystem(), nullptr);
}

TEST_F(SystemTest, CreateSystemNeedsAThreadSafeAllocator) {
    const S_SYSTEM_CONFIG config = defaultSystemConfig();
    CMemoryAllocator plain;
    plain.init(block.data(), block.size(), 4, 4, 16);
    EXPECT_EQ(createSystem(nullptr, &config), nullptr);
    EXPECT_EQ(createSystem(&plain, &config), nullptr);
    // The refusal must leave the offered allocator untouched.
    EXPECT_EQ(plain.getUsedSize(), 0u);
    EXPECT_EQ(getSystem(), nullptr);
}

TEST_F(SystemTest, CreateSystemFromAnAllocatorGivesEverythingBack) {
    CSafeMemoryAllocator heap;  // no system yet: serialised by the fallback lock
    heap.init(block.data(), block.size(), 4, 4, 16);
    const S_SYSTEM_CONFIG config = defaultSystemConfig();
    CDX9System* system = createSystem(&heap, &config);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getAllocator(), &heap);
    EXPECT_NE(system->getFileSystem(), nullptr);
    // Everything start-up allocated carries the system tag; an allocation under another tag would
    // make the two sizes differ.
    EXPECT_EQ(heap.getTagUsedSize(ALLOC_TAG_SYSTEM), heap.getUsedSize());
    EXPECT_GE(heap.getUsedSize(), sizeof(CDX9System));
    // This call adds a reference, which is why two releases follow and the heap is empty only
    // after the second.
    EXPECT_EQ(createSystem(&heap, &config), system);
    system->release();
    system->release();
    EXPECT_EQ(heap.getUsedSize(), 0u);
    EXPECT_EQ(heap.getBlockCount(), 0);
    EXPECT_TRUE(heap.getBaseAllocator()->checkConsistency());

    // A failed start gives the object back too.
    const S_SYSTEM_CONFIG noDevice = configWithFlags(0x20000);
    EXPECT_EQ(createSystem(&heap, &noDevice), nullptr);
    EXPECT_EQ(heap.getUsedSize(), 0u);
}

TEST_F(SystemTest, LockHookEntersAndLeavesTheLogLock) {
    const S_SYSTEM_CONFIG config = configWithFlags(0);
    CDX9System* system = createSystemInBlock(block.data(), block.size(), &config);
    ASSERT_NE(system, nullptr);
    // The thread that owns a critical section can enter it again, so a try from the test's own
    // thread would succeed even while it is locked. A second thread tries instead and gives the
    // lock straight back, and the join puts its write to the flag before the read.
    auto freeElsewhere = [&] {
        bool free = false;
        std::thread other([&] {
            win32::CRITICAL_SECTION* lock = CDX9SystemTestAccess::logLock(system);
            free = win32::TryEnterCriticalSection(lock) != win32::FALSE;
            if (free) win32::LeaveCriticalSection(lock);
        });
        other.join();
        return free;
    };
    LockHook hook = getLockHook();
    ASSERT_EQ(hook, &lockHook);
    EXPECT_TRUE(freeElsewhere());
    // Argument 0 enters the log lock and 1 leaves it, both on the calling thread, so the two calls
    // must be paired.
    hook(0);
    EXPECT_FALSE(freeElsewhere());
    hook(1);
    EXPECT_TRUE(freeElsewhere());
    system->lockLog();
    EXPECT_FALSE(freeElsewhere());
    system->unlockLog();

    // setLockHook returns the hook it replaces: first lockHook, then the null that this call put
    // in place.
    EXPECT_EQ(setLockHook(nullptr), &lockHook);
    EXPECT_EQ(setLockHook(&lockHook), nullptr);
    system->release();
}

}  // namespace
}  // namespace mgfx
