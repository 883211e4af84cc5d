// Which window and web view this document lives in (template: the two labels).
(function () {
  'use strict';

  Object.defineProperty(window.__ZELVAR_INTERNALS__, 'metadata', {
    value: {
      currentWindow: { label: __TEMPLATE_window_label__ },
      currentWebview: { label: __TEMPLATE_webview_label__ },
    },
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
