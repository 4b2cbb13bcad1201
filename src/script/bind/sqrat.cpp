// The binding layer's non-template code: globals, the per-VM registry, boxes, errors, tables,
// classes and scripts.
#include "script/bind/sqrat.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "script/api.h"
#include "script/class.h"
#include "script/compiled.h"
#include "script/host.h"
#include "script/native.h"
#include "script/ops.h"
#include "script/string_table.h"
#include "script/table.h"
#include "script/userdata.h"
#include "script/vm.h"

namespace Sqrat {

namespace {

// Connects host C++ objects to script classes and runs scripts for the host. One table per VM,
// kept in the registry under a private address, maps type keys to classes and record keys to
// ClassRecords. createClass fills it, and lookups, borrowed instances and error messages read it.
// Every bound instance carries a Box that says where its object lives and how to destroy and check
// it; releaseBox is both its destructor and the mark by which a class of this layer is recognised.
// Script holds one compiled closure that its Compile functions replace and Run calls.
std::atomic<sq::VM*> g_sqratDefaultVm{nullptr};
std::atomic<bool> g_sqratErrorHandling{true};

// The key of the layer's table in the registry.
constexpr char kSqratLayerKey = 0;

sq::Value sqratKey(const void* key) { return sq::Value::userPointer(const_cast<void*>(key)); }

// Finds the layer's table, or makes it when create is true. Null means that it doesn't exist yet
// or that memory failed. The raw pointer stays valid after the local Value is gone because the
// registry holds a reference too.
sq::Table* sqratLayer(sq::VM& vm, bool create) {
    sq::Table* registry = vm.registryTable();
    const sq::Value key = sqratKey(&kSqratLayerKey);
    if (const sq::Value* found = registry->find(key); found != nullptr) {
        return found->as<sq::Table>();
    }
    if (!create) return nullptr;
    const sq::Value table = vm.makeTable();
    if (table.isNull() || !registry->newSlot(key, table)) return nullptr;
    return table.as<sq::Table>();
}

}  // namespace

// The acquire here pairs with the release in Set: a thread that reads the pointer also sees the
// VM's setup done before Set was called.
sq::VM* DefaultVM::Get() { return g_sqratDefaultVm.load(std::memory_order_acquire); }
void DefaultVM::Set(sq::VM* vm) { g_sqratDefaultVm.store(vm, std::memory_order_release); }

bool ErrorHandling::IsEnabled() { return g_sqratErrorHandling.load(std::memory_order_acquire); }
void ErrorHandling::Enable(bool enable) {
    g_sqratErrorHandling.store(enable, std::memory_order_release);
}

// Drops the layer's references to all its classes and records for this VM. A later registration
// starts with a new, empty table.
void ReleaseClassRegistry(sq::VM* vm) {
    if (vm == nullptr) return;
    vm->registryTable()->remove(sqratKey(&kSqratLayerKey));
    sq::VM* expected = vm;
    // Clears the default only if it is still this VM, in one atomic step, so a default set to
    // another VM meanwhile survives. The exchange writes to expected when it fails, hence the
    // local copy.
    g_sqratDefaultVm.compare_exchange_strong(expected, nullptr);
}

namespace detail {

const char kNoLongerValid[] = "the object is no longer valid";
const char kCannotCopy[] = "this object cannot be copied";
const char kCannotConstruct[] = "this class cannot be constructed from scripts";

// Release hook of every class made by createClass. size must be the size that allocateBox asked
// for; attachBox passes it on from box->size.
void releaseBox(void* memory, std::size_t size) {
    auto* box = static_cast<Box*>(memory);
    if (box->destroy != nullptr) box->destroy(box->object);
    // Read before the destructor ends the box's lifetime, because the block has to go back to the
    // Memory it came from.
    sq::Memory* owner = box->memory;
    box->~Box();
    owner->free(memory, size);
}

bool registerClass(sq::VM& vm, const void* key, const void* recordKey, const sq::Value& cls,
                   const char* name) {
    sq::Table* layer = sqratLayer(vm, true);
    if (layer == nullptr) return false;
    const std::size_t length = std::strlen(name);
    // The name is stored in the same block, right behind the record, so both live and die
    // together. For "Actor" that is 5 characters plus the terminating zero.
    const sq::Value record = sq::newUserData(vm, sizeof(ClassRecord) + length + 1, 0);
    if (record.isNull()) return false;
    void* bytes = sq::userDataMemory(record);
    auto* r = new (bytes) ClassRecord();
    std::memcpy(const_cast<char*>(r->name()), name, length + 1);
    // Class and record go under different keys, so either can be found alone. The record slot
    // keeps the user data alive, and with it the pointers that findRecord hands out.
    return layer->newSlot(sqratKey(key), cls) && layer->newSlot(sqratKey(recordKey), record);
}

const sq::Value* findClass(sq::VM& vm, const void* key) {
    sq::Table* layer = sqratLayer(vm, false);
    return layer == nullptr ? nullptr : layer->find(sqratKey(key));
}

ClassRecord* findRecord(sq::VM& vm, const void* recordKey) {
    sq::Table* layer = sqratLayer(vm, false);
    const sq::Value* found = layer == nullptr ? nullptr : layer->find(sqratKey(recordKey));
    if (found == nullptr || !found->is(sq::Type::UserData)) return nullptr;
    return static_cast<ClassRecord*>(found->as<sq::UserData>()->data());
}

// Finds the C++ object of type key behind a script value, going up from the instance's class
// through its bases. The reason for a failure goes into why, so callers should test why and not
// only the pointer: a live box around a null object gives Ok together with null.
void* objectOf(const sq::Value& v, const void* key, Lookup& why) {
    why = Lookup::WrongType;
    if (!v.is(sq::Type::Instance)) return nullptr;
    const auto* instance = v.as<sq::Instance>();
    const sq::Class* cls = instance->cls();
    // Only with this hook is the host pointer a Box and the type tag a TypeInfo. Other classes may
    // store anything there, so this test must come before both casts.
    if (cls == nullptr || cls->instanceReleaseHook() != &releaseBox) return nullptr;
    const auto* box = static_cast<const Box*>(instance->hostPointer());
    void* object = box != nullptr ? box->object : nullptr;
    for (; cls != nullptr; cls = cls->base()) {
        const sq::TypeTag tag = cls->typeTag();
        // A class without a tag was not bound by the host, such as one that a script derived from
        // a bound class. It has no C++ type of its own, so the pointer stays as it is.
        if (tag == 0) continue;
        const auto* info = reinterpret_cast<const TypeInfo*>(tag);
        if (info->key == key) {
            // An instance of the right class without a box, or with one whose object has gone, is
            // Invalid rather than WrongType, which leads to a different error message.
            if (box == nullptr || (box->alive != nullptr && !box->alive(*box))) {
                why = Lookup::Invalid;
                return nullptr;
            }
            why = Lookup::Ok;
            return object;
        }
        if (info->toBase == nullptr) return nullptr;
        // With multiple inheritance a base may lie at another address than the derived object, so
        // the pointer is converted at every bound level. With C over B over A, a search for A
        // applies C's toBase and then B's. A null object skips the conversion, but the walk
        // continues to settle the type.
        if (object != nullptr) object = info->toBase(object);
    }
    return nullptr;
}

// Unlike objectOf, this accepts only the nearest bound class: for an instance of a bound Derived,
// the key of Base gives isInstance false. When isInstance is true and the answer is null, the
// class is right but no box has been attached yet.
Box* exactBox(const sq::Value& v, const void* key, bool& isInstance) {
    isInstance = false;
    if (!v.is(sq::Type::Instance)) return nullptr;
    auto* instance = v.as<sq::Instance>();
    const sq::Class* cls = instance->cls();
    if (cls == nullptr || cls->instanceReleaseHook() != &releaseBox) return nullptr;
    for (; cls != nullptr; cls = cls->base()) {
        const sq::TypeTag tag = cls->typeTag();
        if (tag == 0) continue;
        isInstance = reinterpret_cast<const TypeInfo*>(tag)->key == key;
        break;
    }
    return isInstance ? static_cast<Box*>(instance->hostPointer()) : nullptr;
}

bool raiseParameterType(sq::VM& vm, int index, const sq::Value& v, const char* expected) {
    char message[256];
    // snprintf cuts an overlong message to the buffer and still terminates it. A full one reads:
    // parameter 2 has an invalid type 'integer' ; expected: 'Actor|null'.
    std::snprintf(message, sizeof message, "parameter %d has an invalid type '%s' ; expected: '%s'",
                  index, sq::typeName(v.type()), expected);
    sq::raiseError(vm, message);
    return false;
}

// Words the failure of an object lookup for parameter index. A class without a record is called
// "instance", so the message can be built even when the lookup finds nothing.
bool raiseClassParameter(sq::VM& vm, int index, const sq::Value& v, const void* recordKey,
                         bool allowNull, Lookup why) {
    if (why == Lookup::Invalid) return raiseMessage(vm, kNoLongerValid);
    const ClassRecord* record = findRecord(vm, recordKey);
    char expected[160];
    std::snprintf(expected, sizeof expected, "%s%s",
                  record != nullptr ? record->name() : "instance", allowNull ? "|null" : "");
    return raiseParameterType(vm, index, v, expected);
}

bool raiseMessage(sq::VM& vm, const char* message) {
    sq::raiseError(vm, message);
    return false;
}

Box* allocateBox(sq::VM& vm, std::size_t objectSize, std::size_t objectAlign) {
    // Rounds the header size up to the next multiple of the object's alignment. A 52-byte header
    // and an alignment of 16 would give (52 + 15) / 16 * 16 = 64. Header and object share one
    // block and are freed together.
    const std::size_t offset = (sizeof(Box) + objectAlign - 1) / objectAlign * objectAlign;
    const std::size_t size = offset + objectSize;
    void* block = vm.memory().allocate(size);
    if (block == nullptr) return nullptr;
    auto* box = new (block) Box();
    // A size of 0 reserves no room for an object; pushBorrowed uses this and then points the box
    // at an object stored elsewhere.
    box->object = objectSize > 0 ? static_cast<char*>(block) + offset : nullptr;
    box->memory = &vm.memory();
    box->size = size;
    return box;
}

// From here on the instance owns the box, and its release hook frees it. Before this call the box
// belongs to whoever allocated it.
void attachBox(const sq::Value& instance, Box* box) {
    sq::setInstanceHostPointer(instance, box, box->size);
}

// Makes the instance and its box but does not join them. The caller fills the box and then calls
// attachBox, or has to free the box itself. On failure an error is raised and instance is null.
bool newBoundInstance(sq::VM& vm, const void* key, std::size_t objectSize, std::size_t objectAlign,
                      sq::Value& instance, Box*& box) {
    const sq::Value* cls = findClass(vm, key);
    if (cls == nullptr) return raiseMessage(vm, "the class is not bound");
    instance = sq::newInstance(vm, *cls);
    if (instance.isNull()) return raiseMessage(vm, "out of memory");
    box = allocateBox(vm, objectSize, objectAlign);
    if (box == nullptr) {
        instance.setNull();
        return raiseMessage(vm, "out of memory");
    }
    return true;
}

// Wraps an object that stays with the host: the box gets a pointer to it and no storage of its
// own.
bool pushBorrowed(sq::VM& vm, const void* key, const void* recordKey, void* object,
                  sq::Value& out) {
    Box* box = nullptr;
    sq::Value instance;
    if (!newBoundInstance(vm, key, 0, 1, instance, box)) return false;
    box->object = object;
    // The liveness functions are copied into the box, so a later setLiveness doesn't reach
    // instances that already exist. The generation is the object's value at this moment, which a
    // later check can compare with the current one.
    if (const ClassRecord* record = findRecord(vm, recordKey); record != nullptr) {
        box->alive = record->alive;
        box->check = record->check;
        if (record->generationOf != nullptr) {
            box->generation = record->generationOf(record->reader, object);
        }
    }
    // Attached only once the box is complete. No step since newBoundInstance returns early, so the
    // box can't be left without an owner.
    attachBox(instance, box);
    out = std::move(instance);
    return true;
}

bool isTruthy(const sq::Value& v) { return sq::isTrue(v); }
std::int32_t truncateToInteger(float f) { return sq::floatToInteger(f); }

bool makeString(sq::VM& vm, const char* text, std::size_t length, sq::Value& out) {
    out = vm.makeString(text, length);
    if (out.isNull()) return raiseMessage(vm, "out of memory");
    return true;
}

// v must be a string; nothing is tested here. The bytes belong to the script string and are valid
// only while something keeps a reference to it.
const char* stringBytes(const sq::Value& v, std::size_t& length) {
    const auto* s = v.as<sq::String>();
    length = s->length();
    return s->bytes();
}

// Gives the bytes that bindNative copied for the native now running. Valid only inside an entry
// that was bound with a target, since otherwise free value 0 is null.
const void* boundTarget(sq::VM& vm) {
    const sq::NativeClosure* native = sq::runningNative(vm);
    return native->freeValues()[0].as<sq::UserData>()->data();
}

namespace {

bool sqratSetSlot(const sq::Value& holder, const sq::Value& key, const sq::Value& value) {
    // The key is null when the name string couldn't be allocated; this one test covers that for
    // setSlot.
    if (key.isNull()) return false;
    // Tables and classes take new members through different calls. Any other holder is refused.
    if (holder.is(sq::Type::Table)) return holder.as<sq::Table>()->newSlot(key, value);
    if (holder.is(sq::Type::Class)) {
        return holder.as<sq::Class>()->setMember(key, value, false, sq::Value());
    }
    return false;
}

}  // namespace

bool setSlot(sq::VM& vm, const sq::Value& holder, const char* name, const sq::Value& value) {
    return sqratSetSlot(holder, vm.makeString(name), value);
}

// Binds entry under name, with an optional copy of target that travels with the closure. The copy
// is byte by byte, so target must be a type that allows it, such as a function or member pointer.
// It need not outlive this call.
bool bindNative(sq::VM& vm, const sq::Value& holder, const char* name, sq::NativeFunction entry,
                int paramCount, const void* target, std::size_t targetSize) {
    sq::Value frees[2];
    if (target != nullptr) {
        frees[0] = sq::newUserData(vm, targetSize, 0);
        if (frees[0].isNull()) return false;
        std::memcpy(sq::userDataMemory(frees[0]), target, targetSize);
    }
    // The name takes free value 1 even without a target, so the target is found at index 0 in
    // every case. Holding it there also keeps the characters passed to createHost alive as long as
    // the closure.
    frees[1] = vm.makeString(name);
    if (frees[1].isNull()) return false;
    const sq::Value native(sq::NativeClosure::createHost(
        vm, entry, paramCount, frees[1].as<sq::String>()->bytes(), nullptr, frees, 2));
    if (native.isNull()) return false;
    return sqratSetSlot(holder, frees[1], native);
}

// Makes and registers a script class for a C++ type; null on failure. A base has to be registered
// first, or the class isn't made.
sq::Value createClass(sq::VM& vm, const char* name, const void* baseKey, const TypeInfo* info,
                      const void* key, const void* recordKey, sq::NativeFunction cloned) {
    sq::Value base;
    if (baseKey != nullptr) {
        const sq::Value* found = findClass(vm, baseKey);
        if (found == nullptr) return sq::Value();
        base = *found;
    }
    // The tag is the address of info, which objectOf and exactBox read later, so info must live as
    // long as the class and its instances.
    sq::Value cls = sq::newClass(vm, base, reinterpret_cast<sq::TypeTag>(info));
    if (cls.isNull()) return cls;
    // Scripts can't construct the class until bindConstructor lifts this. A type that the host
    // only lends out stays closed.
    sq::refuseClassConstruction(cls, kCannotConstruct);
    sq::setInstanceReleaseHook(cls, &releaseBox);
    if (!registerClass(vm, key, recordKey, cls, name) ||
        !bindNative(vm, cls, "_cloned", cloned, 2, nullptr, 0)) {
        return sq::Value();
    }
    return cls;
}

bool bindConstructor(sq::VM& vm, const sq::Value& cls, sq::NativeFunction entry) {
    if (!bindNative(vm, cls, "constructor", entry, 1, nullptr, 0)) return false;
    // Lifted only after the constructor is in place, so a failed binding leaves the class closed
    // to scripts.
    sq::refuseClassConstruction(cls, nullptr);
    return true;
}

// Needs the record that createClass registers and does nothing without it, so it belongs after the
// class has been made.
void setLiveness(sq::VM& vm, const void* recordKey, bool (*alive)(const Box&), void (*check)(),
                 std::uint32_t (*generationOf)(void (*)(), const void*), void (*reader)()) {
    ClassRecord* record = findRecord(vm, recordKey);
    if (record == nullptr) return;
    record->alive = alive;
    record->check = check;
    record->generationOf = generationOf;
    record->reader = reader;
}

bool raiseAlreadyConstructed(sq::VM& vm) {
    return raiseMessage(vm, "the object is already constructed");
}

}  // namespace detail

// ---- Tables -------------------------------------------------------------------------------------

TableBase& TableBase::Bind(const char* name, const Object& object) {
    // A null table ignores the call, and returning *this lets bindings be chained either way.
    if (!IsNull()) detail::setSlot(*m_vm, m_value, name, object.GetObject());
    return *this;
}

// A null vm, or a failed allocation, gives a null table that Bind then ignores.
Table::Table(sq::VM* vm) : TableBase(vm, vm != nullptr ? vm->makeTable() : sq::Value()) {}

RootTable::RootTable(sq::VM* vm)
    : TableBase(vm, vm != nullptr ? sq::Value(vm->rootTable()) : sq::Value()) {}

ConstTable::ConstTable(sq::VM* vm)
    : TableBase(vm, vm != nullptr ? sq::Value(vm->constTable()) : sq::Value()) {}

ConstTable& ConstTable::Const(const char* name, int value) {
    if (!IsNull()) detail::setSlot(*m_vm, m_value, name, sq::Value::integer(value));
    return *this;
}

// ---- Scripts ------------------------------------------------------------------------------------

namespace {

// Takes the closure a compilation pushed (or none).
bool sqratTakeCompiled(sq::VM& vm, bool ok, sq::Value& into) {
    if (!ok) {
        // A failed compilation also drops the closure held before, so Run can't start an older
        // script by mistake.
        into.setNull();
        return false;
    }
    // Copied before the pop, because the stack slot may hold the only reference to the closure.
    into = sq::stackValue(vm, -1);
    sq::popValues(vm, 1);
    return true;
}

}  // namespace

bool Script::CompileString(std::string_view text, const char* sourceName) {
    if (m_vm == nullptr) return false;
    const bool ok = sq::compileBufferToStack(*m_vm, text.data(), text.size(), sourceName,
                                             ErrorHandling::IsEnabled());
    return sqratTakeCompiled(*m_vm, ok, m_value);
}

bool Script::CompileReader(sq::Reader reader, void* user, const char* sourceName) {
    if (m_vm == nullptr) return false;
    const bool ok = sq::compileToStack(*m_vm, reader, user, sourceName, ErrorHandling::IsEnabled());
    return sqratTakeCompiled(*m_vm, ok, m_value);
}

// Compiles a whole file's bytes: our compiled form or source text.
bool Script::CompileBytes(const std::string& bytes, const char* path) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (sq::isCompiledScript(data, bytes.size())) {
        return sq::readCompiledScript(*m_vm, data, bytes.size(), m_value);
    }
    return CompileString(bytes, path);
}

