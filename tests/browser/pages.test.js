// Every page of the sample document base: it loads without a script error,
// plain and at a word, and every link inside the document base leads to a
// page and an anchor that exist.
'use strict';

const assert = require('node:assert/strict');
const { describe, it, before, after } = require('node:test');
const {
  engineNames, htmOutDir, baseUrl, listPages, launchBrowser, watchErrors,
} = require('./support');

for (const engine of engineNames()) {
  describe(engine, () => {
    let dir;
    let base;
    let browser;
    let pages; // every .htm file of the document base

    before(async () => {
      dir = htmOutDir();
      base = baseUrl(dir);
      browser = await launchBrowser(engine);
      pages = listPages(dir);
    });

    after(async () => {
      if (browser) await browser.close();
    });

    /// Loads `url` in a fresh tab and resolves to what the page offers and what
    /// went wrong on the way: { errors, loaded, ids, links }.
    async function visit(url) {
      const page = await browser.context.newPage();
      const errors = watchErrors(page);
      await page.goto(url, { waitUntil: 'load' });
      const facts = await page.evaluate(() => {
        const ids = [...document.querySelectorAll('[id]')].map((e) => e.id);
        // A word of a page's title stands inside <title>, where the browser shows
        // markup as text: its anchors are part of the title, not elements.
        const title = document.querySelector('title');
        const titleIds = title ? [...title.textContent.matchAll(/id="([^"]+)"/g)].map((m) => m[1]) : [];
        const links = [...document.querySelectorAll('a[href]')].map((a) => a.getAttribute('href'));
        const words = [...document.querySelectorAll('span[ondblclick]')].map((e) => e.id);
        // A file that could not be read shows the browser's error page instead.
        const loaded = document.readyState === 'complete' && document.body !== null &&
            document.querySelector('body > br, body > a, body > span, body > div') !== null;
        return { ids, titleIds, links, words, loaded };
      });
      await page.close();
      return { errors, ...facts };
    }

    describe('every page', () => {
      it('loads without a script error, plain and at a word', async () => {
        assert.ok(pages.length >= 6, `only ${pages.length} pages`);
        const errors = [];
        let atWord = 0;
        for (const name of pages) {
          const plain = await visit(base + name);
          assert.ok(plain.loaded, name);
          errors.push(...plain.errors);
          // A rendered page runs its highlight script again with a word's key.
          if (plain.words.length > 0) {
            const key = plain.words[plain.words.length - 1];
            const marked = await visit(`${base}${name}#${key}`);
            errors.push(...marked.errors);
            atWord++;
          }
        }
        assert.ok(atWord >= 6, `only ${atWord} pages have words`);
        assert.deepEqual(errors, []);
      });

      it('links only to pages and anchors of the document base', async () => {
        const facts = new Map();
        for (const name of pages) facts.set(name, await visit(base + name));
        const broken = [];
        let checked = 0;
        for (const [name, f] of facts) {
          for (const href of f.links) {
            if (/^[a-z]+:/i.test(href)) continue; // web-search and maker links
            const hash = href.indexOf('#');
            const file = hash < 0 ? href : href.slice(0, hash) || name;
            const id = hash < 0 ? '' : href.slice(hash + 1);
            const target = facts.get(file);
            checked++;
            if (!target) {
              broken.push(`${name}: ${href} (no such page)`);
            } else if (id && !target.ids.includes(id) && !target.titleIds.includes(id)) {
              broken.push(`${name}: ${href} (no anchor ${id})`);
            }
          }
        }
        assert.ok(checked > 1000, `only ${checked} links`);
        assert.deepEqual(broken, []);
      });
    });

    describe('block structure', () => {
      // Made with --block-lines, the key-word index, search and all-words pages
      // are cut into <div> blocks; every link and anchor stands where it stands
      // with the blocks taken away.
      // DOCBASE_EXPECT_BLOCKS: 1 = several pages cut into several blocks; some =
      // blocks where the pages are large enough; unset or 0 = no blocks.
      const expect = process.env.DOCBASE_EXPECT_BLOCKS || '0';
      const blocked = expect !== '0';
      it(blocked ? 'blocks leave the rendered text as it is' : 'no blocks without --block-lines', async () => {
        const names = pages.filter((n) => /^(i_\d+|s_\d+|index(_\d+)?)\.htm$/.test(n));
        let cut = 0;
        for (const name of names) {
          const page = await browser.context.newPage();
          await page.goto(base + name);
          const r = await page.evaluate(() => {
            const divs = document.querySelectorAll('body > div').length;
            const places = () => [...document.querySelectorAll('a, span')].map((e) => {
              const r = e.getBoundingClientRect();
              return `${Math.round(r.left)},${Math.round(r.top + window.scrollY)}`;
            }).join(' ');
            const before = places();
            for (const d of [...document.querySelectorAll('body > div')]) d.replaceWith(...d.childNodes);
            const after = places();
            let at = 0;
            while (at < before.length && before[at] === after[at]) at++;
            return { divs, same: before === after, where: before.slice(at, at + 40) + ' / ' + after.slice(at, at + 40) };
          });
          await page.close();
          if (!blocked) {
            assert.equal(r.divs, 0, name);
            continue;
          }
          assert.ok(r.same, `${name}: the blocks move the page's links: ${r.where}`);
          if (r.divs > 1) cut++;
        }
        if (expect === '1') assert.ok(cut >= 3, `only ${cut} pages cut into several blocks`);
      });
    });
  });
}
