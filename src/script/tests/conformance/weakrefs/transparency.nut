// A weakref stored in a table slot, an array element, a class member or an instance field reads
// as its object; in a local it stays a weakref.
function row(label, v) { print(label + " = " + v + "\n") }

local obj = { name = "obj" }
local w = obj.weakref()
row("local", typeof w)
row("local ref()", w.ref().name)

local t = { slot = w }
row("table slot", typeof t.slot)
row("table slot by key", t["slot"].name)
local d = delegate t : {}
row("through a delegate", typeof d.slot)
local a = [w, 7]
row("array element", typeof a[0])
class C {
  member = null
  static shared = null
}
C.member = w
C.shared = w
row("class member", typeof C.member)
row("class static", typeof C.shared)
local inst = C()
row("instance field default", typeof inst.member)
row("static through the instance", typeof inst.shared)
inst.member = w
row("instance field", typeof inst.member)
local copy = t.slot
row("read into a local", typeof copy)
copy = null

function valueTypes(container) {
  local s = ""
  foreach (k, v in container) s += typeof v + " "
  return s
}
row("foreach table", valueTypes(t))
row("foreach array", valueTypes(a))

// A global is a slot of the root table, also when it is reached by the root fallback.
held <- w
local holder = { function read() { return typeof held } }
row("global", typeof held)
row("global through the root fallback", holder.read())
function captures() { return typeof held }
row("global read by a function", captures())

// Once the object dies every slot reads null; the locals keep the weakref.
obj = null
row("dead local", typeof w + " " + w.ref())
row("dead table slot", t.slot)
row("dead array element", a[0])
row("dead class member", C.member)
row("dead instance field", inst.member)
row("dead in foreach", valueTypes(a))
row("slot still exists", "slot" in t)
