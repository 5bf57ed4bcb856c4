// The same overflow met while building an argument of print.
function down(n) { return 1 + down(n + 1) }
print("before\n")
print("" + down(0))
print("not reached\n")
