import { inShell, invoke, channel, listen } from './bridge.js';

const $ = (id) => document.getElementById(id);

function log(text, kind = 'event') {
  const item = document.createElement('li');
  item.className = kind;
  const time = new Date().toLocaleTimeString();
  item.textContent = `${time}  ${text}`;
  $('log').prepend(item);
  while ($('log').children.length > 60) $('log').lastChild.remove();
}

function facts(list, entries) {
  list.replaceChildren(
    ...entries.flatMap(([k, v]) => {
      const dt = document.createElement('dt');
      dt.textContent = k;
      const dd = document.createElement('dd');
      dd.textContent = typeof v === 'string' ? v : JSON.stringify(v);
      return [dt, dd];
    }),
  );
}

const size = (s) => `${s.width} × ${s.height}`;
const pos = (p) => `${p.x}, ${p.y}`;

async function refreshWindow() {
  const [inner, outer, position, scale, title, theme, focused, maximized] = await Promise.all([
    invoke('plugin:window|inner_size'),
    invoke('plugin:window|outer_size'),
    invoke('plugin:window|outer_position'),
    invoke('plugin:window|scale_factor'),
    invoke('plugin:window|title'),
    invoke('plugin:window|theme'),
    invoke('plugin:window|is_focused'),
    invoke('plugin:window|is_maximized'),
  ]);
  facts($('window-facts'), [
    ['title', title],
    ['inner size', size(inner)],
    ['outer size', size(outer)],
    ['position', pos(position)],
    ['scale', String(scale)],
    ['theme', theme],
    ['focused', String(focused)],
    ['maximized', String(maximized)],
  ]);
  document.documentElement.dataset.theme = theme;
}

async function refreshMonitors() {
  const [monitors, current, cursor] = await Promise.all([
    invoke('plugin:window|available_monitors'),
    invoke('plugin:window|current_monitor'),
    invoke('plugin:window|cursor_position'),
  ]);
  $('monitors').replaceChildren(
    ...monitors.map((m) => {
      const li = document.createElement('li');
      const here = current && current.name === m.name ? ' (this window)' : '';
      li.textContent = `${m.name ?? 'unnamed'}${here}: ${size(m.size)} at ${pos(m.position)}, ` +
        `work area ${size(m.workArea.size)}, scale ${m.scaleFactor}`;
      return li;
    }),
  );
  $('cursor').textContent = `pointer at ${cursor.x.toFixed(0)}, ${cursor.y.toFixed(0)}`;
}

async function showIdentity() {
  const [name, version, id, bundle, fw] = await Promise.all([
    invoke('plugin:app|name'),
    invoke('plugin:app|version'),
    invoke('plugin:app|identifier'),
    invoke('plugin:app|bundle_type'),
    invoke('plugin:app|zelvar_version'),
  ]);
  $('identity').textContent = `${name} ${version} · ${id} · ${bundle} · shell ${fw}`;
}

async function showPaths() {
  const entries = [];
  const add = async (label, cmd, args) => {
    try {
      entries.push([label, await invoke(cmd, args)]);
    } catch (e) {
      entries.push([label, `error: ${e}`]);
    }
  };
  await add('home', 'plugin:path|resolve_directory', { directory: 21 });
  await add('app data', 'plugin:path|resolve_directory', { directory: 14, path: 'logs/today.txt' });
  await add('temp', 'plugin:path|resolve_directory', { directory: 12 });
  await add('join', 'plugin:path|join', { paths: ['a/', '../b', 'c.txt'] });
  await add('normalize', 'plugin:path|normalize', { path: 'a/./b/../c' });
  await add('extname', 'plugin:path|extname', { path: 'archive.tar.gz' });
  await add('traversal', 'plugin:path|resolve_directory', { directory: 14, path: 'a/../b' });
  facts($('path-facts'), entries);
}

function drawSwatch(rgba, width, height) {
  const ctx = $('swatch').getContext('2d');
  const data = new ImageData(new Uint8ClampedArray(rgba), width, height);
  const off = new OffscreenCanvas(width, height);
  off.getContext('2d').putImageData(data, 0, 0);
  ctx.imageSmoothingEnabled = false;
  ctx.clearRect(0, 0, 64, 64);
  ctx.drawImage(off, 0, 0, 64, 64);
}

function gradientPixels(n) {
  const px = [];
  for (let y = 0; y < n; y++) {
    for (let x = 0; x < n; x++) px.push(40 + x * 12, 90 + y * 10, 200, 255);
  }
  return px;
}

let iconRid = null;
async function showImage() {
  const rid = await invoke('plugin:image|new', { rgba: gradientPixels(16), width: 16, height: 16 });
  const [dims, bytes] = await Promise.all([
    invoke('plugin:image|size', { rid }),
    invoke('plugin:image|rgba', { rid }),
  ]);
  drawSwatch(bytes, dims.width, dims.height);
  iconRid = rid;
  let decode;
  try {
    await invoke('plugin:image|from_bytes', { bytes: [137, 80, 78, 71] });
  } catch (e) {
    decode = e;
  }
  $('image-facts').textContent = `rid ${rid}: ${size(dims)}, ${bytes.length} bytes. from_bytes: ${decode}`;
}

