// Loads the bridge page scripts into a fake page (a vm context) the way the shell installs
// them, with the same template rendering as the native side, and records what the page does:
// fetches, message-channel posts, console output, timers and DOM listeners.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const SCRIPT_DIR = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'src', 'bridge', 'js');

export const CHANNEL_FETCH_COMMAND = 'plugin:__ZELVAR_CHANNEL__|fetch';
// Twenty characters of the Z85 alphabet, several of which need care in script text.
export const TEST_INVOKE_KEY = 'rK8&f}x@0#Lm*Q?v=[].';

export function source(stem) {
  return readFileSync(join(SCRIPT_DIR, stem + '.js'), 'utf8');
}

export function jsonParseExpression(jsonText) {
  return "JSON.parse('" + jsonText.replace(/[\\']/g, (c) => '\\' + c) + "')";
}

const stringValue = (text) => jsonParseExpression(JSON.stringify(text));

// One left-to-right pass over the placeholders, like the native renderer.
export function render(script, substitutions) {
  const tokens = Object.keys(substitutions);
  let out = '';
  let pos = 0;
  for (;;) {
    let bestAt = -1;
    let best = null;
    for (const token of tokens) {
      const at = script.indexOf(token, pos);
      if (at !== -1 && (bestAt === -1 || at < bestAt)) {
        bestAt = at;
        best = token;
      }
    }
    if (best === null) break;
    out += script.slice(pos, bestAt) + substitutions[best];
    pos = bestAt + best.length;
  }
  return out + script.slice(pos);
}

export function invocationScript(key = TEST_INVOKE_KEY, osName = 'macos') {
  return render(source('invocation'), {
    __ZELVAR_INVOKE_KEY__: stringValue(key),
    __TEMPLATE_os_name__: stringValue(osName),
    __TEMPLATE_channel_fetch_command__: stringValue(CHANNEL_FETCH_COMMAND),
    __TEMPLATE_payload_encoder__: source('payload-encoder'),
  });
}

export function metadataScript(windowLabel = 'main', webviewLabel = 'main') {
  return render(source('metadata'), {
    __TEMPLATE_window_label__: JSON.stringify(windowLabel),
    __TEMPLATE_webview_label__: JSON.stringify(webviewLabel),
  });
}

export function patternScript() {
  return render(source('pattern'), {
    __TEMPLATE_pattern_description__: jsonParseExpression('{"pattern":"brownfield"}'),
  });
}

export function coreScript({ osName = 'macos', https = false } = {}) {
  return render(source('core'), {
    __TEMPLATE_os_name__: stringValue(osName),
    __TEMPLATE_scheme_word__: stringValue(https ? 'https' : 'http'),
  });
}

export function coreBundle({ freezePrototype = false, osName = 'macos' } = {}) {
  return render(source('core-bundle'), {
    __TEMPLATE_freeze_prototype__: freezePrototype ? source('freeze-prototype') : '',
    __TEMPLATE_pattern__: patternScript(),
    __TEMPLATE_dispatch__: source('dispatch'),
    __TEMPLATE_core__: coreScript({ osName }),
    __TEMPLATE_event_dispatcher__: source('event-dispatcher'),
  });
}

export function familyScripts() {
  return [
    render(source('path-family'), {
      __TEMPLATE_path_separator__: stringValue('/'),
      __TEMPLATE_path_delimiter__: stringValue(':'),
    }),
    source('event-family'),
    render(source('window-family'), { __TEMPLATE_os_name__: stringValue('macos') }),
    source('webview-family'),
  ];
}

// The whole list in installation order.
export function pageScripts({ osName = 'macos', freezePrototype = false } = {}) {
  return [
    source('message-channel'),
    source('presence'),
    invocationScript(TEST_INVOKE_KEY, osName),
    metadataScript(),
    coreBundle({ freezePrototype }),
    ...familyScripts(),
  ];
}

// A reply of the custom scheme as the native side builds it.
export function reply({ word, contentType = 'application/json', body = '', status = 200 } = {}) {
  const headers = new Headers();
  if (contentType !== null) headers.set('Content-Type', contentType);
  if (word !== undefined) headers.set('Zelvar-Response', word);
  return new Response(body, { status, headers });
}

class FakeElement {
  constructor(attributes = {}, parentElement = null) {
    this.attributes = new Map(Object.entries(attributes));
    this.parentElement = parentElement;
  }
  // Enough of closest() for attribute selectors, so a script looking at ancestors would
  // find them.
  closest(selector) {
    const name = /^\[([^\]=]+)\]$/.exec(selector)?.[1];
    for (let node = this; node; node = node.parentElement) {
      if (name && node.hasAttribute(name)) return node;
    }
    return null;
  }
  hasAttribute(name) {
    return this.attributes.has(name);
  }
  getAttribute(name) {
    return this.attributes.has(name) ? this.attributes.get(name) : null;
  }
}

