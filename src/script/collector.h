// The cycle collector: frees the collectable objects that only other unreachable objects hold.
// Reference counting frees everything else at once; this reclaims cycles (a table holding
// itself, a closure reached through its own table ...). It needs no memory, so it also works
// when the allocator is failing.
//
// Roots are every reference held from outside the collectable objects: the root and const
// tables, the value stack, values the host holds. Objects reachable from them survive untouched.
// A running thread keeps its caller's stack while the VM runs on the thread's own; it reports
// only what it owns, so both stacks stay roots. A suspended thread reports its whole stack.
#pragma once

#include <cstddef>

namespace sq {

class VM;

// Runs one collection over every collectable object of vm; answers how many were freed.
std::size_t collectGarbage(VM& vm);

}  // namespace sq
