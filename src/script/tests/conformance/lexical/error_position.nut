// A compile error inside a literal is placed at the character at fault; a tab is one column.
print("never printed\n")
local s =	"ab\q"
