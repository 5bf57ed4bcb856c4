local t = {}
for i = 0, 500000 - 1 do t[i * 4096] = i end
local s = 0
for k, v in pairs(t) do s = s + (v & 1) end
print(s)
