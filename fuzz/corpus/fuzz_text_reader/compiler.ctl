; MakeNL control file for Net 442 (Zone 2) -- segment submitted to RC24
;
make       network 442 net442.dat  ; master data file lives in MASTER
process    friday                  ; normal process day (forced here with -p)
master     master                  ; master files (and sequence.dat)
outpath    outbound                ; submittal file is written here
outfile    NET442                  ; generic name -> NET442.<day-of-year>
netaddress 2:442/0                 ; our address (NC of net 442)
messages   netmail                 ; netmail folder (*.msg)
submit     2:24/0                  ; RC24, no flags
logfile    makenl.log
notify     self                    ; tell me about errors in my own data
