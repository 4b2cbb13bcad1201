// The disassembler: a stable, readable text of a prototype and its nested prototypes, one line
// per instruction with its source line. Golden tests compare it; keep the format stable.
#pragma once

#include <cstddef>

namespace sq {

class FunctionProto;

// Receives the text piece by piece.
using TextSink = void (*)(void* user, const char* text, std::size_t size);

void disassemble(const FunctionProto& proto, TextSink sink, void* user);

}  // namespace sq
