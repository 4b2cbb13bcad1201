// suspend inside a script function called by a native (a sort compare function, a _tostring
// metamethod) cannot stop the thread: it raises, the error reaches the thread's caller and the
// thread is idle. Inside _get the error is dropped like any _get error. A function made by
// compilestring and called directly, or a thread's own inner thread, suspend normally.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
function bySort() {
  local a = [2, 1]
  a.sort(function(x, y) { suspend("in sort"); return 0 })
  return "sorted"
}
::t1 <- newthread(bySort)
row("through a sort compare function", tryIt(function() { return ::t1.call() }))
row("thread idle", ::t1.getstatus())

function byToString() {
  local o = {}
  delegate { function _tostring() { suspend("in _tostring"); return "x" } } : o
  return "" + o
}
::t2 <- newthread(byToString)
row("through _tostring", tryIt(function() { return ::t2.call() }))

class Getter { function _get(k) { suspend("in _get"); return 1 } }
function byGet() { return Getter().missing }
::t3 <- newthread(byGet)
row("through _get", tryIt(function() { return ::t3.call() }))

function byCompiled() { return compilestring("return suspend(\"compiled\")")() }
::t4 <- newthread(byCompiled)
row("compiled function", ::t4.call())
row("woken", ::t4.wakeup("back"))

function byInner() {
  local inner = newthread(function() { return suspend("inner") })
  return inner.call() + " seen by the outer"
}
::t5 <- newthread(byInner)
row("inner thread", ::t5.call())
row("outer thread", ::t5.getstatus())
