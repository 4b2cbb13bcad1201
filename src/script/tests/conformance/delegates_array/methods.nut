// Array default delegate: every method, its return value and its range errors.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
function show(a) {
  local s = "["
  foreach (i, v in a) s += (i > 0 ? " " : "") + v
  return s + "]"
}

local a = [1, 2, 3]
row("len", a.len())
row("len of empty", [].len())
row("append returns", a.append(4))
row("after append", show(a))
row("push returns", a.push("five"))
row("after push", show(a))
row("extend returns", a.extend([6, 7]))
row("after extend", show(a))
local self = [1, 2]
self.extend(self)
row("extend with itself", show(self))
row("extend of a non-array", tryIt(function() { return [].extend(1) }))
row("pop", a.pop())
row("after pop", show(a))
row("top", a.top())
row("top keeps", a.len())
row("pop of empty", tryIt(function() { return [].pop() }))
row("top of empty", tryIt(function() { return [].top() }))

local b = [10, 20, 30]
row("insert returns", b.insert(1, 15))
row("after insert", show(b))
b.insert(0, 5)
b.insert(b.len(), 35)
row("insert at both ends", show(b))
b.insert(1.9, 7)
row("insert at a float index", show(b))
row("insert past the end", tryIt(function() : (b) { return b.insert(b.len() + 1, 0) }))
row("insert at -1", tryIt(function() : (b) { return b.insert(-1, 0) }))
row("insert with a string index", tryIt(function() : (b) { return b.insert("x", 0) }))
row("remove gives the element", b.remove(1))
row("after remove", show(b))
row("remove last", b.remove(b.len() - 1))
row("remove at len", tryIt(function() : (b) { return b.remove(b.len()) }))
row("remove at -1", tryIt(function() : (b) { return b.remove(-1) }))
row("after failed removes", show(b))

local c = [1, 2]
row("resize returns", c.resize(4))
row("grown with null", show(c))
c.resize(6, "f")
row("grown with fill", show(c))
c.resize(1)
row("shrunk", show(c))
c.resize(0)
row("resize to 0", c.len())
row("resize negative", tryIt(function() { return [1].resize(-1) }))

local r = [1, 2, 3, 4]
row("reverse returns", r.reverse())
row("reversed even", show(r))
local r3 = [1, "b", 3.5]
r3.reverse()
row("reversed odd", show(r3))
local r0 = []
r0.reverse()
row("reversed empty", r0.len())

local s = [0, 1, 2, 3, 4]
row("slice from", show(s.slice(2)))
row("slice range", show(s.slice(1, 3)))
row("slice negative start", show(s.slice(-2)))
row("slice negative end", show(s.slice(1, -1)))
row("slice empty", show(s.slice(2, 2)))
row("slice whole", show(s.slice(0, 5)))
row("slice is a copy", s.slice(0) != s)
row("slice wrong indexes", tryIt(function() : (s) { return s.slice(3, 1) }))
row("slice end past the length", tryIt(function() : (s) { return s.slice(0, 6) }))
row("slice start before the start", tryIt(function() : (s) { return s.slice(-6) }))
row("slice leaves the array", show(s))

local d = [1, 2, 3]
row("clear returns", d.clear())
row("after clear", d.len())
d.append(9)
row("usable after clear", show(d))

row("tostring", [].tostring().slice(0, 9))
local w = a.weakref()
row("weakref", typeof w + " " + (w.ref() == a))
row("len is no slot", "len" in a)
row("wrong argument count", tryIt(function() { return [].append() }))
