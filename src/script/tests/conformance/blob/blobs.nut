// Blobs: construction, growth, resize, byte swaps, indexing, foreach, clone and the stream
// methods on memory.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
function bytes(b) {
  local s = ""
  foreach (i, v in b) s += (i == 0 ? "" : " ") + v
  return "[" + s + "]"
}
function blobOf(list) {
  local b = blob()
  foreach (v in list) b.writen(v, 'b')
  return b
}

local empty = blob()
row("blob() length, tell, eos", empty.len() + " " + empty.tell() + " " + empty.eos())
row("typeof", typeof empty)
row("instanceof blob", empty instanceof blob)
local four = blob(4)
row("blob(4)", bytes(four) + " tell " + four.tell())
row("blob(0)", blob(0).len())
row("negative size", tryIt(function() { return blob(-1) }))
row("a float size", tryIt(function() { return blob(1.5) }))
row("two arguments", tryIt(function() { return blob(1, 2) }))

// Writing past the end grows the blob.
local b = blob()
b.writen(0x04030201, 'i')
row("after writen i", bytes(b) + " tell " + b.tell())
b.seek(2)
b.writen(0x0706050A, 'i')
row("overwriting and growing from 2", bytes(b) + " len " + b.len())
b.seek(0, 'e')
b.writeblob(blobOf([8, 9]))
row("after writeblob", bytes(b))
b.seek(0)
row("readn i", b.readn('i'))
row("readblob 3", bytes(b.readblob(3)))
row("tell", b.tell())
row("eos", b.eos())
row("readblob past the end", tryIt(function() { local e = blob(2); e.seek(0, 'e'); return e.readblob(1) }))

// resize: kept bytes, zeros added, the position clamped.
local r = blobOf([1, 2, 3])
r.seek(0, 'e')
r.resize(5)
row("resize up", bytes(r) + " tell " + r.tell())
r.resize(2)
row("resize down", bytes(r) + " tell " + r.tell())
r.resize(0)
row("resize to 0", r.len() + " tell " + r.tell())
row("resize negative", tryIt(function() { return blob(1).resize(-1) }))

// swap2/swap4 leave a trailing partial unit alone.
local s = blobOf([1, 2, 3, 4, 5])
s.swap2()
row("swap2 of 5 bytes", bytes(s))
s = blobOf([1, 2, 3, 4, 5, 6, 7])
s.swap4()
row("swap4 of 7 bytes", bytes(s))

// Indexing.
local x = blobOf([10, 20, 30])
row("x[1]", x[1])
x[0] = 300
x[1] = -1
x[2] = 65.9
row("writes wrap to 8 bits", bytes(x))
row("read at len", tryIt(function() { return blob(3)[3] }))
row("read at -1", tryIt(function() { return blob(3)[-1] }))
row("write at len", tryIt(function() { local q = blob(3); q[3] = 1; return q }))
row("a string key", tryIt(function() { return blob(3).nothing }))
row("in", (1 in x) + " " + ("len" in x))

// foreach and clone.
local it = ""
foreach (i, v in blobOf([5, 6, 7])) it += i + ":" + v + " "
row("foreach", it)
local none = 0
foreach (v in blob()) none++
row("foreach over an empty blob", none)
local orig = blobOf([1, 2, 3])
orig.seek(1)
local copy = clone orig
copy[0] = 99
copy.writen(4, 'b')
row("the clone", bytes(copy) + " typeof " + typeof copy)
row("the original", bytes(orig) + " tell " + orig.tell())

// Globals.
row("castf2i(1.0) is 0x3F800000", castf2i(1.0) == 0x3F800000)
row("castf2i(-2.5) (0xC0200000)", castf2i(-2.5))
row("casti2f(0x3F800000)", casti2f(0x3F800000))
row("round trip", casti2f(castf2i(-2.5)) + " " + castf2i(casti2f(0x40490FDB)))
row("swap2(0x1234) (0x3412)", swap2(0x1234))
row("swap2(0x0080) sign-extends", swap2(0x0080))
row("swap2(0x12FF)", swap2(0x12FF))
row("swap2 ignores the high bits", swap2(0x7FFF1234))
row("swap4(0x12345678) (0x78563412)", swap4(0x12345678))
row("swap4(1)", swap4(1))
row("swap4(0x80)", swap4(0x80))
row("swapfloat(1.0) bits (0x0000803F)", castf2i(swapfloat(1.0)))
row("swapfloat twice", swapfloat(swapfloat(-3.25)))
row("castf2i of a string", tryIt(function() { return castf2i("1") }))
