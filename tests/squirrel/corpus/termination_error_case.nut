switch (1) {
  case 1: print("x") break
}
