// Stream sets and stream files on the graphics library's file system: the four ways of naming a
// set's streams, the header refusals, the set kept alive by the library's use of its file, and
// the stream file's opens, reads, status, priorities and error numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/com.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_stream_file.h"
#include "sound/mgfx/sound_streamset.h"
#include "sound/msnd/msnd_device_core.h"
#include "system/fs/file_system.h"
#include "system/fs/file_test_support.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"
#include "testing/mounted_folder.h"
#include "testing/stream_set_writer.h"

namespace sound_stream_set_test {

using namespace mgfx;
using z64test::StreamSetBytes;

// Checks stream sets end to end: bytes built by the stream-set writer go into a mounted folder or
// stay in memory, a device creator opens them, and the streams are read back and compared. The
// fixture gives its tests one device on a counting heap, so a live count of 1 means that the
// device's block alone is left. A test breaks or reshapes a set by changing a copy of the
// fixture's description. The StreamFileErrors tests need no device and check the error and status
// mappings and a system without a file system.
constexpr msnd::SDeviceCoreParams kStereo{0, 0, 2, 0, 0};

// Binary mode keeps Windows from turning newline bytes into two, which would shift the stream
// offsets. The stream's destructor closes the file on return, so its bytes are written out before
// a test opens it.
void writeFile(const std::filesystem::path& path, const StreamSetBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A caller-implemented file of 4096 zero bytes whose drive kind the test chooses; its reads
// answer the error the test sets.
struct UserFile {
    // The handle value 1 carries no meaning for the other callbacks; the state comes through the
    // last argument, which holds the UserFile's address given to openUser.
    static int open(const char*, std::uint32_t, std::uintptr_t* handle, std::uintptr_t) {
        *handle = 1;
        return 0;
    }
    static int close(std::uintptr_t, std::uintptr_t) { return 0; }
    static int read(std::uintptr_t, void* buffer, std::uint64_t size, std::uint64_t* count,
                    std::uintptr_t data) {
        // The error is looked at before anything else, so a failing read leaves the buffer and the
        // count untouched.
        const int error = reinterpret_cast<UserFile*>(data)->readError;
        if (error != 0) return error;
        std::memset(buffer, 0, size);
        *count = size;
        return 0;
    }
    static int write(std::uintptr_t, const void*, std::uint64_t, std::uint64_t*, std::uintptr_t) {
        return -1;
    }
    // Echoes the offset back as the position and ignores the unnamed int. Nothing is remembered,
    // since the content is zeros wherever a read starts.
    static int seek(std::uintptr_t, std::int64_t offset, int, std::uint64_t* position,
                    std::uintptr_t) {
        *position = static_cast<std::uint64_t>(offset);
        return 0;
    }
    // The view tests rely on this size: 1000 + 100 lies inside 4096, while 4000 + 200 = 4200 does
    // not.
    static int getSize(std::uintptr_t, std::uint64_t* size, std::uintptr_t) {
        *size = 4096;
        return 0;
    }
    static int getTimes(std::uintptr_t, S_FILE_TIME*, S_FILE_TIME*, S_FILE_TIME*, std::uintptr_t) {
        return 0;
    }
    static int flush(std::uintptr_t, std::uintptr_t) { return 0; }

    S_USER_FILE_OPS ops(std::uint32_t driveKind) const {
        return fstest::userFileOps<UserFile>(driveKind);
    }
    // A test may change this while the file is open, so one handle can first read well and then
    // fail.
    int readError = 0;
};

// The folder and the heap are members and so outlive TearDown, where the device is released and
// the heap is counted.
class StreamSets : public ::testing::Test {
protected:
    void SetUp() override {
        // SUCCEEDED also accepts the result for a thread that has COM already; that call needs its
        // CoUninitialize too, which m_com remembers.
        m_com = win32::SUCCEEDED(win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED));
        ASSERT_TRUE(m_com);
        ASSERT_TRUE(folder.ok());
        xaudio2::hooks::reset();
        SSoundDeviceDesc desc;
        desc.params = &kStereo;
        device = createSoundDevice(0, &desc, &heap);
        ASSERT_NE(device, nullptr);
        set.streams = z64test::sampleStreamSetStreams();
        set.alignment = 16;
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when there may be no device.
        if (device != nullptr) {
            // A count of 0 shows that no set has kept its reference to the device.
            EXPECT_EQ(device->release(), 0);
        }
        EXPECT_EQ(heap.live(), 0);
        xaudio2::hooks::reset();
        if (m_com) win32::CoUninitialize();
    }

    CFileSystem* fs() const { return folder.fileSystem(); }

    // Reads each stream of the set through its file at the set's offsets.
    void expectStreams(CSoundStreamset* s, const std::vector<StreamSetBytes>& streams) {
        // A failed ASSERT leaves just this helper, and the calling test goes on. The count is
        // checked first because the loop takes its indices from the expected streams.
        ASSERT_EQ(s->getStreamCount(), streams.size());
        // An index equal to the count is the first one out of range: with three streams, index 3
        // has no offset.
        EXPECT_EQ(s->getStreamOffset(static_cast<std::uint32_t>(streams.size())), 0xFFFFFFFFu);
        for (std::uint32_t i = 0; i < streams.size(); ++i) {
            SCOPED_TRACE(i);
            StreamSetBytes got(streams[i].size());
            // Reads go by explicit offset, so a stream's result does not depend on the reads
            // before it.
            ASSERT_EQ(s->getFile()->read(got.data(), static_cast<std::uint32_t>(got.size()),
                                         s->getStreamOffset(i), nullptr),
                      0);
            EXPECT_EQ(got, streams[i]);
        }
    }

    bool m_com = false;
    z64test::MountedFolder folder{"snd:", 4};
    z64test::FailingAllocator heap;
    CSoundDevice* device = nullptr;
    z64test::StreamSetDesc set;
};

// A creator's reads move through the header stream, so the tests make a fresh one for each
// creation, even when the header bytes are the same.
struct HeaderStream {
    explicit HeaderStream(const StreamSetBytes& bytes) {
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    }
    CByteArrayInputStream stream;
};

TEST_F(StreamSets, TheFourCreatorsReadTheSameStreams) {
    // Here the streams are apart from the header, so their bytes can be given as a file, a memory
    // block or a handle.
    const z64test::StreamSetFiles apart = z64test::streamSetFiles(set);
    writeFile(folder.folder() / "voices.bin", apart.streams);

    // Priority 0 takes the openA branch of createStreamSetFromFile and 3 the openByName branch;
    // both must give the same set.
    for (std::uint32_t priority : {0u, 3u}) {
        SCOPED_TRACE(priority);
        HeaderStream header(apart.header);
        CSoundStreamset* byName =
            device->createStreamSetFromFile(&header.stream, "snd:/voices.bin", priority, &heap);
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(byName->getHeaderBytes(), apart.header.size());
        EXPECT_EQ(byName->getFile()->getKind(), msnd::MSND_STRFILE_FIXED);
        EXPECT_EQ(byName->getFile()->getSize(), apart.streams.size());
        expectStreams(byName, set.streams);
        // The result 0 says that the caller held the last reference, so the file is closed and the
        // block freed here.
        EXPECT_EQ(byName->release(), 0);
    }

    HeaderStream memoryHeader(apart.header);
    CSoundStreamset* inMemory =
        device->createStreamSetFromMemory(&memoryHeader.stream, apart.streams.data(),
                                          static_cast<std::uint32_t>(apart.streams.size()), &heap);
    ASSERT_NE(inMemory, nullptr);
    EXPECT_EQ(inMemory->getFile()->getKind(), msnd::MSND_STRFILE_MEMORY);
    expectStreams(inMemory, set.streams);
    EXPECT_EQ(inMemory->release(), 0);

    // A view: the caller's handle is used as it is and stays open after the set.
    FileHandle handle = 0;
    ASSERT_EQ(fs()->open("snd:/voices.bin", FS_OPEN_READ, 2, &handle, 0, false), FS_OK);
    HeaderStream viewHeader(apart.header);
    CSoundStreamset* view = device->createStreamSetFromView(&viewHeader.stream, handle, &heap);
    ASSERT_NE(view, nullptr);
    // The same handle number shows that attaching opened no second handle.
    EXPECT_EQ(static_cast<CSoundStreamFile*>(view->getFile())->getHandle(), handle);
    expectStreams(view, set.streams);
    EXPECT_EQ(view->release(), 0);
    // The handle still answers with a state after the set is gone, so releasing the set did not
    // close it; the test closes it below.
    EXPECT_EQ(fs()->getState(handle, nullptr), FS_STATE_IDLE);
    HeaderStream zeroHeader(apart.header);
    // Handle 0 is refused by attach, after the header was read and the set built, so the creator
    // has to release that set.
    EXPECT_EQ(device->createStreamSetFromView(&zeroHeader.stream, 0, &heap), nullptr);
    EXPECT_EQ(fs()->close(&handle, false), FS_OK);

    // The whole file through the header stream: offsets count from the file's first byte.
    z64test::StreamSetDesc following = set;
    following.following = true;
    const z64test::StreamSetFiles whole = z64test::streamSetFiles(following);
    HeaderStream wholeHeader(whole.header);
    CSoundStreamset* own = device->createStreamSet(&wholeHeader.stream, &heap);
    ASSERT_NE(own, nullptr);
    // The kept bytes are the whole file, because this creator reads up to the total size and not
    // just the header size.
    EXPECT_EQ(own->getHeaderBytes(), whole.header.size());
    EXPECT_EQ(own->getStreamOffset(0), whole.offsets[0]);
    // Three offsets of 4 bytes follow the 24 fixed ones, so the first stream cannot start before
    // byte 36.
    EXPECT_GE(own->getStreamOffset(0), 24u + 4u * 3u);
    expectStreams(own, set.streams);
    EXPECT_EQ(own->release(), 0);
    EXPECT_EQ(heap.live(), 1);
    EXPECT_EQ(device->getRefCount(), 1);
}

TEST_F(StreamSets, ABadHeaderOrAMissingFileGivesNoSet) {
    struct Case {
        const char* name;
        void (*change)(z64test::StreamSetDesc&);
    };
    // Each case spoils one field of a set with three streams, whose header is 24 + 3 * 4 = 36
    // bytes. A count of 4 exceeds (36 - 24) / 4 = 3, and a total size of 35 is one below the
    // header. The count 0x40000001 times 4 would wrap to 4 in 32 bits, which a check by
    // multiplication would accept.
    const Case cases[] = {
        {"tag", [](z64test::StreamSetDesc& d) { d.tag = "_L9W"; }},
        {"version", [](z64test::StreamSetDesc& d) { d.version = "0001"; }},
        {"header size below the fixed bytes", [](z64test::StreamSetDesc& d) { d.headerSize = 23; }},
        {"offsets past the header", [](z64test::StreamSetDesc& d) { d.count = 4; }},
        {"count whose offsets wrap", [](z64test::StreamSetDesc& d) { d.count = 0x40000001u; }},
        {"total size below the header size", [](z64test::StreamSetDesc& d) { d.totalSize = 35; }},
        {"header size past the stream", [](z64test::StreamSetDesc& d) { d.headerSize = 400; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one change from reaching the next.
        z64test::StreamSetDesc d = set;
        c.change(d);
        const z64test::StreamSetFiles files = z64test::streamSetFiles(d);
        HeaderStream header(files.header);
        EXPECT_EQ(device->createStreamSetFromMemory(
                      &header.stream, files.streams.data(),
                      static_cast<std::uint32_t>(files.streams.size()), &heap),
                  nullptr);
        // Back to the device's block alone, whether the refusal came before or after the set's
        // allocation.
        EXPECT_EQ(heap.live(), 1);
    }
    // The whole file shorter than its total size; a header cut inside its fixed bytes.
    z64test::StreamSetDesc following = set;
    following.following = true;
    StreamSetBytes cut = z64test::streamSetFiles(following).header;
    // The fixed bytes stay valid with the last byte gone, so the block is allocated and the second
    // read comes up one byte short; the half-built set must then be released.
    cut.pop_back();
    HeaderStream shortWhole(cut);
    EXPECT_EQ(device->createStreamSet(&shortWhole.stream, &heap), nullptr);
    // With 23 bytes the first read cannot deliver the 24 it asks for, and creation ends before
    // allocating.
    cut.resize(23);
    HeaderStream shortFixed(cut);
    EXPECT_EQ(device->createStreamSet(&shortFixed.stream, &heap), nullptr);
    EXPECT_EQ(heap.live(), 1);

    // A missing file: the set is released.
    const StreamSetBytes header = z64test::streamSetFiles(set).header;
    // The header is good, so the set already holds its block and a device reference when the open
    // fails. Both must be given back, on the openA branch and on the openByName branch.
    for (std::uint32_t priority : {0u, 2u}) {
        HeaderStream stream(header);
        EXPECT_EQ(
            device->createStreamSetFromFile(&stream.stream, "snd:/absent.bin", priority, &heap),
            nullptr);
        EXPECT_EQ(heap.live(), 1);
        EXPECT_EQ(device->getRefCount(), 1);
    }
}

TEST_F(StreamSets, TheLibrarysUseKeepsAReleasedSetAlive) {
    const z64test::StreamSetFiles apart = z64test::streamSetFiles(set);
    HeaderStream header(apart.header);
    CSoundStreamset* s =
        device->createStreamSetFromMemory(&header.stream, apart.streams.data(),
                                          static_cast<std::uint32_t>(apart.streams.size()), &heap);
    ASSERT_NE(s, nullptr);
    msnd::CMsndStrFile* file = s->getFile();
    // The first use calls onFirstUse, which takes a reference to the set: the owner's 1 becomes 2.
    // The second use below adds none.
    EXPECT_EQ(file->addUse(), 1);
    EXPECT_EQ(s->getRefCount(), 2);
    EXPECT_EQ(file->addUse(), 2);
    EXPECT_EQ(s->getRefCount(), 2);
    // The owner's reference goes and the one held for the file's uses remains, so the heap still
    // counts two blocks, the device's and the set's.
    EXPECT_EQ(s->release(), 1);
    EXPECT_EQ(heap.live(), 2);
    // The library still reads from it.
    expectStreams(s, set.streams);
    EXPECT_EQ(file->releaseUse(), 1);
    EXPECT_EQ(heap.live(), 2);
    // The last use drops the final reference to the set. The file is embedded in the set's block,
    // so neither file nor s may be touched after this line.
    EXPECT_EQ(file->releaseUse(), 0);
    EXPECT_EQ(heap.live(), 1);
}

TEST_F(StreamSets, StreamFilesOnTheFileSystem) {
    const StreamSetBytes bytes = z64test::sampleStreamSetStreams()[1];
    writeFile(folder.folder() / "one.bin", bytes);

    CSoundStreamFile file;
    // Starts at a value that no call here is expected to give, so the 0 after the first failing
    // open proves that the call wrote it.
    std::uint32_t error = 99;
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.getStatus(), 2);
    EXPECT_EQ(file.setPriority(1), -6);
    // A null path is refused as an argument and leaves 0 as the system error; the failures below
    // come from the file system and carry a mapped number.
    EXPECT_EQ(file.openByName(nullptr, FS_OPEN_READ, 5, 0, &error),
              msnd::MSND_STRFILE_E_INVALID_ARG);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(file.openByName("snd:/one.bin", 0, 5, 0, &error), msnd::MSND_STRFILE_E_OPEN_FAILED);
    EXPECT_EQ(error, 160u) << "no access: the file system's -1";
    EXPECT_EQ(file.openByName("snd:/none.bin", FS_OPEN_READ, 5, 0, &error),
              msnd::MSND_STRFILE_E_OPEN_FAILED);
    EXPECT_EQ(error, 1359u);
    ASSERT_EQ(file.openA("snd:/one.bin", &error), 0);
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.getSize(), bytes.size());
    EXPECT_EQ(file.getKind(), msnd::MSND_STRFILE_FIXED);
    // The refusal must leave the first open intact, as the checks that follow go on using its
    // handle.
    EXPECT_EQ(file.openByName("snd:/one.bin", FS_OPEN_READ, 5, 0, &error),
              msnd::MSND_STRFILE_E_ALREADY_OPEN);
    EXPECT_EQ(file.getStatus(), 1) << "idle handle";
    EXPECT_FALSE(file.reservedQuery());
    EXPECT_EQ(file.reservedOperation(0), msnd::MSND_STRFILE_E_NOT_SUPPORTED);

    // Priorities: levels 0..4 become 0, 4, 5, 6, 7.
    const int priorities[] = {0, 4, 5, 6, 7};
    // The priority is read back from the file system's handle, so the mapping is checked where it
    // takes effect: level 0 stays 0, and levels 1 to 4 become the level plus 3.
    for (int level = 0; level < 5; ++level) {
        EXPECT_EQ(file.setPriority(level), 0) << level;
        EXPECT_EQ(fs()->getPriority(file.getHandle()), priorities[level]) << level;
    }
    // 5 and -1 are the nearest values outside the range on either side.
    EXPECT_EQ(file.setPriority(5), msnd::MSND_STRFILE_E_INVALID_ARG);
    EXPECT_EQ(file.setPriority(-1), msnd::MSND_STRFILE_E_INVALID_ARG);

    // Reads: argument checks, a read past the end is short, and a suspended handle is
    // reopened first.
    StreamSetBytes got(bytes.size());
    EXPECT_EQ(file.read(nullptr, 4, 0, &error), msnd::MSND_STRFILE_E_INVALID_ARG);
    // A length of zero succeeds, unlike the null buffer above.
    EXPECT_EQ(file.read(got.data(), 0, 0, &error), 0);
    // Ten bytes are asked for where five are left; the short transfer counts as a failed read, not
    // as a smaller success.
    EXPECT_EQ(file.read(got.data(), 10, bytes.size() - 5, &error),
              msnd::MSND_STRFILE_E_READ_FAILED);
    // The caller does nothing to resume the handle: the read itself has to reopen it and still
    // deliver the right bytes.
    ASSERT_EQ(fs()->suspend(file.getHandle()), FS_OK);
    ASSERT_EQ(file.read(got.data(), static_cast<std::uint32_t>(got.size()), 0, &error), 0);
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(fs()->getOpenState(file.getHandle()), 0);
    // Opening and reading do not count as use; addUse does that.
    EXPECT_FALSE(file.isInUse());
    // Suspending before the removal makes the next read depend on a reopen, which cannot succeed
    // once the file is gone.
    ASSERT_EQ(fs()->suspend(file.getHandle()), FS_OK);
    std::filesystem::remove(folder.folder() / "one.bin");
    EXPECT_EQ(file.read(got.data(), 4, 0, &error), msnd::MSND_STRFILE_E_READ_FAILED);
    EXPECT_EQ(error, 1359u) << "the reopen failed";

    // Closing succeeds although the last reopen failed, and the object answers status 2 again, as
    // it did before its first open.
    EXPECT_EQ(file.close(&error), 0);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.getKind(), msnd::MSND_STRFILE_CLOSED);
    EXPECT_EQ(file.getSize(), 0u);
    EXPECT_EQ(file.read(got.data(), 4, 0, &error), msnd::MSND_STRFILE_E_NOT_OPEN);
    EXPECT_EQ(file.getStatus(), 2);
}

