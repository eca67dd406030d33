// The page's settings view, and every view of the page under axe-core: the form made from
// the setting table, its edits run by the console, and a keyboard-only edit and write that
// reach zuvsim's EEPROM.
//   ZUV_PAGE=build-webtest/zuvcfg.html ZUVSIM=build/zuvsim node --test tests/web/browser/
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { launch, startSim, openPage, savedLines } = require('./harness');

const axePath = require.resolve('axe-core/axe.min.js');
const axeVersion = require('axe-core/package.json').version;

let browser;
test.before(async () => {
  browser = await launch();
});
test.after(async () => {
  if (browser) await browser.close();
});

// axe-core's whole rule set on the page as it stands; every violation fails, whatever its
// impact. The count of each is printed for the record.
async function checkAxe(page, view) {
  await page.addScriptTag({ path: axePath });
  const result = await page.evaluate(() => axe.run(document));
  console.log(`axe-core ${axeVersion}: ${view} view: violations ${result.violations.length}, passes ${result.passes.length}`);
  const found = result.violations.map((v) =>
    `${v.impact} ${v.id}: ${v.help}\n` + v.nodes.map((n) => `  ${n.target.join(' ')}: ${n.failureSummary}`).join('\n'));
  assert.deepStrictEqual(found, [], view + ' view');
}

const said = (page) => page.$$eval('#settings-said p', (ps) => ps.map((p) => p.textContent));
// Waits for the live region's next message after the `before` it held; returns it.
async function nextSaid(page, before) {
  await page.waitForFunction((n) => document.querySelectorAll('#settings-said p').length > n, before.length, { timeout: 15000 });
  return (await said(page))[before.length];
}
const unsavedCells = (page) => page.$$eval('#screen span.a-17', (ss) => ss.map((s) => s.textContent).join('|'));

test('axe-core finds no violation in the console, settings, files and backups views', async (t) => {
  const sim = await startSim(t, 'zuv');
  const page = await openPage(t, browser, sim.link);
  await checkAxe(page, 'console');
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.waitForSelector('#settings-form input');
  await checkAxe(page, 'settings');
  await page.getByRole('button', { name: 'Backups' }).click();
  await page.waitForSelector('#backup-list button');
  await checkAxe(page, 'backups');
  // The files area: Compare's lines below the screen and the session's end.
  const file = path.join(sim.dir, 'other.cfg');
  fs.writeFileSync(file, 'MODE ZUV\nB 45\nMYC N0ABC-9\n');
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('button', { name: 'Compare' }).click()]);
  await chooser.setFiles(file);
  await page.waitForSelector('#ended', { state: 'visible' });
  assert.match(await page.textContent('#output'), /B 45/);
  await checkAxe(page, 'files');
});

// What each type's view holds, from the setting table: the groups in the screen's order, a
// numeric control's range, a text's label.
const shapes = {
  zuv: {
    groups: {
      Device: ['MODE'],
      'Station and radio': ['MYC', 'VIA', 'PTT', 'MYS', 'TXD'],
      'Timing: PERiod and the intervals it counts': ['PER', 'POS', 'STR', 'TELE', 'B', 'BT', 'CW', 'CWI'],
    },
    ranges: { PER: ['1', '254'], B: ['0', '254'], PTT: ['0', '1'], TELE: ['0', '254'] },
  },
  jex: {
    groups: {
      Device: ['MODE'],
      'Station and radio': ['MYC', 'VIA', 'PTT', 'MYS', 'TXD', 'TXDP'],
      'Timing: PERiod and the intervals it counts': ['PER', 'POS', 'TELE', 'B', 'BT', 'AUTO'],
      Other: ['QUIET'],
    },
    ranges: { PER: ['1', '254'], AUTO: ['0', '254'], QUIET: ['0', '254'] },
  },
};

