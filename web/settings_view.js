// The settings view: a form of the settings of the device type, made from what the console
// hands over at each prompt (settings_view.cpp), beside the console's own screen. An edit
// goes to the console as the line typed there ("B 30"); "Write to device" is PERM. The
// console's loop runs each line, so both views show the one state it holds. What each line
// came to is said in the live region.
var zuvSettings = (globalThis.zuvSettings = {});

(function (v) {
  const $ = (id) => document.getElementById(id);
  const groups = {
    Device: 'Device',
    Station: 'Station and radio',
    Timing: 'Timing: PERiod and the intervals it counts',
    Other: 'Other',
  };
  let atPrompt = false;
  let sent = null; // the line the console runs now: { line, keyword }
  const queue = [];
  let last = null; // the state last handed over
  let shape = '';

  const say = (text) => {
    const said = $('settings-said');
    const line = document.createElement('p');
    line.textContent = text;
    said.appendChild(line);
    while (said.childElementCount > 20) said.firstElementChild.remove();
  };

  // The next line, once the console waits at its prompt: the line it may hold is cleared
  // first (Ctrl-E, Ctrl-U), then the line and Enter.
  const next = () => {
    if (!atPrompt || sent || !queue.length) return;
    sent = queue.shift();
    atPrompt = false;
    if (!sent.keyword) say('Writing to the device ...');
    zuvWeb.pushBytes([0x05, 0x15, ...new TextEncoder().encode(sent.line), 0x0d]);
  };
  const run = (line, keyword, typed) => {
    queue.push({ line, keyword, typed });
    next();
  };

  // What the screen says below the prompt while the console waits for a key.
  const screenMessage = () => {
    const rows = [...document.querySelectorAll('#screen .row')].map((r) => r.textContent.trim());
    const prompt = rows.map((r) => r.startsWith('cmd:')).lastIndexOf(true);
    const text = rows.slice(prompt + 1).filter((r) => r).join(' ');
    return text.replace(/\s*Press any key to continue[ .]*$/, '').replace(/\s+/g, ' ');
  };
  zuvWeb.onKeyWait = () => {
    if (atPrompt || !sent) return;
    setTimeout(() => {
      say(screenMessage() || 'The console waits for a key.');
      zuvWeb.pushBytes([0x0d]);
    }, 0);
  };

  const controlOf = (keyword) => $('set-' + keyword);
  // The screen draws no row for MODE.
  const nameOf = (s) => s.label || 'Device type';

  const outcome = (done, state) => {
    if (!done.keyword) {
      say(state.unsaved ? 'Not written: the settings stay marked "not written".' : 'Written to the device and confirmed.');
      return;
    }
    const s = state.settings.find((x) => x.keyword === done.keyword);
    if (!s) return;
    const asTyped = done.typed === s.value || done.typed === '' ? '' : ' (typed ' + done.typed + ')';
    say(nameOf(s) + ': ' + (s.value || 'none') + asTyped + (s.unsaved ? ', not written.' : '.'));
  };

  const commit = (s, control) => {
    control.dataset.typed = '';
    const typed = control.value.trim();
    run(s.keyword + ' ' + typed, s.keyword, typed);
  };

  const field = (s) => {
    const div = document.createElement('div');
    div.className = 'field';
    const label = document.createElement('label');
    label.htmlFor = 'set-' + s.keyword;
    const name = document.createElement('span');
    name.textContent = nameOf(s);
    const mark = document.createElement('span');
    mark.className = 'mark';
    mark.id = 'mark-' + s.keyword;
    label.append(name, ' ', mark);
    let control;
    if (s.kind === 'type') {
      control = document.createElement('select');
      for (const t of ['ZUV', 'JEX']) control.add(new Option(t, t));
    } else {
      control = document.createElement('input');
      control.type = s.kind === 'number' ? 'number' : 'text';
      if (s.kind === 'number') {
        control.min = s.min;
        control.max = s.max;
        control.step = 1;
      }
      control.addEventListener('input', () => (control.dataset.typed = '1'));
      control.addEventListener('keydown', (e) => {
        if (e.key !== 'Enter') return;
        e.preventDefault();
        commit(s, control);
      });
    }
    control.id = 'set-' + s.keyword;
    // A text or number is committed by Enter, or on leaving it once typed into.
    control.addEventListener('change', () => {
      if (s.kind === 'type' || control.dataset.typed) commit(s, control);
    });
    const help = document.createElement('p');
    help.className = 'help';
    help.id = 'help-' + s.keyword;
    help.textContent = s.help;
    control.setAttribute('aria-describedby', help.id);
    div.append(label, control, help);
    return div;
  };

  // A new form for a new shape (MODE changes the settings); focus stays on its control.
  const build = (state) => {
    const form = $('settings-form');
    const focused = form.contains(document.activeElement) ? document.activeElement.id : '';
    form.replaceChildren();
    let set = null;
    let group = '';
    for (const s of state.settings) {
      if (s.group !== group) {
        group = s.group;
        set = document.createElement('fieldset');
        const legend = document.createElement('legend');
        legend.textContent = groups[group] || group;
        set.appendChild(legend);
        form.appendChild(set);
      }
      set.appendChild(field(s));
    }
    if (focused && $(focused)) $(focused).focus();
  };

  // The values and marks of a state; a control being typed into keeps what is typed.
  const show = (state) => {
    $('settings-type').textContent = state.type;
    const now = state.type + ' ' + state.settings.map((s) => s.keyword).join(' ');
    if (now !== shape) build(state);
    shape = now;
    for (const s of state.settings) {
      const control = controlOf(s.keyword);
      if (!control.dataset.typed) control.value = s.value;
      $('mark-' + s.keyword).textContent = s.unsaved ? '(not written)' : '';
    }
  };

  // The console at its prompt, with its state.
  v.state = (state) => {
    last = state;
    atPrompt = true;
    show(state);
    const done = sent;
    sent = null;
    if (done) outcome(done, state);
    next();
  };

  const choose = (settings) => {
    $('view-console').setAttribute('aria-pressed', String(!settings));
    $('view-settings').setAttribute('aria-pressed', String(settings));
    $('wrap').style.display = settings ? 'none' : ''; // its style sets display
    $('settings-view').hidden = !settings;
    if (!settings) $('screen').focus();
  };
  $('view-console').addEventListener('click', () => choose(false));
  $('view-settings').addEventListener('click', () => {
    choose(true);
    if (!last) say('The settings appear once the device has been read.');
  });
  $('write').addEventListener('click', () => run('PERM', ''));
})(zuvSettings);
