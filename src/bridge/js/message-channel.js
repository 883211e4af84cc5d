// The message channel: the global `ipc` whose only member hands a string to the web view's
// script-message handler "ipc". Installed by the web-view layer ahead of the bridge scripts.
(function () {
  'use strict';

  function nativeHandler() {
    const webkit = window.webkit;
    return webkit && webkit.messageHandlers && webkit.messageHandlers.ipc;
  }

  // Taken once at document start so that page code cannot swap the handler out later; looked
  // up again only if the web view had not provided it yet.
  const installedHandler = nativeHandler();

  function postMessage(message) {
    if (typeof message !== 'string') {
      throw new TypeError('ipc.postMessage accepts only a string');
    }
    const handler = installedHandler || nativeHandler();
    if (!handler) {
      throw new Error('the message channel "ipc" is not available in this document');
    }
    handler.postMessage(message);
  }

  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({ postMessage }),
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
