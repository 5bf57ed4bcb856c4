local n = 0
for (local i = 0; i < 100000; i++) {
  local s = "item" + i + ":" + (i * 0.5)
  n += s.len()
}
print(n + "\n")
