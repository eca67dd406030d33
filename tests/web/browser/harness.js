// The page under test for the settings view's tests: chromium, zuvsim on a pseudo-terminal,
// the page on its bridge, and zuvcfg's own --save of the same device.
const assert = require('node:assert');
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const { startBridge } = require('./line_bridge');

const pageUrl = 'file://' + path.resolve(process.env.ZUV_PAGE || 'build-webtest/zuvcfg.html');
const zuvsim = path.resolve(process.env.ZUVSIM || 'build/zuvsim');
const standIn = fs.readFileSync(path.join(__dirname, 'serial_over_socket.js'), 'utf8');

// Playwright passes --no-sandbox itself; these keep chromium off the network.
function launch() {
  return chromium.launch({
    executablePath: process.env.ZUV_CHROMIUM || '/usr/bin/chromium',
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

// zuvsim of the type on a pseudo-terminal of a fresh folder; ends with the test.
async function startSim(t, type) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zuva11y-'));
  const link = path.join(dir, 'link');
  const sim = spawn(zuvsim, ['--type', type, '--link', link, '--eeprom', path.join(dir, 'eeprom')], { stdio: 'ignore' });
  t.after(() => {
    sim.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  });
  for (let i = 0; i < 100 && !fs.existsSync(link); ++i) await new Promise((r) => setTimeout(r, 50));
  assert.ok(fs.existsSync(link), 'zuvsim made no link');
  return { link, dir };
}

// The page on a bridge to the device at link, at the console's prompt. The test's WebSocket
// (and the scripts it injects) are what the page's policy would refuse, so it is bypassed.
async function openPage(t, browser, link) {
  const bridge = await startBridge(link);
  t.after(() => bridge.close());
  const context = await browser.newContext({ bypassCSP: true, viewport: { width: 900, height: 680 } });
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  t.after(() => assert.deepStrictEqual(errors, []));
  await page.addInitScript('globalThis.zuvBridgeUrl = ' + JSON.stringify(bridge.url));
  await page.addInitScript(standIn);
  await page.goto(pageUrl);
  await page.waitForFunction(() => document.querySelector('#screen').textContent.includes('cmd:'));
  page.bridge = bridge;
  return page;
}

// zuvcfg --save of the device at link: the file's setting lines.
function savedLines(link, dir) {
  const zuvcfg = path.join(path.dirname(zuvsim), 'zuvcfg');
  const file = path.join(dir, 'saved.cfg');
  return new Promise((resolve, reject) => {
    const run = spawn(zuvcfg, ['--port', link, '--no-backup', '--save', file], { stdio: 'ignore' });
    run.on('close', (status) => {
      if (status !== 0) reject(new Error('zuvcfg --save exited ' + status));
      else resolve(fs.readFileSync(file, 'utf8').split('\n').filter((l) => l && !l.startsWith('#')));
    });
  });
}

module.exports = { launch, startSim, openPage, savedLines };
