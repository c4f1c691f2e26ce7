// The shell's bridge script itself, both halves, in headless Chromium, with a
// stand-in for WebKit's message channel that answers as the native side
// does: a long reply's head first, then each piece it is asked for. The other
// page tests stand in for the bridge as a whole; these check how it takes a
// long reply's pieces, and above all how it fails when a piece does.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, it } from 'node:test';

import { launchBrowser, repoRoot } from './harness.mjs';

const bridgeSource = fs.readFileSync(`${repoRoot}src/shell/bridge_script.js`, 'utf8');

let browser;
let documents = 0;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// Installs the fake channel and both halves of the bridge, then makes one
// call whose head is `head` and whose pieces are `pieces` (a text each, or
// {refuse: text} for a refused request, or {throws: text} for a post that
// throws). Pieces are answered in the order `order` gives (default: in
// order), once all have been asked for; or, with `answerEveryMs`, one at a
// time in the order asked, that long after the last, as the native side
// makes them. With `partials`, the call takes the rows so far as they come
// (a caller that throws for `partials: 'throw'`). With `clockStepMs`, the
// page's clock moves on that far each time it is read, so that how often the
// rows so far come does not hang on how busy the machine is. Resolves
// with what the page's promise gave, the partial replies (as JSON, and
// whether each was a new list), the piece requests made, the most asked for
// at once, and whether the promise settled more than once.
// Each call is made in a document of its own, since the bridge installs the
// internals object once.
async function call(page, { head, pieces = [], order = null, answerEveryMs = null, partials = null, clockStepMs = null }) {
  await page.goto(`data:text/html,<title>call ${++documents}</title>`);
  return page.evaluate(async ({ source, head, pieces, order, answerEveryMs, partials, clockStepMs }) => {
    if (clockStepMs !== null) {
      let reads = 0;
      Performance.prototype.now = () => clockStepMs * reads++;
    }
    const requests = [];
    const waiting = [];
    const queue = [];
    const pump = answerEveryMs === null ? null
      : setInterval(() => queue.shift()?.(), answerEveryMs);
    let outstanding = 0;
    let mostAtOnce = 0;
    window.webkit = { messageHandlers: { tindral: { postMessage(message) {
      if (!message.startsWith('piece:')) return Promise.resolve(head);
      requests.push(message);
      const index = Number(message.slice(message.lastIndexOf(':') + 1));
      const piece = pieces[index];
      if (piece !== undefined && piece.throws !== undefined) throw new Error(piece.throws);
      mostAtOnce = Math.max(mostAtOnce, ++outstanding);
      return new Promise((resolve, reject) => {
        waiting[index] = () => {
          --outstanding;
          if (piece === undefined || piece.refuse !== undefined) {
            reject(new Error(piece === undefined ? 'no such piece of a reply' : piece.refuse));
          } else {
            resolve(piece);
          }
        };
        if (answerEveryMs !== null) queue.push(waiting[index]);
      });
    } } } };
    (0, eval)(`(${source})(null)`);
    (0, eval)(`(${source})("k")`);
    let settled = 0;
    const shown = [];
    let lastList = null;
    const onPartial = partials === null ? undefined : (value) => {
      const list = Array.isArray(value) ? value : value.results;
      shown.push({ json: JSON.stringify(value), newList: list !== lastList });
      lastList = list;
      if (partials === 'throw') throw new Error('cannot draw');
    };
    const outcome = window.__TINDRAL_INTERNALS__.invoke('search_files', { query: '' }, onPartial).then(
      (value) => { ++settled; return { ok: true, value, wholeIsNew: (Array.isArray(value) ? value : value.results) !== lastList }; },
      (error) => { ++settled; return { ok: false, error: String(error) }; });
    if (answerEveryMs === null) {
      // The requests go out once the head has come, a few at once.
      for (let tries = 0; tries < 100 && waiting.length < pieces.length; ++tries) {
        await new Promise((resolve) => setTimeout(resolve, 0));
      }
      for (const index of order ?? pieces.map((_, i) => i)) waiting[index]?.();
    }
    const result = await outcome;
    clearInterval(pump);
    await new Promise((resolve) => setTimeout(resolve, 20));
    return { ...result, shown, requests, mostAtOnce, settled };
  }, { source: bridgeSource, head, pieces, order, answerEveryMs, partials, clockStepMs });
}

const REPLY = {
  query: '', scope: '/', total_scanned: 3, match_count: 3, latency_ms: 1.5,
  results: [{ id: 'a', filename: 'a', n: null }, { id: 'b', filename: 'b]"', n: 1 }, { id: 'c', filename: 'c', n: 2.5 }],
};
const LIST_PIECES = [
  JSON.stringify({ ...REPLY, results: [] }),
  JSON.stringify(REPLY.results.slice(0, 2)),
  JSON.stringify(REPLY.results.slice(2)),
];

