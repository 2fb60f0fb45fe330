#!/usr/bin/env python3
"""Makes hand-made variants of a document base's big pages, to measure how
their size and block markup change the time a browser takes to open them.

  page_variants.py cut KIND SRC DST MB [WRAP GRAIN]
      the first MB megabytes of SRC's entries (0: all), with its head and
      tail, optionally wrapped in blocks of about GRAIN lines
  page_variants.py regroup HTM_OUT DST MB [WRAP GRAIN]
      a copy of a one-group document base (links to the other files) whose
      i_1.htm and s_1.htm are split into pages of at most MB megabytes
      (i_1, i_1001, i_1002, ...; the entries of one word stay on one page)
      and whose links among index.htm, i_* and s_* follow them, each page
      optionally in blocks
  page_variants.py links SRC DST COPIES
      an all-words index page with every link line repeated COPIES times (as
      if each word were in COPIES page groups)

KIND is i (key-word index page i_N.htm), s (search page s_N.htm) or index
(all-words index page index.htm). WRAP names the block markup: div, p,
section, contain (a div with contain:content), cv (a div with
content-visibility:auto), divbefore (a div, cut before the "<br>" line).

Blocks are cut only between entries, and only right after a line that ends
with <br>: the line break then closes the last line of the block, and the
browser draws no extra empty line. A cut just before a "<br>" line would start
the next block with an empty line.
"""
import os
import re
import sys

WRAPS = {
    "div": ("<div>", "</div>"),
    "p": ('<p style="margin:0">', "</p>"),
    "section": ("<section>", "</section>"),
    "contain": ('<div style="contain:content">', "</div>"),
    "cv": ('<div style="content-visibility:auto;contain-intrinsic-size:auto 2000px">', "</div>"),
    # The wrong cut, to show what it does: a div boundary just before the
    # line that holds the <br>.
    "divbefore": ("<div>", "</div>"),
    # A div boundary that takes the place of the <br> ending the line before
    # it, so that the page's text (innerText, copy) keeps its line breaks.
    "divreplace": ("<div>", "</div>"),
    # Blocks of GRAIN lines, 20 to an outer block.
    "nested": ("<div>", "</div>"),
}


def entry_starts(lines, kind):
    """Indexes of the lines that start an entry's text, each right after a
    line that ends with <br>."""
    starts = []
    for j in range(1, len(lines)):
        prev, line = lines[j - 1].rstrip(b"\r"), lines[j]
        if not prev.endswith(b"<br>"):
            continue
        if kind == "i":
            ok = line.startswith(b'<a href="page_')
        elif kind == "index":
            ok = j + 1 < len(lines) and lines[j + 1].startswith(b"&nbsp;&nbsp;<a href=")\
                and not line.startswith(b"&nbsp;")
        else:
            ok = line.startswith(b"<span") or line.startswith(b" <span")
        if ok:
            starts.append(j)
    return starts


def split(lines, kind, before=False):
    """Head lines, entry line lists, tail lines. With `before`, each entry
    starts one line earlier, at the line that ends with <br>."""
    starts = [j - 1 if before else j for j in entry_starts(lines, kind)]
    tail = next(j for j in range(len(lines) - 1, -1, -1) if lines[j].startswith(b"</body>"))
    bounds = starts + [tail]
    entries = [lines[a:b] for a, b in zip(bounds, bounds[1:])]
    return lines[:starts[0]], entries, lines[tail:]


def wrap(entries, grain, markup):
    """Entries in blocks of about `grain` lines (a block closes at the first
    entry boundary at or after `grain` lines)."""
    open_tag, close_tag = WRAPS[markup]
    out, count, blocks = [open_tag.encode() * (2 if markup == "nested" else 1) + b"\r"], 0, 1
    for e in entries:
        if count >= grain:
            boundary = close_tag.encode() + open_tag.encode()
            blocks += 1
            if markup == "nested" and blocks % 20 == 1:
                boundary = close_tag.encode() * 2 + open_tag.encode() * 2
            if markup == "divreplace":
                # The last line of the block ends with the <br> lines.
                out[-1] = out[-1].replace(b"<br>", boundary, 1)
            else:
                out.append(boundary + b"\r")
            count = 0
        out.extend(e)
        count += len(e)
    out.append(close_tag.encode() * (2 if markup == "nested" else 1) + b"\r")
    return out


def read_lines(path):
    with open(path, "rb") as f:
        return f.read().split(b"\n")


