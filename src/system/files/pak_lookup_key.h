// The look-up key of a pak name, made without the file system's locks for plain names.
//
// The key is the name's native path with every occurrence of the "ROOT:" directory removed, as
// VNPakArchive::keyOf makes it (the reference, which every other name takes). A plain name is
// printable ASCII on a file system of colon names, with an alias of fewer than 16 characters
// (or none) and after it a part with no ".", ".." or empty component: its native path is the
// alias's native folder followed by that part with '\' separators. Each thread keeps the
// folders of a few aliases and the root directory, valid while the versions of the mounts and
// of the alias table stay as they were when read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantor {

class PakLookupKey {
public:
    static constexpr std::size_t kTextBytes = 256;  // the reference's native buffer

    // The key of the name; valid until the next call on this object.
    std::string_view make(const char* name);
    // True when the last key came by the plain-name path.
    bool plain() const { return m_plain; }

private:
    bool makePlain(const char* name);

    char m_text[kTextBytes];
    std::size_t m_length = 0;
    bool m_plain = false;
    std::string m_reference;
};

}  // namespace vantor
