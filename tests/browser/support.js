// Shared pieces of the browser tests: where the document base lies, a small
// static web server for it on the loopback address, headless Chromium with a
// fresh profile, and readers that take facts out of the rendered pages.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

/// The browser the tests drive; Debian's package puts it here.
const CHROMIUM = '/usr/bin/chromium';

const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-quic',
];

/// The folder holding the generated document base: DOCBASE_HTM_OUT, or the
/// output of scripts/sample.sh. Fails (never skips) when it is missing.
function htmOutDir() {
  const dir = process.env.DOCBASE_HTM_OUT ||
      path.join(__dirname, '..', '..', 'build', 'sample', 'htm_out');
  assert.ok(fs.existsSync(path.join(dir, 'index.htm')),
      `no document base at ${dir}: run scripts/test_browser.sh ` +
      'or set DOCBASE_HTM_OUT to a folder htm_out');
  return path.resolve(dir);
}

/// Every .htm file of the document base, sorted by name.
function listPages(dir) {
  return fs.readdirSync(dir).filter((n) => n.endsWith('.htm')).sort();
}

/// The parts of the all-words index in their order: index.htm, then
/// index_2.htm, index_3.htm ... as far as they go.
function listIndexParts(dir) {
  const parts = ['index.htm'];
  while (fs.existsSync(path.join(dir, `index_${parts.length + 1}.htm`))) {
    parts.push(`index_${parts.length + 1}.htm`);
  }
  return parts;
}

/// The rendered numbered pages (page_NN.htm) of the document base, sorted.
function listNumberedPages(dir) {
  return listPages(dir).filter((n) => /^page_\d+\.htm$/.test(n));
}

const CONTENT_TYPES = { '.htm': 'text/html', '.html': 'text/html', '.js': 'text/javascript' };

/// Serves the files of `root` on 127.0.0.1 at a free port. The HTML type is
/// sent without a charset, so each page's own declaration decides, as it does
/// when the page is opened from disk. Resolves to { base, close }.
async function startServer(root) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (name === '/favicon.ico') {
      // Browsers ask for it on their own; the document base has none.
      res.writeHead(204).end();
      return;
    }
    const file = path.join(root, path.normalize(name));
    if (req.method !== 'GET' || !file.startsWith(root + path.sep)) {
      res.writeHead(404).end();
      return;
    }
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      const type = CONTENT_TYPES[path.extname(file)] || 'application/octet-stream';
      res.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
      res.end(body);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    base: `http://127.0.0.1:${port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

/// Starts headless Chromium with a fresh profile folder. Resolves to
/// { context, close }; close() ends the browser and removes the profile.
async function launchBrowser() {
  assert.ok(fs.existsSync(CHROMIUM),
      `${CHROMIUM} is missing: apt-get install -y chromium`);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'docbase-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: CHROMIUM_ARGS,
  });
  context.setDefaultTimeout(5000);
  return {
    context,
    close: async () => {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

/// Collects the script errors of `page` into `list`: uncaught exceptions and
/// messages that the page logs as errors.
function watchErrors(page, list = []) {
  page.on('pageerror', (e) => list.push(`${page.url()}: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') list.push(`${page.url()}: console: ${m.text()}`);
  });
  return list;
}

/// Navigates by clicking `locator` and waits until the new document has
/// loaded.
async function clickAndLoad(page, locator) {
  await Promise.all([page.waitForEvent('load'), locator.click()]);
}

/// Double-clicks the word span `locator` and resolves to the window it opens,
/// loaded.
async function doubleClickWord(page, locator) {
  const [popup] = await Promise.all([page.waitForEvent('popup'), locator.dblclick()]);
  await popup.waitForLoadState('load');
  return popup;
}

/// The file name of a page's address, without folder and fragment.
function fileName(page) {
  return path.posix.basename(new URL(page.url()).pathname);
}

