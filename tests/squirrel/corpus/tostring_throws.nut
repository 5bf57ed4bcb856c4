// A _tostring that fails makes the conversion fail: the error reaches the caller.
class Throws { function _tostring() { throw "no text" } }
class Recurses { function _tostring() { return "" + this } }
class NotText { function _tostring() { return 5 } }
local cases = [
  ["print", function(o) { print(o) }],
  ["tostring", function(o) { return o.tostring() }],
  ["concat", function(o) { return "<" + o + ">" }],
]
foreach (c in cases) {
  foreach (o in [Throws(), Recurses()]) {
    try { c[1](o); print(c[0] + ": no error\n") } catch (e) { print(c[0] + ": " + e + "\n") }
  }
}
local t = { _tostring = function() { throw "table text" } }
local d = delegate t : {}
try { print(d) } catch (e) { print("delegate: " + e + "\n") }
print("not text: " + (NotText().tostring().find("instance") != null) + "\n")
print("still running\n")
