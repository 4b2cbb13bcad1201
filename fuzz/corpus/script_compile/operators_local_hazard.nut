local a = 1
x = a + (a = 2)
x = a + b
