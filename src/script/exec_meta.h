// Metamethod dispatch for the interpreter: looking a metamethod up (a table's delegate chain, an
// instance's class), calling it and using its result. The value operations in ops.h stay free of
// metamethods; the interpreter asks here first, where the lookup orders say. Internal.
#pragma once

#include "class.h"
#include "ops.h"
#include "value.h"

namespace sq {

class VM;

// None: no metamethod applies (the caller goes on with the plain operation). Done: the result
// is in `out`. Error: the error is in flight in the VM (raise it).
enum class MetaResult { None, Done, Error };

// The metamethod m of obj: a slot of a table's or userdata's delegate (through the delegate's
// own chain, raw reads), a member of an instance's class (inherited included, found by the
// class's metamethod index without hashing). False when there is none.
bool metaFind(VM& vm, const Value& obj, MetaMethod m, Value& out);

// a op b with a table or instance on the left (_add _sub _mul _div _modulo); for + a string on
// either side concatenates first, with _tostring for the other side.
MetaResult metaArith(VM& vm, ArithOp op, const Value& a, const Value& b, Value& out);

// ++/-- on a table or instance: _add or _sub with integer 1.
MetaResult metaIncrement(VM& vm, const Value& a, int delta, Value& out);

// -a through _unm.
MetaResult metaNegate(VM& vm, const Value& a, Value& out);

// a op b through a's _cmp(b), whose integer result is compared with 0.
MetaResult metaCompare(VM& vm, CompareOp op, const Value& a, const Value& b, bool& out);

// typeof a through _typeof.
MetaResult metaTypeOf(VM& vm, const Value& a, Value& out);

// tostring of a through _tostring, which must give a string.
MetaResult metaToString(VM& vm, const Value& a, Value& out);

// obj[key] through _get when the plain read missed; for userdata the plain read of its delegate
// chain happens here first. An error inside _get is swallowed (None), unless it is fatal (the
// instruction budget) or "out of memory".
MetaResult metaGet(VM& vm, const Value& obj, const Value& key, Value& out);

// obj[key] = value through _set when the plain write missed; errors swallowed as for _get.
MetaResult metaSet(VM& vm, const Value& obj, const Value& key, const Value& value);

// obj(args) through _call: args[0] is the caller's this, the metamethod gets it first and obj
// as its this. count counts args.
MetaResult metaCall(VM& vm, const Value& obj, const Value* args, int count, Value& out);

// obj[key] <- value on a table (its delegate's _newslot, only when the table has no own slot
// key) or a class (_newmember(key, value, null) of the class, inherited included, for any key
// the plain operation would accept). None: the plain new-slot runs (also for a null key).
MetaResult metaNewSlot(VM& vm, const Value& obj, const Value& key, const Value& value);

// A member of a class body being declared, through _newmember of cls (inherited included). None:
// the plain member is added.
MetaResult metaNewMember(VM& vm, const Value& cls, const Value& key, const Value& value,
                         const Value& attributes);

// delete obj[key] on a table through its delegate's _delslot; nothing is removed and out is
// null. None: the plain delete runs (also for a null key).
MetaResult metaDeleteSlot(VM& vm, const Value& obj, const Value& key, Value& out);

// After clone: _cloned(original) on the new object. None when it has no _cloned.
MetaResult metaCloned(VM& vm, const Value& copy, const Value& original);

// After class d extends base is made (before d's body): base's _inherited with d as this and
// d's attributes (or null).
MetaResult metaInherited(VM& vm, const Value& derived, const Value& attributes);

// One foreach step over an instance or userdata: key = _nexti(previous), value = a get of key
// (members or delegate chain, _get, the default delegate); done when _nexti gives null. Errors
// ("cannot iterate <t>" without _nexti,
// "_nexti returned an invalid idx") are in flight on Error. Never None.
MetaResult metaForeachNext(VM& vm, const Value& obj, const Value& previous, Value& key,
                           Value& value, bool& done);

}  // namespace sq
