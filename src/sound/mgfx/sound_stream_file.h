// The sound library's stream file on the graphics library's file system: opened by name or as a
// view of an open handle (or given a memory block, or an open handle to use as it is), read
// synchronously at absolute offsets. Results are the stream-file codes; an error out argument
// receives the file system's failure mapped to a system error number. Opening and closing
// belong to one thread at a time; reads may run on the sound library's reader thread.
#pragma once

#include <cstdint>

#include "sound/msnd/msnd_str_file.h"

namespace mgfx {

class CSoundStreamFile : public msnd::CMsndStrFile {
public:
    CSoundStreamFile() = default;
    ~CSoundStreamFile() override;

    // By name with read access, priority 5.
    std::int32_t openA(const char* path, std::uint32_t* lastError) override;
    // Closes the handle through the file system (one given to attach stays open) and forgets the
    // memory block.
    std::int32_t close(std::uint32_t* lastError) override;
    std::int32_t read(void* buffer, std::uint32_t byteCount, std::uint64_t offset,
                      std::uint32_t* lastError) override;
    bool isOpen() const override;
    // 0 done, 1 busy, 3 flushing, 4 cancelling, 2 otherwise (also without a handle).
    std::int32_t getStatus() override;
    bool reservedQuery() override { return false; }
    // Levels 0..4.
    std::int32_t setPriority(std::int32_t level) override;
    std::int32_t reservedOperation(std::int32_t) override {
        return msnd::MSND_STRFILE_E_NOT_SUPPORTED;
    }

    // A view of size bytes at offset of an open handle.
    virtual std::int32_t openView(std::uint64_t handle, std::uint64_t offset, std::uint64_t size,
                                  std::uint32_t flags, int priority, std::uint32_t value,
                                  std::uint32_t* lastError);
    virtual std::int32_t openByName(const char* path, std::uint32_t flags, int priority,
                                    std::uint32_t value, std::uint32_t* lastError);

    // Uses an open handle as it is (size and kind from its information); -5 when a handle is
    // held already or for handle 0, -4 without a file system, -9 when the handle is not open.
    std::int32_t attach(std::uint64_t handle);
    std::uint64_t getHandle() const { return m_fileHandle; }
    bool isAttached() const { return m_attached != 0; }

    // The system error number of a file-system failure: 0 -> 0, -34 -> 183, -26 -> 2, -24 -> 18,
    // -5 -> 4, -1 -> 160, any other -> 1359.
    static std::uint32_t mapError(int fileSystemError);
    // The stream-file kind of a drive kind: 1..3 fixed disk, 4 optical, others 5.
    static std::int32_t kindOfDrive(std::uint32_t driveKind);
    // getStatus of a handle's state: 0 -> 0, 1..4 -> 1, 6 -> 3, 7 -> 4, others 2.
    static std::int32_t statusOfState(int state);

private:
    // Size and kind from the open handle's information.
    std::int32_t adopt(std::uint64_t handle, bool attached);

    std::uint64_t m_fileHandle = 0;
    std::uint8_t m_attached = 0;
};

}  // namespace mgfx
