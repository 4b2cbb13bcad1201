// The standard streams: stdout and stderr write to the print function, stdin reads as empty and
// refuses writes.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

row("typeof stdout", typeof stdout)
stdout.writen('A', 'b')
stdout.writen(0x0A, 'b')
local text = blob()
foreach (c in "through stderr\n") text.writen(c, 'b')
stderr.writeblob(text)
row("stdout tell and len", stdout.tell() + " " + stdout.len())
row("stdout flush", stdout.flush())
row("stdin eos", stdin.eos())
row("stdin len", stdin.len())
row("stdin readblob", tryIt(function() { return stdin.readblob(1) }))
row("stdin readn", tryIt(function() { return stdin.readn('i') }))
row("stdin writen", tryIt(function() { return stdin.writen(1, 'b') }))
row("stdin seek", stdin.seek(1))
row("clone stdout", tryIt(function() { return clone stdout }))
row("a stream method on a table", tryIt(function() { return stdout.tell.call({}) }))
row("a stream method on a blob", tryIt(function() { return stdout.len.call(blob(3)) }))
