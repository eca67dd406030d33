// The page in Debian's chromium (playwright-core, no browser download), its serial port a
// stand-in whose streams reach zuvsim's pseudo-terminal through the line bridge.
//   ZUV_PAGE=build-web/zuvcfg.html ZUVSIM=build/zuvsim node --test tests/web/browser/
// ZUV_SCREENSHOT names the PNG of the screen at the prompt that the ZUV run takes.
const test = require('node:test');
const assert = require('node:assert');
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const { startBridge } = require('./line_bridge');

const page_url = 'file://' + path.resolve(process.env.ZUV_PAGE || 'build-web/zuvcfg.html');
const zuvsim = path.resolve(process.env.ZUVSIM || 'build/zuvsim');
const stand_in = fs.readFileSync(path.join(__dirname, 'serial_over_socket.js'), 'utf8');

let browser;
test.before(async () => {
  // Playwright passes --no-sandbox itself; these keep chromium off the network.
  browser = await chromium.launch({
    executablePath: process.env.ZUV_CHROMIUM || '/usr/bin/chromium',
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
});
test.after(async () => {
  if (browser) await browser.close();
});

// zuvsim of the type on a pseudo-terminal of a fresh folder, from the EEPROM text given or
// its factory state; ends with the test.
async function startSim(t, type, eepromText) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zuvpage-'));
  const link = path.join(dir, 'link');
  const eeprom = path.join(dir, 'eeprom');
  const log = path.join(dir, 'log');
  if (eepromText) fs.writeFileSync(eeprom, eepromText);
  const sim = spawn(zuvsim, ['--type', type, '--link', link, '--eeprom', eeprom, '--log', log], { stdio: 'ignore' });
  t.after(() => {
    sim.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  });
  for (let i = 0; i < 100 && !fs.existsSync(link); ++i) await new Promise((r) => setTimeout(r, 50));
  assert.ok(fs.existsSync(link), 'zuvsim made no link');
  return { link, eeprom, log };
}

// The page, with its port on the bridge where one is given. The test's WebSocket is the one
// connection the page's policy would refuse: with a bridge the policy is bypassed, without
// one it holds, and every request and violation is kept on the page.
async function openPage(t, bridge) {
  const context = await browser.newContext({ bypassCSP: !!bridge, viewport: { width: 900, height: 680 } });
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  t.after(() => assert.deepStrictEqual(errors, []));
  page.requests = [];
  page.on('request', (r) => page.requests.push(r.url()));
  await page.addInitScript(() => {
    globalThis.violations = [];
    document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective + ' ' + e.blockedURI));
  });
  if (bridge) {
    await page.addInitScript('globalThis.zuvBridgeUrl = ' + JSON.stringify(bridge.url));
    await page.addInitScript(stand_in);
  }
  const start = Date.now();
  await page.goto(page_url);
  await page.waitForFunction(() => document.querySelector('#screen').textContent.trim() !== '');
  page.firstScreenMs = Date.now() - start;
  return page;
}

// The chunks that reached the device, as frames: a pause of more than 20 ms ends one. Each
// keeps its count of bytes and, in hex, the bytes themselves.
function frames(chunks) {
  const out = [];
  for (const c of chunks) {
    const last = out[out.length - 1];
    const hex = c.bytes.map((b) => b.toString(16).padStart(2, '0').toUpperCase()).join(' ');
    if (last && c.t - last.end < 20) {
      last.bytes += c.bytes.length;
      last.hex += ' ' + hex;
      last.end = c.t;
    } else {
      out.push({ start: c.t, end: c.t, bytes: c.bytes.length, hex });
    }
  }
  return out;
}

// The frames zuvsim received, from its log ("rx START END NAME | XX XX ..."), as chunks that
// began on the line at START.
function loggedChunks(log) {
  const text = fs.existsSync(log) ? fs.readFileSync(log, 'utf8') : '';
  return [...text.matchAll(/^rx +([\d.]+) +[\d.]+ .*?\|((?: [0-9A-F]{2})*)$/gm)].map(([, start, hex]) =>
    ({ t: Number(start), bytes: hex.trim().split(' ').filter((h) => h).map((h) => parseInt(h, 16)) }));
}

