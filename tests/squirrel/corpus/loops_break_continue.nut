local out = ""
for (local i = 0; i < 5; i++) { if (i == 2) continue; out += i }
print(out + "\n")
out = ""
for (local i = 0; i < 3; i++) {
  for (local j = 0; j < 3; j++) { if (j == 1) break; out += i + "" + j + " " }
}
print(out + "\n")
out = ""
foreach (v in [1, 2, 3, 4]) {
  try {
    try { if (v == 2) continue; if (v == 4) break; out += v } catch (e) {}
  } catch (e) {}
}
print(out + "\n")
try { throw "after loops" } catch (e) { print(e + "\n") }
local i = 0
do { i++; if (i < 3) continue; break } while (true)
print(i + "\n")
