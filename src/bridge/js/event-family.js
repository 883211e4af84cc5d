// Page side of ending a listener: the callback goes, the listener record stays (the native side
// forgets the listener when the page calls "plugin:event|unlisten").
(function () {
  'use strict';

  function unregisterListener(event, eventId) {
    const registry = window.__internal_unstable_listeners_object_id__;
    const listeners = registry ? registry[event] : undefined;
    const listener = listeners ? listeners[eventId] : undefined;
    if (listener) {
      window.__ZELVAR_INTERNALS__.unregisterCallback(listener.handlerId);
    }
  }

  Object.defineProperty(window, '__ZELVAR_EVENT_INTERNALS__', {
    value: { unregisterListener },
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
