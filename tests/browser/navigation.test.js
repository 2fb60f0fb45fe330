// Moving through the sample document base by its links: key-word index
// entries, search and all-words index links, Before / Next / Content and the
// contents page.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { describe, it, before, after } = require('node:test');
const {
  engineNames, htmOutDir, baseUrl, listNumberedPages, listIndexParts, launchBrowser, watchErrors,
  clickAndLoad, linksNamed, fileName, assertHighlighted, readAllIndexEntries,
} = require('./support');

for (const engine of engineNames()) {
  describe(engine, () => {
    let dir;
    let base;
    let browser;
    let entries;
    let errors;

    before(async () => {
      dir = htmOutDir();
      base = baseUrl(dir);
      browser = await launchBrowser(engine);
      errors = [];
      browser.context.on('page', (p) => watchErrors(p, errors));
      entries = await readAllIndexEntries(browser.context, base, dir);
      assert.ok(entries.length > 0, 'the key-word index pages list no entry');
    });

    after(async () => {
      if (browser) await browser.close();
    });

    /// Opens `name` of the document base in a new tab.
    async function open(name) {
      const page = await browser.context.newPage();
      await page.goto(base + name);
      return page;
    }

    /// The number of elements on `page` that `selector` finds.
    async function count(page, selector) {
      return (await page.$$(selector)).length;
    }

    /// Whether the element with id `id` lies (at least partly) in the window.
    function inView(page, id) {
      return page.evaluate((id) => {
        const e = document.getElementById(id);
        if (!e) return false;
        const r = e.getBoundingClientRect();
        return r.bottom >= 0 && r.top < window.innerHeight;
      }, id);
    }

    /// The entry of `word` (exact text) on `page` of group `group`.
    function entryOf(word, page) {
      const e = entries.find((x) => x.word === word && x.page === page);
      assert.ok(e, `no key-word index entry for "${word}" on ${page}`);
      return e;
    }

    describe('key-word index entries', () => {
      const cases = [
        { word: 'The', page: 'page_04.htm' },
        { word: 'market', page: 'page_06.htm' },
        { word: 'Soča', page: 'page_05.htm' },
      ];
      for (const c of cases) {
        it(`"${c.word}" on ${c.page} opens its page at the word, highlighted`, async () => {
          const e = entryOf(c.word, c.page);
          const page = await open(`i_${e.group}.htm`);
          await clickAndLoad(page, `a[href="${c.page}#${e.key}"]`);
          assert.equal(fileName(page), c.page);
          assert.equal(new URL(page.url()).hash, '#' + e.key);
          const r = await assertHighlighted(page, e.key);
          assert.equal(r.keyWords.length, e.count, 'the entry counts the words of its page');
          await page.close();
        });
      }

      // The key-word index against the rendered pages themselves: the pages whose
      // text holds a word span with the key's id, and how many each holds.
      // The least number of pages each word is on in the sample.
      const words = [
        { word: 'the', least: 5 },  // in both letter cases, in both groups
        { word: 'river', least: 3 },
        { word: 'Soča', least: 1 },  // a key of a word beyond ASCII
      ];
      for (const { word, least } of words) {
        it(`lists every page holding "${word}" once, each with its count`, () => {
          const keys = new Set(entries.filter((e) => e.word.toLowerCase() === word.toLowerCase())
              .map((e) => e.key));
          assert.equal(keys.size, 1, `"${word}" has one key in every letter case`);
          const [key] = keys;
          const span = new RegExp(`<span id="${key}"[^>]*ondblclick`, 'g');
          const rendered = [];
          for (const name of listNumberedPages(dir)) {
            const html = fs.readFileSync(path.join(dir, name), 'utf8');
            const count = (html.match(span) || []).length;
            if (count > 0) rendered.push({ page: name, count });
          }
          assert.ok(rendered.length >= least, `"${word}" is on ${rendered.length} page(s)`);
          const listed = entries.filter((e) => e.key === key)
              .map((e) => ({ page: e.listedPage, count: e.count }));
          assert.deepEqual(listed, rendered);
          assert.ok(entries.filter((e) => e.key === key).every((e) => e.page === e.listedPage));
        });
      }

      it('"s_" link lands on the word in the search page', async () => {
        const e = entryOf('ferry', 'page_04.htm');
        const page = await open(`i_${e.group}.htm`);
        const link = await page.$(`a[href="${e.search}"]`);
        assert.equal(await link.evaluate((a) => a.textContent), `s_${e.group}`);
        await clickAndLoad(page, link);
        assert.equal(fileName(page), `s_${e.group}.htm`);
        const id = new URL(page.url()).hash.slice(1);
        assert.match(id, new RegExp(`^${e.key}_\\d+$`));
        const target = await page.$$(`[id="${id}"]`);
        assert.equal(target.length, 1, `no single anchor ${id} on the search page`);
        assert.equal((await target[0].evaluate((t) => t.textContent)).trim(), e.word);
        assert.ok(await inView(page, id), `${id} is not scrolled into view`);
        await page.close();
      });
    });

    describe('all-words index', () => {
      // Every group that holds the word gets a cross-link; the last word of the
      // page gets the closing cross-link, without a count.
      for (const word of ['the', 'Soča']) {
        it(`cross-links of "${word}" land on its key-word index entry in every group holding it`, async () => {
          const mine = entries.filter((x) => x.word.toLowerCase() === word.toLowerCase());
          const groups = [...new Set(mine.map((x) => x.group))].sort((a, b) => a - b);
          assert.ok(groups.length >= 1, `"${word}" is in no entry`);
          if (word === 'the') assert.ok(groups.length >= 2, 'a word in two groups or more');
          const page = await open('index.htm');
          for (const group of groups) {
            const e = mine.find((x) => x.group === group);
            // The part of the all-words index that holds the word.
            const selector = `a[href="i_${group}.htm#${e.key}"]`;
            let found = 0;
            for (const part of listIndexParts(dir)) {
              await page.goto(base + part);
              found = await count(page, selector);
              if (found > 0) break;
            }
            const link = await page.$(selector);
            assert.equal(found, 1, `one cross-link of "${word}" to group ${group}`);
            const text = await link.evaluate((a) => a.textContent);
            const m = /^\(i_(\d+),\s+(\d+)\)$/.exec(text.trim());
            assert.ok(m, `cross-link text ${text}`);
            const total = entries.filter((x) => x.key === e.key && x.group === group)
                .reduce((sum, x) => sum + x.count, 0);
            assert.deepEqual([Number(m[1]), Number(m[2])], [group, total],
                'the cross-link counts the occurrences of the word in its group');

            await clickAndLoad(page, link);
            assert.equal(fileName(page), `i_${group}.htm`);
            assert.equal(new URL(page.url()).hash, '#' + e.key);
            const first = await page.$(`[id="${e.key}"]`);
            assert.equal(await first.evaluate((a) => a.textContent), e.word);
            assert.ok(await inView(page, e.key), `${e.key} is not scrolled into view`);
          }
          await page.close();
        });
      }

      it('every group with entries is reached by a cross-link', async () => {
        const page = await open('index.htm');
        const targets = [];
        for (const part of listIndexParts(dir)) {
          await page.goto(base + part);
          targets.push(...await page.$$eval('a[id]', (as) => as.map((a) => a.getAttribute('href'))));
        }
        const reached = new Set(targets.map((h) => Number(/^i_(\d+)\.htm#/.exec(h)[1])));
        const holding = new Set(entries.map((e) => e.group));
        assert.deepEqual([...reached].sort((a, b) => a - b), [...holding].sort((a, b) => a - b));
        await page.close();
      });

      it('the parts of the all-words index link to one another in order', async () => {
        const parts = listIndexParts(dir);
        const page = await open(parts[0]);
        const next = () => linksNamed(page, 'Next');
        const seen = [fileName(page)];
        while ((await next()).length > 0) {
          assert.ok(seen.length <= parts.length, 'Next goes round in a circle');
          await clickAndLoad(page, (await next())[0]);
          seen.push(fileName(page));
        }
        assert.deepEqual(seen, parts);
        const back = [fileName(page)];
        while ((await linksNamed(page, 'Before')).length > 0) {
          assert.ok(back.length <= parts.length, 'Before goes round in a circle');
          await clickAndLoad(page, (await linksNamed(page, 'Before')).pop());
          back.push(fileName(page));
        }
        assert.deepEqual(back, [...parts].reverse());
        await page.close();
      });

      it('the closing cross-link shows no count and still lands on its entry', async () => {
        const parts = listIndexParts(dir);
        const page = await open(parts[parts.length - 1]);
        const last = (await page.$$('a[id]')).pop();
        const text = (await last.evaluate((a) => a.textContent)).trim();
        assert.match(text, /^\(i_\d+\)$/);
        const href = await last.evaluate((a) => a.getAttribute('href'));
        await clickAndLoad(page, last);
        assert.equal(fileName(page), href.split('#')[0]);
        assert.ok(await count(page, `[id="${href.split('#')[1]}"]`) > 0);
        await page.close();
      });
    });

    describe('Before, Next and Content', () => {
      it('Next walks through every page in order, Before walks back', async () => {
        const order = listNumberedPages(dir);
        const page = await open(order[0]);
        assert.equal((await linksNamed(page, 'Before')).length, 0, 'the first page has no Before');
        const seen = [fileName(page)];
        // Forward with the navigation at the top of each page.
        while ((await linksNamed(page, 'Next')).length > 0) {
          assert.ok(seen.length <= order.length, 'Next goes round in a circle');
          await clickAndLoad(page, (await linksNamed(page, 'Next'))[0]);
          seen.push(fileName(page));
        }
        assert.deepEqual(seen, order);
        // Back with the navigation at the bottom.
        const back = [fileName(page)];
        while ((await linksNamed(page, 'Before')).length > 0) {
          assert.ok(back.length <= order.length, 'Before goes round in a circle');
          await clickAndLoad(page, (await linksNamed(page, 'Before')).pop());
          back.push(fileName(page));
        }
        assert.deepEqual(back, [...order].reverse());
        await page.close();
      });

      it('each page has the navigation at its top and bottom', async () => {
        const page = await open('page_03.htm');
        for (const name of ['Before', 'Next', 'Content']) {
          assert.equal((await linksNamed(page, name)).length, 2, name);
        }
        await page.close();
      });

      it('Content opens the contents page from a page', async () => {
        const page = await open('page_03.htm');
        await clickAndLoad(page, (await linksNamed(page, 'Content'))[0]);
        assert.equal(fileName(page), 'files_list.htm');
        await page.close();
      });

      it('Content of a key-word index entry opens the contents page at that page', async () => {
        const e = entryOf('honey', 'page_03.htm');
        const page = await open(`i_${e.group}.htm`);
        // The Content link of the entry is the third link after it.
        const content = (await page.evaluateHandle((selector) => {
          let a = document.querySelector(selector);
          for (let k = 0; a && k < 3; k++) {
            do a = a.nextElementSibling; while (a && a.tagName !== 'A');
          }
          return a;
        }, `a[href="${e.page}#${e.key}"]`)).asElement();
        assert.ok(content, 'no third link after the entry');
        assert.equal((await content.evaluate((a) => a.textContent)).trim(), 'Content');
        await clickAndLoad(page, content);
        assert.equal(fileName(page), 'files_list.htm');
        assert.equal(new URL(page.url()).hash, '#page_03.htm');
        assert.equal(await count(page, '[id="page_03.htm"]'), 1);
        await page.close();
      });
    });

    describe('contents page', () => {
      it('lists every page of the document base, and each link opens it', async () => {
        const pages = listNumberedPages(dir);
        const page = await open('files_list.htm');
        const listed = await page.$$eval('a[href^="page_"]',
            (as) => as.map((a) => [a.getAttribute('href'), a.textContent]));
        assert.deepEqual(listed, pages.map((p) => [p, p]));
        for (let i = 0; i < pages.length; i++) {
          await clickAndLoad(page, (await page.$$('a[href^="page_"]'))[i]);
          assert.equal(fileName(page), pages[i]);
          // Back by opening the contents page again: puppeteer loses track of
          // Firefox's page when the browser takes it back from its cache.
          await page.goto(base + 'files_list.htm');
        }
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
