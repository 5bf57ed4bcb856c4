// An overflow nobody catches prints the error and a call stack of bounded
// length: the innermost and outermost frames and how many lay between.
function down() { return 1 + down() }
print("before\n")
down()
print("not reached\n")
