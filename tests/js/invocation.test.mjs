import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  CHANNEL_FETCH_COMMAND, TEST_INVOKE_KEY, createPage, pageScripts, reply, settle,
} from './page-harness.mjs';

function bytesOf(body) {
  if (body instanceof ArrayBuffer || (body && body.constructor && body.constructor.name === 'ArrayBuffer')) {
    return Array.from(new Uint8Array(body));
  }
  assert.ok(ArrayBuffer.isView(body), 'body is raw bytes');
  return Array.from(new Uint8Array(body.buffer, body.byteOffset, body.byteLength));
}

test('a call without payload goes by the custom scheme as an empty JSON object', async () => {
  const page = createPage();
  page.run("window.pending = __ZELVAR_INTERNALS__.invoke('plugin:app|version')");
  await settle();
  assert.equal(page.fetches.length, 1);
  const request = page.fetches[0];
  assert.equal(request.url, 'ipc://localhost/plugin%3Aapp%7Cversion');
  assert.equal(request.method, 'POST');
  assert.equal(request.body, '{}');
  assert.equal(request.headers.get('Content-Type'), 'application/json');
  assert.equal(request.headers.get('Zelvar-Invoke-Key'), TEST_INVOKE_KEY);
  const ids = [...page.internals().callbacks.keys()].map(String);
  assert.deepEqual([request.headers.get('Zelvar-Callback'), request.headers.get('Zelvar-Error')], ids);
  assert.equal(page.posted.length, 0);
});

test('the payload decides between raw bytes and JSON', async () => {
  const cases = [
    ['[1, 2, 255]', 'application/octet-stream', [1, 2, 255]],
    ['new Uint8Array([4, 5]).buffer', 'application/octet-stream', [4, 5]],
    ['new Uint8Array([6, 7, 8]).subarray(1)', 'application/octet-stream', [7, 8]],
    ['new Uint16Array([258])', 'application/octet-stream', [2, 1]],
    ['new DataView(new Uint8Array([9]).buffer)', 'application/octet-stream', [9]],
    ['{ a: 1 }', 'application/json', '{"a":1}'],
    ['null', 'application/json', 'null'],
    ["'text'", 'application/json', '"text"'],
    ['7', 'application/json', '7'],
  ];
  for (const [payload, contentType, expected] of cases) {
    const page = createPage();
    page.run(`__ZELVAR_INTERNALS__.invoke('plugin:x|y', ${payload})`);
    await settle();
    const request = page.fetches[0];
    assert.equal(request.headers.get('Content-Type'), contentType, payload);
    if (typeof expected === 'string') {
      assert.equal(request.body, expected, payload);
    } else {
      assert.deepEqual(bytesOf(request.body), expected, payload);
    }
  }
});

test('nested values are converted for JSON the way the native side reads them', async () => {
  const page = createPage();
  page.run(`__ZELVAR_INTERNALS__.invoke('plugin:x|y', {
    map: new Map([['a', 1], ['b', new Map([['c', true]])]]),
    bytes: new Uint8Array([1, 2]),
    buffer: new Uint8Array([3, 4]).buffer,
    hooked: { __ZELVAR_TO_IPC__() { return 'own form'; }, hidden: 1 },
    notAHook: { __ZELVAR_TO_IPC__: 5 },
    list: [new Uint8Array([9])],
    date: new Date(0),
    skipped: undefined,
  })`);
  await settle();
  assert.deepEqual(JSON.parse(page.fetches[0].body), {
    map: { a: 1, b: { c: true } },
    bytes: [1, 2],
    buffer: [3, 4],
    hooked: 'own form',
    notAHook: { __ZELVAR_TO_IPC__: 5 },
    list: [[9]],
    date: '1970-01-01T00:00:00.000Z',
  });
});

test('call headers travel with the bridge headers, which the page cannot override', async () => {
  const page = createPage();
  page.run(`__ZELVAR_INTERNALS__.invoke('${CHANNEL_FETCH_COMMAND}', null,
      { headers: { 'Zelvar-Channel-Id': '12', 'zelvar-INVOKE-key': 'forged',
                   'content-type': 'text/html', 'Zelvar-Callback': '7' } })`);
  await settle();
  const request = page.fetches[0];
  assert.equal(request.url, 'ipc://localhost/plugin%3A__ZELVAR_CHANNEL__%7Cfetch');
  assert.equal(request.headers.get('Zelvar-Channel-Id'), '12');
  assert.equal(request.headers.get('Zelvar-Invoke-Key'), TEST_INVOKE_KEY);
  assert.equal(request.headers.get('Content-Type'), 'application/json');
  assert.notEqual(request.headers.get('Zelvar-Callback'), '7');
  assert.equal(request.body, 'null');
});

