// Concatenation: a string on either side of + converts the other operand (3.11).
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
// Length and affixes by indexing only.
function length(s) {
  local n = 0
  while (n in s) n++
  return n
}
function startsWith(s, p) {
  for (local i = 0; i < length(p); i++) if (!(i in s) || s[i] != p[i]) return false
  return true
}
function shape(s, prefix) {
  return startsWith(s, prefix) && s[-1] == ')' ? "ok" : "bad: " + s
}

print("s + 1 = " + ("s" + 1) + "\n")
print("1 + s = " + (1 + "s") + "\n")
print("s + -12 = " + ("s" + -12) + "\n")
print("s + 1.5 = " + ("s" + 1.5) + "\n")
print("s + 0.1 = " + ("s" + 0.1) + "\n")
print("s + 1.0 = " + ("s" + 1.0) + "\n")
print("s + true = " + ("s" + true) + "\n")
print("false + s = " + (false + "s") + "\n")
print("s + null = " + ("s" + null) + "\n")
print("null + s = " + (null + "s") + "\n")
print("s + s = " + ("ab" + "cd") + "\n")
print("empty + empty length = " + length("" + "") + "\n")
print("1 + 2 + s = " + (1 + 2 + "s") + "\n")
print("s + 1 + 2 = " + ("s" + 1 + 2) + "\n")
local acc = "n"
acc += 5
acc += 0.25
acc += null
print("+= on a string = " + acc + "\n")
print("table = " + shape("" + {}, "(table : 0x") + "\n")
print("array = " + shape([1] + "", "(array : 0x") + "\n")
print("function = " + shape("" + function() {}, "(function : 0x") + "\n")
print("native function = " + shape("" + print, "(function : 0x") + "\n")
print("embedded NUL length = " + length("a\0b" + "c") + "\n")

// Arithmetic with other types raises.
print(tryIt(function() { return 1 + null }) + "\n")
print(tryIt(function() { return null + 1 }) + "\n")
print(tryIt(function() { return "a" - 1 }) + "\n")
print(tryIt(function() { return 2 * "3" }) + "\n")
print(tryIt(function() { return true + 1 }) + "\n")
print(tryIt(function() { return {} / 2 }) + "\n")
print(tryIt(function() { return [] % 2 }) + "\n")
print(tryIt(function() { return 1.5 - false }) + "\n")
print(tryIt(function() { return -"a" }) + "\n")
print(tryIt(function() { return -null }) + "\n")
print(tryIt(function() { return -{} }) + "\n")
print(tryIt(function() { local n = null; n++; return n }) + "\n")
print(tryIt(function() { local b = true; b--; return b }) + "\n")
