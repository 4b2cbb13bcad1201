// Stands in for the leaving script: says that it ran.
print("ai_break_out ");
