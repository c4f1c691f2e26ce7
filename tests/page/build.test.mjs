// The asset set that the shell embeds: exactly four files under stable names,
// and a document that refers to them as the shell serves them.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { distDir, launchBrowser, openHud, readDist } from './harness.mjs';

describe('asset set', () => {
  it('holds exactly the document, the stylesheet, the page script and the command module', async () => {
    const files = [...(await readDist()).keys()].map((file) => file.slice(1)).sort();
    assert.equal(files.length, 4, `dist/ holds ${files.join(', ')}`);
    const patterns = [
      /^assets\/core-[0-9a-z]{8}\.js$/,
      /^assets\/index-[0-9a-z]{8}\.css$/,
      /^assets\/index-[0-9a-z]{8}\.js$/,
      /^index\.html$/,
    ];
    // By pattern, not position: the content hashes decide how the two index
    // files sort.
    for (const pattern of patterns) {
      assert.equal(files.filter((file) => pattern.test(file)).length, 1, `${pattern} in ${files.join(', ')}`);
    }
  });

  it('keeps the command module free of styles and imports', async () => {
    const files = await readDist();
    const core = [...files.keys()].find((file) => file.startsWith('/assets/core-'));
    const text = files.get(core).toString('utf8');
    assert.doesNotMatch(text, /\bimport\b|\.css/);
    assert.match(text, /__TINDRAL_INTERNALS__/);
  });
});

describe('document', () => {
  let browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser?.close(); });

  it('has the head and body that the window expects', async () => {
    const hud = await openHud(browser, { shell: false });
    const head = await hud.page.evaluate(() => ({
      lang: document.documentElement.lang,
      charset: document.characterSet,
      viewport: document.querySelector('meta[name=viewport]').content,
      title: document.title,
      links: [...document.querySelectorAll('link')].map((link) => ({
        rel: link.rel, href: link.getAttribute('href'), type: link.type, crossorigin: link.getAttribute('crossorigin'),
      })),
      scripts: [...document.querySelectorAll('script')].map((script) => ({
        type: script.type, src: script.getAttribute('src'), crossorigin: script.getAttribute('crossorigin'),
      })),
      bodyChildren: [...document.body.children].map((child) => child.id),
    }));
    assert.equal(head.lang, 'en');
    assert.equal(head.charset, 'UTF-8');
    assert.equal(head.viewport, 'width=device-width, initial-scale=1.0');
    assert.equal(head.title, 'Tindral \u2014 Open Source');
    assert.deepEqual(head.bodyChildren, ['root']);

    const byRel = (rel) => head.links.filter((link) => link.rel === rel);
    const [icon] = byRel('icon');
    assert.equal(icon.type, 'image/svg+xml');
    assert.ok(!browser.files.has(icon.href) && !fs.existsSync(path.join(distDir, icon.href)), 'the favicon is not part of the asset set');

    const preconnects = byRel('preconnect');
    assert.equal(preconnects.length, 2);
    assert.deepEqual(preconnects.map((link) => link.crossorigin), [null, '']);

    const sheets = byRel('stylesheet');
    assert.equal(sheets.length, 2);
    const fonts = new URL(sheets[0].href);
    assert.equal(
      fonts.pathname + fonts.search,
      '/css2?family=Inter:wght@300;400;500;600;700&family=JetBrains+Mono:wght@400;500;600&display=swap',
    );
    assert.match(sheets[1].href, /^\/assets\/index-[0-9a-z]{8}\.css$/);
    assert.equal(sheets[1].crossorigin, '');

    assert.deepEqual(head.scripts.map((script) => script.type), ['module']);
    assert.match(head.scripts[0].src, /^\/assets\/index-[0-9a-z]{8}\.js$/);
    assert.equal(head.scripts[0].crossorigin, '');
    await hud.page.close();
  });
});