describe('a long reply in JSON pieces', () => {
  it('becomes the reply itself, keys in their order, whatever order the pieces come in', async () => {
    const page = await browser.context.newPage();
    for (const order of [[0, 1, 2], [2, 1, 0], [1, 2, 0]]) {
      const got = await call(page, { head: 'j3:tok:"results"', pieces: LIST_PIECES, order });
      assert.equal(got.ok, true, `order ${order}: ${got.error}`);
      assert.equal(JSON.stringify(got.value), JSON.stringify(REPLY), `order ${order}`);
      assert.deepEqual(got.requests, ['piece:tok:0', 'piece:tok:1', 'piece:tok:2']);
    }
    const list = await call(page, { head: 'j2:tok:null', pieces: ['[]', JSON.stringify(REPLY.results)] });
    assert.equal(JSON.stringify(list.value), JSON.stringify(REPLY.results), 'a list that is the reply itself');
    await page.close();
  });

  const failures = [
    { name: 'a refused piece', pieces: [LIST_PIECES[0], { refuse: 'no such piece of a reply' }, LIST_PIECES[2]],
      error: 'no such piece of a reply' },
    { name: 'the first piece refused', pieces: [{ refuse: 'no such piece of a reply' }, LIST_PIECES[1], LIST_PIECES[2]],
      error: 'no such piece of a reply' },
    { name: 'a piece that is not JSON', pieces: [LIST_PIECES[0], '[{"id":', LIST_PIECES[2]], error: /JSON|Unexpected|Syntax/ },
    { name: 'a post that throws', pieces: [LIST_PIECES[0], LIST_PIECES[1], { throws: 'channel gone' }], error: 'channel gone' },
    { name: 'a head with no pieces', head: 'j0:tok:"results"', pieces: [], error: 'the reply could not be read' },
    { name: 'a head that is not a count', head: 'jx:tok:"results"', pieces: [], error: 'the reply could not be read' },
  ];
  for (const failure of failures) {
    it(`fails the call once with the error on ${failure.name}`, async () => {
      const page = await browser.context.newPage();
      const got = await call(page, { head: failure.head ?? 'j3:tok:"results"', pieces: failure.pieces });
      assert.equal(got.ok, false, `resolved with ${JSON.stringify(got.value)}`);
      if (failure.error instanceof RegExp) assert.match(got.error, failure.error);
      else assert.equal(got.error, failure.error);
      assert.equal(got.settled, 1);
      await page.close();
    });
  }
});

describe('a long list while it comes in', () => {
  const ROWS = Array.from({ length: 8 }, (_, i) => ({ id: `r${i}`, filename: `f${i}`, n: i }));
  const WHOLE = { ...REPLY, total_scanned: 8, match_count: 8, results: ROWS };
  const PIECES = [JSON.stringify({ ...WHOLE, results: [] }), ...[0, 2, 5].map((first, i, starts) =>
    JSON.stringify(ROWS.slice(first, starts[i + 1] ?? ROWS.length)))];

  it('hands the caller the rows so far, each time a new list, then the whole reply', async () => {
    const page = await browser.context.newPage();
    // Time moves on faster than the page is handed rows, so every run shows.
    const got = await call(page, {
      head: `j${PIECES.length}:tok:"results"`, pieces: PIECES, answerEveryMs: 5, clockStepMs: 300, partials: 'take',
    });
    assert.equal(got.ok, true, got.error);
    assert.equal(JSON.stringify(got.value), JSON.stringify(WHOLE));
    assert.deepEqual(got.shown.map((partial) => partial.json),
      [2, 5, 8].map((rows) => JSON.stringify({ ...WHOLE, results: ROWS.slice(0, rows) })));
    assert.ok(got.shown.every((partial) => partial.newList), 'each partial reply holds a list of its own');
    assert.equal(got.wholeIsNew, true, 'the whole reply is not a list the caller was handed');
    await page.close();
  });

  it('gives a list that is the reply itself in the same way', async () => {
    const page = await browser.context.newPage();
    const got = await call(page, {
      head: 'j3:tok:null', pieces: ['[]', '[1,2]', '[3]'], answerEveryMs: 5, clockStepMs: 300, partials: 'take',
    });
    assert.deepEqual(got.value, [1, 2, 3]);
    assert.deepEqual(got.shown.map((partial) => partial.json), ['[1,2]', '[1,2,3]']);
    await page.close();
  });

  it('still gives the whole reply to a caller that throws on the rows so far', async () => {
    const page = await browser.context.newPage();
    const got = await call(page, { head: `j${PIECES.length}:tok:"results"`, pieces: PIECES, answerEveryMs: 50, partials: 'throw' });
    assert.deepEqual([got.ok, JSON.stringify(got.value), got.settled], [true, JSON.stringify(WHOLE), 1]);
    assert.ok(got.shown.length >= 1);
    await page.close();
  });

  it('asks for a few pieces at a time, each once and in order', async () => {
    const page = await browser.context.newPage();
    const pieces = [JSON.stringify({ ...WHOLE, results: [] }), ...ROWS.map((row) => JSON.stringify([row]))];
    const got = await call(page, { head: `j${pieces.length}:tok:"results"`, pieces, answerEveryMs: 5 });
    assert.equal(JSON.stringify(got.value), JSON.stringify(WHOLE));
    assert.deepEqual(got.requests, pieces.map((_, i) => `piece:tok:${i}`));
    assert.equal(got.mostAtOnce, 3);
    await page.close();
  });
});

describe('a long reply in text pieces', () => {
  it('is joined into the success or the failure that it holds, with no rows before it', async () => {
    const page = await browser.context.newPage();
    const text = `s${JSON.stringify(REPLY)}`;
    const success = await call(page, {
      head: 't3:tok', pieces: [text.slice(0, 5), text.slice(5, 40), text.slice(40)], order: [2, 0, 1], partials: 'take',
    });
    assert.equal(JSON.stringify(success.value), JSON.stringify(REPLY));
    assert.deepEqual(success.shown, []);
    const failure = await call(page, { head: 't2:tok', pieces: ['eno such ', 'file'] });
    assert.deepEqual([failure.ok, failure.error], [false, 'no such file']);
    const refused = await call(page, { head: 't2:tok', pieces: ['s[1,', { refuse: 'no such piece of a reply' }] });
    assert.deepEqual([refused.ok, refused.error, refused.settled], [false, 'no such piece of a reply', 1]);
    await page.close();
  });
});
