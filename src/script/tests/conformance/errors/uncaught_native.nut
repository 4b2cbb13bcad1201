// An assertion failing inside a native function: its frame comes first.
function check(value) {
  assert(value)
}
check(1)
check(0.0)
