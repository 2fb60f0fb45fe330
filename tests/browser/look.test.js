// The highlight as the document base was made to show it (--highlight-color,
// --highlight-size, --find-word): the values its pages carry are read from
// the pages themselves, and every engine must show exactly them.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { describe, it, before, after } = require('node:test');
const {
  engineNames, htmOutDir, baseUrl, listNumberedPages, listPages, launchBrowser, watchErrors,
  doubleClickWord, wordSpan, assertHighlighted, COLORS,
} = require('./support');

/// The look a page's highlight script writes: { color, size, blocks }, or
/// null for a page without the script.
function lookOf(html) {
  const color = /\{ color: (\S+) \}/.exec(html);
  const size = /\{ font-size: (\d+)% \}/.exec(html);
  if (!color || !size) return null;
  return { name: color[1], size: Number(size[1]), blocks: html.includes('{ display: inline }') };
}

for (const engine of engineNames()) {
  describe(engine, () => {
    let dir;
    let base;
    let browser;
    let errors;
    let look;
    let name; // a rendered page with a word that stands on it twice or more
    let word;

    before(async () => {
      dir = htmOutDir();
      base = baseUrl(dir);
      browser = await launchBrowser(engine);
      errors = [];
      browser.context.on('page', (p) => watchErrors(p, errors));
      for (const n of listNumberedPages(dir)) {
        const html = fs.readFileSync(path.join(dir, n), 'utf8');
        const spans = [...html.matchAll(/<span id="(id\d+)"[^>]*ondblclick[^>]*>([^<]+)<\/span>/g)];
        const twice = spans.find((m) => spans.filter((x) => x[2] === m[2]).length >= 2);
        if (twice) {
          look = lookOf(html);
          name = n;
          word = twice[2];
          break;
        }
      }
      assert.ok(look, 'no rendered page with a highlight script and a word found twice');
    });

    after(async () => {
      if (browser) await browser.close();
    });

    it('every page with a highlight script writes the same look', () => {
      for (const n of listPages(dir)) {
        const l = lookOf(fs.readFileSync(path.join(dir, n), 'utf8'));
        if (l) assert.deepEqual(l, look, n);
      }
    });

    it('a double-clicked word shows in the colour and size the pages were made with', async () => {
      const color = COLORS[look.name];
      assert.ok(color, `no colour known for "${look.name}"`);
      const page = await browser.context.newPage();
      await page.goto(base + name);
      const span = await wordSpan(page, word);
      const key = await span.evaluate((e) => e.id);
      const popup = await doubleClickWord(page, span);
      const r = await assertHighlighted(popup, key, 2, { color, size: look.size, blocks: look.blocks });
      // Without occurrence blocks the page holds none at all.
      if (!look.blocks) assert.deepEqual([r.keyBlocks.length, r.otherBlocks.length], [0, 0]);
      await popup.close();
      await page.close();
    });

    it('a search page shows the word it opens at in the same colour and size', async () => {
      const search = listPages(dir).find((n) => /^s_\d+\.htm$/.test(n));
      const html = fs.readFileSync(path.join(dir, search), 'utf8');
      const id = /<span id="(id\d+_\d+)"><a /.exec(html);
      assert.ok(id, `no word anchor on ${search}`);
      const page = await browser.context.newPage();
      await page.goto(`${base}${search}#${id[1]}`);
      const shown = await page.evaluate((id) => {
        const e = document.getElementById(id);
        const s = getComputedStyle(e);
        return { color: s.color, size: Math.round(100 * parseFloat(s.fontSize) /
            parseFloat(getComputedStyle(e.parentElement).fontSize)) };
      }, id[1]);
      assert.deepEqual(shown, { color: COLORS[look.name], size: look.size });
      await page.close();
    });

    it('no script errors', () => {
      assert.deepEqual(errors, []);
    });
  });
}
