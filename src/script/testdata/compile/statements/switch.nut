switch (x) {
case 1:
    a()
case "two":
    b()
    break
default:
    c()
}
switch (y) { case z: break }
while (1) { switch (x) { case 1: continue } }
