local s = ""
for (local i = 0; i < 50000; i++) s += "ab"
print(s.len() + "\n")