/// The styles of the words and occurrence blocks of `page`, split into those
/// whose id is `key` and all others. Word spans are the spans that open a
/// window on double-click; occurrence blocks are the hidden spans.
async function highlightReport(page, key) {
  return page.evaluate((key) => {
    const style = (e) => {
      const s = getComputedStyle(e);
      const parent = getComputedStyle(e.parentElement);
      const r = e.getBoundingClientRect();
      return {
        text: e.textContent.trim(),
        color: s.color,
        // Size relative to the surrounding text, in per cent.
        size: Math.round(100 * parseFloat(s.fontSize) / parseFloat(parent.fontSize)),
        weight: s.fontWeight,
        parentColor: parent.color,
        parentWeight: parent.fontWeight,
        display: s.display,
        shown: r.width > 0 && r.height > 0,
      };
    };
    const words = [...document.querySelectorAll('span[ondblclick]')];
    const blocks = [...document.querySelectorAll('span[hidden]')];
    return {
      keyWords: words.filter((e) => e.id === key).map(style),
      otherWords: words.filter((e) => e.id !== key).map(style),
      keyBlocks: blocks.filter((e) => e.id === key).map(style),
      otherBlocks: blocks.filter((e) => e.id !== key).map(style),
    };
  }, key);
}

const RED = 'rgb(255, 0, 0)';

/// Asserts that on `page` every word with id `key` (at least `minimum` of them)
/// is red, 140 % and bold with its occurrence block shown, and that no other
/// word or block is.
async function assertHighlighted(page, key, minimum = 1) {
  const r = await highlightReport(page, key);
  assert.ok(r.keyWords.length >= minimum,
      `${page.url()}: ${r.keyWords.length} word(s) with id ${key}, expected >= ${minimum}`);
  for (const w of r.keyWords) {
    assert.deepEqual([w.color, w.size, w.weight], [RED, 140, '700'],
        `${page.url()}: "${w.text}" is not highlighted`);
  }
  assert.equal(r.keyBlocks.length, r.keyWords.length,
      `${page.url()}: one occurrence block per word`);
  for (const b of r.keyBlocks) {
    assert.ok(b.display !== 'none' && b.shown,
        `${page.url()}: occurrence block "${b.text}" is not shown`);
  }
  // Other words look like the text around them (a word inside <b> is bold).
  for (const w of r.otherWords) {
    assert.ok(w.color === w.parentColor && w.size === 100 && w.weight === w.parentWeight,
        `${page.url()}: "${w.text}" is highlighted though its id is not ${key}`);
  }
  for (const b of r.otherBlocks) {
    assert.equal(b.display, 'none', `${page.url()}: block "${b.text}" is shown`);
  }
  return r;
}

/// Reads the entries of a key-word index page that `page` shows: one per word
/// and page, { key, page, word, count, search } in page order.
async function readIndexEntries(page) {
  return page.evaluate(() => {
    const entries = [];
    for (const a of document.querySelectorAll('a[id]')) {
      const href = a.getAttribute('href');
      const hash = href.indexOf('#');
      const tail = a.nextSibling ? a.nextSibling.textContent : '';
      const m = /\((\S+), (\d+)\)/.exec(tail);
      if (hash < 0 || !m) continue;
      // The search link is the first link after the pair line, when there is one.
      let next = a.nextElementSibling;
      while (next && next.tagName !== 'A') next = next.nextElementSibling;
      const search = next && /^s_\d+\.htm#/.test(next.getAttribute('href'))
          ? next.getAttribute('href') : null;
      entries.push({
        key: a.id,
        page: href.slice(0, hash),
        word: a.textContent,
        count: Number(m[2]),
        listedPage: m[1],
        search,
      });
    }
    return entries;
  });
}

/// Opens every key-word index page of the document base at `base` and returns
/// all their entries, each with its group number.
async function readAllIndexEntries(context, base, dir) {
  const page = await context.newPage();
  const all = [];
  for (const name of listPages(dir).filter((n) => /^i_\d+\.htm$/.test(n))) {
    await page.goto(base + name);
    const group = Number(/^i_(\d+)/.exec(name)[1]);
    for (const e of await readIndexEntries(page)) all.push({ ...e, group });
  }
  await page.close();
  return all;
}

module.exports = {
  RED,
  htmOutDir,
  listPages,
  listNumberedPages,
  listIndexParts,
  startServer,
  launchBrowser,
  watchErrors,
  clickAndLoad,
  doubleClickWord,
  fileName,
  highlightReport,
  assertHighlighted,
  readIndexEntries,
  readAllIndexEntries,
};
