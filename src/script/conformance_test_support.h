// What the conformance runner and the compiled-script round trip share: the registered feature
// folders, reading a case file, and a VM set up as the runner sets its VMs up.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api.h"
#include "lib/file_provider.h"
#include "lib/std_libs.h"
#include "value.h"
#include "vm.h"
#include "vm_test_support.h"

namespace sq_test {

// The registered feature folders, from the build ("a,b,c").
inline std::vector<std::string> conformanceFeatures() {
    std::vector<std::string> out;
    std::string item;
    for (const char* p = Z64_SCRIPT_CONFORMANCE_FEATURES;; ++p) {
        if (*p == ',' || *p == '\0') {
            if (!item.empty()) out.push_back(item);
            item.clear();
            if (*p == '\0') break;
        } else {
            item += *p;
        }
    }
    return out;
}

inline std::string conformanceRead(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A VM on a counting allocator with the base functions, the standard libraries (files in a
// writable in-memory provider) and print into `output`.
struct ConformanceVm {
    CountingAllocator counter;
    sq::MemoryFileProvider files;
    sq::VM* vm = nullptr;
    std::string output;

    ConformanceVm() = default;
    ConformanceVm(const ConformanceVm&) = delete;
    ConformanceVm& operator=(const ConformanceVm&) = delete;
    ~ConformanceVm() { close(); }

    static void sink(void* user, const char* text, std::size_t length) {
        static_cast<std::string*>(user)->append(text, length);
    }

    bool open() {
        const sq::Allocator hooks = counter.hooks();
        vm = sq::VM::create(&hooks, 1024);
        if (vm == nullptr || !sq::registerBaseFunctions(*vm) ||
            !sq::registerStandardLibraries(*vm, vm->rootTable(), &files))
            return false;
        sq::setPrintFunction(*vm, &sink, &output);
        return true;
    }
    sq::Value root() const { return sq::Value(vm->rootTable()); }

    // Runs a closure with the root table as `this`, raising to the error handler a case may
    // set; a failure's report goes to the output. True when it ran to its end.
    bool runClosure(const sq::Value& closure) {
        if (sq::call(*vm, closure, root(), nullptr, 0, nullptr, true)) return true;
        sq::formatErrorReport(*vm, &sink, &output);
        return false;
    }

    // Compiles and runs text; a compile error writes the compile-error line.
    bool run(const std::string& text, const char* sourceName) {
        sq::Value closure;
        sq::CompileError error;
        if (!sq::compileString(*vm, text.data(), text.size(), sourceName, closure, &error)) {
            char line[512];
            std::snprintf(line, sizeof line, "%s line = (%d) column = (%d) : error %s\n",
                          sourceName, error.line, error.column, error.message);
            output += line;
            return false;
        }
        return runClosure(closure);
    }

    void close() {
        if (vm != nullptr) vm->release();
        vm = nullptr;
    }
};

}  // namespace sq_test
