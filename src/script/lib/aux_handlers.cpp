// The aux error handlers: a compile error as one line and a run-time error as the report of the
// failing call stack, both printed through the VM's print function.
#include <cstdio>
#include <cstring>

#include "script/api.h"
#include "script/exec.h"
#include "script/host.h"
#include "script/native.h"
#include "script/value.h"
#include "script/vm.h"
#include "std_libs.h"

namespace sq {

namespace {

void auxPrint(VM& vm, const char* text) { printText(vm, text, std::strlen(text)); }

// "<source> line = (<line>) column = (<column>) : error <message>" and a line feed.
void auxCompileError(void* user, const char* message, const char* source, int line, int column) {
    VM& vm = *static_cast<VM*>(user);
    char position[64];
    std::snprintf(position, sizeof position, " line = (%d) column = (%d) : error ", line, column);
    auxPrint(vm, source != nullptr ? source : "");
    auxPrint(vm, position);
    auxPrint(vm, message != nullptr ? message : "");
    auxPrint(vm, "\n");
}

void auxReportSink(void* user, const char* text, std::size_t length) {
    printText(*static_cast<VM*>(user), text, length);
}

// Called as handler(error) while the failing frames still exist; the report reads the call stack
// recorded before the handler ran.
bool auxRuntimeError(VM& vm, const Value* args, int count, Value& /*result*/) {
    // The error in flight is the one handed over (a nested call may have replaced the last one).
    if (count >= 2) vm.exec().error = args[1];
    formatErrorReport(vm, &auxReportSink, &vm);
    return true;
}

}  // namespace

bool installAuxHandlers(VM& vm) {
    const Value handler(NativeClosure::create(vm, &auxRuntimeError, 2, "auxerrorhandler"));
    if (handler.isNull()) return false;
    setErrorHandler(vm, handler);
    setCompileErrorHandler(vm, &auxCompileError, &vm);
    return true;
}

}  // namespace sq
