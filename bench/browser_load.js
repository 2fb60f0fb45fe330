#!/usr/bin/env node
// Measures how long headless Chromium and Firefox ESR take to open the pages
// of a document base: for each key-word index page (i_N.htm), search page (s_N.htm) and
// all-words index page (index*.htm) its size and the time from the start of
// the navigation to the `load` event; and for each i_N page the time from
// clicking a link of the all-words index (index.htm#K -> i_N.htm#K) to the
// word's entry being shown (the target's load event, the element with id K
// present and inside the viewport). Every measurement uses a fresh browser
// context and page; a measurement that passes the time-out is reported as
// "timeout". A reference page is measured in the same run (a 2.4 MB page of
// 20,000 lines of eight words and one linked count each, in <div> blocks of
// 1,000 lines), and every load time is also given as a ratio to its load
// time, which holds while the machine's speed swings. Prints a markdown table
// per engine.
//
//   node bench/browser_load.js [options] HTM_OUT
//   node bench/browser_load.js [options] --files FILE...
//     --top N        only the N largest pages of each kind (default: all)
//     --timeout S    time-out per measurement in seconds (default 60)
//     --repeat N     measurements per page: the median (with its CPU time)
//                    and the least are reported (default 1)
//     --no-follow    skip the index link measurements
//     --files        measure the given files (load only), in the given order
//     --engine E     chromium, firefox or both (default both)
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

const root = path.resolve(__dirname, '..');
const puppeteer = require(path.join(root, 'tests', 'browser', 'node_modules', 'puppeteer-core'));
const { ENGINES } = require(path.join(root, 'tests', 'browser', 'support'));

// The reference page: 20,000 lines of eight words and one linked count, in
// <div> blocks of 1,000 lines, about 2.4 MB.
function writeReferencePage(file) {
  const words = ['alpha', 'beta', 'gamma', 'delta', 'epsilon', 'zeta', 'eta', 'theta'];
  const parts = ['<html>\r\n<head>\r\n<meta http-equiv="Content-Type" content="text/html; charset=UTF-8">\r\n',
    '<title>reference</title>\r\n</head>\r\n<body>\r\n'];
  for (let line = 0; line < 20000; line++) {
    if (line % 1000 === 0) parts.push(line === 0 ? '<div>\r\n' : '</div>\r\n<div>\r\n');
    const key = `id${String(line).padStart(5, '0')}`;
    parts.push(`${words.join(' ')} &nbsp;&nbsp;<a href="#${key}" id="${key}">(i_1,&nbsp;&nbsp;7)</a><br>\r\n`);
  }
  parts.push('</div>\r\n</body>\r\n</html>\r\n');
  fs.writeFileSync(file, parts.join(''));
}

function usage(message) {
  if (message) process.stderr.write(`browser_load: ${message}\n`);
  process.stderr.write('usage: browser_load.js [--top N] [--timeout S] [--repeat N] [--no-follow] ' +
      '[--engine chromium|firefox|both] HTM_OUT | --files FILE...\n');
  process.exit(2);
}

function parseArgs(argv) {
  const o = { top: 0, timeout: 60, repeat: 1, follow: true, files: null, dir: null,
    engines: ['chromium', 'firefox'] };
  const positional = [];
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) usage(`${a} needs a value`);
      return argv[++i];
    };
    if (a === '--top') o.top = Number(value());
    else if (a === '--timeout') o.timeout = Number(value());
    else if (a === '--repeat') o.repeat = Number(value());
    else if (a === '--no-follow') o.follow = false;
    else if (a === '--files') o.files = [];
    else if (a === '--engine') {
      const e = value();
      if (e === 'both') o.engines = ['chromium', 'firefox'];
      else if (ENGINES[e]) o.engines = [e];
      else usage(`unknown engine ${e}`);
    }
    else if (a.startsWith('--')) usage(`unknown option ${a}`);
    else positional.push(a);
  }
  if (o.files) o.files = positional;
  else if (positional.length === 1) o.dir = positional[0];
  else if (positional.length > 1) usage('one document base at a time');
  if (!o.files && !o.dir) usage('no document base given');
  if (!(o.timeout > 0) || !(o.repeat >= 1) || !(o.top >= 0)) usage('bad number');
  return o;
}

