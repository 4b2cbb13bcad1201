// format: every conversion with flags, width and precision, %%, floats through %f %e %g, %c, %u
// of a negative number, %s of a string holding a NUL; then the error table.
function row(label, v) { print(label + " = [" + v + "]\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

local cases = [
  ["%d", 42], ["%i", -42], ["%5d", 42], ["%-5d", 42], ["%05d", 42], ["%+d", 42], ["% d", 42],
  ["%.4d", 42], ["%d", 7.9], ["%d", -7.9], ["%o", 8], ["%#o", 8], ["%x", 255], ["%X", 255],
  ["%#x", 255], ["%#X", 255], ["%08x", 0xBEEF], ["%u", -1], ["%u", 0x80000000], ["%x", -1],
  ["%c", 65], ["%c", 'z'], ["%3c", '!'], ["%-3c", '!'],
  ["%f", 1.5], ["%.2f", 3.14159], ["%8.3f", -2.5], ["%-8.1f", 2.25], ["%+f", 0.1],
  ["%.10f", 0.1], ["%f", 3], ["%e", 12345.678], ["%E", 0.00025], ["%.1e", 1.0],
  ["%g", 100000.0], ["%g", 1000000.0], ["%G", 0.00001], ["%g", 0.5], ["%#g", 1.0],
  ["%s", "text"], ["%6s", "ab"], ["%-6s", "ab"], ["%.2s", "abcdef"], ["%s", "a\0b"],
  ["100%%", null], ["%%d", 1], ["%d|%d", 1]
]
foreach (c in cases) {
  local args = c[1]
  local f = c[0]
  row(f, tryIt(function() : (f, args) { return format(f, args, 2) }))
}
row("no conversion", format("plain text"))
row("extra arguments", format("%s", "x", 1, 2, 3))
row("length with a NUL in the format", format("a\0b%d", 5).len())

local errors = [
  ["%d", []], ["%d %d", [1]], ["%d", ["1"]], ["%c", [true]], ["%f", ["1.5"]], ["%e", [null]],
  ["%s", [1]], ["%s", [1.5]], ["%q", [1]], ["%ld", [1]], ["%*d", [1, 2]], ["%", []],
  ["%5", [1]], ["%100d", [1]], ["%.100f", [1.0]], ["%12.345f", [1.0]]
]
foreach (e in errors) {
  local f = e[0]
  local a = e[1]
  row("error " + f, tryIt(function() : (f, a) {
    local call = [this, f]
    call.extend(a)
    return format.acall(call)
  }))
}
