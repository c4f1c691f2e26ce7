// The look: the width rule, the two layouts, computed styles of the key
// elements against the palette and sizes, and screenshots of both layouts.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import {
  CONTAINER, DRIVE_SELECT, FILTER_BAR, FOOTER, HEADER, LIST, ROWS, SAMPLE_ROWS, SEARCH_BOX, TOGGLE,
  canonical, ensureOutputDir, launchBrowser, openHud, searchReply,
} from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const GREY = {
  100: 'oklch(96.7% 0.001 286.375)', 200: 'oklch(92% 0.004 286.32)', 300: 'oklch(87.1% 0.006 286.286)',
  400: 'oklch(70.5% 0.015 286.067)', 500: 'oklch(55.2% 0.016 285.938)', 600: 'oklch(44.2% 0.017 285.786)',
  700: 'oklch(37% 0.013 285.805)', 800: 'oklch(27.4% 0.006 286.033)', 900: 'oklch(21% 0.006 285.885)',
  950: 'oklch(14.1% 0.005 285.823)',
};
const INDIGO = { 300: 'oklch(78.5% 0.115 274.713)', 400: 'oklch(67.3% 0.182 276.935)', 500: 'oklch(58.5% 0.233 277.117)', 600: 'oklch(51.1% 0.262 276.966)' };
const GREEN_400 = 'oklch(76.5% 0.177 163.223)';
const at = (colour, percent) => `color-mix(in oklab, ${colour} ${percent}%, transparent)`;

const SANS = 'Inter, system-ui, -apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, Oxygen, Ubuntu, Cantarell, sans-serif';
const MONO = '"JetBrains Mono", monospace';

// Tailwind writes unused ring and inset layers as transparent zero shadows;
// only the visible layers are the look.
function visibleShadows(value) {
  if (value === 'none') return [];
  return value.split(/,(?![^(]*\))/).map((layer) => layer.trim()).filter((layer) => !/^rgba\(0, 0, 0, 0\) 0px 0px 0px 0px$/.test(layer));
}

async function withRows(viewport) {
  const hud = await openHud(browser, { viewport, answers: { search_files: { value: searchReply() } } });
  await hud.waitForRows(3);
  await hud.startupDone();
  return hud;
}

describe('width rule', () => {
  const cases = [
    { name: '639 px hides the toggle label, the size column and the key hints', width: 639, shown: false },
    { name: '640 px shows them', width: 640, shown: true },
  ];
  for (const row of cases) {
    it(row.name, async () => {
      const hud = await withRows({ width: row.width, height: 520 });
      const { page } = hud;
      const parts = {
        label: page.locator(`${TOGGLE} span`),
        sizeColumn: page.locator(ROWS).first().getByText('47.08 KB'),
        keyHints: page.locator(FOOTER).getByText('Esc'),
      };
      for (const [name, locator] of Object.entries(parts)) {
        assert.equal(await locator.isVisible(), row.shown, `${row.name}: ${name}`);
      }
      await page.close();
    });
  }
});

describe('layouts', () => {
  it('toggles between HUD and Workspace without touching the window size', async () => {
    const viewport = { width: 720, height: 700 };
    const hud = await withRows(viewport);
    const { page } = hud;
    const container = page.locator(CONTAINER);
    const states = [
      { name: 'HUD at start', title: 'Expand to Full Workspace', label: 'Workspace', icon: 'lucide-maximize-2', height: 520, background: at(GREY[900], 90) },
      { name: 'Workspace', title: 'Dock to Floating HUD', label: 'HUD Mode', icon: 'lucide-minimize-2', height: 700, background: at(GREY[950], 95) },
      { name: 'HUD again', title: 'Expand to Full Workspace', label: 'Workspace', icon: 'lucide-maximize-2', height: 520, background: at(GREY[900], 90) },
    ];
    for (const [i, state] of states.entries()) {
      if (i > 0) await page.locator(TOGGLE).click();
      const toggle = page.locator(TOGGLE);
      assert.equal(await toggle.getAttribute('title'), state.title, state.name);
      assert.equal(await toggle.innerText(), state.label, state.name);
      assert.equal(await toggle.locator(`svg.${state.icon}`).count(), 1, state.name);
      await page.waitForFunction(([selector, h]) => document.querySelector(selector).getBoundingClientRect().height === h, [CONTAINER, state.height]);
      await page.waitForTimeout(250);
      assert.equal(await container.evaluate((e) => getComputedStyle(e).backgroundColor), await canonical(page, 'background-color', state.background), state.name);
      assert.deepEqual(page.viewportSize(), viewport, state.name);
    }
    await page.close();
  });

  it('saves screenshots of both layouts with results', async () => {
    const dir = ensureOutputDir();
    const shots = [
      { file: 'hud-720x520.png', viewport: { width: 720, height: 520 }, toggles: 0 },
      { file: 'workspace-720x520.png', viewport: { width: 720, height: 520 }, toggles: 1 },
      { file: 'hud-720x700.png', viewport: { width: 720, height: 700 }, toggles: 0 },
      { file: 'workspace-720x700.png', viewport: { width: 720, height: 700 }, toggles: 1 },
      { file: 'hud-639x520.png', viewport: { width: 639, height: 520 }, toggles: 0 },
    ];
    for (const shot of shots) {
      const hud = await withRows(shot.viewport);
      await hud.page.locator(SEARCH_BOX).fill('invoice cargo report');
      await hud.waitForRows(3);
      for (let i = 0; i < shot.toggles; i++) await hud.page.locator(TOGGLE).click();
      await hud.page.mouse.move(0, 0);
      await hud.page.waitForTimeout(400);
      await hud.page.screenshot({ path: path.join(dir, shot.file) });
      await hud.page.close();
    }
  });
});

