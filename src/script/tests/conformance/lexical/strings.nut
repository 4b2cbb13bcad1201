// String literals: escapes, verbatim strings, NUL bytes, high bytes, and their errors.
function row(label, v) { print(label + " = " + v + "\n") }
function tryC(src) {
  try { return compilestring(src, "str")() } catch (e) { return "error: " + e }
}
function bytes(s) {
  local out = ""
  foreach (i, b in s) out += (i > 0 ? " " : "") + b
  return out + " (" + s.len() + ")"
}

row("escapes", bytes("\t\a\b\n\r\v\f\0\\\"\'"))
row("\\x41", "\x41")
row("\\x141", "\x141")
row("\\x4142", "\x4142")
row("\\x41G", "\x41G")
row("\\x00041", bytes("\x00041"))
row("\\xe9", bytes("\xe9"))
row("a\\0b", bytes("a\0b"))
row("a\\0b == a", "a\0b" == "a")
row("empty", bytes(""))

// Verbatim: no escapes, line feeds kept, "" for one quote.
row("@ backslash", bytes(@"a\nb"))
row("@ quotes", @"say ""hi""")
local verbatim = @"one
two"
row("@ line feed", bytes(verbatim))
row("@ empty", bytes(@""))

// Bytes of 0x80 and above are allowed inside strings and comments only.
row("high byte string", tryC("return \"\xC3\xA9\".len()"))
row("high byte comment", tryC("// \xC3\xA9\nreturn 5"))
row("high byte block comment", tryC("/* \xFF */ return 6"))
row("high byte outside", tryC("return 1 \xC3"))
row("high byte identifier", tryC("local a\xC3 = 1"))

// A NUL byte ends the source text.
row("NUL ends the source", tryC("return 1\0 $$$ this is never seen"))
row("NUL inside a literal", tryC("return \"a\0b\""))
local written = file("nul.nut", "w")
foreach (b in "return 7\0 $ never seen") written.writen(b, 'c')
written = null
row("NUL in a file", dofile("nul.nut"))

// Adjacent literals are not joined.
row("\"a\" \"b\"", tryC("return \"a\" \"b\""))

// Errors.
row("raw line feed", tryC("return \"ab\ncd\""))
row("unfinished", tryC("return \"abc"))
row("unfinished verbatim", tryC("return @\"abc\n"))
row("unfinished escape", tryC("return \"ab\\"))
row("\\q", tryC("return \"\\q\""))
row("\\X41", tryC("return \"\\X41\""))
row("\\xg", tryC("return \"\\xg\""))
row("\\x at end", tryC("return \"\\x\""))
