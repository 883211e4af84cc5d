import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  createPage, coreScript, invocationScript, patternScript, reply, settle, source,
} from './page-harness.mjs';

test('callback ids come from the random source; a reused id replaces the registration', () => {
  const page = createPage();
  page.randomValues = [7, 7];
  page.run('window.seen = []');
  assert.equal(page.run('__ZELVAR_INTERNALS__.transformCallback((d) => seen.push(["first", d]))'), 7);
  assert.equal(page.run('__ZELVAR_INTERNALS__.transformCallback((d) => seen.push(["second", d]))'), 7);
  page.run('__ZELVAR_INTERNALS__.runCallback(7, 1)');
  assert.deepEqual(page.json('seen'), [['second', 1]]);
});

test('a one-shot callback runs once and is gone; a lasting one stays', () => {
  const page = createPage();
  page.randomValues = [10, 11];
  page.run(`window.calls = [];
    __ZELVAR_INTERNALS__.transformCallback((d) => calls.push(['once', d, __ZELVAR_INTERNALS__.callbacks.has(10)]), true);
    __ZELVAR_INTERNALS__.transformCallback((d) => calls.push(['kept', d]));
    for (const id of [10, 10, 11, 11]) __ZELVAR_INTERNALS__.runCallback(id, id);`);
  // The one-shot registration is already removed while its callback runs.
  assert.deepEqual(page.json('calls'), [['once', 10, false], ['kept', 11], ['kept', 11]]);
  assert.equal(page.warnings.length, 1);
  assert.deepEqual(page.json('[...__ZELVAR_INTERNALS__.callbacks.keys()]'), [11]);
  page.run('__ZELVAR_INTERNALS__.unregisterCallback(11); __ZELVAR_INTERNALS__.unregisterCallback(12345)');
  assert.equal(page.internals().callbacks.size, 0);
});

test('runCallback for an unknown id only warns, naming the id', () => {
  const page = createPage();
  assert.equal(page.run('__ZELVAR_INTERNALS__.runCallback(4242, {})'), undefined);
  assert.equal(page.warnings.length, 1);
  assert.match(String(page.warnings[0][0]), /4242/);
  assert.match(String(page.warnings[0][0]), /reload/);
});

test('settling a call removes both of its ids; a second reply only warns', async () => {
  for (const word of ['ok', 'error']) {
    const page = createPage();
    page.randomValues = [100, 200];
    page.respond = () => Promise.resolve(reply({ word, body: '"v"' }));
    const call = page.run("__ZELVAR_INTERNALS__.invoke('plugin:a|b')");
    await call.then(() => {}, () => {});
    assert.equal(page.internals().callbacks.size, 0, word);
    page.run('__ZELVAR_INTERNALS__.runCallback(100, 1); __ZELVAR_INTERNALS__.runCallback(200, 1)');
    assert.equal(page.warnings.length, 2, word);
  }
});

test('calls made before the dispatch hop exists wait and then go out in order', async () => {
  const page = createPage({
    scripts: [source('message-channel'), source('presence'), invocationScript(), patternScript(), coreScript()],
  });
  page.run("__ZELVAR_INTERNALS__.invoke('plugin:a|first'); __ZELVAR_INTERNALS__.invoke('plugin:a|second')");
  assert.equal(page.timers.length, 1, 'one wait for all queued calls');
  assert.equal(page.timers[0].ms, 50);
  page.advance(200);
  await settle();
  assert.equal(page.fetches.length, 0);

  page.run(source('dispatch'));
  page.advance(49);
  await settle();
  assert.equal(page.fetches.length, 0);
  page.advance(1);
  await settle();
  assert.deepEqual(page.fetches.map((f) => f.url),
    ['ipc://localhost/plugin%3Aa%7Cfirst', 'ipc://localhost/plugin%3Aa%7Csecond']);
  assert.ok(page.timers[0].cleared);

  page.run("__ZELVAR_INTERNALS__.invoke('plugin:a|third')");
  await settle();
  assert.equal(page.fetches.length, 3, 'no wait once the hop exists');
  assert.equal(page.timers.length, 1);
});