describe('computed styles', () => {
  it('match the palette and sizes of the look', async () => {
    const hud = await withRows({ width: 720, height: 520 });
    const { page } = hud;
    const checks = [
      { name: 'body background', selector: 'body', property: 'background-color', value: GREY[950] },
      { name: 'body text', selector: 'body', property: 'color', value: GREY[100] },
      { name: 'body overflow', selector: 'body', property: 'overflow', value: 'hidden' },
      { name: 'body selection', selector: 'body', property: 'user-select', value: 'none' },
      { name: 'body smoothing', selector: 'body', property: '-webkit-font-smoothing', value: 'antialiased' },
      { name: 'body line height', selector: 'body', property: 'line-height', value: '24px' },
      { name: 'body font', selector: 'body', property: 'font-family', value: SANS },
      { name: 'container radius', selector: CONTAINER, property: 'border-top-left-radius', value: '16px' },
      { name: 'container border', selector: CONTAINER, property: 'border-top-color', value: at(GREY[700], 60), canon: 'color' },
      { name: 'container border width', selector: CONTAINER, property: 'border-bottom-width', value: '1px' },
      { name: 'container blur', selector: CONTAINER, property: 'backdrop-filter', value: 'blur(40px)' },
      { name: 'container transition', selector: CONTAINER, property: 'transition-duration', value: '0.2s' },
      { name: 'container easing', selector: CONTAINER, property: 'transition-timing-function', value: 'cubic-bezier(0.4, 0, 0.2, 1)' },
      { name: 'container width', selector: CONTAINER, property: 'width', value: '720px' },
      { name: 'header padding', selector: HEADER, property: 'padding', value: '14px 16px' },
      { name: 'header border', selector: HEADER, property: 'border-bottom-color', value: at(GREY[800], 80), canon: 'color' },
      { name: 'header background', selector: HEADER, property: 'background-color', value: at(GREY[950], 60) },
      { name: 'magnifier colour', selector: `${HEADER} > svg`, property: 'color', value: INDIGO[400] },
      { name: 'magnifier size', selector: `${HEADER} > svg`, property: 'width', value: '20px' },
      { name: 'magnifier gap', selector: `${HEADER} > svg`, property: 'margin-right', value: '8px' },
      { name: 'search text size', selector: SEARCH_BOX, property: 'font-size', value: '16px' },
      { name: 'search weight', selector: SEARCH_BOX, property: 'font-weight', value: '500' },
      { name: 'search colour', selector: SEARCH_BOX, property: 'color', value: GREY[100] },
      { name: 'search outline when focused', selector: SEARCH_BOX, property: 'outline-style', value: 'none' },
      { name: 'search padding', selector: SEARCH_BOX, property: 'padding-right', value: '12px' },
      { name: 'toggle border', selector: TOGGLE, property: 'border-top-color', value: at(GREY[700], 50), canon: 'color' },
      { name: 'toggle padding', selector: TOGGLE, property: 'padding', value: '6px' },
      { name: 'toggle font', selector: TOGGLE, property: 'font-family', value: MONO },
      { name: 'toggle text', selector: TOGGLE, property: 'font-size', value: '12px' },
      { name: 'filter bar padding', selector: FILTER_BAR, property: 'padding', value: '8px 16px' },
      { name: 'filter bar background', selector: FILTER_BAR, property: 'background-color', value: at(GREY[950], 40) },
      { name: 'filter bar line height', selector: FILTER_BAR, property: 'line-height', value: '16px' },
      // The drop-down list's own line height is left out: Chromium forces
      // "normal" on it whatever the page says.
      { name: 'active category', selector: `${FILTER_BAR} button >> nth=0`, property: 'background-color', value: at(INDIGO[600], 90) },
      { name: 'active category text', selector: `${FILTER_BAR} button >> nth=0`, property: 'color', value: '#fff' },
      { name: 'inactive category', selector: `${FILTER_BAR} button >> nth=1`, property: 'background-color', value: at(GREY[800], 60) },
      { name: 'inactive category text', selector: `${FILTER_BAR} button >> nth=1`, property: 'color', value: GREY[400] },
      { name: 'category padding', selector: `${FILTER_BAR} button >> nth=1`, property: 'padding', value: '4px 10px' },
      { name: 'category radius', selector: `${FILTER_BAR} button >> nth=1`, property: 'border-top-left-radius', value: '6px' },
      { name: 'drive list background', selector: DRIVE_SELECT, property: 'background-color', value: GREY[900] },
      { name: 'drive list border', selector: DRIVE_SELECT, property: 'border-top-color', value: GREY[800], canon: 'color' },
      { name: 'drive list text', selector: DRIVE_SELECT, property: 'color', value: GREY[300] },
      { name: 'drive list padding', selector: DRIVE_SELECT, property: 'padding', value: '2px 8px' },
      { name: 'drive list size', selector: DRIVE_SELECT, property: 'font-size', value: '11px' },
      { name: 'drive list font', selector: DRIVE_SELECT, property: 'font-family', value: MONO },
      { name: 'list padding', selector: LIST, property: 'padding', value: '8px' },
      { name: 'list scrolling', selector: LIST, property: 'overflow-y', value: 'auto' },
      { name: 'row padding', selector: `${ROWS} >> nth=0`, property: 'padding', value: '8px 12px' },
      { name: 'row radius', selector: `${ROWS} >> nth=0`, property: 'border-top-left-radius', value: '12px' },
      { name: 'row transition', selector: `${ROWS} >> nth=0`, property: 'transition-duration', value: '0.15s' },
      { name: 'selected row background', selector: `${ROWS} >> nth=0`, property: 'background-color', value: at(INDIGO[600], 25) },
      { name: 'selected row border', selector: `${ROWS} >> nth=0`, property: 'border-top-color', value: at(INDIGO[500], 40), canon: 'color' },
      { name: 'selected row text', selector: `${ROWS} >> nth=0`, property: 'color', value: GREY[100] },
      { name: 'other row background', selector: `${ROWS} >> nth=1`, property: 'background-color', value: 'transparent' },
      { name: 'other row text', selector: `${ROWS} >> nth=1`, property: 'color', value: GREY[300] },
      { name: 'file name', selector: `${ROWS} >> nth=1 >> span >> nth=0`, property: 'font-size', value: '14px' },
      { name: 'file name colour', selector: `${ROWS} >> nth=1 >> span >> nth=0`, property: 'color', value: GREY[100] },
      { name: 'file name cut', selector: `${ROWS} >> nth=1 >> span >> nth=0`, property: 'text-overflow', value: 'ellipsis' },
      { name: 'file name font', selector: `${ROWS} >> nth=1 >> span >> nth=0`, property: 'font-family', value: MONO },
      { name: 'path size', selector: `${ROWS} >> nth=0 >> text=C:\\Users\\ana\\Documents\\invoice_2024.pdf`, property: 'font-size', value: '11px' },
      { name: 'path line height', selector: `${ROWS} >> nth=0 >> text=C:\\Users\\ana\\Documents\\invoice_2024.pdf`, property: 'line-height', value: '16.5px' },
      { name: 'path colour', selector: `${ROWS} >> nth=0 >> text=C:\\Users\\ana\\Documents\\invoice_2024.pdf`, property: 'color', value: GREY[500] },
      { name: 'badge text', selector: `${ROWS} >> nth=0 >> text=Invoice 2024`, property: 'color', value: INDIGO[300] },
      { name: 'badge background', selector: `${ROWS} >> nth=0 >> text=Invoice 2024`, property: 'background-color', value: at(INDIGO[500], 20) },
      { name: 'badge padding', selector: `${ROWS} >> nth=0 >> text=Invoice 2024`, property: 'padding', value: '0px 6px' },
      { name: 'size text', selector: `${ROWS} >> nth=0 >> text=47.08 KB`, property: 'color', value: GREY[400] },
      { name: 'date text', selector: `${ROWS} >> nth=0 >> text=Mar 04, 2024 09:15 AM`, property: 'font-size', value: '10px' },
      { name: 'row buttons', selector: `${ROWS} >> nth=0 >> button >> nth=0 >> xpath=..`, property: 'opacity', value: '0.8' },
      { name: 'footer padding', selector: FOOTER, property: 'padding', value: '8px 16px' },
      { name: 'footer background', selector: FOOTER, property: 'background-color', value: at(GREY[950], 80) },
      { name: 'footer text', selector: FOOTER, property: 'color', value: GREY[500] },
      { name: 'footer size', selector: FOOTER, property: 'font-size', value: '11px' },
      { name: 'footer font', selector: FOOTER, property: 'font-family', value: MONO },
      { name: 'latency colour', selector: `${FOOTER} >> text=/ ms$/`, property: 'color', value: at(GREEN_400, 90) },
      { name: 'latency weight', selector: `${FOOTER} >> text=/ ms$/`, property: 'font-weight', value: '500' },
      { name: 'key cap', selector: `${FOOTER} kbd >> nth=0`, property: 'background-color', value: GREY[800] },
      { name: 'key cap border', selector: `${FOOTER} kbd >> nth=0`, property: 'border-top-color', value: GREY[700], canon: 'color' },
      { name: 'key cap padding', selector: `${FOOTER} kbd >> nth=0`, property: 'padding', value: '2px 6px' },
      { name: 'key cap text', selector: `${FOOTER} kbd >> nth=0`, property: 'font-size', value: '10px' },
      { name: 'key cap colour', selector: `${FOOTER} kbd >> nth=0`, property: 'color', value: GREY[300] },
    ];
    const colourProperty = /colou?r$/;
    for (const check of checks) {
      const actual = await page.locator(check.selector).evaluate((element, property) => getComputedStyle(element).getPropertyValue(property), check.property);
      const expected = colourProperty.test(check.property) ? await canonical(page, check.canon ?? check.property, check.value) : check.value;
      assert.equal(actual, expected, check.name);
    }

    const shadows = [
      { name: 'container shadow', selector: CONTAINER, layers: '0 25px 50px -12px rgb(0 0 0 / 25%)' },
      { name: 'active category shadow', selector: `${FILTER_BAR} button >> nth=0`, layers: '0 1px 3px 0 rgb(0 0 0 / 10%), 0 1px 2px -1px rgb(0 0 0 / 10%)' },
      { name: 'selected row shadow', selector: `${ROWS} >> nth=0`, layers: '0 4px 6px -1px rgb(0 0 0 / 10%), 0 2px 4px -2px rgb(0 0 0 / 10%)' },
      { name: 'other row shadow', selector: `${ROWS} >> nth=1`, layers: 'none' },
    ];
    for (const check of shadows) {
      const actual = await page.locator(check.selector).evaluate((element) => getComputedStyle(element).boxShadow);
      assert.deepEqual(visibleShadows(actual), visibleShadows(await canonical(page, 'box-shadow', check.layers)), check.name);
    }
    await page.close();
  });

  it('draws 6 px scroll bars on a long list', async () => {
    const rows = Array.from({ length: 30 }, (_, i) => ({ ...SAMPLE_ROWS[1], id: `r${i}`, file_path: `C:\\r\\${i}` }));
    const hud = await openHud(browser, { answers: { search_files: { value: searchReply(rows) } } });
    await hud.waitForRows(30);
    const gutter = await hud.page.locator(LIST).evaluate((element) => element.offsetWidth - element.clientWidth);
    assert.equal(gutter, 6);
    await hud.page.close();
  });
});

