local x = 5
x <- 6
