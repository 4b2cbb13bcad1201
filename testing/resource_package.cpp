/*
 * Builds a package handle whose entries sit at the same indexes as the caller's objects, or
 * returns the handle already registered under that name.
 */
#include "resource_package.h"

#include <string>

namespace z64test {

vantor::VNResourceHandle* registerTestPackage(const char* name,
                                              const std::vector<mgfx::CResource*>& entries) {
    vantor::VNResourceHandle* package = vantor::findLoadedResource(name);
    if (package != nullptr) {
        // The caller's references were handed over, so they are dropped here too.
        for (mgfx::CResource* object : entries) {
            if (object != nullptr) object->release();
        }
        return package;
    }
    package = vantor::registerResource(name, nullptr, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        vantor::VNResourceHandle* entry = nullptr;
        if (entries[i] != nullptr) {
            // Entry names join package name and index: "pack" gives "pack#0", "pack#1".
            std::string entryName = name;
            entryName += "#";
            entryName += std::to_string(i);
            entry = vantor::registerResource(entryName.c_str(), entries[i], 0);
        }
        // Null entries are pushed as well, keeping later indexes aligned.
        if (package != nullptr) {
            package->subHandles().push_back(entry);
        } else if (entry != nullptr) {
            entry->release();
        }
    }
    return package;
}

}  // namespace z64test
