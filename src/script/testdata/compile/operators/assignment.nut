local a = 1
a = b = 3
a += 2; a -= 2; a *= 2; a /= 2; a %= 2
t.x = 1
t[k] <- 2
t.y += a
::g <- 5
::g = ::g
n <- 1
