// The root and const tables: read, replaced (the setters give null), and a replaced const table
// seen only by later compilations.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
const LIMIT = 10

::answer <- 1
local oldRoot = getroottable()
row("getroottable is this script's this", oldRoot == this)
row("its slots", getroottable().answer)
local newRoot = {answer = 2}
row("setroottable gives", setroottable(newRoot))
row("getroottable after", getroottable() == newRoot)
row(":: reads the new root", ::answer)
::made <- "in the new root"
row("<- through :: makes the slot there", newRoot.made + " " + ("made" in oldRoot))
row("compiled code reads the new root", compilestring("return ::answer")())
setroottable(oldRoot)
row("restored", ::answer)
row("setroottable(5)", tryIt(function() { return setroottable(5) }))
row("setroottable()", tryIt(function() { return setroottable() }))

row("getconsttable has LIMIT", getconsttable().LIMIT)
local oldConsts = getconsttable()
row("setconsttable gives", setconsttable({ANSWER = 42}))
row("a later compilation sees it", compilestring("return ANSWER")())
row("this script keeps its constant", LIMIT)
row("a later compilation lost LIMIT", tryIt(compilestring("return LIMIT")))
compilestring("const ADDED = 7")
row("a compilation enters constants there", getconsttable().ADDED)
setconsttable(oldConsts)
row("restored", compilestring("return LIMIT")())
row("setconsttable(null)", tryIt(function() { return setconsttable(null) }))