def write_lines(path, lines):
    with open(path, "wb") as f:
        f.write(b"\n".join(lines))


def cut(kind, src, dst, mb, markup=None, grain=0):
    head, entries, tail = split(read_lines(src), kind, markup == "divbefore")
    if mb > 0:
        budget, size, kept = mb * 1_000_000, 0, []
        for e in entries:
            size += sum(len(x) + 1 for x in e)
            if size > budget:
                break
            kept.append(e)
        entries = kept
    body = wrap(entries, grain, markup) if markup else [x for e in entries for x in e]
    write_lines(dst, head + body + tail)


def links(src, dst, copies):
    out = []
    for line in read_lines(src):
        out.extend([line] * (copies if line.startswith(b"&nbsp;&nbsp;<a href=\"i_") else 1))
    write_lines(dst, out)


def chunks(entries, mb, key):
    """Entries packed into pages of at most `mb` megabytes; entries with the
    same key() stay on one page."""
    pages, page, size, budget = [], [], 0, mb * 1_000_000
    for e in entries:
        n = sum(len(x) + 1 for x in e)
        if page and size + n > budget and key(e) != key(page[-1]):
            pages.append(page)
            page, size = [], 0
        page.append(e)
        size += n
    if page:
        pages.append(page)
    return pages


def page_name(kind, k):
    return f"{kind}_1.htm" if k == 0 else f"{kind}_{1000 + k}.htm"


def regroup(src, dst, mb, markup=None, grain=0):
    os.makedirs(dst, exist_ok=True)
    for name in os.listdir(src):
        if name not in ("i_1.htm", "s_1.htm", "index.htm") and not os.path.exists(os.path.join(dst, name)):
            os.symlink(os.path.abspath(os.path.join(src, name)), os.path.join(dst, name))
    pair_id = re.compile(rb'id="(id\d+)"')
    span_id = re.compile(rb'<span id="(id\d+_\d+)"')
    i_head, i_entries, i_tail = split(read_lines(os.path.join(src, "i_1.htm")), "i")
    i_pages = chunks(i_entries, mb, lambda e: pair_id.search(e[0]).group(1))
    s_head, s_entries, s_tail = split(read_lines(os.path.join(src, "s_1.htm")), "s")
    s_pages = chunks(s_entries, mb, lambda e: id(e))
    i_of, s_of = {}, {}
    for k, page in enumerate(i_pages):
        for e in page:
            for line in e:
                if line.startswith(b'<a href="page_'):
                    i_of.setdefault(pair_id.search(line).group(1), page_name("i", k).encode())
    for k, page in enumerate(s_pages):
        for e in page:
            for line in e:
                for m in span_id.finditer(line):
                    s_of[m.group(1)] = page_name("s", k).encode()
    to_i = re.compile(rb'i_1\.htm#(id\d+)')
    to_s = re.compile(rb's_1\.htm#(id\d+_\d+)')
    fix_i = lambda line: to_i.sub(lambda m: i_of.get(m.group(1), b"i_1.htm") + b"#" + m.group(1), line)
    fix_s = lambda line: to_s.sub(lambda m: s_of.get(m.group(1), b"s_1.htm") + b"#" + m.group(1), line)

    def write(name, head, entries, tail, kind, fix):
        entries = [[fix(x) for x in e] for e in entries]
        body = wrap(entries, grain, markup) if markup else [x for e in entries for x in e]
        write_lines(os.path.join(dst, name), head + body + tail)

    for k, page in enumerate(i_pages):
        write(page_name("i", k), i_head, page, i_tail, "i", fix_s)
    for k, page in enumerate(s_pages):
        write(page_name("s", k), s_head, page, s_tail, "s", fix_i)
    x_head, x_entries, x_tail = split(read_lines(os.path.join(src, "index.htm")), "index")
    write("index.htm", x_head, x_entries, x_tail, "index", fix_i)


if __name__ == "__main__":
    a = sys.argv[1:]
    if a and a[0] == "cut" and len(a) in (5, 7):
        cut(a[1], a[2], a[3], float(a[4]), a[5] if len(a) == 7 else None, int(a[6]) if len(a) == 7 else 0)
    elif a and a[0] == "regroup" and len(a) in (4, 6):
        regroup(a[1], a[2], float(a[3]), a[4] if len(a) == 6 else None, int(a[5]) if len(a) == 6 else 0)
    elif a and a[0] == "links" and len(a) == 4:
        links(a[1], a[2], int(a[3]))
    else:
        sys.exit(__doc__)
