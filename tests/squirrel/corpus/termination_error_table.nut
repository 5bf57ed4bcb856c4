local t = {
  a = 1
  [2] = 3
}
