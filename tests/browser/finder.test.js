// The word finder and the directory of the all-words index parts: typing in
// "Find a word" shows the words that begin with the text (ASCII letters in
// either case alike, other characters as they are), each linked to its
// entry; Enter, the arrow keys, Escape and "/"; from a web server and from
// file://. A document base made without the finder has none of it.
//   DOCBASE_EXPECT_FINDER=1   the document base must have the finder
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { pathToFileURL } = require('node:url');
const { describe, it, before, after } = require('node:test');
const {
  engineNames, htmOutDir, listIndexParts, startServer, launchBrowser, watchErrors, fileName,
} = require('./support');

const MOST = 20;

const dir = htmOutDir();
// Whether the document base has the finder.
const finder = fs.existsSync(path.join(dir, 'words.js'));
let server;
let browser;
let errors;
let words;  // every word of the words files: { word, part, key, count }
let partNames;

// The words files read as the pages read them (a one-file list gives its
// words before the index).
function readWords(folder) {
  const files = [];
  const all = [];
  let names = null;
  let count = 0;
  const sandbox = {
    docbaseFinder: {
      index: (parts, starts) => { names = parts; count = starts.length; },
      words: (f, list) => { files[f] = list; },
    },
  };
  vm.runInNewContext(fs.readFileSync(path.join(folder, 'words.js'), 'utf8'), sandbox);
  for (let f = 0; f < count; ++f) {
    if (!files[f]) {
      vm.runInNewContext(fs.readFileSync(path.join(folder, `words_${f + 1}.js`), 'utf8'), sandbox);
    }
    for (let i = 0; i < files[f].length; i += 4) {
      all.push({ word: files[f][i], part: files[f][i + 1], key: files[f][i + 2], count: files[f][i + 3] });
    }
  }
  return { names, all, files: files.length };
}

// A word as the page shows it: the character references the words hold read.
function shownWord(word) {
  return word.replace(/&(amp|lt|gt|quot|#\d+);/g, (m, name) => ({
    amp: '&', lt: '<', gt: '>', quot: '"',
  }[name] || String.fromCodePoint(Number(name.slice(1)))));
}

const fold = (text) => text.replace(/[A-Z]/g, (c) => c.toLowerCase());
const keyText = (n) => `id${String(n).padStart(8, '0')}`;

// What the finder must list for `text`: the first words that begin with it.
function expected(text) {
  const wanted = fold(text);
  return words.filter((w) => fold(shownWord(w.word)).startsWith(wanted)).slice(0, MOST)
      .map((w) => ({ word: shownWord(w.word), href: `${partNames[w.part]}#${keyText(w.key)}`,
        count: w.count }));
}

