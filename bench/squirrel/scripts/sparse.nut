local t = {}
for (local i = 0; i < 500000; i++) t[i * 4096] <- i
local s = 0
foreach (k, v in t) s += v & 1
print(s + "\n")
