"""A command interpreter for morvel's COMSPEC that lists the netmail folder
and then lowers morvel's file-size limit to MORVEL_FAULTS_FSIZE bytes, so
that later writes of the run hit a full disk while the listing did not.

Called as: faults_interpreter.py /C 'dir <folder>\\*.MSG><file>'
"""
import os
import resource
import sys

command = sys.argv[2]
assert sys.argv[1] == '/C' and command.startswith('dir '), sys.argv
what, target = command[4:].split('>')
folder = what[:what.rindex('\\')].replace('\\', '/') or '.'

lines = [' Directory of %s' % what, '']
for name in sorted(os.listdir(folder)):
    base, dot, ext = name.partition('.')
    if ext.lower() == 'msg' and 0 < len(base) <= 8:
        lines.append('%-8s %-3s %14d 01-01-25  12:00p' % (base.upper(), 'MSG',
                                                           os.path.getsize(os.path.join(folder, name))))
with open(target, 'wb') as listing:
    listing.write(''.join(line + '\r\n' for line in lines).encode())

limit = int(os.environ['MORVEL_FAULTS_FSIZE'])
resource.prlimit(os.getppid(), resource.RLIMIT_FSIZE, (limit, limit))
