#!/usr/bin/env node
// Compares how a headless browser (Chromium, or Firefox ESR with
// DOCBASE_BROWSERS=firefox) lays out two versions of a page (e.g. one
// without and one with block markup): the position and size of every link
// and span, the page height, document.body.innerText, and screenshots of the
// first viewports. Prints what differs.
//
//   node bench/layout_check.js PLAIN.htm BLOCKED.htm
'use strict';

const path = require('node:path');
const { pathToFileURL } = require('node:url');

const root = path.resolve(__dirname, '..');
const { launchBrowser, engineNames } = require(path.join(root, 'tests', 'browser', 'support'));

async function facts(browser, file) {
  const page = await browser.context.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  await page.goto(pathToFileURL(path.resolve(file)).href, { waitUntil: 'load', timeout: 120000 });
  const f = await page.evaluate(() => ({
    height: document.documentElement.scrollHeight,
    text: document.body.innerText,
    boxes: [...document.querySelectorAll('a, span')].map((e) => {
      const r = e.getBoundingClientRect();
      return `${e.tagName} ${Math.round(r.left)} ${Math.round(r.top + window.scrollY)} ${Math.round(r.width)} ${Math.round(r.height)}`;
    }),
  }));
  f.shots = [];
  for (let k = 0; k < 5; k++) {
    await page.evaluate((y) => window.scrollTo(0, y), k * 20000);
    f.shots.push(Buffer.from(await page.screenshot()).toString('base64'));
  }
  await page.close();
  return f;
}

async function main() {
  const [a, b] = process.argv.slice(2);
  if (!a || !b) {
    process.stderr.write('usage: layout_check.js PLAIN.htm BLOCKED.htm\n');
    process.exit(2);
  }
  const browser = await launchBrowser(engineNames()[0]);
  const fa = await facts(browser, a);
  const fb = await facts(browser, b);
  await browser.close();
  let firstBox = fa.boxes.findIndex((x, i) => x !== fb.boxes[i]);
  const report = {
    height: fa.height === fb.height ? `same (${fa.height} px)` : `${fa.height} px vs ${fb.height} px`,
    boxes: fa.boxes.length !== fb.boxes.length ? `${fa.boxes.length} vs ${fb.boxes.length} elements`
        : firstBox < 0 ? `all ${fa.boxes.length} the same`
        : `first difference at element ${firstBox}: ${fa.boxes[firstBox]} vs ${fb.boxes[firstBox]}`,
    innerText: fa.text === fb.text ? 'same'
        : `differs (${fa.text.split('\n').length} vs ${fb.text.split('\n').length} lines)`,
    screenshots: fa.shots.map((s, i) => (s === fb.shots[i] ? 'same' : 'differs')).join(' '),
  };
  for (const [k, v] of Object.entries(report)) process.stdout.write(`${k}: ${v}\n`);
}

main().catch((e) => {
  process.stderr.write(`layout_check: ${e.stack || e}\n`);
  process.exit(1);
});
