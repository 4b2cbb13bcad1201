// String to number: tointeger and tofloat over the inputs of the conversion rules (3.12,
// unconfirmed edge cases).
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
function show(v) { return typeof v + " " + v }

local inputs = ["12abc", " -7", "1.9", "-1.9", "1e5", "1.5e3", "  +42", "\t\n 8", "0x1F", ".5",
                "99999999999", "-99999999999", "abc", "", "-", " "]
foreach (text in inputs) {
  row("[" + text + "] tointeger", tryIt(function() : (text) { return show(text.tointeger()) }))
  row("[" + text + "] tofloat", tryIt(function() : (text) { return show(text.tofloat()) }))
}
row("tointeger with an argument", tryIt(function() { return "10".tointeger(16) }))
row("tofloat with an argument", tryIt(function() { return "10".tofloat(1) }))
