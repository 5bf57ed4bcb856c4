// Values an instruction holds only for its own work are released when it is
// done: once the script drops its last reference, each object dies at once.
class Box { v = 0 }
class Getter { function _get(k) { return ::held } }
local cases = [
  ["in", function(o) { local t = { k = o }; local r = "k" in t; t = null }],
  ["get through a metamethod", function(o) { ::held <- o; local g = Getter(); local x = g.anything; x = null; delete ::held }],
  ["method call", function(o) { local t = { o = o, f = function() { return 1 } }; t.f(); t = null }],
  ["clone", function(o) { local c = clone o; c = null }],
  ["delete", function(o) { local t = { k = o }; delete t.k }],
  ["typeof", function(o) { local s = typeof o }],
  ["comparison", function(o) { local b = o == o }],
  ["foreach", function(o) { foreach (k, v in { a = o }) {} }],
  ["instanceof", function(o) { local b = o instanceof Box }],
  ["native argument", function(o) { local a = [o]; a.len(); a = null }],
]
foreach (c in cases) {
  local o = Box()
  local w = o.weakref()
  c[1](o)
  o = null
  print(c[0] + ": " + (w.ref() == null ? "released" : "still held") + "\n")
}
