// The bridge between the page's stand-in serial port and zuvsim: a WebSocket server on
// 127.0.0.1 whose one connection at a time is the console's end of zuvsim's
// pseudo-terminal. Every byte each way is kept with its time, for the frames on the line.
const fs = require('fs');
const tty = require('tty');
const { WebSocketServer } = require('ws');

// Listens on a free port of 127.0.0.1; resolves to the bridge once it listens.
function startBridge(ptyPath) {
  return new Promise((resolve) => {
    const server = new WebSocketServer({ host: '127.0.0.1', port: 0 });
    const bridge = {
      toDevice: [], // {t, bytes}
      fromDevice: [],
      socket: null,
      url: null,
      // The adapter pulled: the connection ends from the device's side.
      pull() {
        if (bridge.socket) bridge.socket.terminate();
      },
      close() {
        bridge.pull();
        return new Promise((done) => server.close(done));
      },
    };
    server.on('connection', (socket) => {
      const fd = fs.openSync(ptyPath, fs.constants.O_RDWR | fs.constants.O_NOCTTY);
      const input = new tty.ReadStream(fd);
      const output = new tty.WriteStream(fd);
      bridge.socket = socket;
      input.on('data', (bytes) => {
        bridge.fromDevice.push({ t: performance.now(), bytes: [...bytes] });
        socket.send(bytes);
      });
      input.on('error', () => socket.terminate());
      socket.on('message', (data) => {
        bridge.toDevice.push({ t: performance.now(), bytes: [...data] });
        output.write(data);
      });
      socket.on('close', () => {
        input.destroy();
        output.destroy();
        bridge.socket = null;
      });
    });
    server.on('listening', () => {
      bridge.url = 'ws://127.0.0.1:' + server.address().port;
      resolve(bridge);
    });
  });
}

module.exports = { startBridge };
