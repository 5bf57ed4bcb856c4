class Vec {
  x = 0; y = 0
  constructor(a, b) { x = a; y = b }
  function _add(o) { return Vec(x + o.x, y + o.y) }
  function _sub(o) { return Vec(x - o.x, y - o.y) }
  function _mul(k) { return Vec(x * k, y * k) }
  function _div(k) { return Vec(x / k, y / k) }
  function _modulo(k) { return Vec(x % k, y % k) }
  function _unm() { return Vec(-x, -y) }
  function _tostring() { return "(" + x + "," + y + ")" }
  function _typeof() { return "Vec" }
  function _cmp(o) { return (x + y) <=> (o.x + o.y) }
  function _cloned(orig) { x = orig.x * 100 }
}
local a = Vec(1, 2), b = Vec(3, 4)
print((a + b) + " " + (b - a) + " " + (a * 3) + " " + (b / 2) + " " + (b % 2) + " " + (-a) + "\n")
print(typeof a + " " + (a < b) + " " + (a > b) + " " + (a <=> Vec(2, 1)) + " " + (clone a) + "\n")
class Bag {
  items = null
  constructor() { items = {} }
  function _get(k) { return "missing " + k }
  function _set(k, v) { items[k] <- v }
  function _call(self, n) { return "called with " + n }
  function _nexti(prev) {
    if (prev == null) return "first"
    if (prev == "first") return "second"
    return null
  }
}
local bag = Bag()
bag.color = "red"
print(bag.anything + " " + bag.items.color + " " + bag(7) + "\n")
foreach (k, v in bag) print(k + "->" + v + " ")
print("\n")
local log = []
local d = {
  function _get(k) { return k + "?" }
  function _set(k, v) { log.push("set " + k) }
  function _newslot(k, v) { log.push("newslot " + k) }
  function _delslot(k) { log.push("delete " + k) }
  function _call(self, a, b) { return a + b }
}
local t = delegate d : { real = 1 }
print(t.real + " " + t.virtual + "\n")
t.other = 5
t.made <- 6
delete t.gone
print(log.len() + " " + ("made" in t) + " " + t(2, 3) + "\n")
class Thrower { function _get(k) { throw "no " + k } }
try { print(Thrower().x) } catch (e) { print("caught " + e + "\n") }
class Parent { function _inherited(c) { ::inheritedcalls <- "ok" } }
class Child extends Parent {}
print(::inheritedcalls + "\n")
