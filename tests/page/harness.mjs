// Shared set-up of the page tests: a static server for the built dist/, a
// headless Chromium with a fresh profile, and a stand-in for the shell's
// internals object that records every command call and answers as a test
// says.
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(new URL('../../ui/package.json', import.meta.url));
const { chromium } = require('playwright-core');

export const repoRoot = fileURLToPath(new URL('../../', import.meta.url));
export const distDir = process.env.TINDRAL_DIST ?? path.join(repoRoot, 'dist');
export const outputDir = path.join(repoRoot, 'tests', 'output', 'page');

export const CONTAINER = '#root > div';
export const HEADER = `${CONTAINER} > header`;
export const FILTER_BAR = `${CONTAINER} > :nth-child(2)`;
export const LIST = `${CONTAINER} > :nth-child(3)`;
// The drawn rows: the list draws those in and near its view, in a block
// placed inside one box as tall as all rows together (up to a bound).
export const ROWS = `${LIST} > div > div > div.cursor-pointer`;
export const FOOTER = `${CONTAINER} > footer`;
export const SEARCH_BOX = `${HEADER} input`;
export const TOGGLE = `${HEADER} button[title]`;
export const DRIVE_SELECT = `${FILTER_BAR} select`;

export const SAMPLE_ROWS = [
  {
    id: 'a1', filename: 'invoice_2024.pdf', file_path: 'C:\\Users\\ana\\Documents\\invoice_2024.pdf',
    extension: 'pdf', size_bytes: 48213, size_formatted: '47.08 KB', modified_date: 'Mar 04, 2024 09:15 AM',
    smart_alias: 'Invoice 2024', client_name: null, doc_type: null, year: null, needs_renaming: false,
    suggested_name: null, match_score: 1,
  },
  {
    id: 'b2', filename: 'Cargo.TOML', file_path: 'C:\\src\\tindral\\Cargo.TOML',
    extension: 'TOML', size_bytes: 912, size_formatted: '912 B', modified_date: 'Jan 11, 2025 06:40 PM',
    smart_alias: null, client_name: null, doc_type: null, year: null, needs_renaming: false,
    suggested_name: null, match_score: 1,
  },
  {
    id: 'c3', filename: 'report', file_path: 'C:\\Users\\ana\\report',
    extension: '', size_bytes: 0, size_formatted: '0 B', modified_date: 'Unknown',
    smart_alias: '', client_name: null, doc_type: null, year: null, needs_renaming: false,
    suggested_name: null, match_score: 1,
  },
];

export function searchReply(results = SAMPLE_ROWS, extra = {}) {
  return {
    query: '', scope: 'C:\\', total_scanned: 52341, match_count: results.length,
    latency_ms: 0.731, results, ...extra,
  };
}

export const SHELL_DRIVES = [
  { letter: 'C:\\', name: 'Local Disk (C:) — Windows', total_space_gb: 476, free_space_gb: 120 },
  { letter: 'D:\\', name: 'Data', total_space_gb: 931, free_space_gb: 600 },
];

export function assertDistBuilt() {
  if (!fs.existsSync(path.join(distDir, 'index.html'))) {
    throw new Error(
      `${path.join(distDir, 'index.html')} is missing: build the page first ` +
        '(cmake --build <build dir> --target tindral_page, or npm run build in ui/)',
    );
  }
}

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
};

function listFiles(dir, prefix = '') {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory() ? listFiles(path.join(dir, entry.name), `${prefix}${entry.name}/`) : [`${prefix}${entry.name}`]);
}

