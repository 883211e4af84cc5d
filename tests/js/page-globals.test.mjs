import assert from 'node:assert/strict';
import { test } from 'node:test';

import { TEST_INVOKE_KEY, createPage, pageScripts, settle } from './page-harness.mjs';

const LOCKED = { writable: false, enumerable: false, configurable: false };

function attributes(owner, name) {
  const d = Object.getOwnPropertyDescriptor(owner, name);
  assert.ok(d, `missing property ${name}`);
  return { writable: d.writable, enumerable: d.enumerable, configurable: d.configurable };
}

test('every bridge member and global has the fixed property attributes', () => {
  const page = createPage();
  const w = page.context;
  const internals = page.internals();
  const cases = [
    [w, 'ipc', LOCKED],
    [w, 'isZelvar', LOCKED],
    [w, '__ZELVAR_INTERNALS__', LOCKED],
    [w, '__ZELVAR_EVENT_INTERNALS__', LOCKED],
    [w, '__internal_unstable_listeners_function_id__', LOCKED],
    [internals, 'plugins', { writable: true, enumerable: true, configurable: true }],
    [internals.plugins, 'path', LOCKED],
    [internals, 'postMessage', LOCKED],
    [internals, 'metadata', LOCKED],
    [internals, '__ZELVAR_PATTERN__', LOCKED],
    [internals, 'ipc', LOCKED],
    [internals, 'convertFileSrc', LOCKED],
    [internals, 'transformCallback', LOCKED],
    [internals, 'unregisterCallback', LOCKED],
    [internals, 'runCallback', LOCKED],
    [internals, 'callbacks', LOCKED],
    [internals, 'invoke', LOCKED],
  ];
  for (const [owner, name, expected] of cases) {
    assert.deepEqual(attributes(owner, name), expected, name);
  }
  assert.equal(w.isZelvar, true);
  assert.ok(Object.isFrozen(w.ipc));
  assert.deepEqual(Object.keys(w.ipc), ['postMessage']);
  assert.ok(Object.isFrozen(internals.ipc));
  assert.equal(typeof internals.ipc, 'function');
  assert.ok(page.run('__ZELVAR_INTERNALS__.callbacks instanceof Map'));
  assert.equal(typeof w.__ZELVAR_EVENT_INTERNALS__.unregisterListener, 'function');
  // Locked members stay put when the page tries to overwrite them.
  page.run('__ZELVAR_INTERNALS__.invoke = null; window.isZelvar = false; window.ipc = null');
  assert.equal(typeof internals.invoke, 'function');
  assert.equal(w.isZelvar, true);
  assert.equal(typeof w.ipc.postMessage, 'function');
});

test('the pattern member is deeply frozen and names the plain pattern', () => {
  const page = createPage();
  const pattern = page.internals().__ZELVAR_PATTERN__;
  assert.deepEqual(page.json('__ZELVAR_INTERNALS__.__ZELVAR_PATTERN__'), { pattern: 'brownfield' });
  assert.ok(Object.isFrozen(pattern));
  page.run("'use strict'; try { __ZELVAR_INTERNALS__.__ZELVAR_PATTERN__.pattern = 'x'; } catch (e) {}");
  assert.equal(pattern.pattern, 'brownfield');
});

test('path family values and metadata labels', () => {
  const page = createPage();
  assert.deepEqual(page.json('__ZELVAR_INTERNALS__.plugins.path'), { sep: '/', delimiter: ':' });
  assert.deepEqual(page.json('__ZELVAR_INTERNALS__.metadata'), {
    currentWindow: { label: 'main' },
    currentWebview: { label: 'main' },
  });
});

