local t = {}
for (local i = 0; i < 1000000; i++) t[i] <- i
local s = 0
for (local i = 0; i < 1000000; i++) s += t[i] & 1
print(s + "\n")
