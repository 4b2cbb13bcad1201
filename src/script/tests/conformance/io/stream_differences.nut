// Streams have no close, readline or print method (later versions added them); the stream
// methods they do have answer on files, blobs and the standard streams alike.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
::streams <- [["blob", blob(2)], ["file", file("diff.bin", "wb+")], ["stdout", stdout]]
foreach (s in ::streams) {
  ::current <- s[1]
  row(s[0] + " close", tryIt(function() { return ::current.close() }))
  row(s[0] + " readline", tryIt(function() { return ::current.readline() }))
  row(s[0] + " print", tryIt(function() { return ::current.print("x") }))
  row(s[0] + " has len", "len" in ::current)
}
