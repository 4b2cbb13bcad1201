// Every compile-time message: compilestring raises the compiler's message as a string.
function row(label, src) {
  local r
  try { compilestring(src, "piece"); r = "compiled" } catch (e) { r = e }
  print(label + ": " + r + "\n")
}

row("hash", "local a = 1 # comment")
row("high byte", "local a\xC3 = 1")
row("comment", "local a = 1 /* open")
row("newline in string", "local s = \"ab\ncd\"")
row("end in string", "local s = \"abc")
row("escape", "local s = \"\\q\"")
row("hex escape", "local s = \"\\xg\"")
row("hex literal", "local n = 0x")
row("octal", "local n = 019")
row("exponent without point", "local n = 1e6")
row("two points", "local n = 1.2.3")
row("empty character", "local c = ''")
row("long character", "local c = 'ab'")
row("unclosed call", "print(1")
row("default then plain", "function f(a = 1, b) {}")
row("missing expression", "local a = 1 + ;")
row("two statements", "local a = 1 local b = 2")
row("assign to call", "print(1) = 2")
row("assign to literal", "1 = 2")
row("assign to free variable", "local x = 1\nlocal f = function() : (x) { x = 2 }")
row("new slot on local", "local a = {}\na <- 1")
row("parent", "local t = {}\nt.parent = {}")
row("break", "break")
row("continue", "if (1) continue")
row("const of a table", "const C = {}")
row("const of a bool", "const B = true")
row("enum member", "enum Shade { Dark }\nlocal v = Shade.Light")
local deep = ""
for (local i = 0; i < 201; i++) deep += "("
deep += "1"
for (local i = 0; i < 201; i++) deep += ")"
row("201 parentheses", "return " + deep)
local ok = ""
for (local i = 0; i < 150; i++) ok += "("
ok += "1"
for (local i = 0; i < 150; i++) ok += ")"
row("150 parentheses", "return " + ok)
