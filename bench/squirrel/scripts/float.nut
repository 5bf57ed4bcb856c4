local x = 0.0, v = 1.0
for (local i = 0; i < 5000000; i++) { x = x * 0.999 + v; v = v * 0.5 + 0.25 }
print(x + "\n")
