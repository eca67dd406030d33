// The page around the console: the screen's rows and colours, the keys typed on it, the
// buttons, the lines the file modes print, and what the page says when the session has
// ended. Runs before the console starts (emscripten's pre-js), once the page's markup is
// there.
//
// A button that starts another kind of session ("Try it", Save, Load, Compare, Apply) leaves
// its request in the tab's session storage and starts the page again; the console takes it
// at its start (main.cpp) as the command line it stands for. "Try it" stays until "Connect a
// device"; a file mode is for one start.
var zuvPage = (globalThis.zuvPage = { request: {} });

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

  const store = () => {
    try {
      return window.sessionStorage;
    } catch (e) {
      return null; // storage refused: every start is a plain one
    }
  };

  // What the page was asked for before this start; a picked file into the file system.
  const takeRequest = () => {
    const s = store();
    if (!s) return;
    const run = JSON.parse(s.getItem('zuvcfg-run') || '{}');
    s.removeItem('zuvcfg-run');
    p.request = {
      try: s.getItem('zuvcfg-try') || '',
      eeprom: s.getItem('zuvcfg-sim-eeprom') || '',
      mode: run.mode || '',
    };
    if (run.name !== undefined) {
      try {
        FS.mkdir('/picked');
      } catch (e) {}
      const path = '/picked/' + (run.name.replace(/[/\\]/g, '_') || 'file.cfg');
      FS.writeFile(path, Uint8Array.from(atob(run.data), (c) => c.charCodeAt(0)));
      p.request.file = path;
    }
  };

  p.keepSimEeprom = (text) => {
    const s = store();
    if (s) s.setItem('zuvcfg-sim-eeprom', text);
  };

  const startAgain = (run) => {
    const s = store();
    if (s && run) s.setItem('zuvcfg-run', JSON.stringify(run));
    location.reload();
  };

  // The file the operator picks, then a start of the mode with it.
  const pickThen = (mode) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = '.cfg,text/plain';
    input.addEventListener('change', () => {
      const file = input.files[0];
      if (!file) return;
      file.arrayBuffer().then((buf) => {
        let data = '';
        for (const b of new Uint8Array(buf)) data += String.fromCharCode(b);
        startAgain({ mode, name: file.name, data: btoa(data) });
      });
    });
    input.click();
  };

  // The lines the file modes print (standard output and error), below the screen. Apply
  // redraws its units' lines in place as a terminal shows them: up n lines and clear below.
  const print = (text) => {
    const out = $('output');
    out.hidden = false;
    const redraw = /^\x1b\[(\d+)A\x1b\[J/.exec(text);
    if (redraw) {
      out.textContent = out.textContent.split('\n').slice(0, -1 - Number(redraw[1])).concat('').join('\n');
      text = text.slice(redraw[0].length);
    }
    out.textContent += text.replace(/^\r/, '') + '\n';
  };
  Module['print'] = print;
  Module['printErr'] = print;

  const showCursor = (text) => {
    const [col, row] = text.split(',').map(Number);
    const cursor = $('cursor');
    cursor.style.left = col - 1 + 'ch';
    cursor.style.top = 'calc(' + (row - 1) + ' * var(--row))';
  };

  const start = () => {
    takeRequest();
    const style = document.createElement('style');
    style.textContent = attributeStyle();
    document.head.appendChild(style);
    const screen = $('screen');
    zuvWeb.attachScreen(screen);
    zuvWeb.onCursor = showCursor;
    screen.addEventListener('keydown', (e) => {
      // Shift-Tab leaves the screen, so that the keyboard alone reaches the rest of the page.
      if (e.key === 'Tab' && e.shiftKey) return;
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
          const s = store();
          if (s) s.removeItem('zuvcfg-try');
          if (s) s.removeItem('zuvcfg-sim-eeprom');
          if (name) location.reload();
        })
        .catch(() => {
          $('status').textContent = 'No port was chosen.';
          screen.focus();
        });
    });
    $('again').addEventListener('click', () => location.reload());
    $('try').addEventListener('click', () => {
      const s = store();
      // A new simulated device each time: of the type chosen, from its factory state.
      if (s) s.setItem('zuvcfg-try', $('try-type').value);
      if (s) s.removeItem('zuvcfg-sim-eeprom');
      startAgain(null);
    });
    $('save').addEventListener('click', () => startAgain({ mode: '--save' }));
    $('show-backups').addEventListener('click', showBackups);
    $('load').addEventListener('click', () => pickThen('--load'));
    $('compare').addEventListener('click', () => pickThen('--diff'));
    $('apply').addEventListener('click', () => pickThen('--apply'));
    if (p.request.try) {
      $('try-type').value = p.request.try;
      $('status').textContent = 'A simulated ' + (p.request.try === 'jex' ? 'JEX encoder' : 'ZUV module') + ' is on COM1.';
    }
  };

  p.ended = function (status, why) {
    $('ended-why').textContent = why ? ' ' + why : '';
    $('ended').hidden = false;
    $('again').focus();
  };

  // The console's state folder (its backups) in the browser's own storage, IndexedDB: read
  // in before the console starts, written out after each file the console makes there.
  const kState = '/state';
  const backupsFolder = kState + '/zuvcfg/backups';
  const mountState = () => {
    ENV['XDG_STATE_HOME'] = kState;
    FS.mkdir(kState);
    try {
      FS.mount(IDBFS, {}, kState);
    } catch (e) {
      return; // no IndexedDB here: the backups last as long as the page
    }
    addRunDependency('zuv-state');
    FS.syncfs(true, () => removeRunDependency('zuv-state'));
    zuvWeb.filesChanged = () => FS.syncfs(false, () => {});
  };

  // The backups kept, newest first, each with its download.
  const showBackups = () => {
    const list = $('backup-list');
    list.replaceChildren();
    let names = [];
    try {
      names = FS.readdir(backupsFolder).filter((n) => n.endsWith('.cfg'));
    } catch (e) {}
    names.sort((a, b) => FS.stat(backupsFolder + '/' + b).mtime - FS.stat(backupsFolder + '/' + a).mtime);
    for (const name of names) {
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = name;
      button.addEventListener('click', () => zuvWeb.download(name, FS.readFile(backupsFolder + '/' + name)));
      item.appendChild(button);
      list.appendChild(item);
    }
    $('backups-none').hidden = names.length > 0;
    $('backups').hidden = false;
  };

  Module['preRun'] = [].concat(Module['preRun'] || [], mountState, start);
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
