// Stream files over file handles and memory blocks.
#include "sound/msnd/msnd_str_file.h"

#include <cstring>

#include "platform/win32/win32_paths.h"

namespace msnd {
namespace {

// Gives stream data one read interface, whether it comes from a Win32 file handle or from a
// caller's memory block. An object starts closed, one of the opens sets its kind, and that kind
// then decides how read and getPointer behave; close returns it to the closed state so it can be
// opened again. File opens share adoptHandle, which takes the handle and size, and
// setKindFromFullPath, which refines the kind by drive type. A separate atomic count tracks users,
// and neither open nor close touches it.
constexpr win32::DWORD kFullPathLength = 260;

void clearError(std::uint32_t* lastError) {
    if (lastError != nullptr) *lastError = 0;
}

void takeError(std::uint32_t* lastError) {
    if (lastError != nullptr) *lastError = win32::GetLastError();
}

bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

CMsndStrFile::~CMsndStrFile() {
    if (m_handle != win32::INVALID_HANDLE_VALUE) win32::CloseHandle(m_handle);
    m_handle = win32::INVALID_HANDLE_VALUE;
    m_memory = nullptr;
    m_size = 0;
    m_kind = MSND_STRFILE_CLOSED;
}

std::int32_t CMsndStrFile::openFromMemory(const void* memory, std::uint32_t byteCount,
                                          std::uint32_t* lastError) {
    // Cleared before the checks, so a failure found here rather than by the system leaves 0 in
    // lastError.
    clearError(lastError);
    if (m_kind != MSND_STRFILE_CLOSED) return MSND_STRFILE_E_ALREADY_OPEN;
    if (memory == nullptr) return MSND_STRFILE_E_INVALID_ARG;
    // The block is referenced, not copied, so it must outlive its use here; close only drops the
    // pointer.
    m_memory = static_cast<const std::uint8_t*>(memory);
    m_size = byteCount;
    m_kind = MSND_STRFILE_MEMORY;
    return MSND_STRFILE_OK;
}

std::int32_t CMsndStrFile::openW(const char16_t* path, std::uint32_t* lastError) {
    clearError(lastError);
    if (m_kind != MSND_STRFILE_CLOSED) return MSND_STRFILE_E_ALREADY_OPEN;
    if (path == nullptr) return MSND_STRFILE_E_INVALID_ARG;
    win32::HANDLE handle = win32::CreateFileW(path, win32::GENERIC_READ, win32::FILE_SHARE_READ,
                                              nullptr, win32::OPEN_EXISTING, 0, nullptr);
    // From here the handle belongs to adoptHandle, which stores it or closes it, so an early
    // return leaks nothing.
    const std::int32_t result = adoptHandle(handle, lastError);
    if (result != MSND_STRFILE_OK) return result;
    char16_t full[kFullPathLength] = {};
    const win32::DWORD length = win32::GetFullPathNameW(path, kFullPathLength, full, nullptr);
    // Only the root "X:\" matters: the drive letter is ASCII in either form.
    char root[kFullPathLength] = {};
    if (length >= 3 && length < kFullPathLength) {
        // A character outside ASCII becomes '?', which cannot pass the drive letter check, so a
        // narrowing cast never turns it into a false letter.
        for (int i = 0; i < 3; ++i) root[i] = full[i] < 0x80 ? static_cast<char>(full[i]) : '?';
        if (!isLetter(full[0])) root[0] = '?';
    }
    // When the length is out of range root is still all zeros, but the length is tested before the
    // text is looked at.
    setKindFromFullPath(root, length);
    return MSND_STRFILE_OK;
}

std::int32_t CMsndStrFile::openA(const char* path, std::uint32_t* lastError) {
    clearError(lastError);
    if (m_kind != MSND_STRFILE_CLOSED) return MSND_STRFILE_E_ALREADY_OPEN;
    if (path == nullptr) return MSND_STRFILE_E_INVALID_ARG;
    win32::HANDLE handle = win32::CreateFileA(path, win32::GENERIC_READ, win32::FILE_SHARE_READ,
                                              nullptr, win32::OPEN_EXISTING, 0, nullptr);
    const std::int32_t result = adoptHandle(handle, lastError);
    if (result != MSND_STRFILE_OK) return result;
    char full[kFullPathLength] = {};
    const win32::DWORD length = win32::GetFullPathNameA(path, kFullPathLength, full, nullptr);
    setKindFromFullPath(full, length);
    return MSND_STRFILE_OK;
}

std::int32_t CMsndStrFile::adoptHandle(win32::HANDLE handle, std::uint32_t* lastError) {
    if (handle == win32::INVALID_HANDLE_VALUE) {
        takeError(lastError);
        return MSND_STRFILE_E_OPEN_FAILED;
    }
    win32::LONGLONG size = 0;
    if (!win32::GetFileSizeEx(handle, &size)) {
        // The error is taken before CloseHandle, which could replace the thread's last error.
        takeError(lastError);
        win32::CloseHandle(handle);
        return MSND_STRFILE_E_OPEN_FAILED;
    }
    m_handle = handle;
    m_size = static_cast<std::uint64_t>(size);
    // The fallback kind; the drive lookup that follows only ever narrows it.
    m_kind = MSND_STRFILE_OTHER;
    return MSND_STRFILE_OK;
}

void CMsndStrFile::setKindFromFullPath(const char* fullPath, win32::DWORD fullLength) {
    // GetFullPathName returns 0 on failure and the needed size when the buffer is too small, so a
    // length of 260 or more means the buffer holds no usable path.
    if (fullLength < 3 || fullLength >= kFullPathLength || fullPath[0] == '\\' ||
        !isLetter(static_cast<unsigned char>(fullPath[0])) || fullPath[1] != ':' ||
        fullPath[2] != '\\') {
        return;  // a network path, or no answer: the open stands with kind 5
    }
    const char root[4] = {fullPath[0], ':', '\\', '\0'};
    const win32::UINT type = win32::GetDriveTypeA(root);
    // Other drive types, such as removable or remote ones, keep the kind set by adoptHandle.
    if (type == win32::DRIVE_FIXED) m_kind = MSND_STRFILE_FIXED;
    if (type == win32::DRIVE_CDROM) m_kind = MSND_STRFILE_CDROM;
}

std::int32_t CMsndStrFile::close(std::uint32_t* lastError) {
    clearError(lastError);
    if (m_handle != win32::INVALID_HANDLE_VALUE) {
        // A failed CloseHandle shows only in lastError: the handle is forgotten and the object
        // ends up closed either way.
        if (!win32::CloseHandle(m_handle)) takeError(lastError);
        m_handle = win32::INVALID_HANDLE_VALUE;
    }
    m_memory = nullptr;
    m_size = 0;
    m_kind = MSND_STRFILE_CLOSED;
    return MSND_STRFILE_OK;
}

std::int32_t CMsndStrFile::read(void* buffer, std::uint32_t byteCount, std::uint64_t offset,
                                std::uint32_t* lastError) {
    clearError(lastError);
    if (m_kind == MSND_STRFILE_CLOSED) return MSND_STRFILE_E_NOT_OPEN;
    if (buffer == nullptr) return MSND_STRFILE_E_INVALID_ARG;
    if (byteCount == 0) return MSND_STRFILE_OK;
    if (m_kind == MSND_STRFILE_MEMORY) {
        if (m_memory == nullptr) return MSND_STRFILE_E_NOT_OPEN;
        // Testing offset first keeps the subtraction from wrapping, and subtracting avoids an
        // overflowing sum. With size 100 and offset 90, 10 bytes pass and 11 are refused.
        if (offset > m_size || byteCount > m_size - offset) return MSND_STRFILE_E_INVALID_ARG;
        std::memcpy(buffer, m_memory + offset, byteCount);
        return MSND_STRFILE_OK;
    }
    // The position travels with the call, so no seek is needed. It is split into halves:
    // 0x100000010 gives OffsetHigh 1 and Offset 0x10.
    win32::OVERLAPPED at{};
    at.Offset = static_cast<win32::DWORD>(offset);
    at.OffsetHigh = static_cast<win32::DWORD>(offset >> 32);
    win32::DWORD done = 0;
    if (!win32::ReadFile(m_handle, buffer, byteCount, &done, &at)) {
        takeError(lastError);
        return MSND_STRFILE_E_READ_FAILED;
    }
    // ReadFile succeeds with fewer bytes when the range crosses the end of the file. That counts
    // as a failed read here, with lastError still 0 and the bytes that were read left in the
    // buffer.
    return done == byteCount ? MSND_STRFILE_OK : MSND_STRFILE_E_READ_FAILED;
}

std::uint64_t CMsndStrFile::getSize() const { return m_size; }

const void* CMsndStrFile::getPointer(std::uint64_t offset) const {
    // An offset equal to the size is allowed and gives the one-past-the-end pointer, which must
    // not be read through.
    if (m_kind != MSND_STRFILE_MEMORY || m_memory == nullptr || offset > m_size) return nullptr;
    return m_memory + offset;
}

std::int32_t CMsndStrFile::getKind() const { return m_kind; }
bool CMsndStrFile::isOpen() const { return m_kind != MSND_STRFILE_CLOSED; }
bool CMsndStrFile::isInUse() const { return __atomic_load_n(&m_useCount, __ATOMIC_SEQ_CST) > 0; }
bool CMsndStrFile::isMemory() const { return m_kind == MSND_STRFILE_MEMORY; }
std::int32_t CMsndStrFile::getStatus() { return 2; }
bool CMsndStrFile::reservedQuery() { return false; }
std::int32_t CMsndStrFile::setPriority(std::int32_t) { return MSND_STRFILE_E_NOT_SUPPORTED; }
std::int32_t CMsndStrFile::reservedOperation(std::int32_t) { return MSND_STRFILE_E_NOT_SUPPORTED; }
void CMsndStrFile::onFirstUse() {}
void CMsndStrFile::onLastRelease() {}

std::int32_t CMsndStrFile::addUse() {
    const win32::LONG count = win32::InterlockedIncrement(&m_useCount);
    // Tests the value returned by the increment, not the member read again, so of several threads
    // adding a use at once only the one that moved the count to 1 calls the hook.
    if (count == 1) onFirstUse();
    return count;
}

std::int32_t CMsndStrFile::releaseUse() {
    const win32::LONG count = win32::InterlockedDecrement(&m_useCount);
    // Reaching 0 only calls the hook, whose body here is empty: the file stays open until close or
    // the destructor.
    if (count == 0) onLastRelease();
    return count;
}

}  // namespace msnd
