// A null key on a table is an error for every access (7.2).
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
row("null key read", tryIt(function() { local k = {}; return k[null] }))
row("null key write", tryIt(function() { local k = {}; k[null] = 1 }))
row("null key new slot", tryIt(function() { local k = {}; k[null] <- 1 }))
row("delete with a null key", tryIt(function() { local k = {}; return delete k[null] }))
