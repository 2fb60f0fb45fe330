// The word finder's times in headless Chromium or Firefox ESR, from file://: how long each
// words file takes to load (read, parse and run, as a script element loads
// it), and how long the finder takes to answer a keystroke, the first time
// a text needs a words file (cold) and once the files are loaded (warm).
//   node bench/finder_load.js [--engine chromium|firefox] HTM_OUT...
// Prints one table row per document base (times in milliseconds).
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { launchBrowser } = require(path.join(__dirname, '..', 'tests', 'browser', 'support'));

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function measure(context, dir) {
  const files = fs.readdirSync(dir).filter((n) => /^words(_\d+)?\.js$/.test(n));
  const bytes = files.map((n) => fs.statSync(path.join(dir, n)).size);
  const page = await context.newPage();
  await page.goto(pathToFileURL(path.join(dir, 'files_list.htm')).href);
  await page.waitForFunction('document.getElementById("finder-field") !== null');
  // Each words file loaded on its own, three times; its median.
  const loads = [];
  for (const name of files) {
    const times = [];
    for (let run = 0; run < 3; ++run) {
      times.push(await page.evaluate((name) => new Promise((resolve, reject) => {
        const t0 = performance.now();
        const s = document.createElement('script');
        s.src = `${name}?${Math.random()}`;
        s.onload = () => resolve(performance.now() - t0);
        s.onerror = () => reject(new Error(name));
        document.head.appendChild(s);
      }), name));
    }
    loads.push(median(times));
  }
  // Keystrokes: every letter, then three letters, on fresh pages (cold: the
  // words files they need are loaded on the way) and again (warm).
  const texts = [];
  for (let c = 97; c <= 122; ++c) texts.push(String.fromCharCode(c));
  for (const t of ['the', 'and', 'sta', 'pro', 'con', 'int', 'wor', 'zzz']) texts.push(t);
  const answer = (text) => page.evaluate(async (text) => {
    const field = document.getElementById('finder-field');
    const note = document.getElementById('finder-note');
    const t0 = performance.now();
    field.value = text;
    field.dispatchEvent(new Event('input'));
    while (note.textContent.startsWith('Looking')) await new Promise((r) => setTimeout(r, 0));
    return performance.now() - t0;
  }, text);
  const cold = [];
  const warm = [];
  for (const text of texts) {
    await page.goto(pathToFileURL(path.join(dir, 'files_list.htm')).href);
    await page.waitForFunction('document.getElementById("finder-field") !== null');
    await new Promise((resolve) => setTimeout(resolve, 50));
    cold.push(await answer(text));
    if (process.env.VERBOSE) console.error(text, cold[cold.length - 1].toFixed(1));
    warm.push(await answer(text));
  }
  await page.close();
  return {
    files: files.length,
    largest: Math.max(...bytes),
    indexBytes: fs.statSync(path.join(dir, 'words.js')).size,
    loadIndex: loads[files.indexOf('words.js')],
    loadMax: Math.max(...loads),
    loadMedian: median(loads),
    coldMax: Math.max(...cold),
    coldMedian: median(cold),
    warmMax: Math.max(...warm),
  };
}

(async () => {
  const args = process.argv.slice(2);
  let engine = 'chromium';
  if (args[0] === '--engine') engine = args.splice(0, 2)[1];
  const browser = await launchBrowser(engine);
  const context = browser.context;
  console.log(`engine: ${engine}`);
  console.log('| document base | words files | largest file bytes | words.js bytes | load words.js ms | load any file ms (max / median) | keystroke cold ms (max / median) | keystroke warm ms (max) |');
  console.log('|---|---:|---:|---:|---:|---:|---:|---:|');
  const f = (x) => x.toFixed(1);
  for (const dir of args) {
    const r = await measure(context, path.resolve(dir));
    console.log(`| ${dir} | ${r.files} | ${r.largest} | ${r.indexBytes} | ${f(r.loadIndex)} | ${f(r.loadMax)} / ${f(r.loadMedian)} | ${f(r.coldMax)} / ${f(r.coldMedian)} | ${f(r.warmMax)} |`);
  }
  await browser.close();
})();