const byteMs = 10000 / 4800;
// The frames from one to the next end at the device against their floor, each frame's line
// time and the waits between them, as the native console's exchanges are measured: printed,
// and each gap within 10 ms of its floor. The bytes leave the bridge at once; the page keeps
// the line time itself, so a frame ends its line time after its start. The bridge stamps a
// frame when it arrives: one that the socket hands on late makes the gap after it shorter
// than the page waited, by a few milliseconds on a busy machine.
function againstFloor(what, got, waits) {
  assert.strictEqual(got.length, waits.length + 1, what + ': ' + JSON.stringify(got));
  for (let i = 0; i < waits.length; ++i) {
    const floor = got[i].bytes * byteMs + waits[i];
    const gap = got[i + 1].start - got[i].start;
    assert.ok(gap >= floor - 5 && gap <= floor + 10, `${what}: frame ${i + 1} to ${i + 2}: gap ${gap} ms, floor ${floor} ms`);
  }
  const last = got[got.length - 1];
  const ms = last.start + last.bytes * byteMs - got[0].start;
  const floor = got.reduce((sum, f) => sum + f.bytes * byteMs, 0) + waits.reduce((sum, w) => sum + w, 0);
  console.log(`${what.padEnd(38)} ${ms.toFixed(1).padStart(8)} ms ${floor.toFixed(1).padStart(8)} ms floor  ${(ms / floor).toFixed(3)}`);
}

const rows = (page) => page.$$eval('#screen > *', (rs) => rs.map((r) => r.textContent));
const screenText = async (page) => (await rows(page)).join('\n');
async function waitFor(page, text, ms = 10000) {
  await page.waitForFunction((s) => document.querySelector('#screen').textContent.includes(s), text, { timeout: ms });
}
// The cells of an attribute, as the page marks them.
const cellsOf = (page, attr) =>
  page.$$eval('#screen span.a-' + attr, (ss) => ss.map((s) => s.textContent).join('|'));
async function command(page, line) {
  await page.keyboard.type(line);
  await page.keyboard.press('Enter');
}

test('the screen keeps its contract: 25 rows of 80 cells, spans of one attribute, the cursor', async (t) => {
  const page = await openPage(t, null);
  await waitFor(page, 'Press any key');
  const shown = await rows(page);
  assert.strictEqual(shown.length, 25);
  for (const r of shown) assert.strictEqual([...r].length, 80);
  const runs = await page.$$eval('#screen > *', (rs) =>
    rs.map((r) => [...r.childNodes].map((n) => (n.nodeName === 'SPAN' ? n.className : '#' + n.nodeName))));
  for (const row of runs) {
    for (const cls of row) assert.match(cls, /^a-[0-9a-f]{2}$/);
    for (let i = 1; i < row.length; ++i) assert.notStrictEqual(row[i], row[i - 1]);
  }
  assert.match(await page.getAttribute('#screen', 'data-cursor'), /^\d+,\d+$/);
  assert.ok(await page.getByRole('button', { name: 'Connect a device' }).isVisible());
  // Under its own policy the page ran whole, asked nothing of the network and broke no rule.
  assert.deepStrictEqual(page.requests, [page_url]);
  assert.deepStrictEqual(await page.evaluate(() => violations), []);
  const policy = await page.getAttribute('meta[http-equiv="Content-Security-Policy"]', 'content');
  assert.match(policy, /^default-src 'none'; script-src 'sha256-[A-Za-z0-9+/=]+' 'wasm-unsafe-eval';/);
});

