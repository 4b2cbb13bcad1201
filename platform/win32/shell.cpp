// The shell's folder query: the documents folder from the environment, in native form.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/native_path.h"

namespace win32 {
namespace {

// Picks a host folder from the environment, requires it to be absolute, and writes to the caller's
// buffer only once the native form is known to fit.
constexpr int kFailure = -1;

}  // namespace

int SHGetFolderPathA(void* /*window*/, int csidl, void* /*token*/, DWORD /*flags*/, char* path) {
    if (path == nullptr || csidl != CSIDL_PERSONAL) return kFailure;
    std::string host;
    const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
    // An empty variable counts as unset, but a relative one fails below without falling back to
    // HOME.
    if (documents != nullptr && documents[0] != '\0') {
        host = documents;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') return kFailure;
        host = std::string(home) + "/Documents";
    }
    if (host[0] != '/') return kFailure;
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    std::string native;
    // At most 259 characters fit, as the terminator takes one byte.
    if (!detail::hostToNative(host, native) || native.size() + 1 > MAX_PATH) return kFailure;
    std::memcpy(path, native.c_str(), native.size() + 1);
    return 0;
}

}  // namespace win32
