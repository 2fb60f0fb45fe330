// Shared pieces of the browser tests: where the document base lies, the two
// browser engines the tests run in (Debian's Chromium over CDP and Firefox ESR
// over WebDriver BiDi, both driven by puppeteer-core, each with a fresh
// profile), and readers that take facts out of the rendered pages. The pages
// are opened from disk (file://), as a reader opens a document base; a small
// static web server is there for tests that need one.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const puppeteer = require('puppeteer-core');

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

/// The engines the tests run in, by the names DOCBASE_BROWSERS uses; Debian's
/// packages put the browsers at these paths.
const ENGINES = {
  chromium: { browser: 'chrome', executablePath: '/usr/bin/chromium', debian: 'chromium', args: CHROMIUM_ARGS },
  firefox: { browser: 'firefox', executablePath: '/usr/bin/firefox-esr', debian: 'firefox-esr', args: [] },
};

/// The engines to test in: DOCBASE_BROWSERS (a comma-separated list of
/// "chromium" and "firefox"), or both.
function engineNames() {
  const names = (process.env.DOCBASE_BROWSERS || 'chromium,firefox')
      .split(',').map((n) => n.trim()).filter((n) => n);
  for (const n of names) {
    assert.ok(ENGINES[n], `DOCBASE_BROWSERS: unknown engine "${n}" (chromium, firefox)`);
  }
  return names;
}

/// How long one step (a navigation, a wait, a click) may take before a test
/// fails.
const STEP_TIMEOUT_MS = 10000;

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

/// Starts the engine `name` ("chromium" or "firefox") headless with a fresh
/// profile folder. Resolves to { engine, browser, context, close }: `context`
/// opens pages (newPage()) and reports every page that appears, popups
/// included (on('page', f), off('page', f)); close() ends the browser and
/// removes the profile.
async function launchBrowser(name = 'chromium') {
  const engine = ENGINES[name];
  assert.ok(engine, `unknown engine ${name}`);
  assert.ok(fs.existsSync(engine.executablePath),
      `${engine.executablePath} is missing: apt-get install -y ${engine.debian}`);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `docbase-${name}-`));
  const browser = await puppeteer.launch({
    browser: engine.browser,
    executablePath: engine.executablePath,
    headless: true,
    userDataDir: profile,
    args: engine.args,
    protocolTimeout: 60000,
  });
  const listeners = new Set();
  const seen = new WeakSet();
  const announce = (page) => {
    if (!page || seen.has(page)) return;
    seen.add(page);
    page.setDefaultTimeout(STEP_TIMEOUT_MS);
    page.setDefaultNavigationTimeout(STEP_TIMEOUT_MS);
    for (const f of listeners) f(page);
  };
  browser.on('targetcreated', (target) => {
    if (target.type() === 'page') target.page().then(announce, () => {});
  });
  const context = {
    newPage: async () => {
      const page = await browser.newPage();
      announce(page);
      return page;
    },
    on: (event, f) => { if (event === 'page') listeners.add(f); },
    off: (event, f) => { if (event === 'page') listeners.delete(f); },
  };
  return {
    name,
    browser,
    context,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

/// The address of the folder `dir` for the browser: file://.../ (a page's
/// address is this followed by its file name).
function baseUrl(dir) {
  return pathToFileURL(dir).href.replace(/\/?$/, '/');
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

/// Navigates by clicking `link` (an element handle, or a CSS selector of
/// the first element to click) and waits until the new document has loaded.
async function clickAndLoad(page, link) {
  const element = typeof link === 'string' ? await page.$(link) : link;
  assert.ok(element, `nothing to click: ${link}`);
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), element.click()]);
}

/// Clicks `link`, a link to an anchor of the same page, and waits until the
/// address ends with `hash`.
async function clickToHash(page, link, hash) {
  await link.click();
  await page.waitForFunction((h) => location.hash === h, {}, hash);
}

/// Double-clicks the word span `span` (an element handle) and resolves to the
/// window it opens, loaded.
async function doubleClickWord(page, span) {
  const popup = new Promise((resolve) => page.once('popup', resolve));
  await span.click({ count: 2 });
  const opened = await popup;
  opened.setDefaultTimeout(STEP_TIMEOUT_MS);
  await opened.waitForFunction(
      () => location.href !== 'about:blank' && document.readyState === 'complete');
  return opened;
}

/// The first word span on `page` whose text is exactly `word`, as an element
/// handle, or null.
async function wordSpan(page, word) {
  const handle = await page.evaluateHandle((word) =>
    [...document.querySelectorAll('span[ondblclick]')].find((e) => e.textContent === word) || null,
  word);
  return handle.asElement();
}

/// The links on `page` (or inside the element `scope`) whose text, without
/// blanks at its ends, is `text` (a string, or a RegExp the text must match),
/// as element handles in page order.
async function linksNamed(page, text, scope = null) {
  const pattern = text instanceof RegExp ? { source: text.source, flags: text.flags } : null;
  const list = await page.evaluateHandle((scope, text, pattern) => {
    const re = pattern ? new RegExp(pattern.source, pattern.flags) : null;
    const links = [...(scope || document).querySelectorAll('a')];
    return links.filter((a) => {
      const t = a.textContent.trim();
      return re ? re.test(t) : t === text;
    });
  }, scope, pattern ? '' : text, pattern);
  const handles = [];
  for (const h of (await list.getProperties()).values()) {
    const e = h.asElement();
    if (e) handles.push(e);
  }
  await list.dispose();
  return handles;
}

/// Waits until `f` (run in the page with `args`) returns a true value and
/// resolves to that value.
async function waitFor(page, f, ...args) {
  const handle = await page.waitForFunction(f, { polling: 50 }, ...args);
  return handle.jsonValue();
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

/// The computed colour of each colour name the overview offers, as a browser
/// reports it.
const COLORS = {
  black: 'rgb(0, 0, 0)',
  blue: 'rgb(0, 0, 255)',
  brown: 'rgb(165, 42, 42)',
  chartreuse: 'rgb(127, 255, 0)',
  coral: 'rgb(255, 127, 80)',
  forestgreen: 'rgb(34, 139, 34)',
  green: 'rgb(0, 128, 0)',
  red: RED,
};

/// Asserts that on `page` every word with id `key` (at least `minimum` of them)
/// is highlighted (by default red, 140 % and bold) with its occurrence block
/// shown, and that no other word or block is. `look` gives the colour (as the
/// browser computes it) and the size in per cent that the pages were made
/// with, and blocks: false for pages made without occurrence blocks.
async function assertHighlighted(page, key, minimum = 1, look = {}) {
  const { color = RED, size = 140, blocks = true } = look;
  const r = await highlightReport(page, key);
  assert.ok(r.keyWords.length >= minimum,
      `${page.url()}: ${r.keyWords.length} word(s) with id ${key}, expected >= ${minimum}`);
  for (const w of r.keyWords) {
    assert.deepEqual([w.color, w.size, w.weight], [color, size, '700'],
        `${page.url()}: "${w.text}" is not highlighted`);
  }
  assert.equal(r.keyBlocks.length, blocks ? r.keyWords.length : 0,
      `${page.url()}: ${blocks ? 'one occurrence block per word' : 'no occurrence blocks'}`);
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
  COLORS,
  ENGINES,
  STEP_TIMEOUT_MS,
  engineNames,
  baseUrl,
  clickToHash,
  wordSpan,
  linksNamed,
  waitFor,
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
