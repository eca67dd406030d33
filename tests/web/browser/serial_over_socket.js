// Put in the page before its own script: navigator.serial replaced by one port whose streams
// reach the line bridge over a WebSocket (its address in globalThis.zuvBridgeUrl). The page's
// own code runs unchanged on it. A connection that ends is a device lost, as Chrome reports
// an adapter pulled.
(() => {
  const lost = () => new DOMException('The device has been lost.', 'NetworkError');
  const listeners = [];
  const port = {
    options: null,
    signals: {},
    readable: null,
    writable: null,
    getInfo: () => ({ usbVendorId: 0x0403, usbProductId: 0x6001 }),
    async open(options) {
      if (port.options) throw new DOMException('The port is already open.', 'InvalidStateError');
      const ws = new WebSocket(globalThis.zuvBridgeUrl);
      ws.binaryType = 'arraybuffer';
      await new Promise((resolve, reject) => {
        ws.onopen = resolve;
        ws.onerror = () => reject(new DOMException('Failed to open serial port.', 'NetworkError'));
      });
      port.options = options;
      port.readable = new ReadableStream({
        start(c) {
          ws.onmessage = (e) => c.enqueue(new Uint8Array(e.data));
          ws.onclose = () => {
            if (!port.options) return;
            port.readable = null;
            try {
              c.error(lost());
            } catch (e) {}
            for (const l of listeners) if (l.type === 'disconnect') l.fn({ type: 'disconnect', target: port });
          };
        },
        cancel() {},
      });
      port.writable = new WritableStream({
        write(chunk) {
          if (ws.readyState !== WebSocket.OPEN) throw lost();
          ws.send(chunk);
        },
      });
      port.ws = ws;
    },
    async setSignals(signals) {
      Object.assign(port.signals, signals);
    },
    async close() {
      port.options = null;
      port.ws.close();
    },
  };
  const serial = {
    getPorts: async () => [port],
    requestPort: async () => port,
    addEventListener: (type, fn) => listeners.push({ type, fn }),
  };
  Object.defineProperty(navigator, 'serial', { value: serial, configurable: true });
})();