class FakeDocument {
  constructor() {
    this.listeners = new Map();
  }
  addEventListener(type, listener) {
    if (!this.listeners.has(type)) this.listeners.set(type, []);
    this.listeners.get(type).push(listener);
  }
  // Dispatches a mouse event; returns what the page scripts did to it.
  dispatch(type, init) {
    const event = {
      type,
      button: 0,
      detail: 1,
      clientX: 0,
      clientY: 0,
      ...init,
      defaultPrevented: false,
      propagationStopped: false,
      preventDefault() {
        this.defaultPrevented = true;
      },
      stopImmediatePropagation() {
        this.propagationStopped = true;
      },
      stopPropagation() {
        this.propagationStopped = true;
      },
    };
    for (const listener of this.listeners.get(type) || []) {
      listener(event);
      if (event.propagationStopped) break;
    }
    return event;
  }
}

export function element(attributes, parentElement = null) {
  return new FakeElement(attributes, parentElement);
}

// A fake page. `fetch` answers with `page.respond(request)` (default: a never-settling
// request); `randomValues` supplies callback ids when given.
export function createPage({ scripts = pageScripts(), before } = {}) {
  const page = {
    fetches: [],
    posted: [],
    warnings: [],
    errors: [],
    timers: [],
    now: 0,
    randomValues: null,
    respond: () => new Promise(() => {}),
  };
  const consoleFake = {
    warn: (...args) => page.warnings.push(args),
    error: (...args) => page.errors.push(args),
    log: () => {},
  };
  const context = {
    console: consoleFake,
    Headers,
    crypto: {
      getRandomValues(array) {
        for (let i = 0; i < array.length; i++) {
          array[i] = page.randomValues && page.randomValues.length > 0
            ? page.randomValues.shift()
            : Math.floor(Math.random() * 2 ** 32);
        }
        return array;
      },
    },
    fetch(url, init) {
      const request = { url, method: init.method, headers: new Headers(init.headers), body: init.body };
      page.fetches.push(request);
      return page.respond(request);
    },
    setInterval(fn, ms) {
      const timer = { fn, ms, next: page.now + ms, cleared: false };
      page.timers.push(timer);
      return timer;
    },
    clearInterval(timer) {
      if (timer) timer.cleared = true;
    },
    webkit: { messageHandlers: { ipc: { postMessage: (text) => page.posted.push(text) } } },
    document: new FakeDocument(),
  };
  context.window = context;
  vm.createContext(context);
  page.context = context;
  page.document = context.document;
  page.run = (code) => vm.runInContext(code, context);
  // Evaluates `code` in the page and brings the value over as JSON (plain data, this realm).
  page.json = (code) => {
    const text = page.run('JSON.stringify(' + code + ')');
    return text === undefined ? undefined : JSON.parse(text);
  };
  page.internals = () => context.__ZELVAR_INTERNALS__;
  page.advance = (ms) => {
    const until = page.now + ms;
    for (;;) {
      const due = page.timers
        .filter((t) => !t.cleared && t.next <= until)
        .sort((a, b) => a.next - b.next)[0];
      if (!due) break;
      page.now = due.next;
      due.next += due.ms;
      due.fn();
    }
    page.now = until;
  };
  page.postedEnvelopes = () => page.posted.map((text) => JSON.parse(text));
  if (before) before(page);
  for (const script of scripts) page.run(script);
  return page;
}

// Lets pending promise reactions (fetch replies, body reads) run.
export async function settle() {
  for (let i = 0; i < 10; i++) await new Promise((resolve) => setImmediate(resolve));
}
