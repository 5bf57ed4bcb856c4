local n = 0
for i = 0, 100000 - 1 do
  local s = "item" .. i .. ":" .. (i * 0.5)
  n = n + #s
end
print(n)
