// A compiled script's main function takes no argument besides this and is not vararg (later
// versions made it vararg): vargc is 0 and any extra argument is refused, however it is called.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
local main = compilestring("return vargc")
row("vargc of a compiled main", main())
row("an extra argument", tryIt(function() : (main) { return main(1) }))
row("through call with this only", main.call({}))
row("through call with an argument", tryIt(function() : (main) { return main.call({}, 1) }))
row("acall with an argument", tryIt(function() : (main) { return main.acall([{}, 1]) }))
local who = compilestring("return this.tag")
row("this of a plain call", tryIt(function() : (who) { return who() }))
row("this through call", who.call({tag = "given"}))
::tag <- "root"
row("this of a plain call from the root", who())
row("vargv in main", tryIt(function() { return compilestring("return vargv[0]")() }))
