// getstackinfos: level 0 is itself, 1 its caller and so on; native frames; past the top.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
function describe(info) {
  if (info == null) return "null"
  local n = 0
  foreach (k, v in info.locals) n++
  return info.func + " " + info.src + " " + info.line + " locals " + n
}

function inner(a, b) {
  local c = a + b
  local s0 = getstackinfos(0)
  local s1 = getstackinfos(1)
  local s2 = getstackinfos(2)
  local s3 = getstackinfos(3)
  local s4 = getstackinfos(4)
  row("level 0", describe(s0))
  row("level 1", describe(s1))
  row("level 1 locals", s1.locals.a + " " + s1.locals.b + " " + s1.locals.c + " " +
      (s1.locals["this"] == getroottable()) + " " + ("s1" in s1.locals))
  row("level 2", describe(s2))
  row("level 2 locals", s2.locals.x)
  row("level 3", describe(s3))
  row("level 4", describe(s4))
}
function outer() {
  local x = "outer local"
  inner(4, 5)
}
outer()
row("past the top", getstackinfos(99))
row("negative level", getstackinfos(-1))
row("main is the last level", getstackinfos(1).func + " " + (getstackinfos(2) == null))
row("anonymous function", (function() { return getstackinfos(1).func })())
row("getstackinfos(string)", tryIt(function() { return getstackinfos("1") }))
row("getstackinfos()", tryIt(function() { return getstackinfos() }))

// A native frame between script frames: print calls _tostring.
local probe = delegate {
  _tostring = function() {
    ::seen <- describe(getstackinfos(2))
    ::caller <- getstackinfos(3).func + " " + getstackinfos(3).line
    return "probe\n"
  }
} : {}
print(probe)
row("native frame", ::seen)
row("below it", ::caller)
