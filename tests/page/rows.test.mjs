// Result rows: what a row shows, clicks on rows and on their buttons, and the
// copy feedback.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { LIST, ROWS, SAMPLE_ROWS, canonical, launchBrowser, openHud, searchReply } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function withRows(options = {}, rows = SAMPLE_ROWS) {
  const hud = await openHud(browser, { answers: { search_files: { value: searchReply(rows) } }, ...options });
  await hud.waitForRows(rows.length);
  await hud.startupDone();
  return hud;
}

const copyButton = (hud, index) => hud.page.locator(ROWS).nth(index).locator('button[title="Copy Full Path"]');
const revealButton = (hud, index) => hud.page.locator(ROWS).nth(index).locator('button[title="Open in Windows Explorer"]');

async function checkedRows(hud) {
  return hud.page.$$eval(ROWS, (rows) => rows.flatMap((row, i) => (row.querySelector('svg.lucide-check') ? [i] : [])));
}

describe('row content', () => {
  it('shows name, badge, path, size and date, in reply order', async () => {
    const hud = await withRows();
    const rows = await hud.page.$$eval(ROWS, (elements) => elements.map((row) => row.innerText.split('\n')));
    assert.deepEqual(rows, [
      ['invoice_2024.pdf', 'Invoice 2024', 'C:\\Users\\ana\\Documents\\invoice_2024.pdf', '47.08 KB', 'Mar 04, 2024 09:15 AM'],
      ['Cargo.TOML', 'C:\\src\\tindral\\Cargo.TOML', '912 B', 'Jan 11, 2025 06:40 PM'],
      ['report', 'C:\\Users\\ana\\report', '0 B', 'Unknown'],
    ]);
    await hud.page.close();
  });

  const iconCases = [
    { name: 'pdf is a rose text page', extension: 'pdf', glyph: 'lucide-file-text', color: 'oklch(71.2% 0.194 13.428)' },
    { name: 'upper-case TOML is a green code page', extension: 'TOML', glyph: 'lucide-file-code', color: 'oklch(76.5% 0.177 163.223)' },
    { name: 'csv is a teal sheet', extension: 'csv', glyph: 'lucide-file-spreadsheet', color: 'oklch(77.7% 0.152 181.912)' },
    { name: '7z is an amber archive', extension: '7z', glyph: 'lucide-file-archive', color: 'oklch(82.8% 0.189 84.429)' },
    { name: 'WebP is a purple picture', extension: 'WebP', glyph: 'lucide-image', color: 'oklch(71.4% 0.203 305.504)' },
    { name: 'an unknown extension is an indigo text page', extension: 'exe', glyph: 'lucide-file-text', color: 'oklch(67.3% 0.182 276.935)' },
    { name: 'the empty extension is an indigo text page', extension: '', glyph: 'lucide-file-text', color: 'oklch(67.3% 0.182 276.935)' },
  ];
  it('picks the glyph and colour of each extension', async () => {
    const rows = iconCases.map((row, i) => ({ ...SAMPLE_ROWS[0], id: `i${i}`, extension: row.extension }));
    const hud = await withRows({}, rows);
    const icons = await hud.page.$$eval(ROWS, (elements) => elements.map((row) => {
      const svg = row.querySelector('svg');
      return { classes: [...svg.classList], color: getComputedStyle(svg).color, width: svg.getBoundingClientRect().width };
    }));
    for (const [i, row] of iconCases.entries()) {
      assert.ok(icons[i].classes.includes(row.glyph), `${row.name}: ${icons[i].classes}`);
      assert.equal(icons[i].color, await canonical(hud.page, 'color', row.color), row.name);
      assert.equal(icons[i].width, 16, row.name);
    }
    await hud.page.close();
  });

  it('shows a badge only for a non-empty smart_alias', async () => {
    const hud = await withRows();
    const badges = await hud.page.$$eval(ROWS, (rows) => rows.map((row) => row.querySelectorAll('.text-\\[10px\\].font-mono').length));
    assert.deepEqual(badges, [1, 0, 0]);
    await hud.page.close();
  });

  it('uses file_path as the identity of a row without id', async () => {
    const rows = [{ ...SAMPLE_ROWS[0], id: '' }, { ...SAMPLE_ROWS[1], id: '' }];
    const hud = await withRows({}, rows);
    assert.equal(await hud.rowCount(), 2);
    assert.deepEqual(hud.errors, []);
    await hud.page.close();
  });
});

describe('row clicks', () => {
  it('selects on click and opens on double-click', async () => {
    const hud = await withRows();
    await hud.page.locator(ROWS).nth(2).click();
    assert.equal(await hud.selectedIndex(), 2);
    await hud.page.locator(ROWS).nth(1).dblclick();
    const [open] = await hud.waitForCalls('open_file', 1);
    assert.deepEqual(open.args, { filePath: SAMPLE_ROWS[1].file_path });
    await hud.page.close();
  });

  it('reveals from the reveal button without selecting the row', async () => {
    const hud = await withRows();
    await revealButton(hud, 2).click();
    const [reveal] = await hud.waitForCalls('open_file_folder', 1);
    assert.deepEqual(reveal.args, { filePath: SAMPLE_ROWS[2].file_path });
    assert.equal(await hud.selectedIndex(), 0);
    await hud.page.close();
  });

  it('runs a button twice and opens the file on a double-click of the button', async () => {
    const hud = await withRows();
    await revealButton(hud, 1).dblclick();
    await hud.waitForCalls('open_file', 1);
    await hud.settle();
    assert.equal((await hud.calls('open_file_folder')).length, 2);
    assert.deepEqual((await hud.calls('open_file')).map((call) => call.args), [{ filePath: SAMPLE_ROWS[1].file_path }]);
    await hud.page.close();
  });
});

describe('copy', () => {
  it('writes the full path without selecting the row', async () => {
    const hud = await withRows();
    await copyButton(hud, 1).click();
    await hud.page.waitForFunction((path) => navigator.clipboard.readText().then((text) => text === path), SAMPLE_ROWS[1].file_path);
    assert.equal(await hud.selectedIndex(), 0, 'the copy click does not select the row');
    await hud.page.close();
  });

  it('shows nothing when the clipboard write fails', async () => {
    const hud = await withRows({ failClipboard: true });
    await copyButton(hud, 0).click();
    await hud.settle();
    assert.deepEqual(await checkedRows(hud), []);
    assert.deepEqual(hud.warnings, []);
    assert.equal(await hud.page.locator(LIST).locator('text=/copied|fail/i').count(), 0);
    await hud.page.close();
  });
});
