// weakref() of every type a script can reach, and ref() on a living object.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

// Integers, floats and bools give themselves.
local i = 5
local f = 1.5
local b = true
row("integer", typeof i.weakref() + " " + i.weakref())
row("float", typeof f.weakref() + " " + f.weakref())
row("bool", typeof b.weakref() + " " + b.weakref())
row("null has none", tryIt(function() { local n = null; return n.weakref() }))

// Reference values give a weakref whose ref() is the object itself.
class C { x = 1 }
function gen() { yield 1 }
local objects = [
  ["string", "text"],
  ["table", { a = 1 }],
  ["array", [1, 2]],
  ["function", function() { return 1 }],
  ["native function", print],
  ["class", C],
  ["instance", C()],
  ["generator", gen()],
  ["thread", newthread(function() { return 1 })]
]
foreach (pair in objects) {
  local w = pair[1].weakref()
  row(pair[0], typeof w + " " + (w.ref() == pair[1]))
}
row("type() of a weakref", type("s".weakref()))
row("ref() of a string", "text".weakref().ref())

// A weakref of a weakref refers to the same object (reference 12, unconfirmed). One weakref is
// kept per object, so == compares them as the same value.
local t = {}
local w = t.weakref()
row("weakref of a weakref", w.weakref().ref() == t)
row("same weakref twice", t.weakref() == w)
row("other object", w == {}.weakref())
row("a weakref is true", w ? "yes" : "no")
row("weakref of a weakref of a value", i.weakref().weakref())
