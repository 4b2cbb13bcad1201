// foreach over an array that grows or shrinks, deleting the current table slot, switch case
// evaluation, nested function names, ::name through the root's delegate, and argument order.
function row(label, v) { print(label + " = " + v + "\n") }

local arr = [1, 2, 3]
local seen = ""
foreach (i, v in arr) { seen += v; if (v == 1) arr.append(4) }
row("appended elements are visited", seen)
seen = ""
arr = [1, 2, 3, 4]
foreach (i, v in arr) {
  seen += v
  if (i == 1) { arr.remove(3); arr.remove(2) }
}
row("removing elements ends the loop early", seen)

local tab = {a = 1, b = 2, c = 3}
local visited = 0
foreach (k, v in tab) { delete tab[k]; visited++ }
row("deleting the current slot", visited + " visited, " + tab.len() + " left")

// Case expressions are evaluated in order only until one matches; then execution falls through.
::trail <- ""
function caseValue(tag, v) { ::trail <- ::trail + tag; return v }
switch (2) {
  case caseValue("a", 1): ::trail += "!"
  case caseValue("b", 2): ::trail += "B"
  case caseValue("c", 3): ::trail += "C"; break
  default: ::trail += "D"
}
row("switch", ::trail)
::trail <- ""
switch (9) {
  case caseValue("a", 1): ::trail += "!"
  default: ::trail += "D"
}
row("switch to default", ::trail)
local loops = ""
for (local i = 0; i < 3; i++) {
  switch (i) {
    case 1: continue
    default: loops += i
  }
  loops += "."
}
row("continue inside switch", loops)

// function a::b::c and class a.b.C.
::ns <- {sub = {}}
function ns::sub::fn() { return "deep" }
class ns.sub.K { v = "class" }
row("function a::b::c", ns.sub.fn())
row("class a.b.C", ns.sub.K().v)

// ::name reads through the root table's delegate.
delegate {viaDelegate = 5} : getroottable()
row("::viaDelegate", ::viaDelegate)
delegate null : getroottable()

// The callee, then the arguments left to right.
::order <- ""
function note(x) { ::order <- ::order + (typeof x == "function" ? "f" : x); return x }
local join = function(a, b, c) { return a + b + c }
row("evaluation order", note(join)(note("1"), note("2"), note("3")) + " " + ::order)

// The this of ::f() is the root table.
function whoAmI() { return this == getroottable() ? "root" : typeof this }
local holder = {who = whoAmI, viaRoot = function() { return ::whoAmI() }}
row("::f() inside a method", holder.viaRoot())
row("o.f()", holder.who())
