// Native closures: host functions callable from scripts, with a name for call stacks and an
// optional parameter-count check.
#pragma once

#include <cstdint>

#include "object.h"
#include "value.h"

namespace sq {

// A host function. args[0] is `this`, args[1 .. count-1] the arguments (count >= 1). The args
// stay valid only until the function calls back into the VM (a call may move the stack): copy
// what is needed first. Answers true with *result set (null when left alone), or false after
// raising an error with raiseError (api.h).
using NativeFunction = bool (*)(VM& vm, const Value* args, int count, Value& result);

class NativeClosure final : public Object {
public:
    // paramCheck counts `this`: 0 checks nothing, n > 0 wants exactly n values (this and n-1
    // arguments), -m wants at least m (this and m-1 arguments). name is static text (not
    // copied). Count zero: wrap it in a Value at once. Null when memory fails.
    static NativeClosure* create(VM& vm, NativeFunction function, int paramCheck, const char* name);

    NativeFunction function() const { return m_function; }
    int paramCheck() const { return m_paramCheck; }
    const char* name() const { return m_name; }
    // Whether count values (this included) satisfy the check.
    bool acceptsCount(int count) const;

private:
    friend class Memory;
    NativeClosure(VM& vm, NativeFunction function, int paramCheck, const char* name);
    ~NativeClosure() override = default;
    void destroy() override;

    NativeFunction m_function;
    int m_paramCheck;
    const char* m_name;
};

}  // namespace sq
