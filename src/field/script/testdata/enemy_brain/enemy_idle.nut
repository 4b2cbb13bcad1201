// A behaviour's idle script: says that it ran.
print("idle ");
