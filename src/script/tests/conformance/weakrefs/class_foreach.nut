// foreach over a class gives its members (name, value) (reference 5, unconfirmed), inherited
// ones included, each once.
function row(label, v) { print(label + " = " + v + "\n") }

class Base {
  a = 1
  function m() { return "m" }
  static s = "static"
}
class Derived extends Base {
  b = 2
  a = 10
}
function members(cls) {
  local seen = {}
  local n = 0
  foreach (k, v in cls) {
    seen[k] <- v
    ++n
  }
  return n + " " + seen.a + " " + typeof seen.m + " " + seen.s + ("b" in seen ? " " + seen.b : "")
}
row("base", members(Base))
row("derived", members(Derived))
local count = 0
foreach (v in class {}) ++count
row("empty class", count)
local keys = 0
foreach (k, v in Base) if (typeof k == "string") ++keys
row("keys are names", keys)
// A weakref member reads as its object.
local target = { t = 1 }
class Holder { ref = null }
Holder.ref = target.weakref()
foreach (k, v in Holder) row("weakref member", typeof v)