async function showRefusals() {
  const tries = [
    ['plugin:window|close', {}],
    ['plugin:fs|read', {}],
    ['plugin:tray|new', {}],
    ['plugin:app|register_listener', {}],
    ['greet', {}],
    ['plugin:resources|close', {}],
  ];
  const items = [];
  for (const [cmd, args] of tries) {
    const li = document.createElement('li');
    try {
      await invoke(cmd, args);
      li.textContent = `${cmd}: allowed?!`;
    } catch (e) {
      li.innerHTML = `<code></code> <span></span>`;
      li.querySelector('code').textContent = cmd;
      li.querySelector('span').textContent = e;
    }
    items.push(li);
  }
  $('refusals').replaceChildren(...items);
}

const onMenuClick = channel((id) => log(`menu item chosen: ${id}`, 'menu'));

async function installMenu() {
  const [rid] = await invoke('plugin:menu|new', {
    kind: 'Menu',
    handler: onMenuClick,
    options: {
      items: [
        {
          text: '&Demo',
          items: [
            { id: 'hello', text: 'Say hello', accelerator: 'CmdOrCtrl+Shift+H', handler: onMenuClick },
            { id: 'dark', text: 'Dark mode', checked: false, handler: onMenuClick },
            {
              id: 'icon',
              text: 'With an icon',
              icon: iconRid ?? 'Info',
              handler: onMenuClick,
            },
            { item: 'Separator' },
            { item: 'Quit' },
          ],
        },
        { text: 'Edit', items: [{ item: 'Copy' }, { item: 'Paste' }, { item: 'SelectAll' }] },
        { text: 'Window', id: '__ZELVAR_WINDOW_MENU__', items: [{ item: 'Minimize' }, { item: 'CloseWindow' }] },
      ],
    },
  });
  const replaced = await invoke('plugin:menu|set_as_app_menu', { rid });
  log(`app menu installed (replaced ${replaced ? replaced[1] : 'nothing'})`, 'menu');
  await describeMenu(rid);
}

async function describeMenu(rid) {
  const items = await invoke('plugin:menu|items', { rid, kind: 'Menu' });
  const chips = [];
  for (const [subRid, id, kind] of items) {
    const text = await invoke('plugin:menu|text', { rid: subRid, kind });
    const li = document.createElement('li');
    li.textContent = `${text} (${kind} ${id})`;
    chips.push(li);
  }
  $('menu-state').replaceChildren(...chips);
}

async function restoreMenu() {
  const [rid] = await invoke('plugin:menu|create_default');
  await invoke('plugin:menu|set_as_app_menu', { rid });
  log('default menu restored', 'menu');
  await describeMenu(rid);
}

let contextMenu = null;
async function popupContextMenu(event) {
  event.preventDefault();
  if (!contextMenu) {
    [contextMenu] = await invoke('plugin:menu|new', {
      kind: 'Menu',
      handler: onMenuClick,
      options: {
        items: [
          { id: 'ctx-refresh', text: 'Refresh facts', handler: onMenuClick },
          { id: 'ctx-check', text: 'A check item', checked: true, handler: onMenuClick },
          { item: 'Separator' },
          { item: 'Copy' },
        ],
      },
    });
  }
  const scale = await invoke('plugin:window|scale_factor');
  await invoke('plugin:menu|popup', {
    rid: contextMenu,
    kind: 'Menu',
    at: { Physical: { x: Math.round(event.clientX * scale), y: Math.round(event.clientY * scale) } },
  });
}

async function main() {
  if (!inShell) {
    document.body.classList.add('outside');
    log('This page is meant to run inside the Zelvar shell.', 'error');
    return;
  }
  const guard = (p, what) => p.catch((e) => log(`${what} failed: ${e}`, 'error'));
  await Promise.all([
    guard(showIdentity(), 'identity'),
    guard(refreshWindow(), 'window'),
    guard(refreshMonitors(), 'monitors'),
    guard(showPaths(), 'paths'),
    guard(showImage(), 'image'),
    guard(showRefusals(), 'refusals'),
  ]);

  const live = ['resize', 'move', 'focus', 'blur', 'scale-change', 'theme-changed'];
  for (const suffix of live) {
    await listen(`zelvar://${suffix}`, (e) => {
      log(`${e.event} ${e.payload === null ? '' : JSON.stringify(e.payload)}`);
      guard(refreshWindow(), 'window');
      if (suffix === 'move' || suffix === 'scale-change') guard(refreshMonitors(), 'monitors');
    }, { kind: 'Window', label: 'main' });
  }
  for (const suffix of ['drag-enter', 'drag-drop', 'drag-leave']) {
    await listen(`zelvar://${suffix}`, (e) => log(`${e.event} ${JSON.stringify(e.payload)}`), {
      kind: 'AnyLabel',
      label: 'main',
    });
  }
  await listen('demo://ping', (e) => log(`page event ${e.event}: ${JSON.stringify(e.payload)}`));
  await invoke('plugin:event|emit', { event: 'demo://ping', payload: { from: 'the demo page' } });

  $('toggle-maximize').addEventListener('click', () =>
    guard(invoke('plugin:window|internal_toggle_maximize'), 'toggle'));
  $('install-menu').addEventListener('click', () => guard(installMenu(), 'menu'));
  $('restore-menu').addEventListener('click', () => guard(restoreMenu(), 'menu'));
  window.addEventListener('contextmenu', (e) => guard(popupContextMenu(e), 'popup'));
  setInterval(() => guard(refreshMonitors(), 'monitors'), 2000);
  document.body.dataset.ready = 'true';
  log('bridge ready', 'ok');
}

main();
