// The presence flag and the internals object. An internals object placed on the page before
// this script runs is kept and extended, never replaced.
(function () {
  'use strict';

  Object.defineProperty(window, 'isZelvar', {
    value: true,
    writable: false,
    enumerable: false,
    configurable: false,
  });

  const existing = window.__ZELVAR_INTERNALS__;
  const internals = existing !== null && typeof existing === 'object' ? existing : { plugins: {} };
  // The family scripts hang their members on `plugins`; an earlier object without it would make
  // them fail.
  if (internals.plugins === null || typeof internals.plugins !== 'object') {
    internals.plugins = {};
  }

  const descriptor = Object.getOwnPropertyDescriptor(window, '__ZELVAR_INTERNALS__');
  if (!descriptor || descriptor.configurable) {
    Object.defineProperty(window, '__ZELVAR_INTERNALS__', {
      value: internals,
      writable: false,
      enumerable: false,
      configurable: false,
    });
  }
})();
