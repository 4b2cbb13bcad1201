// An error raised inside a catch block leaves the script.
local attempts = 0
try {
  attempts++
  throw 7
} catch (e) {
  local again = e + 1
  throw again
}
