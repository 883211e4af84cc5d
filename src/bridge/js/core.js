// The page-facing core (template: operating-system name and scheme word): URLs for native
// resources, the callback registry and `invoke`.
(function () {
  'use strict';

  const osName = __TEMPLATE_os_name__;
  const schemeWord = __TEMPLATE_scheme_word__;
  // Platforms whose web views reach custom schemes as sub-domains of a regular scheme.
  const SUBDOMAIN_SCHEME_PLATFORMS = ['windows', 'android'];
  const IPC_WAIT_INTERVAL_MS = 50;

  const internals = window.__ZELVAR_INTERNALS__;
  const callbacks = new Map();

  function define(name, value) {
    Object.defineProperty(internals, name, {
      value,
      writable: false,
      enumerable: false,
      configurable: false,
    });
  }

  function convertFileSrc(filePath, protocol = 'asset') {
    const path = encodeURIComponent(filePath);
    if (SUBDOMAIN_SCHEME_PLATFORMS.includes(osName)) {
      return schemeWord + '://' + protocol + '.localhost/' + path;
    }
    return protocol + '://localhost/' + path;
  }

  function newCallbackId() {
    return window.crypto.getRandomValues(new Uint32Array(1))[0];
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function transformCallback(callback, once = false) {
    const id = newCallbackId();
    callbacks.set(id, (data) => {
      if (once) {
        unregisterCallback(id);
      }
      return callback && callback(data);
    });
    return id;
  }

  function runCallback(id, data) {
    const callback = callbacks.get(id);
    if (callback) {
      callback(data);
      return;
    }
    console.warn('Callback id ' + id + ' was not found. This happens when the page was ' +
                 'reloaded while the native side was still working on an asynchronous ' +
                 'operation.');
  }

  // Calls made before the dispatch hop exists wait here, in order.
  const waitingCalls = [];
  let waitTimer = null;

  function sendWhenReady(send) {
    if (internals.ipc) {
      send();
      return;
    }
    waitingCalls.push(send);
    if (waitTimer !== null) {
      return;
    }
    waitTimer = setInterval(() => {
      if (!internals.ipc) {
        return;
      }
      clearInterval(waitTimer);
      waitTimer = null;
      for (const waiting of waitingCalls.splice(0)) {
        waiting();
      }
    }, IPC_WAIT_INTERVAL_MS);
  }

  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((response) => {
        resolve(response);
        unregisterCallback(error);
      }, true);
      const error = transformCallback((failure) => {
        reject(failure);
        unregisterCallback(callback);
      }, true);
      const message = { cmd, callback, error, payload, options };
      sendWhenReady(() => {
        try {
          internals.ipc(message);
        } catch (failure) {
          // A call that cannot even be sent (an unencodable payload, bad headers) fails at once.
          unregisterCallback(callback);
          unregisterCallback(error);
          reject(failure);
        }
      });
    });
  }

  define('convertFileSrc', convertFileSrc);
  define('transformCallback', transformCallback);
  define('unregisterCallback', unregisterCallback);
  define('runCallback', runCallback);
  define('callbacks', callbacks);
  define('invoke', invoke);
})();