// Reads the whole of dist/ into memory: a map from "/path" to its bytes. A
// build in another tree may be rewriting dist/ at this moment (all trees
// share it), so a set whose document names a missing file is read again.
export async function readDist() {
  assertDistBuilt();
  for (let attempt = 0; ; attempt++) {
    try {
      const files = new Map(listFiles(distDir).map((file) => [`/${file}`, fs.readFileSync(path.join(distDir, file))]));
      const html = files.get('/index.html')?.toString('utf8') ?? '';
      const named = [...html.matchAll(/(?:src|href)="(\/assets\/[^"]+)"/g)].map((match) => match[1]);
      if (html && named.length > 0 && named.every((name) => files.has(name))) return files;
    } catch (error) {
      if (error.code !== 'ENOENT') throw error;
    }
    if (attempt === 20) throw new Error(`${distDir} stays incomplete`);
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

// Serves a snapshot of dist/ on a free loopback port; anything else is 404.
export async function startServer() {
  const files = await readDist();
  const server = http.createServer((request, response) => {
    const { pathname } = new URL(request.url, 'http://127.0.0.1');
    const body = files.get(pathname === '/' ? '/index.html' : pathname);
    if (!body) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': CONTENT_TYPES[path.extname(pathname)] ?? CONTENT_TYPES['.html'] });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}/`, files, close: () => new Promise((resolve) => server.close(resolve)) };
}

// One browser with a fresh profile. The web-font service is cut off so every
// run draws with the fallback stacks and none waits on the network.
export async function launchBrowser() {
  const server = await startServer();
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tindral-page-'));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
    ],
    viewport: { width: 720, height: 520 },
    // Scroll bars are part of the look; Playwright hides them by default.
    ignoreDefaultArgs: ['--hide-scrollbars'],
  });
  await context.route(/^https?:\/\/(?!127\.0\.0\.1)/, (route) => route.abort());
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url.slice(0, -1) });
  return {
    context,
    url: server.url,
    files: server.files,
    async close() {
      await context.close();
      await server.close();
      fs.rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

// Runs in the page before its own scripts. Logs every keydown (with whether
// the page prevented its default) and, for `shell`, installs the stand-in
// internals object. An answer is { value }, { error } or { hold: true }; a
// held call waits for release() or fail() from the test, and partial() hands
// its caller rows so far, as the bridge does for a long list. { manyRows: N } is
// a search reply of N rows made in the page, once, since passing them in
// would cost far more: row i is "file<i>.pdf" at "C:\f\file<i>.pdf".
function pageDouble(config) {
  const keys = [];
  window.__keys = keys;
  window.addEventListener(
    'keydown',
    (event) => {
      const at = performance.now();
      setTimeout(() => keys.push({ key: event.key, at, prevented: event.defaultPrevented }), 0);
    },
    true,
  );
  if (config.failClipboard) {
    navigator.clipboard.writeText = () => Promise.reject(new DOMException('denied', 'NotAllowedError'));
  }
  if (!config.shell) return;
  const calls = [];
  const pending = [];
  const answers = config.answers;
  window.__double = {
    calls,
    answers,
    release(index, value) { pending[index].resolve(value); },
    partial(index, value) { pending[index].onPartial?.(value); },
    fail(index, error) { pending[index].reject(error); },
    pendingCount() { return pending.length; },
  };
  window.__TINDRAL_INTERNALS__ = {
    invoke(command, args, onPartial) {
      calls.push({ command, args: JSON.parse(JSON.stringify(args ?? null)), keys: Object.keys(args ?? {}), at: performance.now() });
      const answer = answers[command] ?? { value: null };
      if (answer.manyRows) {
        if (window.__manyRows?.length !== answer.manyRows) {
          window.__manyRows = Array.from({ length: answer.manyRows }, (_, i) => ({
            id: `r${i}`, filename: `file${i}.pdf`, file_path: `C:\\f\\file${i}.pdf`, extension: 'pdf',
            size_formatted: '47.08 KB', modified_date: 'Mar 04, 2024 09:15 AM', smart_alias: null,
          }));
        }
        const results = window.__manyRows;
        return Promise.resolve({ query: '', scope: 'C:\\', total_scanned: results.length, match_count: results.length, latency_ms: 1, results });
      }
      if (answer.hold) return new Promise((resolve, reject) => pending.push({ resolve, reject, onPartial }));
      if ('error' in answer) return Promise.reject(answer.error);
      return Promise.resolve(structuredClone(answer.value));
    },
  };
}

export const DEFAULT_ANSWERS = {
  list_connected_drives: { value: SHELL_DRIVES },
  search_files: { value: searchReply() },
  open_file: { value: null },
  open_file_folder: { value: null },
};

// Opens the page. Without `shell` the page sees no internals object.
export async function openHud(browser, { shell = true, answers = {}, viewport, failClipboard = false } = {}) {
  const page = await browser.context.newPage();
  if (viewport) await page.setViewportSize(viewport);
  const warnings = [];
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'warning') warnings.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(error));
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  await page.addInitScript(pageDouble, { shell, answers: { ...DEFAULT_ANSWERS, ...answers }, failClipboard });
  await page.goto(browser.url);
  // The clipboard serves only the focused page.
  await page.bringToFront();
  await page.waitForSelector(FOOTER);

  const hud = {
    page,
    warnings,
    errors,
    requests,
    async calls(command) {
      const all = await page.evaluate(() => window.__double.calls);
      return command ? all.filter((call) => call.command === command) : all;
    },
    async waitForCalls(command, count) {
      await page.waitForFunction(
        ([name, n]) => window.__double.calls.filter((call) => call.command === name).length >= n,
        [command, count],
      );
      return hud.calls(command);
    },
    async setAnswer(command, answer) {
      await page.evaluate(([name, value]) => { window.__double.answers[name] = value; }, [command, answer]);
    },
    async release(index, value) {
      await page.evaluate(([i, v]) => window.__double.release(i, v), [index, value]);
    },
    async partial(index, value) {
      await page.evaluate(([i, v]) => window.__double.partial(i, v), [index, value]);
    },
    async fail(index, error) {
      await page.evaluate(([i, e]) => window.__double.fail(i, e), [index, error]);
    },
    async waitForPending(count) {
      await page.waitForFunction((n) => window.__double.pendingCount() >= n, count);
    },
    // Long enough for any debounced search to have gone out and come back.
    settle: () => page.waitForTimeout(200),
    // Stops a fake clock that the test installed on the context: from then on
    // time moves only by page.clock.runFor(), so timer tests need no margins.
    async pauseClock() {
      // The fake clock keeps running while this call travels; on a busy
      // machine it can pass the chosen moment first, so choose again.
      for (let attempt = 1; ; attempt++) {
        try {
          await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 100 * attempt);
          return;
        } catch (error) {
          if (attempt === 5 || !/to the past/.test(error.message)) throw error;
        }
      }
    },
    rowCount: () => page.locator(ROWS).count(),
    // The selected row's place among the drawn rows; with every row drawn,
    // its index in the results.
    async selectedIndex() {
      return page.$$eval(ROWS, (rows) => rows.findIndex((row) => row.classList.contains('shadow-md')));
    },
    // The file names of the selected rows that are drawn.
    async selectedNames() {
      return page.$$eval(`${ROWS}.shadow-md`, (rows) => rows.map((row) => row.querySelector('.truncate').textContent));
    },
    footerText: () => page.locator(FOOTER).innerText(),
    // The drive reply moves the scope from "D:\\" to the first drive, which
    // may send a second start-up search; wait for the selector to show that
    // drive and for that search to be over.
    async startupDone(letter = 'C:\\') {
      await page.waitForFunction(([selector, value]) => document.querySelector(selector)?.value === value, [DRIVE_SELECT, letter]);
      await hud.settle();
    },
    // Waits until the list holds `count` results: the footer counts them and
    // the list draws rows (all of them, when they fit near the view).
    async waitForRows(count) {
      await page.waitForFunction(([rows, footer, n]) => {
        const drawn = document.querySelectorAll(rows).length;
        const counted = new RegExp(`(^|\\D)${n} matches`).test(document.querySelector(footer)?.textContent ?? '');
        return counted && (n === 0 ? drawn === 0 : drawn > 0);
      }, [ROWS, FOOTER, count]);
    },
  };
  return hud;
}

// The computed value of `property` for a probe element styled with `value`:
// compares a page style with a written colour or length in the browser's own
// canonical form.
export async function canonical(page, property, value) {
  return page.evaluate(([prop, v]) => {
    const probe = document.createElement('div');
    probe.style.setProperty(prop, v);
    document.body.appendChild(probe);
    const result = getComputedStyle(probe).getPropertyValue(prop);
    probe.remove();
    return result;
  }, [property, value]);
}

export function ensureOutputDir() {
  fs.mkdirSync(outputDir, { recursive: true });
  return outputDir;
}
