; Control file for the segment of Net 442, read by MAKENL and by Morvel
;
make network 442 net442.dat
process friday
master master
outpath outbound
outfile NET442
netaddress 2:442/0
messages netmail
submit 2:24/0 crash
