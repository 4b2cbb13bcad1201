// The identity of a file for the open-file cache and the resource service.
//
// Every spelling of one file ("ROOT:a/b", "root:A\\B", "ROOT:x/../a/b") answers the same key,
// so that both caches hold one object and one handle per file. Callable from any thread.
#pragma once

#include <string>

namespace vantor {

// The native path the file system resolves the path to, with ASCII letters of single-byte
// characters folded as the platform compares names. A path the file system cannot resolve
// answers its own text with '\' separators, folded the same way (it names no file either).
std::string fileKeyOf(const char* path);

// Test access: callers now waiting for another caller's read of the same file.
int fileLoadWaitersForTest();

}  // namespace vantor
