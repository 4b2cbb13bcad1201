// An uncaught run-time error ends the script; the report lists the frames innermost first.
local count = 3
function inner(a) {
  local doubled = a * 2
  return doubled + null
}
function outer() {
  return inner(21) + 1
}
print("start\n")
outer()
print("not reached\n")
