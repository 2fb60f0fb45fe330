#!/usr/bin/env python3
"""Writes small random collections of texts for comparing two builds of
docbase (scripts/compare_builds.sh):

    scripts/gen_collections.py OUTDIR N SEED

makes the folders OUTDIR/c01 ... OUTDIR/cNN. The same N and SEED always give
the same bytes, on any Python 3 (the generator has its own random numbers).

A collection holds 0 to 20 texts of up to a few KB: odd file names (blanks,
leading and trailing blanks, non-ASCII letters, names that differ only in
letter case, names like the pages of a document base), empty texts, texts
without words, HTML-like markup (closed and unclosed tags, scripts, styles,
far links, "look_at:"), "&nbsp;", quoted words, words that hold a word key
or a page name, one word in several letter cases on a line, indented lines,
tabs, CR, LF and CR LF line ends, byte-order marks, lines of more than 29
words and words shared by many texts. Collection 2 (and every tenth after
it) holds one text, collection 3 (and so on) every odd name, collection 6
(and so on) no text.
"""
import os
import sys


class Random:
    """splitmix64: small, fast and the same everywhere."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def between(self, lo, hi):
        return lo + self.below(hi - lo + 1)

    def chance(self, percent):
        return self.below(100) < percent

    def pick(self, seq):
        return seq[self.below(len(seq))]


# Words that many texts share, the first ones most often.
COMMON = ["the", "river", "town", "apple", "bread", "water", "stone", "house",
          "green", "light", "market", "bridge", "winter", "garden", "letter",
          "window", "mountain", "village", "summer", "evening"]
LETTERS = "abcdefghijklmnopqrstuvwxyz"
NON_ASCII = ["čebula", "Žaba", "šola", "naïve", "café", "Ångström", "über",
             "ÜBER", "straße", "日本語", "мост", "Ελλάδα", "ñandú", "œuvre"]
KEYISH = ["id00000003", "xid00000012y", "id00000012", "page_0001.htm",
          "seepage_0001.htmnow", "page_01.htm", "i_1.htm", "s_1.htm",
          "index.htm", "id00000001.htm", "f_promote.htm"]
NO_WORDS = [".", ",", ";", "-", "--", "a", "I", "x", "1", "12", "!", "?", "(", ")",
            "...", "'", "*", "#", "&", "%", "ab", "7b"]


def word(rng):
    r = rng.below(100)
    if r < 55:
        # Zipf-like: the first common words most often.
        return COMMON[min(rng.below(len(COMMON)), rng.below(len(COMMON)))]
    if r < 85:
        return "".join(rng.pick(LETTERS) for _ in range(rng.between(3, 9)))
    if r < 93:
        return rng.pick(NON_ASCII)
    return rng.pick(KEYISH)


def words(rng, n):
    return " ".join(word(rng) for _ in range(n))


def line(rng):
    """One line of a text (without its end)."""
    kind = rng.below(30)
    if kind < 10:
        return words(rng, rng.between(1, 14))
    if kind == 10:
        return words(rng, rng.between(30, 60))  # more words than a line holds
    if kind == 11:
        return " " * rng.between(1, 8) + words(rng, rng.between(2, 8))
    if kind == 12:
        return "\t" + words(rng, 3) + "\t\t" + words(rng, 2) + "\t"
    if kind == 13:
        w = rng.pick(["apple", "river", "stone", "café"])
        return " ".join([w.capitalize(), w, w.upper(), words(rng, 2), w.capitalize()])
    if kind == 14:
        return "<b>" + word(rng) + "</b> " + words(rng, 3) + " <i>" + word(rng) + "</i>"
    if kind == 15:
        return words(rng, 2) + " <script>var x = \"" + word(rng) + "\"; if (a < b) {}</script> " + word(rng)
    if kind == 16:
        return "<style>p { color: red } " + word(rng) + "</style>" + words(rng, 2)
    if kind == 17:
        # An unclosed tag that the next lines may close.
        return words(rng, 2) + " <div class=\"" + word(rng) + "\" " + word(rng)
    if kind == 18:
        return word(rng) + "\"> " + words(rng, 3) + " </div>"
    if kind == 19:
        return "<a href=\"#" + str(rng.between(2001, 9999)) + "\">" + words(rng, 2) + "</a> " + word(rng)
    if kind == 20:
        return "look_at: <a href=\"" + word(rng) + ".htm\">" + word(rng) + "</a> " + words(rng, 2)
    if kind == 21:
        return word(rng) + "&nbsp;" + word(rng) + " &nbsp;" + word(rng) + "&nbsp; &nbsp;"
    if kind == 22:
        return "\"" + word(rng) + "\" said \"" + words(rng, 2) + "\" \"\"" + word(rng) + "\"\""
    if kind == 23:
        return " ".join(rng.pick(KEYISH) for _ in range(rng.between(1, 4))) + " " + word(rng)
    if kind == 24:
        return " ".join(rng.pick(NO_WORDS) for _ in range(rng.between(1, 10)))
    if kind == 25:
        return ""
    if kind == 26:
        return " " * rng.between(1, 3)
    if kind == 27:
        return "<" + word(rng) + " " + words(rng, 2) + " > < " + word(rng) + " >"
    if kind == 28:
        return "& < > &amp; &lt; " + word(rng) + " <br> " + word(rng)
    return "<table><tr><td>" + word(rng) + "</td><td>" + word(rng) + "</td></tr></table>"


def text(rng):
    kind = rng.below(10)
    if kind == 0:
        return b""
    if kind == 1:
        # No words: short tokens and punctuation only.
        lines = [" ".join(rng.pick(NO_WORDS) for _ in range(rng.between(0, 12)))
                 for _ in range(rng.between(1, 6))]
    else:
        size = rng.between(10, 4000)
        lines, n = [], 0
        while n < size:
            lines.append(line(rng))
            n += len(lines[-1]) + 1
    end = rng.pick(["\n", "\n", "\r\n", "\r\n", "\r", "mixed"])
    out = []
    for i, l in enumerate(lines):
        out.append(l)
        if i + 1 < len(lines) or rng.chance(70):
            out.append(rng.pick(["\n", "\r\n", "\r"]) if end == "mixed" else end)
    data = "".join(out).encode("utf-8")
    if rng.chance(15):
        data = b"\xef\xbb\xbf" + data
    return data


# Names that may trip a program; a pair in one entry comes together.
ODD_NAMES = [
    ["with blank.txt"], [" leading blank.txt"], ["trailing blank .txt"],
    ["two  blanks in.txt"], ["čšž.txt"], ["café au lait.txt"], ["日本.txt"],
    ["A.txt", "a.txt"], ["Apple.txt", "APPLE.txt", "apple.txt"],
    ["page.txt"], ["page_x.txt"], ["page_01.txt"], ["f_promote.txt"],
    ["s_x.txt"], ["i_1.txt"], ["index.txt"], ["x.txt.txt", "x.txt"],
    ["id00000003.txt"], ["UPPER.TXT"], ["-dash.txt"], ["dots..txt"],
    ["semi;colon.txt"], ["amp&nbsp;.txt"],
]


def collection(rng, path, count):
    os.makedirs(path)
    names = []
    if count == sum(len(g) for g in ODD_NAMES):
        names = [n for g in ODD_NAMES for n in g]
    while len(names) < count:
        if rng.chance(45):
            group = rng.pick(ODD_NAMES)
        else:
            group = ["t%02d_%s.txt" % (len(names), "".join(rng.pick(LETTERS) for _ in range(rng.between(1, 6))))]
        names.extend(n for n in group if n not in names)
    for name in names:
        with open(os.path.join(path, name), "wb") as f:
            f.write(text(rng))


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: gen_collections.py OUTDIR N SEED")
    out, n, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    os.makedirs(out, exist_ok=True)
    for k in range(1, n + 1):
        rng = Random(seed * 1000003 + k)
        if k % 10 == 3:
            count = sum(len(g) for g in ODD_NAMES)  # every odd name
        elif k % 10 == 6:
            count = 0
        elif k % 10 == 2:
            count = 1
        else:
            count = rng.between(2, 20)
        collection(rng, os.path.join(out, "c%02d" % k), count)


if __name__ == "__main__":
    main()
