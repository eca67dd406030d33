// The script side of platform/web/: the keys typed, the rows shown, the serial ports the
// browser has granted, the files handed out, and the one wake that every wait of the
// WebAssembly sleeps on. The EM_JS functions of platform/web/ call it; the page and the tests
// reach it as globalThis.zuvWeb. Nothing here polls: a wait is a promise that a timer, a key
// or the port settles.
var zuvWeb = (globalThis.zuvWeb = globalThis.zuvWeb || {});

(function (w) {
  // The promises the WebAssembly waits on; every key, byte, death or exit request settles
  // them all, and each waiter looks again at what it waits for.
  const waiters = new Set();
  w.notify = function () {
    for (const wake of [...waiters]) wake();
  };
  // Resolves on the next notify, or after ms (none for ms < 0).
  w.nextEvent = function (ms) {
    return new Promise((resolve) => {
      let timer = null;
      const wake = () => {
        waiters.delete(wake);
        if (timer !== null) clearTimeout(timer);
        resolve();
      };
      waiters.add(wake);
      if (ms >= 0) timer = setTimeout(wake, ms);
    });
  };

  // Ctrl-C, or the page ending the session: the end is asked for, as a signal asks it of
  // the terminal console. A sleep it comes into ends early, once.
  w.exitRequested = false;
  let exitWake = false;
  w.requestExit = function () {
    w.exitRequested = true;
    exitWake = true;
    w.notify();
  };
  // Sleeps until the performance clock reaches deadline (ms); false when an exit request
  // ended it early.
  w.sleepUntil = async function (deadline) {
    for (;;) {
      const left = deadline - performance.now();
      if (exitWake) {
        exitWake = false;
        return false;
      }
      if (left <= 0) return true;
      // A timer holds at most 2^31 - 1 ms; a longer one would fire at once.
      await w.nextEvent(Math.min(Math.ceil(left), 0x7fffffff));
    }
  };

  // Keys: the bytes a terminal would send for them, for the console's own decoder.
  w.input = [];
  w.pushBytes = function (bytes) {
    for (const b of bytes) w.input.push(b & 0xff);
    w.notify();
  };
  const named = {
    Enter: [0x0d],
    Backspace: [0x7f],
    Tab: [0x09],
    Escape: [0x1b],
    ArrowUp: [0x1b, 0x5b, 0x41],
    ArrowDown: [0x1b, 0x5b, 0x42],
    ArrowRight: [0x1b, 0x5b, 0x43],
    ArrowLeft: [0x1b, 0x5b, 0x44],
    Home: [0x1b, 0x5b, 0x48],
    End: [0x1b, 0x5b, 0x46],
    Delete: [0x1b, 0x5b, 0x33, 0x7e],
  };
  // The bytes of a keydown event; null for a key the console has no use for, which the
  // browser keeps.
  w.keyBytes = function (e) {
    if (e.altKey || e.metaKey) return null;
    if (e.ctrlKey) {
      if (e.key.length !== 1) return null;
      const c = e.key.toUpperCase().charCodeAt(0);
      return c >= 0x40 && c <= 0x5f ? [c & 0x1f] : null;
    }
    if (named[e.key]) return named[e.key];
    if ([...e.key].length !== 1) return null;
    return [...new TextEncoder().encode(e.key)];
  };
  // A keydown on the screen: Ctrl-C asks for the end, as on a terminal; other keys go in.
  w.typeKey = function (e) {
    const bytes = w.keyBytes(e);
    if (bytes === null) return false;
    if (bytes.length === 1 && bytes[0] === 0x03) w.requestExit();
    else w.pushBytes(bytes);
    return true;
  };
  w.takeInput = function (max) {
    return w.input.splice(0, max);
  };

  // The screen: the rows' markup and the cursor, kept here and drawn into #screen when the
  // page has one.
  w.shown = { rows: new Array(25).fill(''), cursor: '1,1' };
  w.screenElement = null;
  w.attachScreen = function (el) {
    w.screenElement = el;
    el.replaceChildren();
    for (let i = 0; i < 25; ++i) {
      const row = el.ownerDocument.createElement('div');
      row.className = 'row';
      row.innerHTML = w.shown.rows[i];
      el.appendChild(row);
    }
    el.dataset.cursor = w.shown.cursor;
  };
  w.setRow = function (i, html) {
    w.shown.rows[i] = html;
    if (w.screenElement) w.screenElement.children[i].innerHTML = html;
  };
  w.setCursor = function (text) {
    w.shown.cursor = text;
    if (w.screenElement) w.screenElement.dataset.cursor = text;
    if (w.onCursor) w.onCursor(text);
  };

  // Files handed to the operator: a download in the page; every one kept in downloads.
  w.downloads = [];
  w.download = function (name, bytes) {
    w.downloads.push({ name, bytes });
    if (typeof document === 'undefined') return;
    const url = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  };

  // Serial ports: the ones granted to the page, each named PORTn by the order it was first
  // seen, a name it keeps for the page's life.
  w.serialApi = function () {
    if (w.serialStandIn) return w.serialStandIn;
    return typeof navigator !== 'undefined' && navigator.serial ? navigator.serial : null;
  };
  const numbers = new Map();
  let granted = [];
  const nameOf = (w.nameOf = (port) => {
    if (!numbers.has(port)) numbers.set(port, numbers.size + 1);
    return 'PORT' + numbers.get(port);
  });
  const hex4 = (n) => n.toString(16).padStart(4, '0');
  w.refreshPorts = async function () {
    const api = w.serialApi();
    granted = api ? await api.getPorts() : [];
    return granted.map((port) => {
      const info = port.getInfo ? port.getInfo() : {};
      const usb =
        info.usbVendorId !== undefined
          ? ' (USB ' + hex4(info.usbVendorId) + ':' + hex4(info.usbProductId || 0) + ')'
          : '';
      return { name: nameOf(port), port, text: nameOf(port) + usb };
    });
  };
  // "Connect a device": the browser asks the operator for a port (needs a click).
  w.requestPort = async function () {
    const api = w.serialApi();
    if (!api) return null;
    const port = await api.requestPort();
    return nameOf(port);
  };

  const opened = [];
  let watching = null;
  const markDead = (h) => {
    h.dead = true;
    w.notify();
  };
  const watchDisconnects = (api) => {
    if (watching === api) return;
    watching = api;
    api.addEventListener('disconnect', (e) => {
      for (const h of opened) if (h && h.port === e.target) markDead(h);
    });
  };
  // Errors after which the port reads on (a new readable replaces the old).
  const passing = ['BufferOverrunError', 'BreakError', 'FramingError', 'ParityError'];
  const readLoop = async (h) => {
    while (!h.closed && !h.dead) {
      if (!h.port.readable) return markDead(h);
      let reader;
      try {
        reader = h.port.readable.getReader();
      } catch (e) {
        return markDead(h);
      }
      h.reader = reader;
      try {
        for (;;) {
          const { value, done } = await reader.read();
          if (done) break;
          if (value && value.length) {
            h.received.push(...value);
            w.notify();
          }
        }
      } catch (e) {
        if (!h.closed && !passing.includes(e && e.name)) return markDead(h);
      } finally {
        h.reader = null;
        try {
          reader.releaseLock();
        } catch (e) {}
      }
    }
  };
  w.lastError = '';
  // A handle (0 and up), or -1 when the port cannot be opened, -2 when it does not take the
  // line settings; the reason in lastError.
  w.openPort = async function (name, options) {
    const api = w.serialApi();
    if (!api) {
      w.lastError = 'this browser has no Web Serial (Chrome and Edge have it)';
      return -1;
    }
    watchDisconnects(api);
    const found = (await w.refreshPorts()).find((p) => p.name === name);
    if (!found) {
      w.lastError = 'no such port';
      return -1;
    }
    try {
      await found.port.open(options);
    } catch (e) {
      w.lastError = (e && e.message) || String(e);
      return e && e.name === 'TypeError' ? -2 : -1;
    }
    try {
      await found.port.setSignals({ dataTerminalReady: true, requestToSend: true });
    } catch (e) {
      // An adapter without modem lines: the line works all the same.
    }
    const h = {
      port: found.port,
      received: [],
      out: [],
      writer: null,
      writing: Promise.resolve(),
      lineFree: 0,
      msPerChar: (1000 * (1 + options.dataBits + (options.parity === 'none' ? 0 : 1) + options.stopBits)) / options.baudRate,
      dead: false,
      closed: false,
    };
    try {
      h.writer = found.port.writable.getWriter();
    } catch (e) {
      h.dead = true;
    }
    opened.push(h);
    h.loop = readLoop(h);
    return opened.length - 1;
  };
  // What has arrived, up to max bytes; null for a dead port with nothing left.
  w.readPort = function (handle, max) {
    const h = opened[handle];
    if (!h.received.length && h.dead) return null;
    return h.received.splice(0, max);
  };
  const flush = (h) => {
    h.flushing = false;
    if (!h.out.length || h.dead) return;
    const bytes = Uint8Array.from(h.out);
    h.out = [];
    h.lineFree = Math.max(h.lineFree, performance.now()) + bytes.length * h.msPerChar;
    h.writing = h.writing
      .then(() => h.writer.write(bytes))
      .catch(() => markDead(h));
  };
  // Bytes wait for the WebAssembly to yield, then go to the port's stream in one write.
  w.writePort = function (handle, byte) {
    const h = opened[handle];
    if (h.dead) return false;
    h.out.push(byte);
    if (!h.flushing) {
      h.flushing = true;
      queueMicrotask(() => flush(h));
    }
    return true;
  };
  // Waits until the stream has taken every byte; the time (performance clock, ms) when the
  // last of them has left the line, or -1 when the port died.
  w.drainPort = async function (handle) {
    const h = opened[handle];
    flush(h);
    await h.writing;
    return h.dead ? -1 : h.lineFree;
  };
  w.flushPortInput = function (handle) {
    opened[handle].received = [];
  };
  w.portDead = function (handle) {
    return opened[handle].dead;
  };
  // Waits up to ms (< 0: no limit) for bytes; true when some are there or the port died.
  w.waitPort = async function (handle, ms) {
    const h = opened[handle];
    const deadline = ms < 0 ? Infinity : performance.now() + ms;
    for (;;) {
      if (h.received.length || h.dead) return true;
      const left = deadline - performance.now();
      if (left <= 0) return false;
      await w.nextEvent(left === Infinity ? -1 : Math.ceil(left));
    }
  };
  w.closePort = async function (handle) {
    const h = opened[handle];
    h.closed = true;
    opened[handle] = null;
    try {
      if (h.reader) await h.reader.cancel();
    } catch (e) {}
    await h.loop;  // its reader released, so that the port can close
    try {
      if (h.writer) h.writer.releaseLock();
    } catch (e) {}
    try {
      await h.port.close();
    } catch (e) {}
  };
})(zuvWeb);
