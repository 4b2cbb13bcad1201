// Comments, operators read longest first, identifiers and keywords.
function row(label, v) { print(label + " = " + v + "\n") }
function tryC(src) {
  try { return compilestring(src, "tok")() } catch (e) { return "error: " + e }
}

// Comments.
row("line comment", tryC("return 1 // 2"))
row("line comment ends at lf", tryC("// x\nreturn 2"))
row("block over lines", tryC("/* a\nb\n*/ return 3"))
row("block does not nest", tryC("/* a /* b */ c */ return 4"))
row("inner block opener", tryC("/* a /* b */ return 5"))
row("unterminated block", tryC("/* open\nreturn 6"))
row("# is no comment", tryC("# note\nreturn 7"))
row("a block comment ends a line", tryC("local a = 1 /*\n*/ local b = 2\nreturn a + b"))

// Longest first.
local t = {x = 5}
t.x<-1
row("t.x<-1 makes a slot", t.x)
local a = 5, b = 2
row("a < -1 with spaces", a < -1)
row("a<=5", a<=5)
row("a---b", a---b)
row("a after a---b", a)
row("a+++b", a+++b)
row("a after a+++b", a)
row("-16>>2", -16>>2)
row("-1>>>28", -1>>>28)
row("1<<3", 1<<3)
row("a!=b", a!=b)
row("a==b", a==b)
row("!a", !a)
row("a&&b||0", a&&b||0)
row("3&5|8^1", 3&5|8^1)
row("~0", ~0)
row("a<-1 on a local", tryC("local a = 5; a<-1"))
row("a </b", tryC("local a = 1, b = 2; return a </b"))
row("<=>", tryC("return 1 <=> 2"))
row("<<=", tryC("local a = 1; a <<= 2"))
row(">>=", tryC("local a = 1; a >>= 2"))
row("&=", tryC("local a = 1; a &= 2"))
row("|=", tryC("local a = 1; a |= 2"))
row("^=", tryC("local a = 1; a ^= 2"))
row("@(x) lambda", tryC("return @(x) x"))
row(":: root", ::t <- 9)
row("... vararg", tryC("return (function(...) { return vargc })(1, 2, 3)"))

// Identifiers: case-sensitive, any length; these are not keywords in this version.
local base = 1, rawcall = 2, __LINE__ = 3, __FILE__ = 4, _a1_ = 5
row("base rawcall __LINE__ __FILE__ _a1_", base + rawcall + __LINE__ + __FILE__ + _a1_)
local Abc = "upper", abc = "lower"
row("Abc abc", Abc + " " + abc)
local a_very_long_identifier_name_that_goes_on_and_on_well_past_any_small_limit_0123456789 = 11
row("long name", a_very_long_identifier_name_that_goes_on_and_on_well_past_any_small_limit_0123456789)
row("1abc", tryC("local 1abc = 1"))

// Every keyword is reserved.
local keywords = ["break", "case", "catch", "class", "clone", "constructor", "const", "continue",
  "default", "delegate", "delete", "do", "else", "enum", "extends", "false", "for", "foreach",
  "function", "if", "in", "instanceof", "local", "null", "parent", "resume", "return", "static",
  "switch", "this", "throw", "true", "try", "typeof", "vargc", "vargv", "while", "yield"]
local refused = 0
foreach (k in keywords) {
  local r = tryC("local " + k + " = 1")
  if (r == "error: expected 'identifier'") refused++
  else print("not refused: " + k + " -> " + r + "\n")
}
row("keywords refused as local names", refused + " of " + keywords.len())
