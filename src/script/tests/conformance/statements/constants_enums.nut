// const and enum: the literal forms, the enum counter, entry into the const table when compiled
// (visible to later compilations even when never run), values fixed at compile time, hiding.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
const I = 5
const N = -7
const F = 2.5
const NF = -0.5
const S = "text"
const H = 0x10
row("integer", I + " " + typeof I)
row("negative", N + " " + typeof N)
row("float", F + " " + typeof F)
row("negative float", NF)
row("string", S + " " + typeof S)
row("hex", H)
row("string negated", tryIt(function() { compilestring("const X = -\"a\"") }))
row("null", tryIt(function() { compilestring("const X = null") }))
row("name", tryIt(function() { compilestring("const X = I") }))
enum E { A, B = 10, C }
row("enum counter", E.A + " " + E.B + " " + E.C)
enum Sep { P Q = "q", R = 2.5 S }
row("optional commas", Sep.P + " " + Sep.Q + " " + Sep.R + " " + Sep.S)
enum Neg { X = -3, Y }
row("negative member", Neg.X + " " + Neg.Y)
row("bare enum", typeof E + " " + E.C)
row("missing member", tryIt(function() { compilestring("enum M { A }\nreturn M.Missing") }))
row("typeof member", typeof E.B)
function hides() {
  local I = "local"
  return I
}
row("local hides", hides())
row("outside the local", I)
function paramHides(S) { return S }
row("parameter hides", paramHides(3))

// Declarations compiled but never run are in the const table at once.
local never = compilestring("const LATER = 99\nenum Later { Z = 4 }")
row("visible without running", compilestring("return LATER + Later.Z")())
row("in the const table", getconsttable().LATER)
row("bare enum is the const table's", compilestring("return Later")() == getconsttable().Later)
// Uses are replaced when compiled: a change to the const table reaches later compilations only.
local early = compilestring("return LATER + \" \" + Later.Z")
getconsttable().LATER <- 50
getconsttable().Later.Z <- 100
row("compiled before the change", early())
row("compiled after the change", compilestring("return LATER + \" \" + Later.Z")())
getconsttable().I <- 1
row("this compilation keeps its value", I)
