; MakeNL control file for the segment of Net 442 -- submitted to RC24
;
make       network 442 net442.dat  ; master data file lives in MASTER
process    friday                  ; normal process day
master     master                  ; master files (and sequence.dat)
outpath    outbound                ; submittal file is written here
outfile    NET442                  ; generic name -> NET442.<day-of-year>
netaddress 2:442/0                 ; our address (NC of net 442)
messages   netmail                 ; netmail folder (*.msg)
submit     2:24/0 crash            ; RC24, crash (or hold)
logfile    makenl.log
