#!/usr/bin/env python3
"""Writes the collections of the bad-input test (tests/e2e/bad_input_fixtures.h)
as folders, for comparing two builds of docbase on them:

    scripts/bad_inputs.py OUTDIR [NAME...]

makes OUTDIR/NAME (a folder of texts) for each named collection, or for all
of them. The texts are the same bytes that the C++ fixtures write on a POSIX
host; the names must be the ones the header lists, else this script fails
(a collection added there must be added here too).
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = os.path.join(HERE, "..", "tests", "e2e", "bad_input_fixtures.h")


def put(txt_in, name, data):
    with open(os.path.join(os.fsencode(txt_in), name.encode("utf-8")), "wb") as f:
        f.write(data)


def marker(tag):
    return b"zq" + tag + b"q"


def marked(txt_in, name, tag, rest):
    put(txt_in, name, b"text " + marker(tag) + b" here\n" + rest)


def empty_file(t):
    put(t, "empty.txt", b"")


def blank_lines(t):
    put(t, "blank.txt", b"\n\n   \n\t\n\r\n \t \r\r\n   ")


def every_byte(t):
    data = bytes(range(256)) * 3
    data += b"\0\0nul\0in\0words\0"
    data += b"\n\xff\xfe bad \xc3\x28 utf8 \xe2\x82 cut \xf0\x9f\x98 four\n"
    data += b"<\x01\x7f>\x80\x81 \"\"\" ''' \\ \x1b[31m escape\n"
    marked(t, "bytes.txt", b"bytes", data + b"\xc3")


def long_line(t):
    # One line of 50 MB: words of a few lengths, some longer than a record
    # field holds.
    with open(os.path.join(t, "long_line.txt"), "wb") as f:
        start = marker(b"longstart") + b" "
        f.write(start)
        lengths = [3, 700, 5000, 70000]
        written = len(start)
        i = 0
        while written < 50 * 1024 * 1024:
            w = bytes([ord("a") + i % 26]) * lengths[i % 4] + b" "
            f.write(w)
            written += len(w)
            i += 1
        f.write(marker(b"longend") + b"\n")


def long_word(t):
    w = bytearray(b"w" * (100 * 1024))
    w[50 * 1024] = 0xC3
    w[50 * 1024 + 1] = 0xA9
    w = bytes(w)
    marked(t, "long_word.txt", b"longword", b"before " + w + b" after\n" + w + b"\n")


def line_ends(t):
    marked(t, "cr_only.txt", b"cronly", b"one\rtwo words\rthree\r\r")
    marked(t, "mixed.txt", b"mixed", b"lf\nline\r\ncrlf\rcr\r\r\nboth\n\r\nend without")
    put(t, "cr_first.txt", b"\r" + marker(b"crfirst") + b"\r")


def many_files(t):
    for i in range(10000):
        put(t, "t%05d.txt" % i, marker(b"%05d" % i) + b" and some words\n")


def odd_names(t):
    names = [
        "with blanks.txt", " lead blank.txt", "trail blank .txt",
        "\u010d\u0161\u017e.txt",
        "-leading dash.txt", "UPPER.TXT", "Mixed.Txt",
        "a-b.txt", "a b.txt", "a_b.txt", "a.b.txt", "a\"b.txt",
        "Case.txt", "case.txt", "CASE.TXT",
        "page_1.txt", "Page_2.TXT", "page.txt", "page_001.txt",
        "f_promote.txt", "F_Promote.txt", "id00000001.txt",
        "a.txt", "a.txt.txt",
        "line\nbreak.txt", "line_break.txt", "star*.txt", "q?.txt",
        "back\\slash.txt", "semi;colon&amp.txt", "dots...txt",
    ]
    for i, name in enumerate(names):
        marked(t, name, b"name%d" % i, b"")


def html_texts(t):
    marked(t, "script.txt", b"script",
           b"words before <script type=\"text/javascript\">\nvar a = 1;\nnever closed\n")
    marked(t, "style.txt", b"style", b"<STYLE>\nbody { color: red }\n")
    marked(t, "open_tag.txt", b"opentag",
           b"a line with an open <tag\nthat closes > here\nends in <\nlast line <")
    marked(t, "open_end.txt", b"openend", b"the file ends inside <")
    marked(t, "nbsp.txt", b"nbsp", b"&nbsp;\n&nbsp;&nbsp;&nbsp;\n   &nbsp; &nbsp;\n&nbsp")
    marked(t, "page.html.txt", b"html",
           b"<html><head><title>A page</title></head><body>\n"
           b"<table border=\"1\">\n<tr><td>cell one</td><td>cell two</td></tr>\n"
           b"<tr><td><table><tr><td>inner</td></tr></table></td></tr>\n"
           b"</table>\n<pre>\npre text\n</pre>\n<br>\n<a href=\"#2001\">far link</a>\n"
           b"look_at: <a href=\"x\">marked</a>\n</body></html>\n")
    marked(t, "open_table.txt", b"opentable", b"<table >\n<tr><td>never closed</td></tr>\n")


COLLECTIONS = {
    "EmptyFile": empty_file,
    "BlankLines": blank_lines,
    "NulInvalidUtf8AndEveryByte": every_byte,
    "SingleLineOf50MB": long_line,
    "WordOf100KB": long_word,
    "CrOnlyAndMixedLineEnds": line_ends,
    "TenThousandSmallFiles": many_files,
    "OddFileNames": odd_names,
    "HtmlInTheTexts": html_texts,
}


def header_names():
    with open(HEADER, encoding="utf-8") as f:
        return re.findall(r'\{"(\w+)", fixtures::', f.read())


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: bad_inputs.py OUTDIR [NAME...]")
    listed = header_names()
    if sorted(listed) != sorted(COLLECTIONS):
        sys.exit("bad_inputs.py: the collections differ from %s: %s vs %s"
                 % (HEADER, sorted(listed), sorted(COLLECTIONS)))
    out = sys.argv[1]
    for name in sys.argv[2:] or listed:
        if name not in COLLECTIONS:
            sys.exit("bad_inputs.py: no collection " + name)
        path = os.path.join(out, name)
        os.makedirs(path)
        COLLECTIONS[name](path)


if __name__ == "__main__":
    main()
