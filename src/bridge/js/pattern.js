// The call pattern of this program (template: the pattern description), deeply frozen so the
// page cannot redirect calls through another route.
(function () {
  'use strict';

  function deepFreeze(value) {
    if (value !== null && typeof value === 'object' && !Object.isFrozen(value)) {
      for (const member of Object.values(value)) {
        deepFreeze(member);
      }
      Object.freeze(value);
    }
    return value;
  }

  Object.defineProperty(window.__ZELVAR_INTERNALS__, '__ZELVAR_PATTERN__', {
    value: deepFreeze(__TEMPLATE_pattern_description__),
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
