// Delivers one event to the page listeners the native side named, in the order it gave.
(function () {
  'use strict';

  function dispatchEvent(eventData, ids) {
    const registry = window.__internal_unstable_listeners_object_id__;
    const listeners = registry ? registry[eventData.event] : undefined;
    if (!listeners) {
      return;
    }
    for (const id of ids) {
      const listener = listeners[id];
      if (listener) {
        // Every listener shares the one event object and sees its own id.
        eventData.id = id;
        window.__ZELVAR_INTERNALS__.runCallback(listener.handlerId, eventData);
      }
    }
  }

  Object.defineProperty(window, '__internal_unstable_listeners_function_id__', {
    value: dispatchEvent,
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
