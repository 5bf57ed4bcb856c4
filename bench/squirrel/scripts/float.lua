local x, v = 0.0, 1.0
for i = 0, 5000000 - 1 do x = x * 0.999 + v; v = v * 0.5 + 0.25 end
print(x)
