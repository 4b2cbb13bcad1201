// An uncaught throw of a non-string value from an anonymous function.
local run = function(v) {
  throw v
}
local flag = true
run(42)