function kindOf(name) {
  if (/^i_\d+\.htm$/.test(name)) return 'i';
  if (/^s_\d+\.htm$/.test(name)) return 's';
  if (/^index.*\.htm$/.test(name)) return 'index';
  if (name === 'files_list.htm') return 'contents';
  return null;
}

// CPU seconds used so far by each process below this one (the browser and
// its helpers), by pid: less disturbed than wall time by other work on the
// machine.
function cpuByPid() {
  const parent = new Map();
  const ticks = new Map();
  for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
    } catch (e) {
      continue;
    }
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parent.set(pid, f[1]);
    ticks.set(pid, Number(f[11]) + Number(f[12]));
  }
  const mine = new Map();
  const self = String(process.pid);
  for (const [pid, t] of ticks) {
    for (let p = parent.get(pid); p && p !== '0'; p = parent.get(p)) {
      if (p === self) {
        mine.set(pid, t);
        break;
      }
    }
  }
  return mine;
}

function cpuSince(before) {
  let sum = 0;
  for (const [pid, t] of cpuByPid()) sum += t - (before.get(pid) || 0);
  return sum / 100;
}

// A browser that is started again after a time-out, so that a page still
// busy parsing cannot slow the next measurement.
class Browser {
  constructor(engine) {
    this.engine = ENGINES[engine];
    this.browser = null;
    this.profile = null;
  }
  async get() {
    if (!this.browser) {
      this.profile = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'docbase-bench-'));
      this.browser = await puppeteer.launch({
        browser: this.engine.browser,
        executablePath: this.engine.executablePath,
        headless: true,
        args: this.engine.args,
        userDataDir: this.profile,
        protocolTimeout: 600000,
      });
    }
    return this.browser;
  }
  async restart() {
    const b = this.browser;
    this.browser = null;
    if (!b) return;
    // A renderer still parsing a huge page can keep close() waiting and
    // the processor busy: what is left after two seconds is killed.
    const started = [...cpuByPid().keys()];
    await Promise.race([b.close().catch(() => {}), new Promise((r) => setTimeout(r, 2000))]);
    for (const pid of started) {
      try {
        process.kill(Number(pid), 'SIGKILL');
      } catch (e) {
        // Already gone.
      }
    }
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
  async close() { await this.restart(); }
}

// Runs `body(page)` in a fresh context; resolves to its result in seconds, or
// 'timeout'.
async function measure(browsers, timeoutS, body) {
  const browser = await browsers.get();
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.setDefaultTimeout(timeoutS * 1000);
  page.setDefaultNavigationTimeout(timeoutS * 1000);
  let result;
  try {
    result = await body(page);
  } catch (e) {
    if (e.name !== 'TimeoutError' && !/Timeout/.test(String(e.message))) throw e;
    result = 'timeout';
  }
  if (result === 'timeout') {
    await browsers.restart();
  } else {
    await context.close();
  }
  return result;
}

async function loadTime(page, url) {
  const c0 = cpuByPid();
  const t0 = process.hrtime.bigint();
  await page.goto(url, { waitUntil: 'load' });
  const wall = Number(process.hrtime.bigint() - t0) / 1e9;
  return { wall, cpu: cpuSince(c0) };
}

// Picks the last link of index.htm that leads into `target` (the entry that
// needs the most of the target parsed); returns its key or null.
async function pickKey(browsers, indexUrl, target, timeoutS) {
  const browser = await browsers.get();
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  try {
    await page.goto(indexUrl, { waitUntil: 'load', timeout: timeoutS * 1000 });
    return await page.evaluate((target) => {
      let key = null;
      for (const a of document.querySelectorAll(`a[href^="${target}#"]`)) key = a.getAttribute('href').split('#')[1];
      return key;
    }, target);
  } catch (e) {
    return null;
  } finally {
    await context.close();
  }
}

// Opens index.htm, clicks the link to `target`#`key` and times the click up
// to the target's load event with the element `key` present and in view.
async function followTime(page, indexUrl, target, key) {
  await page.goto(indexUrl, { waitUntil: 'load' });
  const link = await page.$(`a[href="${target}#${key}"]`);
  await link.scrollIntoView();
  const t0 = process.hrtime.bigint();
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), link.click()]);
  await page.waitForFunction((key) => {
    const e = document.getElementById(key);
    if (!e) return false;
    const r = e.getBoundingClientRect();
    return r.bottom > 0 && r.top < window.innerHeight;
  }, { polling: 50 }, key);
  return Number(process.hrtime.bigint() - t0) / 1e9;
}

