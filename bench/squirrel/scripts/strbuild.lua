local s = ""
for i = 0, 50000 - 1 do s = s .. "ab" end
print(#s)
