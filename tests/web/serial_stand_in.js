// A stand-in for navigator.serial in the tests: ports whose streams a test drives. Each port
// keeps what was asked of it (the open options, the signals, every byte written and when)
// and can send bytes, fail its readable stream, refuse its writes or be unplugged.
(function () {
  class StandInPort {
    constructor(info) {
      this.info = info;
      this.present = true;
      this.options = null;
      this.signals = {};
      this.written = [];
      this.writeTimes = [];
      this.refuseOpen = null; // an error open() rejects with
      this.refuseWrites = false;
      this.closes = 0;
      this.readable = null;
      this.writable = null;
    }
    getInfo() {
      return this.info;
    }
    newReadable() {
      this.readable = new ReadableStream({
        start: (c) => {
          this.controller = c;
        },
      });
    }
    async open(options) {
      if (this.refuseOpen) throw this.refuseOpen;
      if (this.options) throw new DOMException('The port is already open.', 'InvalidStateError');
      this.options = options;
      this.newReadable();
      this.writable = new WritableStream({
        write: (chunk) => {
          if (this.refuseWrites) throw new DOMException('The device has been lost.', 'NetworkError');
          this.written.push(...chunk);
          this.writeTimes.push(performance.now());
        },
      });
    }
    async setSignals(signals) {
      Object.assign(this.signals, signals);
    }
    async close() {
      if ((this.readable && this.readable.locked) || this.writable.locked)
        throw new TypeError('Cannot close a port with a locked stream.');
      this.options = null;
      this.closes++;
    }
    send(bytes) {
      this.controller.enqueue(Uint8Array.from(bytes));
    }
    // A read error: the readable is errored; after a passing one a new readable replaces it.
    failRead(name) {
      this.controller.error(new DOMException('read failed', name));
      if (name === 'NetworkError') this.readable = null;
      else this.newReadable();
    }
  }

  const listeners = [];
  const api = {
    ports: [],
    async getPorts() {
      return this.ports.filter((p) => p.present);
    },
    async requestPort() {
      return this.add({});
    },
    addEventListener(type, fn) {
      listeners.push({ type, fn });
    },
    add(info) {
      const port = new StandInPort(info);
      this.ports.push(port);
      return port;
    },
    // The adapter pulled: it leaves the list, and the browser says so.
    unplug(port) {
      port.present = false;
      for (const l of listeners) if (l.type === 'disconnect') l.fn({ type: 'disconnect', target: port });
    },
  };
  globalThis.serialStandIn = api;
  globalThis.zuvWeb = globalThis.zuvWeb || {};
  globalThis.zuvWeb.serialStandIn = api;
})();