test('convertFileSrc builds loopback URLs with the path as one encoded component', () => {
  const page = createPage();
  const cases = [
    ["'a b/c'", 'asset://localhost/a%20b%2Fc'],
    ["'plugin:event|listen', 'ipc'", 'ipc://localhost/plugin%3Aevent%7Clisten'],
    ["'/tmp/x?y#z', 'asset'", 'asset://localhost/%2Ftmp%2Fx%3Fy%23z'],
    ["'é', 'custom'", 'custom://localhost/%C3%A9'],
  ];
  for (const [args, expected] of cases) {
    assert.equal(page.run(`__ZELVAR_INTERNALS__.convertFileSrc(${args})`), expected, args);
  }
});

function installListeners(page, registry) {
  page.run(`window.__internal_unstable_listeners_object_id__ = Object.create(null);
    for (const [event, listeners] of Object.entries(${JSON.stringify(registry)})) {
      const entry = Object.create(null);
      for (const [id, handlerId] of Object.entries(listeners)) {
        entry[id] = { target: { kind: 'Any' }, handlerId };
      }
      __internal_unstable_listeners_object_id__[event] = entry;
    }`);
}

test('the event dispatcher hands one shared event object to each named listener in order', () => {
  const page = createPage();
  page.randomValues = [501, 502, 503];
  page.run(`window.got = [];
    for (const name of ['a', 'b', 'c']) {
      __ZELVAR_INTERNALS__.transformCallback((e) => got.push([name, e.id, e]));
    }`);
  installListeners(page, { 'zelvar://resize': { 1: 501, 2: 502, 3: 503 } });
  page.run(`window.__internal_unstable_listeners_function_id__(
      { event: 'zelvar://resize', payload: { width: 1 } }, [3, 9, 1])`);
  assert.deepEqual(page.json('got.map(([name, id]) => [name, id])'), [['c', 3], ['a', 1]]);
  assert.ok(page.run('got[0][2] === got[1][2]'), 'the same object reaches every listener');
  assert.deepEqual(page.json('got[0][2]'), { event: 'zelvar://resize', payload: { width: 1 }, id: 1 });

  // Unknown events and a page without any registry call nothing.
  page.run(`window.__internal_unstable_listeners_function_id__({ event: 'other' }, [1])`);
  assert.equal(page.json('got.length'), 2);
  const bare = createPage();
  bare.run(`window.__internal_unstable_listeners_function_id__({ event: 'x' }, [1])`);
  assert.equal(bare.warnings.length, 0);
});

test('unregisterListener drops the callback and keeps the listener record', () => {
  const page = createPage();
  page.randomValues = [601, 602];
  page.run(`__ZELVAR_INTERNALS__.transformCallback(() => {});
    __ZELVAR_INTERNALS__.transformCallback(() => {});`);
  installListeners(page, { ev: { 5: 601, 6: 602 } });
  page.run("__ZELVAR_EVENT_INTERNALS__.unregisterListener('ev', 5)");
  assert.deepEqual(page.json('[...__ZELVAR_INTERNALS__.callbacks.keys()]'), [602]);
  assert.equal(page.json('__internal_unstable_listeners_object_id__.ev[5].handlerId'), 601);
  // Unknown events and ids change nothing.
  page.run("__ZELVAR_EVENT_INTERNALS__.unregisterListener('nope', 6)");
  page.run("__ZELVAR_EVENT_INTERNALS__.unregisterListener('ev', 77)");
  assert.deepEqual(page.json('[...__ZELVAR_INTERNALS__.callbacks.keys()]'), [602]);
  const bare = createPage();
  bare.run("__ZELVAR_EVENT_INTERNALS__.unregisterListener('ev', 5)");
});
