function add(a, b) { return a + b }
local s = 0
for (local i = 0; i < 5000000; i++) s = add(s, 1)
print(s + "\n")
