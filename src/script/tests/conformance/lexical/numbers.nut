// Integer, character and float literals, and the errors their spelling raises.
function row(label, v) { print(label + " = " + v + "\n") }
function tryC(src) {
  try { return compilestring(src, "num")() } catch (e) { return "error: " + e }
}

// Decimal: values past the largest integer clamp to it.
row("0", 0)
row("7", 7)
row("2147483647", 2147483647)
row("2147483648", 2147483648)
row("99999999999", 99999999999)
row("-2147483648", -2147483648)
row("typeof 2147483648", typeof 2147483648)

// Hexadecimal: accumulated in 32 bits.
row("0x1FF", 0x1FF)
row("0XaB", 0XaB)
row("0x7FFFFFFF", 0x7FFFFFFF)
row("0x80000000", 0x80000000)
row("0xFFFFFFFF", 0xFFFFFFFF)
row("0x123456789", 0x123456789)
row("0x0", 0x0)

// Octal: a leading 0.
row("0753", 0753)
row("010", 010)
row("00", 00)
row("037777777777", 037777777777)
row("040000000000", 040000000000)

// Character constants are signed bytes.
row("'A'", 'A')
row("'\\n'", '\n')
row("'\\''", '\'')
row("'\"'", '"')
row("'\\0'", '\0')
row("'\\x41'", '\x41')
row("'\\xE9'", '\xE9')
row("'\\xFF'", '\xFF')
row("'\\x7F'", '\x7F')
row("typeof 'A'", typeof 'A')

// Floats: a point is needed; the value is rounded to single precision.
row("1.5", 1.5)
row("1.", 1.)
row("1.e2", 1.e2)
row("1.5e-3", 1.5e-3)
row("2.5E+2", 2.5E+2)
row("0.0", 0.0)
row("typeof 1.", typeof 1.)
row("typeof 0.0", typeof 0.0)
row("16777217.0 == 16777216.0", 16777217.0 == 16777216.0)
row("0.1 == 0.1000000015", 0.1 == 0.1000000015)
row("1.0e39", 1.0e39)
row("1.0e-50 == 0.0", 1.0e-50 == 0.0)

// Spelling errors.
row("1e6", tryC("return 1e6"))
row("12E6", tryC("return 12E6"))
row("1.2.3", tryC("return 1.2.3"))
row("1.5e", tryC("return 1.5e"))
row(".5", tryC("return .5"))
row("0x", tryC("return 0x"))
row("0xg", tryC("return 0xg"))
row("08", tryC("return 08"))
row("0759", tryC("return 0759"))
row("''", tryC("return ''"))
row("'ab'", tryC("return 'ab'"))
row("'a", tryC("return 'a"))
