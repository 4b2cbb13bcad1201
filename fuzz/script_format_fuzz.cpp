// Fuzz target of the script library's format: the input's first line is the format string, each
// further line one argument ('i' integer text, 'f' float text, 's' string bytes, 'n' null, else
// true). Every call gives a string or raises a message; every byte returns at VM release.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "script/api.h"
#include "script/lib/std_libs.h"
#include "script/string_table.h"
#include "script/table.h"
#include "script/value.h"
#include "script/vm.h"

namespace z64fuzz_script_format {

namespace {

void formatFuzzCheck(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "script_format: %s\n", what);
        std::abort();
    }
}

sq::Value formatFuzzArgument(sq::VM& vm, const std::string& line) {
    if (line.empty()) return sq::Value();
    const std::string rest = line.substr(1);
    switch (line[0]) {
        case 'i':
            return sq::Value::integer(
                static_cast<std::int32_t>(std::strtoll(rest.c_str(), nullptr, 10)));
        case 'f':
            return sq::Value::number(std::strtof(rest.c_str(), nullptr));
        case 's':
            return vm.makeString(rest.data(), rest.size());
        case 'n':
            return sq::Value();
        default:
            return sq::Value::boolean(true);
    }
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(script_format)(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            if (lines.size() == 33) break;
            lines.emplace_back();
        } else {
            lines.back() += static_cast<char>(data[i]);
        }
    }
    sq::VM* vm = sq::VM::create(nullptr, 64);
    if (vm == nullptr) return 0;
    formatFuzzCheck(sq::registerStringLibrary(*vm, vm->rootTable()), "registration failed");
    {
        const sq::Value* found = vm->rootTable()->find(vm->makeString("format"));
        formatFuzzCheck(found != nullptr, "no format function");
        const sq::Value format = *found;
        std::vector<sq::Value> args;
        args.push_back(vm->makeString(lines[0].data(), lines[0].size()));
        for (std::size_t i = 1; i < lines.size(); ++i)
            args.push_back(formatFuzzArgument(*vm, lines[i]));
        sq::Value result;
        if (sq::call(*vm, format, sq::Value(vm->rootTable()), args.data(),
                     static_cast<int>(args.size()), &result)) {
            formatFuzzCheck(result.is(sq::Type::String), "result is not a string");
        } else {
            formatFuzzCheck(sq::lastError(*vm).is(sq::Type::String), "error is not a message");
        }
    }
    vm->release();
    return 0;
}

// Its corpus keeps no valid/ folder: a format call has no payload of its own to compare.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_script_format
