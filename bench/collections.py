#!/usr/bin/env python3
"""Makes the benchmark collections: the Brown corpus without its tags, ten
copies of it, and synthetic texts of a given size (Zipf-distributed words,
some non-ASCII letters, some markup)."""
import itertools
import os
import random
import shutil
import sys


def brown(src, dst):
    os.makedirs(dst, exist_ok=True)
    for name in sorted(os.listdir(src)):
        if len(name) != 4 or not name[:2].isalpha() or not name[2:].isdigit():
            continue
        out = []
        with open(os.path.join(src, name), encoding="utf-8", errors="replace") as f:
            for line in f:
                words = [t.rsplit("/", 1)[0] for t in line.split()]
                out.append(" ".join(words))
        with open(os.path.join(dst, name + ".txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(out) + "\n")


def tenfold(src, dst):
    os.makedirs(dst, exist_ok=True)
    for name in sorted(os.listdir(src)):
        stem = name[:-4]
        for k in range(10):
            shutil.copyfile(os.path.join(src, name), os.path.join(dst, f"{stem}_{k}.txt"))


def synthetic(dst, megabytes, files):
    rng = random.Random(megabytes)
    os.makedirs(dst, exist_ok=True)
    letters = "abcdefghijklmnopqrstuvwxyz"
    extra = ["č", "š", "ž", "ä", "ö", "é", "ñ"]
    vocab = []
    for i in range(50000):
        n = rng.randint(3, 10)
        w = "".join(rng.choice(letters) for _ in range(n))
        if i % 17 == 0:
            w = w[:2] + rng.choice(extra) + w[2:]
        vocab.append(w)
    cum_weights = list(itertools.accumulate(1.0 / (i + 1) for i in range(len(vocab))))
    total = megabytes * 1024 * 1024
    per_file = total // files
    for k in range(files):
        size = 0
        lines = []
        while size < per_file:
            words = rng.choices(vocab, cum_weights=cum_weights, k=rng.randint(5, 14))
            if rng.random() < 0.03:
                words.insert(1, "<b>" + words[0] + "</b>")
            if rng.random() < 0.02:
                words[0] = words[0].capitalize() + ","
            line = " ".join(words)
            if rng.random() < 0.05:
                line = "    " + line
            lines.append(line)
            size += len(line.encode("utf-8")) + 1
        with open(os.path.join(dst, f"syn_{k:05d}.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")


def tiny(dst, files):
    """`files` texts of one short line each."""
    os.makedirs(dst, exist_ok=True)
    for k in range(files):
        with open(os.path.join(dst, f"tiny_{k:05d}.txt"), "w", encoding="utf-8") as f:
            f.write(f"tiny text number {k} of the collection\n")


if __name__ == "__main__":
    kind = sys.argv[1]
    if kind == "brown":
        brown(sys.argv[2], sys.argv[3])
    elif kind == "tenfold":
        tenfold(sys.argv[2], sys.argv[3])
    elif kind == "synthetic":
        synthetic(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif kind == "tiny":
        tiny(sys.argv[2], int(sys.argv[3]))
    else:
        sys.exit("usage: collections.py brown SRC DST | tenfold SRC DST | synthetic DST MB FILES"
                 " | tiny DST FILES")