// Runs a measurement o.repeat times; the median wall time (and the CPU time
// of that run), or 'timeout'.
async function repeated(o, browsers, body) {
  const runs = [];
  for (let r = 0; r < o.repeat; r++) {
    const t = await measure(browsers, o.timeout, body);
    if (t === 'timeout') return 'timeout';
    runs.push(typeof t === 'number' ? { wall: t } : t);
  }
  runs.sort((a, b) => a.wall - b.wall);
  return { ...runs[Math.floor((runs.length - 1) / 2)], min: runs[0].wall };
}

function fmt(t, timeoutS) {
  if (t === undefined) return '';
  if (t === 'timeout') return `timeout (> ${timeoutS} s)`;
  if (t === null) return 'n/a';
  return t.wall.toFixed(2);
}

async function main() {
  const o = parseArgs(process.argv.slice(2));
  let pages;
  if (o.files) {
    pages = o.files.map((f) => ({ file: path.resolve(f), name: path.basename(f), kind: kindOf(path.basename(f)) || '-' }));
  } else {
    const dir = path.resolve(o.dir);
    const all = fs.readdirSync(dir).filter(kindOf).map((name) => ({
      file: path.join(dir, name), name, kind: kindOf(name),
    }));
    pages = [];
    for (const kind of ['i', 's', 'index', 'contents']) {
      let list = all.filter((p) => p.kind === kind);
      for (const p of list) p.size = fs.statSync(p.file).size;
      if (o.top > 0) list = list.sort((a, b) => b.size - a.size).slice(0, o.top);
      const number = (n) => Number((/\d+/.exec(n) || ['0'])[0]);
      pages.push(...list.sort((a, b) => number(a.name) - number(b.name) || a.name.localeCompare(b.name)));
    }
  }
  const reference = path.join(require('node:os').tmpdir(), `docbase-reference-${process.pid}.htm`);
  writeReferencePage(reference);
  pages.unshift({ file: reference, name: 'reference', kind: 'ref' });
  const indexFile = o.dir ? path.join(path.resolve(o.dir), 'index.htm') : null;
  const follows = !o.files && o.follow;
  for (const engine of o.engines) {
    const browsers = new Browser(engine);
    process.stdout.write(`\n${engine}\n\n`);
    const header = '| page | MB | load s | min s | load CPU s | × reference |' + (follows ? ' index link s |' : '') +
        '\n|---|---:|---:|---:|---:|---:|' + (follows ? '---:|' : '');
    process.stdout.write(header + '\n');
    let ref = null;
    // A first load in a fresh browser costs more (Firefox: up to twice as
    // much): one load of the reference page, not counted, warms it up.
    await measure(browsers, o.timeout, (page) => loadTime(page, pathToFileURL(reference).href));
    for (const p of pages) {
      const size = fs.statSync(p.file).size;
      const url = pathToFileURL(p.file).href;
      const load = await repeated(o, browsers, (page) => loadTime(page, url));
      if (p.kind === 'ref' && load !== 'timeout') ref = load.wall;
      let follow;
      if (follows && p.kind === 'i' && fs.existsSync(indexFile)) {
        // The part of the all-words index that links into the page last.
        const indexUrl = pathToFileURL(indexFile).href;
        const key = await pickKey(browsers, indexUrl, p.name, o.timeout);
        follow = key === null ? null
            : await repeated(o, browsers, (page) => followTime(page, indexUrl, p.name, key));
      }
      const min = load === 'timeout' ? '' : load.min.toFixed(2);
      const cpu = load === 'timeout' ? '' : load.cpu.toFixed(2);
      const ratio = load === 'timeout' || !ref ? '' : (load.wall / ref).toFixed(2);
      const cells = [p.name, (size / 1e6).toFixed(2), fmt(load, o.timeout), min, cpu, ratio];
      if (follows) cells.push(fmt(follow, o.timeout));
      process.stdout.write(`| ${cells.join(' | ')} |\n`);
    }
    await browsers.close();
  }
  fs.rmSync(reference, { force: true });
}

main().catch((e) => {
  process.stderr.write(`browser_load: ${e.stack || e}\n`);
  process.exit(1);
});
