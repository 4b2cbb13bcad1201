// The messages of generators, threads and call depth, each raised once and caught as a string.
function row(label, f) {
  local r
  try { f(); r = "no error" } catch (e) { r = e }
  print(label + ": " + r + "\n")
}

function once() { yield 1 }
row("resume a function", function() { resume once })
row("resume dead", function() { local g = once(); resume g; resume g; resume g })
function selfResume() { yield resume ::active }
::active <- selfResume()
row("resume active", function() { resume ::active })
function pauses() { suspend(1) }
::paused <- newthread(pauses)
::paused.call()
row("call a suspended thread", function() { ::paused.call() })
row("wakeup an idle thread", function() { newthread(pauses).wakeup() })
row("suspend outside a thread", function() { suspend() })
function recurse(n) { return 1 + recurse(n + 1) }
row("script depth", function() { recurse(0) })
function compareDeep(a, b) { [2, 1].sort(compareDeep); return 0 }
row("native depth", function() { [2, 1].sort(compareDeep) })
row("usable afterwards", function() { return recurse })
