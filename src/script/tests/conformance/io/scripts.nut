// Loading scripts from files: dofile with the caller's this, loadfile, syntax errors, and
// compiled files written by writeclosuretofile and read back.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
function writeText(path, text) {
  local out = file(path, "w")
  foreach (c in text) out.writen(c, 'b')
}

writeText("plus.nut", "print(\"running\\n\"); return this.marker + 1")
local obj = { marker = 41, run = function() { return dofile("plus.nut") } }
row("dofile with the caller's this", obj.run())
row("dofile from another this, raiseerror false", { marker = 1, run = function() { return dofile("plus.nut", false) } }.run())

local g = loadfile("plus.nut")
row("loadfile gives a function", typeof g)
row("nothing ran yet", "yes")
row("calling it", g.call({ marker = 9 }))
row("loadfile of a missing file", tryIt(function() { return loadfile("nothing.nut") }))
row("dofile of a missing file", tryIt(function() { return dofile("nothing.nut", true) }))

writeText("bad.nut", "local x = ;")
row("a syntax error", tryIt(function() { return loadfile("bad.nut") }))
row("a syntax error through dofile", tryIt(function() { return dofile("bad.nut") }))

writeText("throws.nut", "throw \"from the file\"")
row("an error inside the file", tryIt(function() { return dofile("throws.nut") }))

writeText("empty.nut", "")
row("an empty file", dofile("empty.nut"))

// Compiled form: written, then loaded and run as the source is.
writeText("sum.nut", "local s = 0; foreach (i, v in [1, 2, 3]) s += v * i; return s + this.marker")
writeclosuretofile("sum.cnut", loadfile("sum.nut"))
local raw = file("sum.cnut", "rb")
row("compiled file starts with FA FA", raw.readn('b') + " " + raw.readn('b'))
raw = null
row("dofile of the compiled file", { marker = 100, run = function() { return dofile("sum.cnut") } }.run())
row("loadfile of the compiled file", typeof loadfile("sum.cnut"))
row("writeclosuretofile of a native", tryIt(function() { return writeclosuretofile("x.cnut", print) }))

writeText("foreign.cnut", "\xfa\xfa not a compiled script of ours")
row("a foreign FA FA file", tryIt(function() { return dofile("foreign.cnut") }))
