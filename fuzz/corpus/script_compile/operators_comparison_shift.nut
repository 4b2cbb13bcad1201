local a = 1, b = 2
x = a != b
x = a <= b
x = a > b
x = a >= b
x = a >> b
x = a >>> b
x = a ^ b