for (const type of ['zuv', 'jex']) {
  test(type + ': start-up read, B, PERM confirmed in the EEPROM, Q', async (t) => {
    const sim = await startSim(t, type);
    const bridge = await startBridge(sim.link);
    t.after(() => bridge.close());
    const page = await openPage(t, bridge);
    await waitFor(page, 'Comm Link OK');
    await waitFor(page, 'cmd:');
    const options = await page.evaluate(() => navigator.serial.getPorts().then((p) => p[0].options));
    assert.deepStrictEqual(options, { baudRate: 4800, dataBits: 8, stopBits: 1, parity: 'none', flowControl: 'none' });
    await page.focus('#screen');
    // The cursor is after the prompt.
    const prompt = (await rows(page)).findIndex((r) => r.startsWith('cmd:'));
    assert.strictEqual(await page.getAttribute('#screen', 'data-cursor'), '7,' + (prompt + 1));
    await command(page, 'B 45');
    await page.waitForFunction(() => document.querySelector('#screen span.a-17') !== null);
    assert.match(await cellsOf(page, '17'), /45/);
    const before = fs.readFileSync(sim.eeprom);
    const permFrom = bridge.toDevice.length;
    await command(page, 'PERM');
    await page.waitForFunction(() => document.querySelector('#screen span.a-17') === null, null, { timeout: 15000 });
    assert.notDeepStrictEqual(fs.readFileSync(sim.eeprom), before);
    // The waits of PERM at the device's end: the attention message, 201 ms, the image, 501 ms,
    // the beacon text. Each gap is the frame's own line time and the wait, its floor.
    const perm = frames(bridge.toDevice.slice(permFrom));
    const byteMs = 10000 / 4800;
    for (const [i, wait] of [[0, 201], [1, 501]]) {
      const floor = perm[i].bytes * byteMs + wait;
      const gap = perm[i + 1].start - perm[i].start;
      console.log(`${type}: PERM frame ${i + 1} to ${i + 2}: ${gap.toFixed(1)} ms, floor ${floor.toFixed(1)} ms, ${(gap / floor).toFixed(3)}`);
      assert.ok(gap >= floor - 1 && gap <= floor + 10, `gap ${gap} ms, floor ${floor} ms`);
    }
    if (type === 'zuv' && process.env.ZUV_SCREENSHOT) await page.screenshot({ path: process.env.ZUV_SCREENSHOT });
    // A key to its echo on the screen, timed in the page: from the keydown to the row's change.
    const echoMs = await page.evaluate(() => new Promise((resolve) => {
      const screen = document.querySelector('#screen');
      let start = 0;
      const seen = new MutationObserver(() => {
        seen.disconnect();
        resolve(performance.now() - start);
      });
      seen.observe(screen, { subtree: true, childList: true, characterData: true });
      start = performance.now();
      screen.dispatchEvent(new KeyboardEvent('keydown', { key: 'D', bubbles: true }));
    }));
    await page.keyboard.press('Backspace');
    // An idle page at the prompt runs nothing.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const b0 = await busy();
    await page.waitForTimeout(2000);
    const idleMs = (await busy()) - b0;
    console.log(`${type}: first screen ${page.firstScreenMs} ms after load; a key to its echo ` +
      `${echoMs.toFixed(1)} ms; idle at the prompt ${(idleMs * 1000).toFixed(1)} ms of tasks in 2 s`);
    assert.ok(idleMs < 0.02, 'busy while idle: ' + idleMs + ' s');
    await command(page, 'Q');
    await page.waitForSelector('#ended', { state: 'visible' });
    assert.ok(await page.getByRole('button', { name: 'Start again' }).isVisible());
  });
}

test('the start-up read, DISP and PERM against their floors at the device\'s end of the bridge', async (t) => {
  // A ZUV module with its beacon and CW ID texts in use, as the native figures are taken.
  const sim = await startSim(t, 'zuv', 'image FF014150040220010205073C3C000F4750524D432F2F4E4F43414C4C000000FF\n' +
    'beacon 68656C6C6F\nmorse 4445204E30\n');
  const bridge = await startBridge(sim.link);
  t.after(() => bridge.close());
  const page = await openPage(t, bridge);
  await waitFor(page, 'cmd:');
  againstFloor('start-up read with both texts', frames(bridge.toDevice), [201, 201, 201]);
  await page.focus('#screen');
  const typed = async (line, ms) => {
    const from = bridge.toDevice.length;
    await command(page, line);
    await page.waitForFunction((l) => {
      const text = document.querySelector('#screen').textContent;
      return !text.includes('cmd:  ' + l) && /cmd:  +$/m.test([...document.querySelectorAll('#screen > *')].map((r) => r.textContent).join('\n'));
    }, line, { timeout: ms });
    return from;
  };
  const disp = await typed('DISP', 10000);
  againstFloor('DISP with both texts', frames(bridge.toDevice.slice(disp)), [201, 201, 201]);
  await typed('BT a new beacon text', 5000);
  const perm = await typed('PERM', 15000);
  againstFloor('PERM with both texts and read-back', frames(bridge.toDevice.slice(perm)), [201, 501, 301 + 201, 201 + 201, 201, 201]);
});

