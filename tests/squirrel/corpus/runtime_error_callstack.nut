function inner(a, b) {
  local f = 1.5
  local s = "text"
  local flag = true
  return a.missing + b
}
function middle(n) {
  local arr = [1]
  local r = inner({}, n); return r
}
print("before\n")
middle(3)
print("not reached\n")
