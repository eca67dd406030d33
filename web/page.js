// The page around the console: the screen's rows and colours, the keys typed on it, the
// "Connect a device" button, and what the page says when the session has ended. Runs before
// the console starts (emscripten's pre-js), once the page's markup is there.
var zuvPage = (globalThis.zuvPage = {});

(function (p) {
  // The 16 colours of the PC text screen.
  const colours = [
    '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
    '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
  ];
  // One class per attribute byte: bits 0-3 the glyph's colour, 4-6 the cell's, 7 blink.
  const attributeStyle = () => {
    let css = '';
    for (let a = 0; a < 256; ++a) {
      const cls = '.a-' + a.toString(16).padStart(2, '0');
      css += cls + '{color:' + colours[a & 15] + ';background:' + colours[(a >> 4) & 7];
      css += a & 0x80 ? ';animation:zuv-blink 1s step-end infinite}' : '}';
    }
    return css + '@keyframes zuv-blink{50%{color:transparent}}';
  };

  const $ = (id) => document.getElementById(id);

  const showCursor = (text) => {
    const [col, row] = text.split(',').map(Number);
    const cursor = $('cursor');
    cursor.style.left = col - 1 + 'ch';
    cursor.style.top = 'calc(' + (row - 1) + ' * var(--row))';
  };

  const start = () => {
    const style = document.createElement('style');
    style.textContent = attributeStyle();
    document.head.appendChild(style);
    const screen = $('screen');
    zuvWeb.attachScreen(screen);
    zuvWeb.onCursor = showCursor;
    screen.addEventListener('keydown', (e) => {
      if (zuvWeb.typeKey(e)) e.preventDefault();
    });
    screen.focus();
    const connect = $('connect');
    if (!zuvWeb.serialApi()) {
      $('no-serial').hidden = false;
      connect.disabled = true;
    }
    // A port granted is the console's from its start: the page starts again with it.
    connect.addEventListener('click', () => {
      zuvWeb
        .requestPort()
        .then((name) => {
          if (name) location.reload();
        })
        .catch(() => {
          $('status').textContent = 'No port was chosen.';
          screen.focus();
        });
    });
    $('again').addEventListener('click', () => location.reload());
  };

  p.ended = function (status, why) {
    $('ended-why').textContent = why ? ' ' + why : '';
    $('ended').hidden = false;
    $('again').focus();
  };

  Module['preRun'] = [].concat(Module['preRun'] || [], start);
  // The WebAssembly is in the page (a data address): decoded here, not fetched, which the
  // page's content security policy would refuse.
  Module['instantiateWasm'] = function (imports, receive) {
    WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports).then(
      (result) => receive(result.instance),
      (e) => p.ended(1, 'The console could not start: ' + e),
    );
    return {};
  };
})(zuvPage);