test('a unit pulled in the middle of PERM is not shown as saved', async (t) => {
  const sim = await startSim(t, 'zuv');
  const bridge = await startBridge(sim.link);
  t.after(() => bridge.close());
  const page = await openPage(t, bridge);
  await waitFor(page, 'cmd:');
  await page.focus('#screen');
  await command(page, 'B 45');
  await page.waitForFunction(() => document.querySelector('#screen span.a-17') !== null);
  const sent = bridge.toDevice.length;
  await command(page, 'PERM');
  // Pulled once the write has begun.
  await new Promise((r) => {
    const poll = setInterval(() => {
      if (bridge.toDevice.length > sent) {
        clearInterval(poll);
        r();
      }
    }, 5);
  });
  bridge.pull();
  await page.waitForTimeout(4000);
  assert.match(await cellsOf(page, '17'), /45/, 'the unsaved marks went:\n' + (await screenText(page)));
});

test('Try it without a device reaches the prompt, and PERM and Apply confirm on the simulated device', async (t) => {
  const page = await openPage(t, null);
  await page.getByRole('button', { name: 'Try it without a device' }).click();
  await waitFor(page, 'Comm Link OK');
  await waitFor(page, 'cmd:');
  await page.focus('#screen');
  await command(page, 'MYC N0ABC-9');
  await page.waitForFunction(() => document.querySelector('#screen span.a-17') !== null);
  await command(page, 'PERM');
  await page.waitForFunction(() => document.querySelector('#screen span.a-17') === null, null, { timeout: 15000 });
  // The simulated device keeps what was written from one start of the page to the next.
  await page.reload();
  await waitFor(page, 'Comm Link OK');
  await waitFor(page, 'cmd:');
  assert.match(await screenText(page), /MYCall \[xxxxxx\]\[-n\] +N0ABC-9/);
  // Each read was kept in the browser's storage, once for each configuration: the factory
  // one, and the one PERM wrote, which this start read again.
  await page.getByRole('button', { name: 'Backups' }).click();
  const kept = await page.$$eval('#backup-list button', (bs) => bs.map((b) => b.textContent));
  assert.strictEqual(kept.length, 2, kept.join(' '));
  assert.match(kept[0], /^N0ABC-9-\d{8}-\d{6}Z\.cfg$/);
  assert.match(kept[1], /^NOCALL-\d{8}-\d{6}Z\.cfg$/);
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: kept[0] }).click()]);
  assert.match(fs.readFileSync(await download.path(), 'utf8'), /^MYC N0ABC-9$/m);
  // Apply writes the simulated device too, and the next start reads what it wrote.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zuvtry-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  fs.writeFileSync(path.join(dir, 'b.cfg'), 'MODE ZUV\nB 45\n');
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('button', { name: 'Apply' }).click()]);
  await chooser.setFiles(path.join(dir, 'b.cfg'));
  await page.waitForSelector('#ended', { state: 'visible', timeout: 20000 });
  assert.match(await page.textContent('#output'), /^COM1 \(SIM\): done, written and confirmed$/m);
  await page.getByRole('button', { name: 'Start again' }).click();
  await waitFor(page, 'cmd:');
  assert.match(await screenText(page), /Beacon \[n\] +45 /);
});

// zuvcfg on the same zuvsim, with the mode's arguments; its standard output.
function nativeRun(link, args) {
  const zuvcfg = path.join(path.dirname(zuvsim), 'zuvcfg');
  return new Promise((resolve) => {
    const run = spawn(zuvcfg, ['--port', link, '--no-backup', ...args], { stdio: ['ignore', 'pipe', 'ignore'] });
    let out = '';
    run.stdout.on('data', (d) => (out += d));
    run.on('close', (status) => resolve({ status, out }));
  });
}
const body = (text) => text.split('\n').filter((l) => !l.startsWith('#')).join('\n');

