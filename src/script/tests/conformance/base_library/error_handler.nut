// The runtime error handler: called once with the error while the failing frames still exist,
// with the root table as this; errors caught by a try never reach it; pcall keeps its error
// from it. The case ends with an uncaught error, so the run-time report follows.
function row(label, v) { print(label + " = " + v + "\n") }

::seen <- 0
seterrorhandler(function(e) {
  ::seen++
  local where = getstackinfos(2)
  print("handler: " + e + " in " + where.func + " line " + where.line + " local depth " +
        where.locals.depth + " this is root " + (this == getroottable()) + "\n")
})

try { throw "caught" } catch (e) { row("caught", e) }
row("a caught error skips the handler", ::seen)

function fails() { throw "through pcall" }
try { fails.pcall(this) } catch (e) { row("pcall raised", e) }
row("pcall keeps its error from the handler", ::seen)

function inner(depth) {
  local text = "failing"
  if (depth == 0) throw "uncaught"
  return inner(depth - 1) + 0
}
// outer's return is a tail call: its frame is gone by then.
function outer() { return inner(2) }
outer()
