local t = {}
for i = 0, 1000000 - 1 do t[i] = i end
local s = 0
for i = 0, 1000000 - 1 do s = s + (t[i] & 1) end
print(s)