test('Save downloads the configuration as --save writes it; Compare lists what --diff lists', async (t) => {
  const sim = await startSim(t, 'jex');
  const bridge = await startBridge(sim.link);
  t.after(() => bridge.close());
  const page = await openPage(t, bridge);
  await waitFor(page, 'cmd:');
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('button', { name: 'Save' }).click(),
  ]);
  assert.match(download.suggestedFilename(), /^NOCALL-\d{8}-\d{6}Z\.cfg$/);
  const saved = fs.readFileSync(await download.path(), 'utf8');
  await page.waitForSelector('#ended', { state: 'visible' });
  await bridge.close();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zuvsave-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'native.cfg');
  assert.strictEqual((await nativeRun(sim.link, ['--save', file])).status, 0);
  assert.strictEqual(body(saved), body(fs.readFileSync(file, 'utf8')));
  assert.match(saved, /^# read .* UTC from COM1 \(PORT\d+\)$/m);

  // Compare a file that differs from the device in two settings.
  const other = path.join(dir, 'other.cfg');
  fs.writeFileSync(other, saved.replace(/^B .*$/m, 'B 45').replace(/^MYC .*$/m, 'MYC N0ABC-9'));
  const diff = await nativeRun(sim.link, ['--diff', other]);
  const bridge2 = await startBridge(sim.link);
  t.after(() => bridge2.close());
  const page2 = await openPage(t, bridge2);
  await waitFor(page2, 'cmd:');
  const [chooser] = await Promise.all([
    page2.waitForEvent('filechooser'),
    page2.getByRole('button', { name: 'Compare' }).click(),
  ]);
  await chooser.setFiles(other);
  await page2.waitForSelector('#ended', { state: 'visible' });
  // The lines name the file where each was read: the page keeps the picked one in its own.
  const named = (lines) => lines.filter((l) => l).map((l) => l.replace(/^[^:]*\/other\.cfg:/, 'other.cfg:'));
  const listed = (await page2.textContent('#output')).split('\n').filter((l) => !l.startsWith('zuvcfg: '));
  assert.ok(diff.out.includes('B 45'), diff.out);
  assert.deepStrictEqual(named(listed), named(diff.out.split('\n')));
});

test('Load puts a file in as unsaved edits', async (t) => {
  const sim = await startSim(t, 'zuv');
  const bridge = await startBridge(sim.link);
  t.after(() => bridge.close());
  const page = await openPage(t, bridge);
  await waitFor(page, 'cmd:');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zuvload-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'load.cfg');
  fs.writeFileSync(file, 'MODE ZUV\nB 45\n');
  const [chooser] = await Promise.all([
    page.waitForEvent('filechooser'),
    page.getByRole('button', { name: 'Load' }).click(),
  ]);
  await chooser.setFiles(file);
  await waitFor(page, 'Comm Link OK');
  await page.waitForFunction(() => document.querySelector('#screen span.a-17') !== null);
  assert.match(await cellsOf(page, '17'), /45/);
});

