// A behaviour's alert script: says that it ran.
print("alert ");