bool Script::CompileFile(const char* path) {
    if (m_vm == nullptr) return false;
    // Cleared first, so that a file that can't be opened or read leaves nothing to run.
    m_value.setNull();
    // Binary mode matters: newline translation on some platforms would damage the compiled form.
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::string bytes;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    // fread answers 0 both at the end and on an error, and only ferror tells them apart. It has to
    // be asked before the file is closed.
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed) return false;
    return CompileBytes(bytes, path);
}

bool Script::CompileFile(const char* path, sq::FileProvider& provider) {
    if (m_vm == nullptr) return false;
    m_value.setNull();
    sq::FileStream* stream = provider.open(path, "rb");
    if (stream == nullptr) return false;
    std::string bytes;
    char buffer[4096];
    bool readFailed = false;
    // Chunks no larger than what remains, so that all-or-nothing streams read the last one too.
    const std::int64_t total = stream->length() - stream->tell();
    while (!readFailed && total > 0 && bytes.size() < static_cast<std::uint64_t>(total)) {
        const std::uint64_t left = static_cast<std::uint64_t>(total) - bytes.size();
        // With 10000 bytes left the reads ask for 4096, 4096 and 1808.
        const std::size_t want =
            left < sizeof buffer ? static_cast<std::size_t>(left) : sizeof buffer;
        const std::size_t got = stream->read(buffer, want);
        // Data remains to be read, so 0 bytes means an error. An answer above want is refused as
        // well, because append would then read past the buffer. A short read is fine and the loop
        // asks again.
        readFailed = got == 0 || got > want;
        if (!readFailed) bytes.append(buffer, got);
    }
    // Closed before the error test, so that both outcomes give the stream back to its provider.
    provider.close(stream);
    if (readFailed) return false;
    return CompileBytes(bytes, path);
}

// Takes a script closure from the top of the stack and pops it. Any other value is left where it
// is, and the script already held stays.
bool Script::AdoptFromStack() {
    if (m_vm == nullptr || sq::stackType(*m_vm, -1) != sq::Type::Closure) return false;
    m_value = sq::stackValue(*m_vm, -1);
    sq::popValues(*m_vm, 1);
    return true;
}

bool Script::Run() {
    if (m_vm == nullptr || m_value.isNull()) return false;
    // This reference keeps the closure alive for the whole call, even if the running script leads
    // the host to compile into this object again. m_value is not consumed, so a script can be run
    // repeatedly.
    const sq::Value function = m_value;
    return sq::call(*m_vm, function, sq::Value(m_vm->rootTable()), nullptr, 0, nullptr,
                    ErrorHandling::IsEnabled());
}

}  // namespace Sqrat