// Every case in every engine; the helpers below use the engine's browser.
for (const engine of engineNames()) {
  describe(engine, () => {
    before(async () => {
      if (process.env.DOCBASE_EXPECT_FINDER === '1') {
        assert.ok(finder, `${dir} has no words.js`);
      }
      if (finder) {
        const read = readWords(dir);
        words = read.all;
        partNames = read.names;
      }
      server = await startServer(dir);
      browser = await launchBrowser(engine);
      errors = [];
      browser.context.on('page', (p) => watchErrors(p, errors));
    });

    after(async () => {
      if (browser) await browser.close();
      if (server) await server.close();
    });

    async function open(url) {
      const page = await browser.context.newPage();
      await page.goto(url);
      return page;
    }

    // What the finder shows: the field's text, the note and the listed words.
    function state(page) {
      return page.evaluate(() => {
        const field = document.getElementById('finder-field');
        const note = document.getElementById('finder-note');
        const list = document.getElementById('finder-list');
        if (!field) return null;
        return {
          value: field.value,
          focused: document.activeElement === field,
          note: note.textContent,
          items: [...list.querySelectorAll('li')].map((li) => {
            const a = li.querySelector('a');
            return {
              word: a.textContent,
              href: a.getAttribute('href'),
              count: Number(/\((\d+)\)$/.exec(li.textContent)[1]),
              chosen: li.className === 'chosen',
            };
          }),
        };
      });
    }

    // Waits until the finder has answered for the text in the field.
    async function settled(page) {
      await page.waitForFunction(
          "document.getElementById('finder-note') && " +
          "!document.getElementById('finder-note').textContent.startsWith('Looking')");
      return state(page);
    }

    // Waits until the address of `page` ends with `tail` and its document has
    // loaded.
    async function arrived(page, tail) {
      for (let i = 0; i < 200 && !page.url().endsWith(tail); ++i) {
        await new Promise((resolve) => setTimeout(resolve, 25));
      }
      assert.ok(page.url().endsWith(tail), `${page.url()} is not ${tail}`);
      await page.waitForFunction('document.readyState === "complete"');
    }

    // Puts the cursor in the field with "/" and types `text` after clearing it.
    async function find(page, text) {
      await page.keyboard.press('/');
      await page.keyboard.press('Escape');
      await page.keyboard.type(text);
      return settled(page);
    }

    // Texts to type: starts of words of the document base, short and long, in
    // the case of the word and in the other, and one that begins no word.
    function texts() {
      const picks = [];
      const step = Math.max(1, Math.floor(words.length / 7));
      for (let i = 0; i < words.length; i += step) {
        const w = shownWord(words[i].word);
        picks.push(w.slice(0, 1), w.slice(0, 3), w);
      }
      // The first character that begins the most words.
      const firsts = new Map();
      for (const w of words) {
        const c = fold(shownWord(w.word)).slice(0, 1);
        firsts.set(c, (firsts.get(c) || 0) + 1);
      }
      picks.push([...firsts].sort((a, b) => b[1] - a[1])[0][0]);
      return [...new Set(picks.filter((t) => t && t !== '/'))];
    }

    describe(finder ? 'word finder' : 'no word finder', () => {
      it('is on every index part and the contents page, and nowhere without the option', async () => {
        const pages = [...listIndexParts(dir), 'files_list.htm'];
        for (const name of pages) {
          const page = await open(server.base + name);
          const s = await state(page);
          if (!finder) {
            assert.equal(s, null, `${name} has a finder without words.js`);
          } else {
            assert.ok(s, `${name} has no "Find a word" field`);
            const top = await page.evaluate(() =>
              document.body.firstElementChild.id + ' ' +
              document.getElementById('finder').textContent.trim().slice(0, 11));
            assert.equal(top, 'finder Find a word', name);
          }
          await page.close();
        }
      });

      if (!finder) return;

      it('lists the words that begin with the text, case-blind for ASCII, each linked', async () => {
        const page = await open(server.base + 'index.htm');
        let many = 0;
        for (const text of texts()) {
          const s = await find(page, text);
          const want = expected(text);
          assert.deepEqual(s.items.map(({ word, href, count }) => ({ word, href, count })), want, text);
          assert.ok(want.length > 0, `"${text}" begins no word`);
          if (want.length === MOST) many++;
          // The same letters in the other case of ASCII give the same words.
          const other = text.replace(/[a-zA-Z]/g, (c) => (c === fold(c) ? c.toUpperCase() : fold(c)));
          if (other !== text) {
            const again = await find(page, other);
            assert.deepEqual(again.items.map((i) => i.href), want.map((w) => w.href), other);
          }
        }
        assert.ok(many > 0 || texts().every((x) => expected(x).length < MOST),
            'no text gave the most words');
        await page.close();
      });

      it('compares other characters as they are and says when no word begins with the text', async () => {
        const page = await open(server.base + 'files_list.htm');
        // A word with a letter beyond ASCII: its other case is another word.
        const wide = words.map((w) => shownWord(w.word)).find((w) => /^[a-z]+[^\x00-\x7f]/i.test(w));
        if (wide) {
          const s = await find(page, wide);
          assert.ok(s.items.some((i) => i.word === wide), wide);
          const upper = wide.toUpperCase();
          if (fold(upper) !== fold(wide)) {
            const none = await find(page, upper);
            assert.deepEqual(none.items.map((i) => i.word), expected(upper).map((w) => w.word));
          }
        }
        const nothing = 'qqzzxq\u00e6';
        const s = await find(page, nothing);
        assert.deepEqual(s.items, []);
        assert.equal(s.note, `No word begins with \u201c${nothing}\u201d.`);
        await page.close();
      });

      it('moves with the arrow keys, opens with Enter, clears with Escape', async () => {
        const text = texts().find((x) => expected(x).length >= 3);
        assert.ok(text, 'no text begins three words');
        const want = expected(text);
        const page = await open(server.base + 'files_list.htm');
        let s = await find(page, text);
        assert.deepEqual(s.items.map((i) => i.chosen), want.map((w, i) => i === 0));
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('ArrowUp');
        s = await state(page);
        assert.deepEqual(s.items.map((i) => i.chosen), want.map((w, i) => i === 1));
        await page.keyboard.press('Escape');
        s = await state(page);
        assert.deepEqual([s.value, s.items.length, s.note], ['', 0, '']);

        // Enter opens the chosen word's entry: its part, scrolled to its link,
        // which follows the word itself.
        for (const [moves, w] of [[0, want[0]], [2, want[2]]]) {
          await find(page, text);
          for (let i = 0; i < moves; ++i) await page.keyboard.press('ArrowDown');
          await page.keyboard.press('Enter');
          await arrived(page, `/${w.href}`);
          assert.equal(`${fileName(page)}${new URL(page.url()).hash}`, w.href);
          const entry = await page.evaluate((id) => {
            const a = document.getElementById(id);
            const r = a.getBoundingClientRect();
            let before = a.previousSibling;
            while (before && !before.textContent.trim()) before = before.previousSibling;
            return { inView: r.bottom >= 0 && r.top < innerHeight, word: before && before.textContent.trim() };
          }, w.href.slice(w.href.indexOf('#') + 1));
          assert.ok(entry.inView, `${w.href} is not in view`);
          assert.equal(shownWord(entry.word), w.word);
          await page.goto(server.base + 'files_list.htm');
        }
        await page.close();
      });

      it('takes the cursor with "/" from anywhere on the page', async () => {
        const page = await open(server.base + 'index.htm');
        let s = await state(page);
        assert.equal(s.focused, false);
        await page.keyboard.press('/');
        s = await state(page);
        assert.deepEqual([s.focused, s.value], [true, '']);
        // In the field "/" is a character like any other.
        await page.keyboard.type('a/');
        s = await settled(page);
        assert.equal(s.value, 'a/');
        await page.close();
      });

      it('works from file://, also where the words are in several files', async () => {
        const page = await open(pathToFileURL(path.join(dir, 'index.htm')).href);
        // The last word of the index lies in the last words file.
        for (const w of [words[0], words[words.length - 1], words[Math.floor(words.length / 2)]]) {
          const text = shownWord(w.word);
          const s = await find(page, text);
          assert.deepEqual(s.items.map((i) => i.href), expected(text).map((x) => x.href), text);
        }
        const lastText = shownWord(words[words.length - 1].word);
        const last = expected(lastText)[0];
        await find(page, lastText);
        await page.keyboard.press('Enter');
        await arrived(page, `/${last.href}`);
        assert.ok(page.url().startsWith('file://'));
        assert.equal(`${fileName(page)}${new URL(page.url()).hash}`, last.href);
        await page.close();
        assert.deepEqual(errors, []);
      });
    });

    describe('directory of the index parts', () => {
      it('begins every part with links to the others, by first and last word', async () => {
        const parts = listIndexParts(dir);
        const page = await browser.context.newPage();
        for (const [p, name] of parts.entries()) {
          await page.goto(server.base + name);
          const found = await page.evaluate(() => {
            const d = document.getElementById('index-parts');
            if (!d) return null;
            // The words of the part: the text before each entry's first link.
            const entryWords = [];
            for (const a of document.querySelectorAll('a[id]')) {
              let before = a.previousSibling;
              while (before && !before.textContent.trim()) before = before.previousSibling;
              if (before && before.nodeType === 3) entryWords.push(before.textContent.trim());
            }
            return {
              items: [...d.querySelectorAll('a, b')].map((e) => ({
                tag: e.tagName, href: e.getAttribute('href'), label: e.textContent,
              })),
              entryWords,
              beforeNext: [...document.querySelectorAll('a[href]')]
                  .filter((a) => /^ (Before|Next) $/.test(a.textContent)).length,
            };
          });
          if (parts.length < 2) {
            assert.equal(found, null, `${name}: a directory of one part`);
            continue;
          }
          assert.ok(found, `${name} has no directory of the parts`);
          assert.deepEqual(found.items.map((i) => [i.tag, i.href]),
              parts.map((n, i) => (i === p ? ['B', null] : ['A', n])), name);
          // Its own label names its first and last word.
          const [first, last] = found.items[p].label.split(' \u2026 ');
          assert.equal(first, found.entryWords[0], name);
          assert.equal(last, found.entryWords[found.entryWords.length - 1], name);
          // Before and Next stay, at the top and at the bottom.
          const ends = (p > 0 ? 1 : 0) + (p + 1 < parts.length ? 1 : 0);
          assert.equal(found.beforeNext, 2 * ends, name);
        }
        // Each link reaches its part.
        if (parts.length > 1) {
          await page.goto(server.base + parts[0]);
          const target = parts[parts.length - 1];
          await page.evaluate((t) => document.querySelector(`#index-parts a[href="${t}"]`).click(), target);
          await arrived(page, `/${target}`);
          assert.equal(fileName(page), target);
        }
        await page.close();
      });
    });
  });
}