test('an internals object placed earlier is extended, not replaced', () => {
  const page = createPage({
    before: (p) => p.run('window.__ZELVAR_INTERNALS__ = { plugins: { mine: 1 }, own: 2 }; ' +
                         'window.earlier = window.__ZELVAR_INTERNALS__;'),
  });
  const w = page.context;
  assert.equal(w.__ZELVAR_INTERNALS__, w.earlier);
  assert.equal(w.__ZELVAR_INTERNALS__.own, 2);
  assert.equal(w.__ZELVAR_INTERNALS__.plugins.mine, 1);
  assert.equal(w.__ZELVAR_INTERNALS__.plugins.path.sep, '/');
  assert.equal(typeof w.__ZELVAR_INTERNALS__.invoke, 'function');
  assert.deepEqual(attributes(w, '__ZELVAR_INTERNALS__'), LOCKED);
});

test('an earlier internals object without plugins still gets the path family', () => {
  const page = createPage({ before: (p) => p.run('window.__ZELVAR_INTERNALS__ = {}') });
  assert.deepEqual(page.json('__ZELVAR_INTERNALS__.plugins.path'), { sep: '/', delimiter: ':' });
});

test('the prototype freeze part runs only when enabled', () => {
  const frozen = createPage({ scripts: pageScripts({ freezePrototype: true }) });
  assert.ok(frozen.run('Object.isFrozen(Object.prototype)'));
  const open = createPage();
  assert.ok(!open.run('Object.isFrozen(Object.prototype)'));
});

test('the message channel accepts only strings and hands them to the web view handler', () => {
  const page = createPage();
  page.run("ipc.postMessage('hello')");
  assert.deepEqual(page.posted, ['hello']);
  for (const bad of ['42', '{}', 'null', 'undefined', "new String('x')"]) {
    assert.throws(() => page.run(`ipc.postMessage(${bad})`), /only a string/, bad);
  }
  assert.deepEqual(page.posted, ['hello']);
});

function reachableFunctions(root, seen = new Set(), out = []) {
  if (root === null || (typeof root !== 'object' && typeof root !== 'function') || seen.has(root)) {
    return out;
  }
  seen.add(root);
  if (typeof root === 'function') out.push(root);
  for (const key of Reflect.ownKeys(root)) {
    const d = Object.getOwnPropertyDescriptor(root, key);
    for (const value of [d.value, d.get, d.set]) reachableFunctions(value, seen, out);
  }
  return out;
}

function reachableStrings(root, seen = new Set(), out = []) {
  if (typeof root === 'string') {
    out.push(root);
    return out;
  }
  if (root === null || (typeof root !== 'object' && typeof root !== 'function') || seen.has(root)) {
    return out;
  }
  seen.add(root);
  for (const key of Reflect.ownKeys(root)) {
    const d = Object.getOwnPropertyDescriptor(root, key);
    reachableStrings(d.value, seen, out);
  }
  return out;
}

test('the invoke key is used on the wire but unreachable from the page', async () => {
  const page = createPage();
  const w = page.context;
  page.run("__ZELVAR_INTERNALS__.invoke('plugin:app|version')");
  await settle();
  assert.equal(page.fetches[0].headers.get('Zelvar-Invoke-Key'), TEST_INVOKE_KEY);

  const roots = [
    w.__ZELVAR_INTERNALS__,
    w.ipc,
    w.__ZELVAR_EVENT_INTERNALS__,
    w.__internal_unstable_listeners_function_id__,
    w.print,
  ];
  const functions = roots.flatMap((root) => reachableFunctions(root));
  assert.ok(functions.length >= 10);
  for (const fn of functions) {
    const text = Function.prototype.toString.call(fn);
    assert.ok(!text.includes(TEST_INVOKE_KEY), `source of ${fn.name} holds the key`);
    assert.ok(!text.includes('JSON.parse('), `source of ${fn.name} holds a template value`);
  }
  for (const root of roots) {
    for (const text of reachableStrings(root)) assert.ok(!text.includes(TEST_INVOKE_KEY));
  }
  // Callback wrappers of pending calls are reachable too, through the registry.
  for (const wrapper of w.__ZELVAR_INTERNALS__.callbacks.values()) {
    assert.ok(!Function.prototype.toString.call(wrapper).includes(TEST_INVOKE_KEY));
  }
});