for (const [type, shape] of Object.entries(shapes)) {
  test(type + ': the settings view is the setting table: groups, labels, help pages, ranges', async (t) => {
    const sim = await startSim(t, type);
    const page = await openPage(t, browser, sim.link);
    await page.getByRole('button', { name: 'Settings' }).click();
    const groups = {};
    for (const set of await page.$$('#settings-form fieldset')) {
      const legend = await set.$eval('legend', (l) => l.textContent);
      groups[legend] = await set.$$eval('input, select', (cs) => cs.map((c) => c.id.replace(/^set-/, '')));
    }
    assert.deepStrictEqual(groups, shape.groups);
    for (const [keyword, [min, max]] of Object.entries(shape.ranges)) {
      const control = page.locator('#set-' + keyword);
      assert.deepStrictEqual([await control.getAttribute('type'), await control.getAttribute('min'), await control.getAttribute('max')],
        ['number', min, max], keyword);
    }
    // Each control's name is its label, its description its help page.
    const per = page.getByRole('spinbutton', { name: 'Base period, in seconds' });
    assert.match(await per.evaluate((c) => document.getElementById(c.getAttribute('aria-describedby')).textContent),
      /^PERiod \[n\]\n1 ≤ n ≤ 254\n/);
    assert.ok(await page.getByRole('textbox', { name: 'Call sign' }).isVisible());
    assert.strictEqual(await page.getByRole('combobox', { name: 'Device type' }).inputValue(), type.toUpperCase());
  });
}

test('an edit in either view is the one state: marks, values and messages in both', async (t) => {
  const sim = await startSim(t, 'zuv');
  const page = await openPage(t, browser, sim.link);
  await page.getByRole('button', { name: 'Settings' }).click();
  // The settings view's edit is the console's line: its screen shows the item unsaved.
  let before = await said(page);
  await page.fill('#set-B', '30');
  await page.press('#set-B', 'Enter');
  assert.strictEqual(await nextSaid(page, before), 'Beacon interval, in base periods: 30, not written.');
  assert.strictEqual(await page.textContent('#mark-B'), '(not written)');
  assert.match(await unsavedCells(page), /30/);
  // Out of range: what the console stored is said beside what was typed.
  before = await said(page);
  await page.fill('#set-B', '300');
  await page.press('#set-B', 'Enter');
  assert.strictEqual(await nextSaid(page, before), 'Beacon interval, in base periods: 254 (typed 300), not written.');
  assert.strictEqual(await page.inputValue('#set-B'), '254');
  // A message the console waits on is said, and the console goes on.
  await page.fill('#set-B', '0');
  await page.press('#set-B', 'Enter');
  await page.waitForFunction(() => document.querySelector('#set-B').value === '0');
  before = await said(page);
  await page.fill('#set-BT', 'HELLO');
  await page.press('#set-BT', 'Enter');
  assert.strictEqual(await nextSaid(page, before), 'Beacon interval (B) must be non-zero to set beacon text (BT).');
  // The console view's edit shows in the settings view.
  await page.getByRole('button', { name: 'Console' }).click();
  await page.keyboard.type('POS 77');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('#set-POS').value === '77');
  assert.strictEqual(await page.textContent('#mark-POS'), '(not written)');
  await page.keyboard.type('PERM');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('#mark-POS').textContent === '', null, { timeout: 15000 });
});

// The values the keyboard test types; a text not named here is typed again as it stands.
const typedTexts = { MYC: 'N0ABC-9', VIA: 'WIDE1-1', BT: 'HELLO WORLD', CWI: 'N0ABC' };

