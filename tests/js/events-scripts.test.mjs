import assert from 'node:assert/strict';
import { test } from 'node:test';

import { createPage, source } from './page-harness.mjs';

const REGISTRY = '__internal_unstable_listeners_object_id__';
const DISPATCHER = '__internal_unstable_listeners_function_id__';

// Rendered as the native side renders them: the template expression, then the call.
const trim = (text) => text.replace(/\s+$/, '');
const listenScript = (event, id, target, handlerId) =>
  trim(source('event-listen')) +
  `(${JSON.stringify(REGISTRY)}, ${JSON.stringify(event)}, ${id}, ` +
  `{target: ${JSON.stringify(target)}, handlerId: ${handlerId}})`;
const deliveryScript = (event, payloadJson, ids) =>
  trim(source('event-delivery')) +
  `('${DISPATCHER}', {event: '${event}', payload: ${payloadJson}}, [${ids.join(',')}])`;

test('the registry and its event entries are fixed, prototype-free objects; records stay configurable', () => {
  const page = createPage();
  page.run(listenScript('zelvar://resize', 3, { kind: 'Any' }, 11));
  page.run(listenScript('zelvar://resize', 4, { kind: 'Window', label: 'main' }, 12));

  const registry = Object.getOwnPropertyDescriptor(page.context, REGISTRY);
  assert.equal(registry.writable, false);
  assert.equal(Object.getPrototypeOf(registry.value), null);
  const entry = Object.getOwnPropertyDescriptor(registry.value, 'zelvar://resize');
  assert.equal(entry.writable, false);
  assert.equal(Object.getPrototypeOf(entry.value), null);
  const record = Object.getOwnPropertyDescriptor(entry.value, '4');
  assert.equal(record.configurable, true);
  assert.deepEqual(page.json(`${REGISTRY}['zelvar://resize'][4]`), {
    target: { kind: 'Window', label: 'main' },
    handlerId: 12,
  });

  // The page cannot replace the registry it was given.
  page.run(`${REGISTRY} = {}`);
  assert.equal(page.json(`${REGISTRY}['zelvar://resize'][3].handlerId`), 11);
});

test('a delivery calls the listeners named, in order, each seeing its own id', () => {
  const page = createPage();
  page.run('window.seen = []');
  const a = page.run('__ZELVAR_INTERNALS__.transformCallback((e) => seen.push(["a", e.id, e.event, e.payload]))');
  const b = page.run('__ZELVAR_INTERNALS__.transformCallback((e) => seen.push(["b", e.id, e.payload.n]))');
  page.run(listenScript('x/y', 0, { kind: 'Any' }, a));
  page.run(listenScript('x/y', 1, { kind: 'App' }, b));

  page.run(deliveryScript('x/y', '{"n":1}', [1, 0, 99]));
  assert.deepEqual(page.json('seen'), [['b', 1, 1], ['a', 0, 'x/y', { n: 1 }]]);

  // An id the page never recorded (a stale listener after a reload) is skipped quietly.
  page.run('seen.length = 0');
  page.run(deliveryScript('x/y', 'null', [7]));
  assert.deepEqual(page.json('seen'), []);
  assert.equal(page.warnings.length, 0);
});

test('after unregisterListener the record stays but its callback is gone', () => {
  const page = createPage();
  const handler = page.run('__ZELVAR_INTERNALS__.transformCallback(() => {})');
  page.run(listenScript('e', 5, { kind: 'Any' }, handler));
  page.run('__ZELVAR_EVENT_INTERNALS__.unregisterListener("e", 5)');
  assert.equal(page.json(`${REGISTRY}.e[5].handlerId`), handler);
  page.run(deliveryScript('e', 'null', [5]));
  assert.equal(page.warnings.length, 1, 'the missing callback only warns');
});

test('a document without the dispatcher ignores deliveries', () => {
  const page = createPage({ scripts: [] });
  assert.doesNotThrow(() => page.run(deliveryScript('e', '{"a":[1,2]}', [0])));
  assert.doesNotThrow(() => page.run(listenScript('e', 0, { kind: 'Any' }, 1)));
});
