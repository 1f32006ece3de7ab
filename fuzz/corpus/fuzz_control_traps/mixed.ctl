outfile x
; MASTER m
submit 1:2/3 crash hold
netaddress 2:3/4
messages c:\net\
MASTER late
