// A return at the top level ends the script.
print("before\n")
if (true) return 5
print("after\n")