// On Linux a drive's letter is its whole mount point, so one removable disk
// can make an option text of some 700 px.
describe('drive selector', () => {
  const MOUNT = '/run/media/ana/Samsung_T7_Portable_SSD';
  const LONG_TEXT = `${MOUNT} (Removable / Drive (${MOUNT}))`;
  const LONG_DRIVES = [
    { letter: MOUNT, name: `Removable / Drive (${MOUNT})`, total_space_gb: 1024, free_space_gb: 512 },
    { letter: '/', name: 'Local Disk (/) — Linux', total_space_gb: 1024, free_space_gb: 512 },
  ];
  const FILTERS = { 'All Files': null, Documents: 'doc', Code: 'code', Images: 'image', Archives: 'archive' };

  for (const width of [640, 720]) {
    it(`leaves every category button visible and clickable at ${width} px`, async () => {
      const hud = await openHud(browser, { viewport: { width, height: 520 }, answers: { list_connected_drives: { value: LONG_DRIVES } } });
      await hud.startupDone(MOUNT);
      const { page } = hud;
      const layout = await page.evaluate(([bar, select]) => {
        const box = (element) => { const r = element.getBoundingClientRect(); return { left: r.left, right: r.right }; };
        const filterBar = document.querySelector(bar);
        const group = filterBar.children[0];
        return {
          bar: box(filterBar),
          group: { ...box(group), clientWidth: group.clientWidth, scrollWidth: group.scrollWidth },
          buttons: [...group.querySelectorAll('button')].map(box),
          select: box(document.querySelector(select)),
        };
      }, [FILTER_BAR, DRIVE_SELECT]);
      assert.equal(layout.group.scrollWidth, layout.group.clientWidth, 'the category group needs no scrolling');
      for (const [i, button] of layout.buttons.entries()) {
        assert.ok(button.left >= layout.group.left && button.right <= layout.group.right, `button ${i} lies inside its group`);
      }
      assert.ok(layout.select.left >= layout.group.right, 'the drop-down list starts after the buttons');
      assert.ok(layout.select.right <= layout.bar.right - 16, 'the drop-down list ends inside the bar\'s padding');
      assert.ok(layout.select.right - layout.select.left >= 150, 'the selected drive stays readable in part');

      let count = (await hud.calls('search_files')).length;
      for (const label of ['Documents', 'Code', 'Images', 'Archives', 'All Files']) {
        await page.locator(`${FILTER_BAR} button`, { hasText: label }).click();
        const last = (await hud.waitForCalls('search_files', ++count)).at(-1);
        assert.deepEqual(last.args, { scope: MOUNT, query: '', extensionFilter: FILTERS[label] }, label);
      }

      const select = page.locator(DRIVE_SELECT);
      // The selected text's own width, drawn in the list's font on one line.
      const cut = await select.evaluate((element) => {
        const style = getComputedStyle(element);
        const probe = document.createElement('span');
        probe.style.font = style.font;
        probe.style.whiteSpace = 'pre';
        probe.textContent = element.selectedOptions[0].textContent;
        document.body.appendChild(probe);
        const textWidth = probe.getBoundingClientRect().width;
        probe.remove();
        return { textOverflow: style.textOverflow, whiteSpace: style.whiteSpace, textWidth };
      });
      assert.deepEqual([cut.textOverflow, cut.whiteSpace], ['ellipsis', 'nowrap'], 'the closed list cuts its text with an ellipsis');
      assert.ok(cut.textWidth > layout.select.right - layout.select.left, 'the long text is wider than the closed list');
      assert.equal(await select.getAttribute('title'), LONG_TEXT, 'the tooltip holds the whole text');
      assert.deepEqual(await page.$$eval(`${DRIVE_SELECT} option`, (options) => options.map((option) => option.textContent)),
        [LONG_TEXT, '/ (Local Disk (/))'], 'the open list holds every whole text');
      await select.selectOption('/');
      assert.equal(await select.getAttribute('title'), '/ (Local Disk (/))', 'the tooltip follows the choice');
      await page.close();
    });
  }

  const shortCases = [
    { name: 'the demo drives', shell: false, drives: undefined },
    { name: '"/ (Local Disk (/))"', shell: true, drives: [{ letter: '/', name: 'Local Disk (/) — Linux', total_space_gb: 1, free_space_gb: 1 }] },
  ];
  for (const row of shortCases) {
    it(`shows ${row.name} whole and as wide as without the cap`, async () => {
      const answers = row.drives ? { list_connected_drives: { value: row.drives } } : {};
      const hud = await openHud(browser, { shell: row.shell, viewport: { width: 640, height: 520 }, answers });
      await hud.page.waitForFunction((selector) => document.querySelector(selector)?.options.length > 0, DRIVE_SELECT);
      const widths = await hud.page.locator(DRIVE_SELECT).evaluate((element) => {
        const capped = element.getBoundingClientRect().width;
        element.style.maxWidth = 'none';
        const natural = element.getBoundingClientRect().width;
        element.style.maxWidth = '';
        return { capped, natural };
      });
      assert.equal(widths.capped, widths.natural, row.name);
      await hud.page.close();
    });
  }
});
