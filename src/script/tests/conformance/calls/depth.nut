// Tail calls run in constant depth; ordinary calls stop at the depth limit and the VM goes on.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

function countDown(n, acc) {
  if (n == 0) return acc
  return countDown(n - 1, acc + 1)
}
row("tail recursion 1000000 deep", countDown(1000000, 0))

function isEven(n) {
  if (n == 0) return true
  return isOdd(n - 1)
}
function isOdd(n) {
  if (n == 0) return false
  return isEven(n - 1)
}
row("mutual tail calls 100001", isEven(100001))

function deep(n) {
  if (n == 0) return 0
  return 1 + deep(n - 1)
}
row("9000 nested calls", deep(9000))
row("10001 nested calls", tryIt(function() { return deep(10001) }))
row("usable after overflow", deep(100))
row("overflow again", tryIt(function() { return deep(50000) }))
row("and usable again", deep(9000))

// A call inside try is not a tail call, but the catch still sees the callee's error.
function tryReturn(n) {
  try { return deep(n) } catch (e) { return "caught " + e }
}
row("return inside try", tryReturn(20000))
