// The platform's path separator and list delimiter (template values).
(function () {
  'use strict';

  Object.defineProperty(window.__ZELVAR_INTERNALS__.plugins, 'path', {
    value: { sep: __TEMPLATE_path_separator__, delimiter: __TEMPLATE_path_delimiter__ },
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
