"""Checks cells of a tmux pane captured with `capture-pane -p -e -N`.

Usage: tmux_cells.py CAPTURE < CHECKS
Each check line is `row|column|text|foreground|background` (1-based row and
column; colours as SGR numbers, e.g. 93 and 41): every cell of the text must
hold that character in those colours. The text `@N` stands for N cells of any
character, `~N` for N blanks. A blank shows no foreground, so only its
background counts. tmux leaves out the cleared cells after a row's last
written one; the program clears the screen in light grey on black, so such a
cell counts as a blank on black. Prints one line per mismatch.
"""
import re
import sys

SGR = re.compile(r'\x1b\[([0-9;]*)m')
CLEARED = (' ', 37, 40)


def cells(capture):
    # tmux carries the colours from row to row, setting only the changes.
    rows, fg, bg = [], 39, 49
    for line in capture.split('\n'):
        row, at = [], 0
        for match in SGR.finditer(line):
            row += [(c, fg, bg) for c in line[at:match.start()]]
            at = match.end()
            for code in [int(c) for c in match.group(1).split(';') if c] or [0]:
                if code == 0:
                    fg, bg = 39, 49
                elif 30 <= code <= 39 or 90 <= code <= 97:
                    fg = code
                elif 40 <= code <= 49 or 100 <= code <= 107:
                    bg = code
        row += [(c, fg, bg) for c in line[at:]]
        rows.append(row)
    return rows


def same(got, want):
    if got[0] != want[0]:
        return False
    return got[2] == want[2] if want[0] == ' ' else got[1:] == want[1:]


def main():
    screen = cells(open(sys.argv[1], encoding='utf-8').read())
    bad = 0
    for check in sys.stdin.read().splitlines():
        if not check:
            continue
        row, column, text, fg, bg = check.split('|')
        row, column, fg, bg = int(row), int(column), int(fg), int(bg)
        line = screen[row - 1] if row <= len(screen) else []
        width = int(text[1:]) if text[:1] in ('@', '~') and text[1:].isdigit() else len(text)
        got = (line + [CLEARED] * 80)[column - 1:column - 1 + width]
        if text.startswith('@'):
            text = ''.join(c for c, _, _ in got)
        elif text.startswith('~'):
            text = ' ' * width
        if not all(same(g, (c, fg, bg)) for g, c in zip(got, text)):
            bad += 1
            print('row %d col %d: want %r in %d/%d, got %r in %s'
                  % (row, column, text, fg, bg, ''.join(c for c, _, _ in got),
                     ' '.join(sorted({'%d/%d' % (f, b) for _, f, b in got}))))
    sys.exit(1 if bad else 0)


main()