TEST_F(StreamSets, ViewsTakeTheirKindFromTheDriveAndMapReadErrors) {
    UserFile user;
    struct Case {
        std::uint32_t driveKind;
        std::int32_t kind;
    };
    // Pairs of drive kind and expected file kind: 0 gives 5, the kinds 1 to 3 all give 3, and 4
    // gives 1.
    const Case cases[] = {{0, 5}, {1, 3}, {2, 3}, {3, 3}, {4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driveKind);
        const S_USER_FILE_OPS ops = user.ops(c.driveKind);
        FileHandle base = 0;
        ASSERT_EQ(fs()->openUser("user", FS_OPEN_READ, 2, &ops,
                                 reinterpret_cast<std::uintptr_t>(&user), &base, false),
                  FS_OK);
        CSoundStreamFile view;
        std::uint32_t error = 99;
        // The view covers bytes 1000 to 1099 of the base, and its size is its own 100, not the
        // base's 4096.
        ASSERT_EQ(view.openView(base, 1000, 100, FS_OPEN_READ, 2, 0, &error), 0);
        EXPECT_EQ(view.getKind(), c.kind);
        EXPECT_EQ(view.getSize(), 100u);
        EXPECT_EQ(view.openView(base, 0, 10, FS_OPEN_READ, 2, 0, &error),
                  msnd::MSND_STRFILE_E_ALREADY_OPEN);
        EXPECT_EQ(view.close(nullptr), 0);
        // The closed view object can be opened again, but this range would end at 4200, past the
        // base's 4096 bytes.
        EXPECT_EQ(view.openView(base, 4000, 200, FS_OPEN_READ, 2, 0, &error),
                  msnd::MSND_STRFILE_E_OPEN_FAILED);
        EXPECT_EQ(error, 160u);
        EXPECT_EQ(view.openView(0, 0, 10, FS_OPEN_READ, 2, 0, &error),
                  msnd::MSND_STRFILE_E_INVALID_ARG);
        // The base still closes with FS_OK, so closing the view left the caller's handle open.
        EXPECT_EQ(fs()->close(&base, false), FS_OK);
    }

    // A failing read gives -10 with its error mapped.
    const S_USER_FILE_OPS ops = user.ops(2);
    FileHandle base = 0;
    ASSERT_EQ(fs()->openUser("user", FS_OPEN_READ, 2, &ops, reinterpret_cast<std::uintptr_t>(&user),
                             &base, false),
              FS_OK);
    CSoundStreamFile view;
    ASSERT_EQ(view.openView(base, 0, 512, FS_OPEN_READ, 2, 0, nullptr), 0);
    std::uint8_t buffer[16];
    // This read succeeds first, so the failure below can come from nothing but the changed
    // readError.
    ASSERT_EQ(view.read(buffer, 16, 0, nullptr), 0);
    user.readError = -24;
    std::uint32_t error = 0;
    // The file system's -24 reaches the caller twice over: as the general read failure in the
    // result and as 18 in the error number.
    EXPECT_EQ(view.read(buffer, 16, 32, &error), msnd::MSND_STRFILE_E_READ_FAILED);
    EXPECT_EQ(error, 18u);
    EXPECT_EQ(view.close(nullptr), 0);
    EXPECT_EQ(fs()->close(&base, false), FS_OK);
}

