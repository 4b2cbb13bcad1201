x = c ? 1 : 2
x = c ? d ? 1 : 2 : 3
x = a ? b : c || d
x = 5 || f()
