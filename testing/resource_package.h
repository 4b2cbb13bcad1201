// Packages made in code for tests: a loaded archive handle under a name, whose entries are
// objects the test built, registered as loaded resources. The resource service must be running.
#pragma once

#include <vector>

#include "system/files/resource_service.h"
#include "system/mgfx/resource.h"

namespace z64test {

// Registers name as a loaded package with one entry per object (a null object gives no entry
// at that index). Takes over one reference on each object; the package handle carries one
// reference for the caller and one on each entry handle, released with it. A name already
// present keeps its handle (the objects are released).
vantor::VNResourceHandle* registerTestPackage(const char* name,
                                              const std::vector<mgfx::CResource*>& entries);

}  // namespace z64test
