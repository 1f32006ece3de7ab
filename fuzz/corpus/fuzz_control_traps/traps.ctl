OUTFILE x
  MESSAGES	net ; c
forcesubmit 1
mess y
SUBMIT 442/0 nocrash
