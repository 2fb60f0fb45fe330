#!/usr/bin/env python3
"""Writes collections whose names and texts take the text road's side paths.

    python3 scripts/name_cases.py OUTDIR

makes OUTDIR/NAME (a folder of texts) for each collection: names that the
clean-name and distinct-name rules change (blanks, letter-case twins,
"page.txt", "f_promote.txt", ".txt" twice), a text that cannot be read (a
link to nothing), empty texts, a txt_in that holds only a folder named like
a text, and 5,000 tiny texts. Each text holds a line
that names it, so a text that lands on the wrong page shows."""
import os
import sys


def put(folder, name, data):
    with open(os.path.join(os.fsencode(folder), name.encode("utf-8")), "wb") as f:
        f.write(data)


def named(folder, names):
    for i, name in enumerate(names):
        put(folder, name, b"text number%d of %s\r\nsecond line\n" % (i, name.encode("utf-8")))


COLLECTIONS = {
    "NameBlanks": lambda t: named(t, [
        " lead.txt", "trail .txt", "  both  .txt", "two  blanks.txt", "a b.txt", "a_b.txt",
        "a-b.txt", "my file.txt", "my_file.txt", "tab\there.txt"]),
    "NameCaseTwins": lambda t: named(t, [
        "A.txt", "a.txt", "a.TXT", "A_2.txt", "B.txt", "b.txt", "b_2.txt", "b_3.TXT", "Zed.Txt",
        "zed.txt", "ZED.txt"]),
    "NamePage": lambda t: named(t, [
        "page.txt", "Page.TXT", "page_1.txt", "PAGE_01.txt", "page_.txt", "page-2.txt",
        "file_page.txt", "pages.txt", "apage.txt"]),
    "NamePromote": lambda t: named(t, [
        "f_promote.txt", "F_Promote.txt", "f_promote_x.txt", "f-promote.txt",
        "x_f_promote.txt", "file_f_promote.txt"]),
    "NameTxtTwice": lambda t: named(t, [
        "a.txt", "a.txt.txt", "a.TXT.txt", "b.txt.txt.txt", "c.txt.md.txt", "c.txt",
        ".txt", "..txt", ".txt.txt", "d .txt .txt"]),
    "UnreadableText": lambda t: (
        named(t, ["good.txt", "other.txt"]),
        os.symlink("nowhere.txt", os.path.join(t, "gone.txt"))),
    "EmptyTexts": lambda t: (
        [put(t, "empty%d.txt" % i, b"") for i in range(5)],
        put(t, "bom.txt", b"\xef\xbb\xbf"),
        put(t, "blank.txt", b"   \r\n"),
        named(t, ["words.txt"])),
    "OnlyFoldersNamedLikeTexts": lambda t: (
        os.makedirs(os.path.join(t, "folder.txt")),
        put(os.path.join(t, "folder.txt"), "inside.txt", b"not a text of txt_in\n")),
    "FiveThousandTinyTexts": lambda t: [
        put(t, "t%05d.txt" % i, b"tiny text number %d\n" % i) for i in range(5000)],
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for name, make in COLLECTIONS.items():
        path = os.path.join(sys.argv[1], name)
        os.makedirs(path)
        make(path)


if __name__ == "__main__":
    main()