test('Apply writes a file and confirms it, as --apply does, its progress and outcome below the screen', async (t) => {
  const simPage = await startSim(t, 'zuv');
  const simNative = await startSim(t, 'zuv');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zuvapply-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'apply.cfg');
  fs.writeFileSync(file, 'MODE ZUV\nB 45\nMYC N0ABC-9\n');
  const bridge = await startBridge(simPage.link);
  t.after(() => bridge.close());
  const page = await openPage(t, bridge);
  // Every state the lines below the screen pass through, on each start of the page.
  await page.addInitScript(() => {
    globalThis.outputs = [];
    document.addEventListener('DOMContentLoaded', () => {
      const out = document.querySelector('#output');
      new MutationObserver(() => outputs.push(out.textContent)).observe(out, { childList: true, characterData: true, subtree: true });
    });
  });
  await waitFor(page, 'cmd:');
  const before = fs.readFileSync(simPage.eeprom);
  const [chooser] = await Promise.all([
    page.waitForEvent('filechooser'),
    page.getByRole('button', { name: 'Apply' }).click(),
  ]);
  await chooser.setFiles(file);
  await page.waitForSelector('#ended', { state: 'visible', timeout: 20000 });
  assert.strictEqual(await page.textContent('#ended-why'), '');
  const lines = (await page.textContent('#output')).split('\n').filter((l) => l && !l.startsWith('zuvcfg: '));
  assert.deepStrictEqual(lines, ['COM1 (PORT1): done, written and confirmed', '1 unit: 1 written and confirmed, 0 up to date, 0 failed']);
  // The unit's line went through the read, the write and its read-back, one line redrawn.
  const states = (await page.evaluate(() => outputs)).map((o) => o.trimEnd().split('\n').pop().replace(/^[^:]*: /, ''));
  for (const state of ['reading', 'writing image', 'writing beacon text', 'confirming'])
    assert.ok(states.includes(state), state + ' not among ' + JSON.stringify([...new Set(states)]));
  // The checker's advice, as --apply gives it.
  assert.match(await page.textContent('#output'), /^zuvcfg: warning: B: the beacon text every 45 s;/m);
  await bridge.close();
  // The device holds the file: --diff finds nothing, and its EEPROM is what --apply of the
  // same file writes into a device of its own.
  assert.notDeepStrictEqual(fs.readFileSync(simPage.eeprom), before);
  assert.deepStrictEqual(await nativeRun(simPage.link, ['--diff', file]), { status: 0, out: '' });
  const native = await nativeRun(simNative.link, ['--apply', file]);
  assert.strictEqual(native.status, 0);
  assert.deepStrictEqual(native.out.split('\n').filter((l) => l).map((l) => l.replace(/^.*: done/, 'done')),
    ['done, written and confirmed', lines[1]]);
  assert.deepStrictEqual(fs.readFileSync(simPage.eeprom), fs.readFileSync(simNative.eeprom));
});

// A row's attributes as the page marks them: one PC attribute byte in hex for each cell.
const pageAttributes = (page) =>
  page.$$eval('#screen > *', (rs) => rs.map((r) => [...r.childNodes].flatMap((n) => [...n.textContent].map(() => n.className.slice(2)))));

