class Animal {
  name = null
  legs = 4
  static count = 0
  constructor(n) { name = n; Animal.count += 1 }
  function speak() { return name + " makes a sound" }
  function describe() { return name + " has " + legs + " legs" }
}
class Bird extends Animal {
  legs = 2
  constructor(n) { base.constructor(n) }
  function speak() { return base.speak() + ": tweet" }
}
local a = Animal("cat"), b = Bird("robin")
print(a.speak() + "\n" + b.speak() + "\n" + a.describe() + "\n" + b.describe() + "\n")
print(Animal.count + " " + typeof a + " " + typeof Animal + "\n")
print((b instanceof Bird) + " " + (b instanceof Animal) + " " + (a instanceof Bird) + "\n")
print((a.getclass() == Animal) + " " + (b.getclass() == Bird) + "\n")
a.legs = 3
print(a.legs + " " + Animal("dog").legs + "\n")
try { a.wings <- 2 } catch (e) { print(e + "\n") }
try { a.wings = 2 } catch (e) { print(e + "\n") }
try { Animal.extra <- 1 } catch (e) { print(e + "\n") }
class Plain { x = 1; y = [1, 2] }
local p1 = Plain(), p2 = Plain()
p1.x = 10
p1.y.push(3)
print(p1.x + " " + p2.x + " " + p2.y.len() + "\n")
local c = clone p1
c.x = 99
print(p1.x + " " + c.x + "\n")
class Tagged </ version = 2, author = "me" /> {
  </ hidden = true /> secret = 5
  function f() { return 1 }
}
print(Tagged.getattributes(null).version + " " + Tagged.getattributes("secret").hidden + " " + Tagged.getattributes("f") + "\n")
local Anon = class { function hi() { return "anon" } }
print(Anon().hi() + "\n")
local Fn = class {
  v = 0
  constructor(...) { v = vargc }
}
print(Fn(1, 2, 3).v + "\n")
foreach (k, v in Plain()) print(k + "=" + typeof v + " ")
print("\n")
try { local x = 5; x instanceof Animal } catch (e) { print(e + "\n") }
class Base2 { function who() { return "base2" } }
class Mid extends Base2 { function who() { return "mid>" + base.who() } }
class Leaf extends Mid { function who() { return "leaf>" + base.who() } }
print(Leaf().who() + "\n")
try { class Bad extends 5 {} } catch (e) { print(e + "\n") }
