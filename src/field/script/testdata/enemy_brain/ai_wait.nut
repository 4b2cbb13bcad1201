// Stands in for the waiting script: says that it ran.
print("ai_wait ");
