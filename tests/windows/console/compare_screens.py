#!/usr/bin/env python3
"""Compares one screen of QNUTILS under Wine with the same screen of the Linux build.

  compare_screens.py STEP LINUX_CAPTURE WINE_TEXT WINE_CELLS

LINUX_CAPTURE is `tmux capture-pane -p -e -N` of the Linux build (text with its colours as
SGR sequences), WINE_TEXT `tmux capture-pane -p` of the Windows build under Wine (what
Wine's console shows in the terminal: characters only, since Wine's console loses colours
on the way to the terminal), WINE_CELLS what read_console.exe read from the Windows
build's console buffer (25 rows of characters, 25 rows of attributes in hex).

Checks the characters of all three alike, and the PC attribute of every cell of the
console buffer against the colours the Linux build gave the terminal: for a blank only its
background, which is all a blank shows (the Linux build leaves the foreground of blanks as
it is). Exit status 0 when they agree, 1 with the differing rows when not.
"""
import sys

COLS, ROWS = 80, 25


def sgr(params, fg, bg):
    codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    k = 0
    while k < len(codes):
        c = codes[k]
        if c == 0:
            fg = bg = -1
        elif 30 <= c <= 37:
            fg = c - 30
        elif 90 <= c <= 97:
            fg = c - 90 + 8
        elif c == 39:
            fg = -1
        elif 40 <= c <= 47:
            bg = c - 40
        elif 100 <= c <= 107:
            bg = c - 100 + 8
        elif c == 49:
            bg = -1
        elif c in (38, 48) and k + 2 < len(codes) and codes[k + 1] == 5:
            if c == 38:
                fg = codes[k + 2]
            else:
                bg = codes[k + 2]
            k += 2
        k += 1
    return fg, bg


def pc(ansi, otherwise):
    # ANSI counts red as 1 and blue as 4, the PC the other way round.
    if ansi < 0:
        return otherwise
    return (ansi & 0x0A) | ((ansi & 1) << 2) | ((ansi & 4) >> 2)


def parse_capture(text):
    """Rows of (glyph, PC attribute) from a capture with SGR sequences."""
    rows = [[]]
    fg = bg = -1
    i = 0
    while i < len(text):
        ch = text[i]
        if ch == "\n":
            rows.append([])
            i += 1
        elif ch == "\x1b" and text[i + 1:i + 2] == "[":
            j = i + 2
            while j < len(text) and not ("\x40" <= text[j] <= "\x7e"):
                j += 1
            if j < len(text) and text[j] == "m":
                fg, bg = sgr(text[i + 2:j], fg, bg)
            i = j + 1
        else:
            rows[-1].append((ch, (pc(bg, 0) << 4) | pc(fg, 7)))
            i += 1
    rows = [r + [(" ", 0x07)] * (COLS - len(r)) for r in rows[:ROWS]]
    return rows + [[(" ", 0x07)] * COLS for _ in range(ROWS - len(rows))]


def plain_rows(text):
    rows = text.split("\n")[:ROWS]
    return [r.rstrip() for r in rows] + [""] * (ROWS - len(rows))


def main():
    step, linux_file, wine_text_file, wine_cells_file = sys.argv[1:5]
    read = lambda name: open(name, encoding="utf-8", errors="replace").read()
    linux = parse_capture(read(linux_file))
    linux_text = ["".join(g for g, _ in row).rstrip() for row in linux]
    wine_text = plain_rows(read(wine_text_file))
    lines = read(wine_cells_file).split("\n")
    cell_text, cell_attrs = lines[:ROWS], lines[ROWS:2 * ROWS]
    failures = []
    for row in range(ROWS):
        if wine_text[row] != linux_text[row]:
            failures.append("row %d, Wine's terminal:\n  Linux: %r\n  Wine:  %r" % (row + 1, linux_text[row], wine_text[row]))
        # The console holds a blank as a space whatever the program wrote (character 0 too).
        console_row = cell_text[row].replace("\u00a0", " ") if row < len(cell_text) else ""
        if console_row.rstrip() != linux_text[row].replace("\u00a0", " "):
            failures.append("row %d, the console's cells:\n  Linux:   %r\n  console: %r" % (row + 1, linux_text[row], console_row.rstrip()))
        attrs = cell_attrs[row] if row < len(cell_attrs) else ""
        for col in range(COLS):
            glyph, want = linux[row][col]
            try:
                got = int(attrs[2 * col:2 * col + 2], 16)
            except ValueError:
                failures.append("row %d: the console's attributes are cut short" % (row + 1))
                break
            blank = glyph in (" ", "\u00a0")
            if (got & 0xF0) != (want & 0xF0) or (not blank and got != want):
                failures.append("row %d col %d (%r): attribute %02X in the console, %02X on Linux"
                                % (row + 1, col + 1, glyph, got, want))
                break  # the first cell of a row is enough to show it
    if failures:
        print("%s: the Wine screen differs from the Linux build's:" % step)
        for f in failures[:12]:
            print("  " + f)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
