// Double-clicking a word and following the links of its occurrence blocks, on
// the document base opened from disk, in every engine.
'use strict';

const assert = require('node:assert/strict');
const { describe, it, before, after } = require('node:test');
const {
  engineNames, htmOutDir, baseUrl, launchBrowser, watchErrors, clickAndLoad, clickToHash,
  doubleClickWord, wordSpan, linksNamed, fileName, highlightReport, assertHighlighted,
  readAllIndexEntries, RED,
} = require('./support');

for (const engine of engineNames()) {
  describe(engine, () => {
    let dir;
    let base;
    let browser;
    let entries; // every entry of every key-word index page
    let errors; // script errors of every page these tests open

    before(async () => {
      dir = htmOutDir();
      base = baseUrl(dir);
      browser = await launchBrowser(engine);
      errors = [];
      browser.context.on('page', (p) => watchErrors(p, errors));
      entries = await readAllIndexEntries(browser.context, base, dir);
    });

    after(async () => {
      if (browser) await browser.close();
    });

    /// Opens `name` of the document base and double-clicks `word` on it.
    /// Resolves to { page, popup, key }.
    async function openWord(name, word) {
      const page = await browser.context.newPage();
      await page.goto(base + name);
      const span = await wordSpan(page, word);
      assert.ok(span, `no word "${word}" on ${name}`);
      const key = await span.evaluate((e) => e.id);
      const popup = await doubleClickWord(page, span);
      return { page, popup, key };
    }

    /// The pages holding `key`, in page-name order, as the key-word index
    /// pages list them.
    function pagesHolding(key) {
      return [...new Set(entries.filter((e) => e.key === key).map((e) => e.page))].sort();
    }

    describe('double-clicking a word', () => {
      const cases = [
        { name: 'page_04.htm', word: 'The', min: 2, spellings: ['The', 'the'], why: 'capitalised; lower-case "the" shares its key' },
        { name: 'page_02.htm', word: 'and', min: 2, why: 'a page with markup in its text' },
        { name: 'page_05.htm', word: 'Soča', min: 1, why: 'a word with UTF-8 letters' },
        { name: 'page_06.htm', word: 'market', min: 2, why: 'a page of the second group' },
      ];
      for (const c of cases) {
        it(`highlights every "${c.word}" on ${c.name} in a new window (${c.why})`, async () => {
          const { page, popup, key } = await openWord(c.name, c.word);
          assert.match(key, /^id\d{8}$/);
          // The same page, in a new window, at the word's key.
          assert.equal(fileName(popup), c.name);
          assert.equal(new URL(popup.url()).hash, '#' + key);
          assert.equal(new URL(page.url()).hash, '', 'the first window stays where it was');

          const r = await assertHighlighted(popup, key, c.min);
          for (const w of r.keyWords) {
            assert.equal(w.text.toLowerCase(), c.word.toLowerCase());
          }
          if (c.spellings) {
            assert.deepEqual([...new Set(r.keyWords.map((w) => w.text))].sort(), c.spellings);
          }
          const entry = entries.find((e) => e.key === key && e.page === c.name);
          assert.ok(entry, `no key-word index entry for ${key} on ${c.name}`);
          assert.equal(r.keyWords.length, entry.count,
              'as many highlighted words as the key-word index counts on the page');

          // Without an address fragment nothing is highlighted or shown.
          const plain = await highlightReport(page, key);
          assert.ok(plain.keyWords.every((w) => w.color === w.parentColor && w.size === 100));
          assert.ok([...plain.keyBlocks, ...plain.otherBlocks].every((b) => b.display === 'none'));
          await popup.close();
          await page.close();
        });
      }

      it('runs the handler without a script error and opens exactly one window', async () => {
        // The handler sets window.event.cancelbubble, a misspelt property that
        // the browsers keep as a plain expando on the event: the event still
        // bubbles.
        const page = await browser.context.newPage();
        await page.goto(base + 'page_02.htm');
        await page.evaluate(() => {
          window.seen = [];
          document.addEventListener('dblclick', (e) => {
            window.seen.push({ hasEvent: window.event === e, mark: e.cancelbubble });
          });
        });
        let opened = 0;
        const count = () => { opened++; };
        browser.context.on('page', count);
        const popup = await doubleClickWord(page, await wordSpan(page, 'river'));
        // Let a second window show up if one were opened.
        await new Promise((resolve) => setTimeout(resolve, 300));
        browser.context.off('page', count);
        assert.equal(opened, 1);
        assert.deepEqual(await page.evaluate(() => window.seen), [{ hasEvent: true, mark: true }]);
        await popup.close();
        await page.close();
      });
    });

    describe('highlight script', () => {
      // The script calls document.writeln while the page is parsed, inside the
      // body: the browser inserts the written <style> there and applies it.
      // Without an address fragment its selectors are empty and every rule is
      // dropped.
      const cases = [
        { hash: '', rules: [] },
        { hash: '#id00000001', rules: ['color', 'font-size', 'font-weight', 'display'] },
      ];
      for (const c of cases) {
        it(`writes ${c.rules.length} style rules at "${c.hash}"`, async () => {
          const page = await browser.context.newPage();
          await page.goto(base + 'page_03.htm' + c.hash);
          const sheets = await page.evaluate(() => [...document.querySelectorAll('style')].map((s) => ({
            parent: s.parentElement.tagName,
            rules: [...s.sheet.cssRules].map((r) => [r.selectorText, r.style[0]]),
          })));
          assert.equal(sheets.length, 1);
          assert.equal(sheets[0].parent, 'BODY');
          assert.deepEqual(sheets[0].rules, c.rules.map((p) => [c.hash, p]));
          await page.close();
        });
      }
    });

    describe('occurrence block links', () => {
      it('"&gt;" leads from each occurrence on the page to the next, the last links to itself', async () => {
        // Occurrences are numbered by line, then by the word as written (upper
        // case first), then by column, so the chain need not follow the text.
        const { page, popup, key } = await openWord('page_04.htm', 'the');
        const blocks = await popup.evaluate((key) => {
          return [...document.querySelectorAll('span[hidden]')].filter((e) => e.id === key)
              .map((e) => Number(/^\((\d+)\)/.exec(e.textContent.trim())[1]));
        }, key);
        const n = blocks.length;
        assert.ok(n >= 3, `only ${n} occurrences of the word`);
        const first = Math.min(...blocks);
        assert.deepEqual([...blocks].sort((a, b) => a - b),
            Array.from({ length: n }, (_, i) => first + i), 'consecutive occurrence numbers');

        const linkOf = async (number) => {
          const all = await popup.$$(`span[hidden][id="${key}"]`);
          return all[blocks.indexOf(number)].$('a');
        };
        for (let number = first; number < first + n - 1; number++) {
          const link = await linkOf(number);
          assert.equal(await link.evaluate((a) => a.textContent), '>');
          await clickToHash(popup, link, `#${key}_${number + 1}`);
          // The anchor stands right after the block of the next occurrence.
          const shown = await popup.evaluate((id) => {
            const anchor = document.getElementById(id);
            const block = anchor && anchor.previousElementSibling;
            return block && block.hidden ? block.textContent.trim() : null;
          }, `${key}_${number + 1}`);
          assert.ok(shown && shown.startsWith(`(${number + 1})`),
              `#${key}_${number + 1} is not at occurrence ${number + 1}: ${shown}`);
        }
        const last = await linkOf(first + n - 1);
        assert.equal(await last.evaluate((a) => a.getAttribute('href')), `#${key}_${first + n - 1}`);
        assert.equal(await last.evaluate((a) => a.textContent), '');
        // Moving between anchors keeps the word highlighted.
        await assertHighlighted(popup, key, n);
        await popup.close();
        await page.close();
      });

      const nextPageCases = [
        { name: 'page_02.htm', word: 'market', why: 'skips a page without the word' },
        { name: 'page_04.htm', word: 'the', why: 'into the next page group' },
      ];
      for (const c of nextPageCases) {
        it(`"&gt;&gt;" opens the next page holding "${c.word}" from ${c.name} (${c.why})`, async () => {
          const { page, popup, key } = await openWord(c.name, c.word);
          const holding = pagesHolding(key);
          const expected = holding[holding.indexOf(c.name) + 1];
          assert.ok(expected, `the key-word index pages list no page after ${c.name}`);
          let link;
          for (const block of await popup.$$(`span[hidden][id="${key}"]`)) {
            [link] = await linksNamed(popup, /^>>/, block);
            if (link) break;
          }
          assert.ok(link, 'no ">>" in the occurrence blocks');
          await clickAndLoad(popup, link);
          assert.equal(fileName(popup), expected);
          assert.equal(new URL(popup.url()).hash, '#' + key);
          await assertHighlighted(popup, key);
          await popup.close();
          await page.close();
        });
      }

      it('"i" and "s" lead to the key-word index and search pages of the page\'s own group', async () => {
        // One page of every group, so that the links into each group are followed.
        const byGroup = new Map();
        for (const e of entries) if (!byGroup.has(e.group)) byGroup.set(e.group, e);
        assert.ok(byGroup.size >= 2, 'the document base has two groups or more');
        for (const [group, e] of byGroup) {
          const page = await browser.context.newPage();
          await page.goto(`${base}${e.page}#${e.key}`);
          const block = await page.$(`span[hidden][id="${e.key}"]`);
          const [index] = await linksNamed(page, 'i', block);
          assert.equal(await index.evaluate((a) => a.getAttribute('href')), `i_${group}.htm#${e.key}`);
          await clickAndLoad(page, index);
          assert.equal(fileName(page), `i_${group}.htm`);
          assert.equal((await page.$$(`a[id="${e.key}"][href="${e.page}#${e.key}"]`)).length, 1,
              `no entry of ${e.key} for ${e.page} on i_${group}.htm`);

          await page.goto(`${base}${e.page}#${e.key}`);
          const [search] = await linksNamed(page, 's', await page.$(`span[hidden][id="${e.key}"]`));
          const href = await search.evaluate((a) => a.getAttribute('href'));
          assert.match(href, new RegExp(`^s_${group}\\.htm#${e.key}_\\d+$`));
          await clickAndLoad(page, search);
          assert.equal(fileName(page), `s_${group}.htm`);
          const id = href.split('#')[1];
          assert.equal((await page.$$(`[id="${id}"]`)).length, 1, `no anchor ${id} on s_${group}.htm`);
          // The search page's own highlight script marks the word it opened at.
          const color = await page.evaluate((id) => getComputedStyle(document.getElementById(id)).color, id);
          assert.equal(color, RED);
          await page.close();
        }
      });

      it('has no "&gt;&gt;" on the last page holding the word', async () => {
        const { page, popup, key } = await openWord('page_06.htm', 'the');
        const holding = pagesHolding(key);
        assert.equal(holding[holding.length - 1], 'page_06.htm');
        const blocks = await popup.$$(`span[hidden][id="${key}"]`);
        assert.ok(blocks.length > 0);
        for (const block of blocks) {
          assert.equal((await linksNamed(popup, /^>>/, block)).length, 0);
        }
        await popup.close();
        await page.close();
      });
    });

    describe('script errors', () => {
      it('none on the pages these tests opened', () => {
        assert.deepEqual(errors, []);
      });
    });
  });
}
