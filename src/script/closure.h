// A script closure: a compiled function (prototype) with the values of its free variables,
// captured when the closure is made, and the values of its default parameters, evaluated once
// at the same moment. Collectable: the captured values may lead back to the closure.
#pragma once

#include <cstdint>

#include "function_proto.h"
#include "object.h"
#include "value.h"

namespace sq {

class Closure final : public Object {
public:
    // A closure of proto with every free variable and default null (count zero: wrap it in a
    // Value at once). Null when memory fails.
    static Closure* create(VM& vm, FunctionProto* proto);
    // A new closure of source's prototype with the same free variables, defaults and environment
    // (count zero). Null when memory fails.
    static Closure* copyOf(VM& vm, const Closure& source);

    FunctionProto* proto() const { return m_proto; }

    std::uint32_t freeVarCount() const { return m_freeVarCount; }
    Value* freeVars() { return values(); }
    const Value* freeVars() const { return values(); }

    std::uint32_t defaultCount() const { return m_defaultCount; }
    Value* defaults() { return values() + m_freeVarCount; }
    const Value* defaults() const { return values() + m_freeVarCount; }

    // bindenv: a bound closure's calls receive its environment as this, held weakly (null once
    // the environment has gone). env is a weakref value, or null for an unbound closure.
    bool bound() const { return !m_env.isNull(); }
    const Value& env() const { return m_env; }
    void setEnv(const Value& weakEnv) { m_env = weakEnv; }

    void clearReferences() override;
    void visitReferences(ReferenceVisitor visit, void* user) const override;

private:
    Closure(VM& vm, FunctionProto* proto);
    ~Closure() override;
    void destroy() override;

    Value* values() { return reinterpret_cast<Value*>(this + 1); }
    const Value* values() const { return reinterpret_cast<const Value*>(this + 1); }

    FunctionProto* m_proto;  // one reference; null after clearReferences
    std::uint32_t m_freeVarCount;
    std::uint32_t m_defaultCount;
    Value m_env;
};

}  // namespace sq
