// Disassembly text: a header per function (name, source, counts, flags), its literals, locals with
// their instruction spans, free-variable sources, then the code; nested functions follow, named by
// their index path ("0.1.0").
#include "disassembler.h"

#include <bit>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "function_proto.h"
#include "string_table.h"
#include "table.h"

namespace sq {

const char* opName(Op op) {
    switch (op) {
#define SQ_OPCODE_NAME(name) \
    case Op::name:           \
        return #name;
        SQ_OPCODES(SQ_OPCODE_NAME)
#undef SQ_OPCODE_NAME
        case Op::Count:
            break;
    }
    return "?";
}

namespace {

struct DisasmOut {
    TextSink sink;
    void* user;

    void text(const char* s, std::size_t n) { sink(user, s, n); }
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char buffer[256];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        if (n > 0)
            text(buffer, static_cast<std::size_t>(n) < sizeof(buffer) ? static_cast<std::size_t>(n)
                                                                      : sizeof(buffer) - 1);
    }
    // A string in double quotes, bytes outside printable ASCII as \xHH.
    void quoted(const String* s) {
        text("\"", 1);
        const char* bytes = s->bytes();
        for (std::uint32_t i = 0; i < s->length(); ++i) {
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (c == '"' || c == '\\') {
                const char pair[2] = {'\\', static_cast<char>(c)};
                text(pair, 2);
            } else if (c == '\n') {
                text("\\n", 2);
            } else if (c == '\t') {
                text("\\t", 2);
            } else if (c < 0x20 || c >= 0x7F) {
                printf("\\x%02X", c);
            } else {
                const char one = static_cast<char>(c);
                text(&one, 1);
            }
        }
        text("\"", 1);
    }
    void value(const Value& v);
};

void DisasmOut::value(const Value& v) {
    switch (v.type()) {
        case Type::Null:
            printf("null");
            break;
        case Type::Integer:
            printf("%d", v.asInteger());
            break;
        case Type::Float:
            printf("%.9g", static_cast<double>(v.asFloat()));
            break;
        case Type::Bool:
            printf(v.asBool() ? "true" : "false");
            break;
        case Type::String:
            quoted(v.as<String>());
            break;
        case Type::Table: {
            // Enumeration tables: their slots in table order.
            const Table* t = v.as<Table>();
            printf("table {");
            Value key;
            Value item;
            std::int32_t position = 0;
            bool first = true;
            while ((position = t->next(position, key, item)) >= 0) {
                printf(first ? " " : ", ");
                first = false;
                value(key);
                printf(" = ");
                if (item.is(Type::Table)) {
                    printf("table");
                } else {
                    value(item);
                }
            }
            printf(" }");
            break;
        }
        default:
            printf("%s", typeName(v.type()));
            break;
    }
}

void disasmLiteralComment(DisasmOut& out, const FunctionProto& proto, std::uint32_t index) {
    if (index < proto.literalCount()) {
        out.printf("  ; ");
        out.value(proto.literals()[index]);
    }
}

void disasmInstruction(DisasmOut& out, const FunctionProto& proto, std::uint32_t pc) {
    const Instruction& in = proto.code()[pc];
    char line[16];
    std::snprintf(line, sizeof(line), "[%d]", proto.lineAt(pc));
    out.printf("  %4u  %-6s %-12s", pc, line, opName(in.op));
    const auto target = [&]() { return static_cast<std::int64_t>(pc) + 1 + in.sbx(); };
    switch (in.op) {
        case Op::LoadLiteral:
            out.printf("r%u K%u", in.a, in.bx());
            disasmLiteralComment(out, proto, in.bx());
            break;
        case Op::LoadInt:
            out.printf("r%u %d", in.a, in.sbx());
            break;
        case Op::LoadFloat:
            out.printf("r%u %.9g", in.a, static_cast<double>(std::bit_cast<float>(in.bx())));
            break;
        case Op::LoadBool:
            out.printf("r%u %s", in.a, in.k != 0 ? "true" : "false");
            break;
        case Op::LoadNull:
            out.printf("r%u %u", in.a, in.b);
            break;
        case Op::LoadRoot:
        case Op::LoadSelf:
        case Op::VargC:
        case Op::NewTable:
        case Op::ForeachInit:
        case Op::Throw:
            out.printf("r%u", in.a);
            break;
        case Op::Move:
        case Op::GetVargv:
        case Op::GetParent:
        case Op::Neg:
        case Op::BitNot:
        case Op::Not:
        case Op::TypeOf:
        case Op::Clone:
        case Op::Resume:
        case Op::ArrayAppend:
            out.printf("r%u r%u", in.a, in.b);
            break;
        case Op::GetFree:
            out.printf("r%u F%u", in.a, in.b);
            break;
        case Op::GetK:
        case Op::AddK:
        case Op::SubK:
        case Op::MulK:
        case Op::DivK:
        case Op::ModK:
        case Op::EqK:
        case Op::NeK:
        case Op::LtK:
        case Op::LeK:
        case Op::GtK:
        case Op::GeK:
        case Op::GetMethod:
            out.printf("r%u r%u K%u", in.a, in.b, in.c);
            disasmLiteralComment(out, proto, in.c);
            break;
        case Op::SetK:
            out.printf("r%u K%u r%u", in.a, in.b, in.c);
            disasmLiteralComment(out, proto, in.b);
            break;
        case Op::NewMember:
            out.printf("r%u r%u r%u", in.a, in.b, in.c);
            if ((in.k & 1) != 0) out.printf(" static");
            if ((in.k & 2) != 0) out.printf(" attributes r%u", in.b + 1);
            break;
        case Op::Incr:
            out.printf("r%u r%u %s", in.a, in.b, in.k == 2 ? "+1" : "-1");
            break;
        case Op::NewArray:
            out.printf("r%u %u", in.a, in.bx());
            break;
        case Op::NewClass:
            out.printf("r%u", in.a);
            if ((in.k & 1) != 0) out.printf(" base r%u", in.b);
            if ((in.k & 2) != 0) out.printf(" attributes r%u", in.c);
            break;
        case Op::Closure: {
            out.printf("r%u P%u", in.a, in.bx());
            if (in.bx() < proto.functionCount()) {
                const FunctionProto* f = proto.functions()[in.bx()];
                if (f->defaultCount != 0)
                    out.printf(" defaults r%u..r%u", in.a + 1, in.a + f->defaultCount);
            }
            break;
        }
        case Op::Call:
        case Op::TailCall:
            out.printf("r%u r%u %u%s", in.a, in.b, in.c, in.k != 0 ? " method" : "");
            break;
        case Op::Return:
        case Op::Yield:
            if (in.k != 0) {
                out.printf("r%u", in.a);
            } else {
                out.printf("null");
            }
            break;
        case Op::Jump:
            out.printf("-> %lld", static_cast<long long>(target()));
            break;
        case Op::JumpIfTrue:
        case Op::JumpIfFalse:
        case Op::Foreach:
        case Op::PushTrap:
            out.printf("r%u -> %lld", in.a, static_cast<long long>(target()));
            break;
        case Op::PopTrap:
            out.printf("%u", in.b);
            break;
        default:
            out.printf("r%u r%u r%u", in.a, in.b, in.c);
            break;
    }
    out.printf("\n");
}

void disasmFunction(DisasmOut& out, const FunctionProto& proto, char* path, std::size_t pathSize,
                    std::size_t pathLength, int depth) {
    out.printf("function %s ", path);
    if (proto.name.is(Type::String)) out.quoted(proto.name.as<String>());
    out.printf(" source ");
    if (proto.sourceName.is(Type::String)) out.quoted(proto.sourceName.as<String>());
    out.printf("\n  params %u, defaults %u, registers %u%s%s\n", proto.paramCount,
               proto.defaultCount, proto.registerCount, proto.varargs ? ", varargs" : "",
               proto.generator ? ", generator" : "");
    out.printf("  literals %u\n", proto.literalCount());
    for (std::uint32_t i = 0; i < proto.literalCount(); ++i) {
        out.printf("    K%u = ", i);
        out.value(proto.literals()[i]);
        out.printf("\n");
    }
    out.printf("  locals %u\n", proto.localCount());
    for (std::uint32_t i = 0; i < proto.localCount(); ++i) {
        const LocalVarInfo& local = proto.locals()[i];
        out.printf("    r%u ", local.reg);
        if (local.name.is(Type::String))
            out.text(local.name.as<String>()->bytes(), local.name.as<String>()->length());
        out.printf(" [%u, %u)\n", local.startPc, local.endPc);
    }
    if (proto.freeVarCount() != 0) {
        out.printf("  free variables %u\n", proto.freeVarCount());
        for (std::uint32_t i = 0; i < proto.freeVarCount(); ++i) {
            const FreeVarInfo& free = proto.freeVars()[i];
            out.printf("    F%u ", i);
            if (free.name.is(Type::String))
                out.text(free.name.as<String>()->bytes(), free.name.as<String>()->length());
            switch (free.source) {
                case FreeVarSource::Local:
                    out.printf(" <- local r%u\n", free.index);
                    break;
                case FreeVarSource::Free:
                    out.printf(" <- free F%u\n", free.index);
                    break;
                case FreeVarSource::Named:
                    out.printf(" <- named\n");
                    break;
            }
        }
    }
    out.printf("  code %u\n", proto.codeSize());
    for (std::uint32_t pc = 0; pc < proto.codeSize(); ++pc) disasmInstruction(out, proto, pc);
    for (std::uint32_t i = 0; i < proto.functionCount(); ++i) {
        const int n = std::snprintf(path + pathLength, pathSize - pathLength, ".%u", i);
        if (n < 0 || pathLength + static_cast<std::size_t>(n) >= pathSize) {
            out.printf("function %s... (too deep to print)\n", path);
            path[pathLength] = '\0';
            continue;
        }
        out.printf("\n");
        disasmFunction(out, *proto.functions()[i], path, pathSize,
                       pathLength + static_cast<std::size_t>(n), depth + 1);
        path[pathLength] = '\0';
    }
}

}  // namespace

void disassemble(const FunctionProto& proto, TextSink sink, void* user) {
    DisasmOut out{sink, user};
    char path[1024] = "0";
    disasmFunction(out, proto, path, sizeof(path), 1, 0);
}

}  // namespace sq