test('replies settle the call by the response word and are read by content type', async () => {
  const cases = [
    { word: 'ok', contentType: 'application/json', body: '{"a":[1]}', expect: 'resolve', value: { a: [1] } },
    { word: 'error', contentType: 'application/json', body: '"boom"', expect: 'reject', value: 'boom' },
    { word: 'ok', contentType: 'text/plain', body: 'plain', expect: 'resolve', value: 'plain' },
    { word: 'ok', contentType: 'application/json, text/plain', body: '3', expect: 'resolve', value: 3 },
    { word: 'OK', contentType: 'application/json', body: '1', expect: 'reject', value: 1 },
    { status: 405, contentType: 'text/plain', body: 'only POST and OPTIONS are allowed', expect: 'reject',
      value: 'only POST and OPTIONS are allowed' },
    { status: 500, contentType: 'text/plain', body: 'failed to acquire webview reference', expect: 'reject',
      value: 'failed to acquire webview reference' },
    { word: 'ok', contentType: 'application/octet-stream', body: new Uint8Array([1, 2, 3]), expect: 'resolve',
      bytes: [1, 2, 3] },
    { word: 'ok', contentType: null, body: new Uint8Array([4]), expect: 'resolve', bytes: [4] },
  ];
  for (const c of cases) {
    const page = createPage();
    page.respond = () => Promise.resolve(reply(c));
    const outcome = await page.run("__ZELVAR_INTERNALS__.invoke('plugin:x|y')").then(
      (value) => ({ how: 'resolve', value }),
      (value) => ({ how: 'reject', value }));
    const label = JSON.stringify({ ...c, body: String(c.body) });
    assert.equal(outcome.how, c.expect, label);
    if (c.bytes) {
      assert.deepEqual(bytesOf(outcome.value), c.bytes, label);
    } else {
      assert.deepEqual(outcome.value, c.value, label);
    }
    assert.equal(page.internals().callbacks.size, 0, label);
    assert.equal(page.posted.length, 0, label);
  }
});

const failures = [
  ['the request is refused', (page) => { page.respond = () => Promise.reject(new TypeError('Load failed')); }],
  ['fetch throws at once', (page) => { page.respond = () => { throw new TypeError('blocked'); }; }],
  ['the body does not read as its type', (page) => {
    page.respond = () => Promise.resolve(reply({ word: 'ok', body: 'not json' }));
  }],
];

for (const [name, breakScheme] of failures) {
  test(`after one scheme failure (${name}) the document uses the message channel for good`, async () => {
    const page = createPage();
    breakScheme(page);
    const first = page.run("__ZELVAR_INTERNALS__.invoke('plugin:a|b', { n: 1 }, { headers: { X: 'y' } })");
    await settle();
    assert.equal(page.fetches.length, 1);
    assert.equal(page.warnings.length, 1);
    assert.match(String(page.warnings[0][0]), /custom scheme/);
    assert.match(String(page.warnings[0][0]), /message channel/);

    const [envelope] = page.postedEnvelopes();
    const [callback, error] = [...page.internals().callbacks.keys()];
    assert.deepEqual(envelope, {
      cmd: 'plugin:a|b',
      callback,
      error,
      payload: { n: 1 },
      options: { headers: { X: 'y' }, customProtocolIpcBlocked: true },
      __ZELVAR_INVOKE_KEY__: TEST_INVOKE_KEY,
    });

    // The native side answers on this route by evaluating runCallback.
    page.run(`__ZELVAR_INTERNALS__.runCallback(${callback}, { done: true })`);
    assert.deepEqual(JSON.parse(JSON.stringify(await first)), { done: true });

    page.respond = () => Promise.resolve(reply({ word: 'ok', body: '1' }));
    page.run("__ZELVAR_INTERNALS__.invoke('plugin:a|c', new Uint8Array([1, 2]).buffer)");
    page.run("__ZELVAR_INTERNALS__.invoke('plugin:a|d')");
    await settle();
    assert.equal(page.fetches.length, 1, 'the scheme is never tried again');
    const later = page.postedEnvelopes().slice(1);
    assert.deepEqual(later.map((e) => [e.cmd, e.payload, e.options]), [
      ['plugin:a|c', [1, 2], { customProtocolIpcBlocked: true }],
      ['plugin:a|d', {}, { customProtocolIpcBlocked: true }],
    ]);
    assert.equal(page.warnings.length, 1);
  });
}

test('message-channel envelopes carry Headers objects as plain header fields', () => {
  const page = createPage({ scripts: pageScripts({ osName: 'other' }) });
  page.run("__ZELVAR_INTERNALS__.invoke('plugin:a|b', [3], { headers: new Headers([['Zelvar-Channel-Id', '4']]) })");
  assert.equal(page.fetches.length, 0);
  const [envelope] = page.postedEnvelopes();
  assert.deepEqual(envelope.payload, [3]);
  assert.deepEqual(envelope.options, { headers: { 'zelvar-channel-id': '4' }, customProtocolIpcBlocked: false });
  assert.equal(envelope.__ZELVAR_INVOKE_KEY__, TEST_INVOKE_KEY);
});

test('a payload that cannot be encoded rejects the call and frees its callbacks', async () => {
  const page = createPage();
  await assert.rejects(page.run("__ZELVAR_INTERNALS__.invoke('plugin:a|b', { big: 1n })"), /BigInt/);
  assert.equal(page.internals().callbacks.size, 0);
  assert.equal(page.fetches.length, 0);
});
