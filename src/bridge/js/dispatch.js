// The first hop of a call: picks the route by the call pattern and hands the message on.
(function () {
  'use strict';

  function ipc(message) {
    const internals = window.__ZELVAR_INTERNALS__;
    const pattern = internals.__ZELVAR_PATTERN__.pattern;
    // Relaying calls through a sandboxed frame is not part of this program.
    if (pattern !== 'brownfield') {
      throw new Error('the call pattern "' + String(pattern) + '" is not available');
    }
    internals.postMessage(message);
  }

  Object.defineProperty(window.__ZELVAR_INTERNALS__, 'ipc', {
    value: Object.freeze(ipc),
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