TEST(StreamFileErrors, TheFileSystemsFailuresAsSystemErrorNumbers) {
    // Five failures have a number of their own; the others tried here, among them the positive 7,
    // share 1359.
    const struct {
        int fileSystem;
        std::uint32_t system;
    } cases[] = {{0, 0},    {-34, 183}, {-26, 2},    {-24, 18},   {-5, 4},
                 {-1, 160}, {-2, 1359}, {-28, 1359}, {-16, 1359}, {7, 1359}};
    for (const auto& c : cases) {
        EXPECT_EQ(CSoundStreamFile::mapError(c.fileSystem), c.system) << c.fileSystem;
    }
}

TEST(StreamFileErrors, HandleStatesAsStreamFileStatus) {
    // The index is the handle state: 0 gives 0, the states 1 to 4 give 1, then 5, 6 and 7 give 2,
    // 3 and 4, and 8 and 9 fall back to 2.
    const std::int32_t expected[] = {0, 1, 1, 1, 1, 2, 3, 4, 2, 2};
    for (int state = 0; state < 10; ++state) {
        EXPECT_EQ(CSoundStreamFile::statusOfState(state), expected[state]) << state;
    }
    // A state below the table gives 2 as well, the status of a file that is not open.
    EXPECT_EQ(CSoundStreamFile::statusOfState(-1), 2);
}

