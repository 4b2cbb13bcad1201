// A generator made by the main flow and resumed inside a thread that suspends from the
// generator's body: the generator stays running until the thread is woken, refuses a resume
// from elsewhere meanwhile, and then goes on where it stopped. An error inside the thread leaves
// the thread idle and reaches the caller, not the error handler.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
function body() {
  local x = suspend("from the body")
  yield "yielded " + x
  yield "two"
}
::gen <- body()
function resumer() { return resume ::gen }
::worker <- newthread(resumer)
row("thread suspended inside the generator", ::worker.call())
row("generator status", ::gen.getstatus())
row("thread status", ::worker.getstatus())
row("resume from the main flow", tryIt(function() { return resume ::gen }))
row("still running", ::gen.getstatus())
row("wakeup finishes the resume", ::worker.wakeup("w"))
row("generator suspended again", ::gen.getstatus())
row("main flow resumes it", resume ::gen)
row("then it ends", resume ::gen)
row("dead", ::gen.getstatus())

seterrorhandler(function(e) { print("handler: " + e + "\n") })
::failing <- newthread(function() { throw "inside" })
row("error inside a thread", tryIt(function() { return ::failing.call() }))
row("thread idle", ::failing.getstatus())