test('by keyboard alone: every control reached in order and operated, then written to the device', async (t) => {
  const sim = await startSim(t, 'zuv');
  const page = await openPage(t, browser, sim.link);
  const focused = () => page.evaluate(() => document.activeElement.id);
  const outlined = () => page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
  await page.focus('#screen');
  await page.keyboard.press('Shift+Tab');
  assert.strictEqual(await focused(), 'view-settings');
  await page.keyboard.press('Enter');
  const controls = await page.$$eval('#settings-form input, #settings-form select', (cs) => cs.map((c) => c.id));
  assert.ok(controls.length > 10, controls.join(' '));
  const expected = [];
  for (const id of controls) {
    await page.keyboard.press('Tab');
    assert.strictEqual(await focused(), id);
    assert.strictEqual(await outlined(), 'solid', id + ': no visible focus');
    const keyword = id.replace(/^set-/, '');
    const before = await said(page);
    const kind = await page.$eval('#' + id, (c) => c.type);
    if (kind === 'select-one') {
      // MODE: to the JEX encoder and back; the view keeps the focus while it is remade.
      await page.keyboard.press('ArrowDown');
      assert.match(await nextSaid(page, before), /^Device type: JEX/);
      assert.strictEqual(await focused(), id);
      const back = await said(page);
      await page.keyboard.press('ArrowUp');
      assert.match(await nextSaid(page, back), /^Device type: ZUV/);
      assert.strictEqual(await focused(), id);
      continue;
    }
    const now = await page.inputValue('#' + id);
    let value = typedTexts[keyword] || now;
    if (kind === 'number') {
      const max = Number(await page.getAttribute('#' + id, 'max'));
      value = String(Number(now) < max ? Number(now) + 1 : Number(now) - 1);
    }
    await page.keyboard.press('Control+A');
    await page.keyboard.type(value);
    await page.keyboard.press('Enter');
    assert.strictEqual(await nextSaid(page, before), (await page.textContent(`label[for="${id}"] span`)) + ': ' + (value || 'none') + ', not written.');
    assert.strictEqual(await page.textContent('#mark-' + keyword), '(not written)');
    expected.push((keyword + ' ' + value).trim());
  }
  await page.keyboard.press('Tab');
  assert.strictEqual(await focused(), 'write');
  assert.strictEqual(await outlined(), 'solid', 'Write to device: no visible focus');
  const before = await said(page);
  await page.keyboard.press('Enter');
  assert.strictEqual(await nextSaid(page, before), 'Writing to the device ...');
  await page.waitForFunction((n) => document.querySelectorAll('#settings-said p').length > n, before.length + 1, { timeout: 15000 });
  assert.strictEqual((await said(page))[before.length + 1], 'Written to the device and confirmed.');
  assert.deepStrictEqual(await page.$$eval('#settings-form .mark', (ms) => ms.map((m) => m.textContent).filter((m) => m)), []);
  // zuvsim's EEPROM holds every value typed: zuvcfg --save reads them back from it.
  await page.bridge.close();
  const lines = await savedLines(sim.link, sim.dir);
  for (const line of expected) assert.ok(lines.includes(line), line + ' is not in\n' + lines.join('\n'));
});

test('a write the device does not confirm is said, and the marks stay', async (t) => {
  const sim = await startSim(t, 'zuv');
  const page = await openPage(t, browser, sim.link);
  await page.getByRole('button', { name: 'Settings' }).click();
  let before = await said(page);
  await page.fill('#set-B', '45');
  await page.press('#set-B', 'Enter');
  await nextSaid(page, before);
  before = await said(page);
  const sent = page.bridge.toDevice.length;
  await page.getByRole('button', { name: 'Write to device' }).click();
  // The adapter pulled once the write has begun.
  while (page.bridge.toDevice.length === sent) await new Promise((r) => setTimeout(r, 5));
  page.bridge.pull();
  await page.waitForFunction((n) => document.querySelectorAll('#settings-said p').length >= n + 3, before.length, { timeout: 20000 });
  const told = (await said(page)).slice(before.length);
  assert.strictEqual(told[0], 'Writing to the device ...');
  assert.match(told[1], /^Write not confirmed: /);
  assert.strictEqual(told[2], 'Not written: the settings stay marked "not written".');
  assert.strictEqual(await page.textContent('#mark-B'), '(not written)');
  assert.match(await unsavedCells(page), /45/);
});
