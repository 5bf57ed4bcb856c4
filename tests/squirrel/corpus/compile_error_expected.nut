function f(a, b {
}