TEST(StreamFileErrors, WithoutAFileSystemOnlyMemoryIsRead) {
    // Declared before the file so that it is destroyed after it.
    z64test::BareSystem system;
    CSoundStreamFile file;
    std::uint32_t error = 0;
    EXPECT_EQ(file.openByName("snd:/one.bin", FS_OPEN_READ, 5, 0, &error), -4);
    EXPECT_EQ(file.attach(5), -4);
    // The zero handle is refused as an argument even without a file system, so that check comes
    // before the -4 of the line above.
    EXPECT_EQ(file.attach(0), msnd::MSND_STRFILE_E_INVALID_ARG);
    const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(file.openFromMemory(bytes, sizeof bytes, &error), 0);
    std::uint8_t got[4] = {};
    // Offset 4 of the block holds the byte 5, which shows that the offset is applied.
    ASSERT_EQ(file.read(got, 4, 4, &error), 0);
    EXPECT_EQ(got[0], 5);
    // 5 + 4 = 9 passes the 8 bytes. A memory file refuses such a range as an argument, where a
    // file on disk reports a failed read.
    EXPECT_EQ(file.read(got, 4, 5, &error), msnd::MSND_STRFILE_E_INVALID_ARG);
    // The memory file is open but has no file-system handle, so its status and the priority result
    // are those of a file that is not open.
    EXPECT_EQ(file.getStatus(), 2);
    EXPECT_EQ(file.setPriority(0), -6);
}

}  // namespace sound_stream_set_test