// The rows of tmux's capture with its SGR sequences (capture-pane -e) as the PC attribute
// of each of their 80 cells. A sequence comes where the attributes change, and holds on into
// the rows below. TERM=screen has 8 colours, so the bright glyph colours come as bold; a cell
// the terminal never drew has its own colours, light grey on black.
const kAnsiToPc = [0, 4, 2, 6, 1, 5, 3, 7];
function sgrAttributes(captured) {
  let fg = 7, bg = 0, bold = false, blink = false;
  const set = (codes) => {
    for (let i = 0; i < codes.length; ++i) {
      const c = codes[i];
      if (c === 0) [fg, bg, bold, blink] = [7, 0, false, false];
      else if (c === 1) bold = true;
      else if (c === 5) blink = true;
      else if (c === 22) bold = false;
      else if (c === 25) blink = false;
      else if (c >= 30 && c <= 37) fg = kAnsiToPc[c - 30];
      else if (c === 39) fg = 7;
      else if (c >= 40 && c <= 47) bg = kAnsiToPc[c - 40];
      else if (c === 49) bg = 0;
      else throw new Error('SGR ' + c + ' in ' + JSON.stringify(row));
    }
  };
  return captured.map((row) => {
    const cells = [];
    for (const [, codes, ch] of row.matchAll(/\x1b\[([0-9;]*)m|([^\x1b])/gu)) {
      if (ch === undefined) set(codes.split(';').map(Number));
      else cells.push(((blink ? 0x80 : 0) | (bg << 4) | (bold ? fg | 8 : fg)).toString(16).padStart(2, '0'));
    }
    while (cells.length < 80) cells.push('07');
    return cells;
  });
}

// The Linux console on its own zuvsim, in an 80x25 tmux window: its screen's text, its
// cells' attributes and its cursor.
function linuxConsole(t, link) {
  const session = 'zuvpage' + process.pid + Math.floor(Math.random() * 1e6);
  const zuvcfg = path.join(path.dirname(zuvsim), 'zuvcfg');
  const tmux = (...args) => require('child_process').execFileSync('tmux', ['-u', ...args], { encoding: 'utf8' });
  tmux('new-session', '-d', '-s', session, '-x', '80', '-y', '25',
    `env LANG=C.UTF-8 TERM=screen ${zuvcfg} --port ${link} --no-backup`);
  t.after(() => {
    try {
      tmux('kill-session', '-t', session);
    } catch (e) {}
  });
  return {
    rows: () => tmux('capture-pane', '-p', '-t', session).split('\n').slice(0, 25),
    attributes: () => sgrAttributes(tmux('capture-pane', '-p', '-e', '-N', '-t', session).split('\n').slice(0, 25)),
    cursor: () => tmux('display', '-p', '-t', session, '#{cursor_x},#{cursor_y}').trim().split(',').map((n) => Number(n) + 1).join(','),
    type: (text) => tmux('send-keys', '-t', session, '-l', text),
    enter: () => tmux('send-keys', '-t', session, 'Enter'),
  };
}

const hasTmux = (() => {
  try {
    require('child_process').execFileSync('tmux', ['-V']);
    return true;
  } catch (e) {
    return false;
  }
})();

// The frames of a step on the two lines: the same bytes in the same order, and each gap from
// one frame's start to the next within 10 ms of the Linux console's. Returns the largest
// difference of a gap.
function sameFrames(step, got, want) {
  assert.deepStrictEqual(got.map((f) => f.hex), want.map((f) => f.hex), step + ': the frames');
  let worst = 0;
  for (let i = 1; i < got.length; ++i) {
    const gap = got[i].start - got[i - 1].start;
    const linuxGap = want[i].start - want[i - 1].start;
    worst = Math.max(worst, Math.abs(gap - linuxGap));
    assert.ok(Math.abs(gap - linuxGap) <= 10,
      `${step}: frame ${i} to ${i + 1}: gap ${gap.toFixed(1)} ms, Linux's ${linuxGap.toFixed(1)} ms`);
  }
  return worst;
}

for (const type of ['zuv', 'jex']) {
  test(type + ': the page shows the screen the Linux console shows, cell for cell with its attributes, and sends the same frames with the same waits, step by step', { skip: !hasTmux && 'no tmux' }, async (t) => {
    const simPage = await startSim(t, type);
    const simLinux = await startSim(t, type);
    const bridge = await startBridge(simPage.link);
    t.after(() => bridge.close());
    const page = await openPage(t, bridge);
    const linux = linuxConsole(t, simLinux.link);
    // Each row's attributes as runs, "1e*80", so that a difference shows where it is.
    const runs = (cells) => cells.reduce((out, a) => {
      const last = out[out.length - 1];
      if (last && last[0] === a) ++last[1];
      else out.push([a, 1]);
      return out;
    }, []).map(([a, n]) => a + '*' + n).join(' ');
    // The frames of the step so far on each line: the page's at the bridge, Linux's in its
    // zuvsim's log.
    let pageFrom = 0, linuxFrom = 0, worstGap = 0;
    const stepFrames = () => [frames(bridge.toDevice.slice(pageFrom)), frames(loggedChunks(simLinux.log).slice(linuxFrom))];
    const same = async (step) => {
      let a = [], b = [], aa = [], ab = [], ca = '', cb = '', fa = [], fb = [];
      for (let i = 0; i < 50; ++i) {
        a = (await rows(page)).map((r) => r.trimEnd());
        b = linux.rows().map((r) => r.trimEnd());
        aa = (await pageAttributes(page)).map(runs);
        ab = linux.attributes().map(runs);
        ca = await page.getAttribute('#screen', 'data-cursor');
        cb = linux.cursor();
        [fa, fb] = stepFrames();
        if (a.join('\n') === b.join('\n') && aa.join('\n') === ab.join('\n') && ca === cb && fa.length === fb.length) break;
        await new Promise((r) => setTimeout(r, 100));
      }
      assert.deepStrictEqual(a, b, step);
      assert.deepStrictEqual(aa, ab, step + ': the attributes');
      assert.strictEqual(ca, cb, step + ': the cursor');
      worstGap = Math.max(worstGap, sameFrames(step, fa, fb));
      pageFrom = bridge.toDevice.length;
      linuxFrom = loggedChunks(simLinux.log).length;
    };
    await waitFor(page, 'cmd:');
    await same('the start-up read');
    assert.match(linux.rows()[0], /Configuration v\d\.\d\d .*Comm Link OK/);
    await page.focus('#screen');
    // PERM writes B 30 into both devices. DISP reads the device again: the edit after it is
    // unsaved, and Q asks about it. Each step is compared once the page has shown its effect,
    // not while both still show the one before.
    const factory = fs.readFileSync(simPage.eeprom);
    let permed;
    for (const line of ['B 45', 'B 30', 'PERM', 'DISP', 'H B', '', 'XYZ', '', 'MYC N0ABC-9', 'Q']) {
      const before = await page.innerHTML('#screen');
      await page.keyboard.type(line);
      await page.keyboard.press('Enter');
      linux.type(line);
      linux.enter();
      // Done once the screen has changed, or the line typed is off the last prompt, as after
      // a DISP that redraws the same screen; Q is done at its question.
      await page.waitForFunction(([b, l]) => {
        const screen = document.querySelector('#screen');
        const shown = [...screen.children].map((r) => r.textContent.trimEnd());
        const text = shown.join('\n');
        if (/Download prior/.test(text)) return true;
        const typed = l !== '' && shown.filter((r) => r.startsWith('cmd:')).pop() === 'cmd:  ' + l;
        return (screen.innerHTML !== b || l !== '') && (/Press any key/.test(text) || (!typed && /^cmd:$/m.test(text)));
      }, [before, line], { timeout: 20000 });
      await same(line || 'a key');
      if (line === 'PERM') {
        permed = fs.readFileSync(simPage.eeprom);
        assert.notDeepStrictEqual(permed, factory, 'PERM wrote nothing');
        assert.deepStrictEqual(permed, fs.readFileSync(simLinux.eeprom), 'the EEPROM files after PERM');
      }
    }
    assert.match(await screenText(page), /Download prior to quitting\?  \(Yes\/No\/Cancel\)/);
    // Yes writes MYC into both devices and ends both sessions: the Linux console's window
    // goes with it, so only the frames and the EEPROM files are left to compare.
    await command(page, 'Y');
    linux.type('Y');
    linux.enter();
    await page.waitForSelector('#ended', { state: 'visible', timeout: 20000 });
    let [fa, fb] = stepFrames();
    for (let i = 0; i < 50 && fb.length < fa.length; ++i) {
      await new Promise((r) => setTimeout(r, 100));
      [fa, fb] = stepFrames();
    }
    worstGap = Math.max(worstGap, sameFrames('Q answered Yes', fa, fb));
    assert.notDeepStrictEqual(fs.readFileSync(simPage.eeprom), permed, 'Yes wrote nothing');
    assert.deepStrictEqual(fs.readFileSync(simPage.eeprom), fs.readFileSync(simLinux.eeprom), 'the EEPROM files after Q');
    console.log(`${type}: beside the Linux console, the largest difference of a wait ${worstGap.toFixed(1)} ms`);
  });
}

test('a browser without Web Serial says which can reach a port, and still offers Try it', async (t) => {
  const context = await browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  await page.addInitScript(() => Object.defineProperty(navigator, 'serial', { value: undefined }));
  await page.goto(page_url);
  await waitFor(page, 'cannot open PORT1: this browser has no Web Serial (Chrome and Edge have it)');
  assert.match(await page.textContent('#no-serial'), /Chrome and Edge/);
  assert.ok(await page.isVisible('#no-serial'));
  assert.ok(await page.getByRole('button', { name: 'Connect a device' }).isDisabled());
  await page.getByRole('button', { name: 'Try it without a device' }).click();
  await waitFor(page, 'Comm Link OK');
});
