// Every message of the default delegates and the standard libraries, each raised once and
// caught as a string.
function row(label, f) {
  local r
  try { f(); r = "no error" } catch (e) { r = e }
  print(label + ": " + r + "\n")
}

row("slice end before start", function() { return "abc".slice(2, 1) })
row("slice past the end", function() { return "abc".slice(0, 4) })
row("array slice past the end", function() { return [1, 2].slice(0, 3) })
row("pop", function() { return [].pop() })
row("top", function() { return [].top() })
row("insert", function() { [1].insert(2, 0) })
row("remove", function() { [1].remove(1) })
row("blob index", function() { return blob(2)[2] })
row("array size", function() { return array(-1) })
row("resize", function() { [1].resize(-1) })
row("bindenv", function() { return (function() {}).bindenv(5) })
row("readblob", function() { return blob(0).readblob(1) })
row("readn short", function() { local b = blob(0); b.writen(1, 's'); b.seek(0); return b.readn('i') })
row("readn type", function() { return blob(4).readn('z') })
row("writen type", function() { blob(0).writen(1, 'q') })
row("seek origin", function() { return blob(4).seek(0, 'x') })
row("file", function() { return file("no/such/file.txt", "rb") })
row("stdin write", function() { stdin.writen(1, 'b') })
row("getenv", function() { return getenv("HOME") })
row("system", function() { return system("ls") })
row("remove file", function() { return remove("x") })
row("rename file", function() { return rename("x", "y") })
row("date format", function() { return date(0, 'x') })
row("blob size", function() { return blob(-1) })
row("format count", function() { return format("%d %d", 1) })
row("format integer", function() { return format("%d", "1") })
row("format float", function() { return format("%f", "1") })
row("format string", function() { return format("%s", 1) })
row("format conversion", function() { return format("%y", 1) })
row("format width", function() { return format("%100d", 1) })
row("format precision", function() { return format("%.100f", 1.0) })
row("regexp end", function() { return regexp("ab\\") })
row("regexp paren", function() { return regexp("(ab") })
row("regexp class", function() { return regexp("[ab") })
row("regexp brace", function() { return regexp("a{2") })
row("regexp range", function() { return regexp("[z-a]") })
row("regexp repeat", function() { return regexp("*a") })
row("regexp complexity", function() {
  local s = ""
  for (local i = 0; i < 30; i++) s += "a"
  return regexp("(a*)*b").match(s)
})
