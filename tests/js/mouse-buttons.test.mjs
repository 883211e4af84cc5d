// The extra-mouse-button replay script, run in a small fake page: the DOM event it builds, the
// element it lands on, and the history step after an uncancelled release.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const SOURCE = readFileSync(
  join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'src', 'bridge', 'js', 'mouse-buttons.js'),
  'utf8');

function fakePage({ cancel = false, hit = true } = {}) {
  const history = [];
  const dispatched = [];
  const target = {
    name: 'hit',
    dispatchEvent(event) {
      dispatched.push({ target: 'hit', event });
      if (cancel) event.preventDefault();
      return !event.defaultPrevented;
    },
  };
  const body = {
    dispatchEvent(event) {
      dispatched.push({ target: 'body', event });
      return !event.defaultPrevented;
    },
  };
  class MouseEvent {
    constructor(type, init) {
      this.type = type;
      Object.assign(this, init);
      this.defaultPrevented = false;
      // A real event derives these from layout; give them values the script must replace.
      this.x = -1; this.y = -1; this.pageX = -1; this.pageY = -1; this.layerX = -1; this.layerY = -1;
    }
    preventDefault() { if (this.cancelable) this.defaultPrevented = true; }
  }
  const points = [];
  const window = {
    history: { back: () => history.push('back'), forward: () => history.push('forward') },
  };
  const context = vm.createContext({
    MouseEvent,
    window,
    document: {
      body,
      elementFromPoint: (x, y) => { points.push([x, y]); return hit ? target : null; },
    },
  });
  const run = (init) => vm.runInContext(`(${SOURCE})(${JSON.stringify(init)})`, context);
  return { run, history, dispatched, points, window };
}

const base = {
  button: 3, buttons: 0, detail: 1, x: 0, y: 12.5, screenX: 100, screenY: 240.5,
  ctrlKey: false, metaKey: true, shiftKey: false, altKey: true,
};

test('the event carries the pointer position in every coordinate and the given values', () => {
  const page = fakePage();
  page.run({ ...base, type: 'mousedown' });
  assert.deepEqual(page.points, [[0, 12.5]]);
  assert.equal(page.dispatched.length, 1);
  const { target, event } = page.dispatched[0];
  assert.equal(target, 'hit');
  assert.equal(event.type, 'mousedown');
  for (const name of ['x', 'clientX', 'pageX', 'layerX']) assert.equal(event[name], 0, name);
  for (const name of ['y', 'clientY', 'pageY', 'layerY']) assert.equal(event[name], 12.5, name);
  assert.equal(event.screenX, 100);
  assert.equal(event.screenY, 240.5);
  assert.equal(event.button, 3);
  assert.equal(event.buttons, 0);
  assert.equal(event.detail, 1);
  assert.equal(event.metaKey, true);
  assert.equal(event.altKey, true);
  assert.equal(event.ctrlKey, false);
  assert.equal(event.bubbles, true);
  assert.equal(event.composed, true);
  assert.equal(event.cancelable, true);
  assert.equal(event.view, page.window);
});

test('history moves only after an uncancelled release', () => {
  const cases = [
    { type: 'mouseup', button: 3, cancel: false, history: ['back'] },
    { type: 'mouseup', button: 4, cancel: false, history: ['forward'] },
    { type: 'mouseup', button: 3, cancel: true, history: [] },
    { type: 'mousedown', button: 3, cancel: false, history: [] },
    { type: 'mousedown', button: 4, cancel: false, history: [] },
  ];
  for (const c of cases) {
    const page = fakePage({ cancel: c.cancel });
    page.run({ ...base, type: c.type, button: c.button });
    assert.deepEqual(page.history, c.history, JSON.stringify(c));
  }
});

test('with no element under the pointer the event goes to the body', () => {
  const page = fakePage({ hit: false });
  page.run({ ...base, type: 'mouseup', button: 4 });
  assert.equal(page.dispatched[0].target, 'body');
  assert.deepEqual(page.history, ['forward']);
});
