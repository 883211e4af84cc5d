import assert from 'node:assert/strict';
import { test } from 'node:test';

import { createPage, element, reply, settle } from './page-harness.mjs';

const ATTRIBUTE = 'data-zelvar-drag-region';

function windowPage() {
  const page = createPage();
  page.respond = () => Promise.resolve(reply({ word: 'ok', body: 'null' }));
  return page;
}

async function invokedCommands(page) {
  await settle();
  return page.fetches.map((f) => decodeURIComponent(new URL(f.url).pathname.slice(1)));
}

test('mouse-downs on drag regions start dragging or wait for the release', async () => {
  const region = element({ [ATTRIBUTE]: '' });
  const cases = [
    { name: 'single press on a region', target: region, init: { detail: 1 },
      commands: ['plugin:window|start_dragging'], handled: true },
    { name: 'region with any other value', target: element({ [ATTRIBUTE]: 'true' }), init: { detail: 1 },
      commands: ['plugin:window|start_dragging'], handled: true },
    { name: 'attribute "false"', target: element({ [ATTRIBUTE]: 'false' }), init: { detail: 1 },
      commands: [], handled: false },
    { name: 'child without the attribute', target: element({}, region), init: { detail: 1 },
      commands: [], handled: false },
    { name: 'right button', target: region, init: { button: 2, detail: 1 }, commands: [], handled: false },
    { name: 'triple click', target: region, init: { detail: 3 }, commands: [], handled: false },
    { name: 'second press of a double click', target: region, init: { detail: 2 }, commands: [],
      handled: false },
  ];
  for (const c of cases) {
    const page = windowPage();
    const event = page.document.dispatch('mousedown', { target: c.target, ...c.init });
    assert.deepEqual(await invokedCommands(page), c.commands, c.name);
    assert.equal(event.defaultPrevented, c.handled, c.name);
    assert.equal(event.propagationStopped, c.handled, c.name);
  }
});

test('a double click toggles maximisation only when the pointer did not move', async () => {
  const region = element({ [ATTRIBUTE]: 'yes' });
  const cases = [
    { name: 'still pointer', up: { clientX: 10, clientY: 20 }, toggles: true },
    { name: 'moved horizontally', up: { clientX: 11, clientY: 20 }, toggles: false },
    { name: 'moved vertically', up: { clientX: 10, clientY: 19 }, toggles: false },
    { name: 'released outside a region', up: { clientX: 10, clientY: 20, target: element({}) }, toggles: false },
    { name: 'released on a "false" region', up: { clientX: 10, clientY: 20,
      target: element({ [ATTRIBUTE]: 'false' }) }, toggles: false },
  ];
  for (const c of cases) {
    const page = windowPage();
    page.document.dispatch('mousedown', { target: region, detail: 1, clientX: 10, clientY: 20 });
    page.document.dispatch('mouseup', { target: region, detail: 1, clientX: 10, clientY: 20 });
    page.document.dispatch('mousedown', { target: region, detail: 2, clientX: 10, clientY: 20 });
    page.document.dispatch('mouseup', { target: region, detail: 2, ...c.up });
    const expected = ['plugin:window|start_dragging'];
    if (c.toggles) expected.push('plugin:window|internal_toggle_maximize');
    assert.deepEqual(await invokedCommands(page), expected, c.name);
  }
});

test('a double-click release without a recorded press does not toggle', async () => {
  const page = windowPage();
  const region = element({ [ATTRIBUTE]: '' });
  page.document.dispatch('mousedown', { target: region, detail: 2, clientX: 1, clientY: 1 });
  page.document.dispatch('mouseup', { target: region, detail: 2, clientX: 1, clientY: 1 });
  // The second press of the next double click lands outside any region.
  page.document.dispatch('mousedown', { target: element({}), detail: 2, clientX: 1, clientY: 1 });
  page.document.dispatch('mouseup', { target: region, detail: 2, clientX: 1, clientY: 1 });
  assert.deepEqual(await invokedCommands(page), ['plugin:window|internal_toggle_maximize']);
});

test('print asks the web view to print and returns the call', async () => {
  const page = createPage();
  page.respond = () => Promise.resolve(reply({ word: 'error', body: '"Command plugin:webview|print not allowed by ACL"' }));
  const result = page.run('print()');
  await assert.rejects(result, (value) => value === 'Command plugin:webview|print not allowed by ACL');
  assert.deepEqual(page.fetches.map((f) => f.url), ['ipc://localhost/plugin%3Awebview%7Cprint']);
  assert.equal(page.fetches[0].body, '{}');
});
