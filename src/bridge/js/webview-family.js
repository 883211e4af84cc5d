// Printing is a native command of the web view; the page's `print` asks for it.
(function () {
  'use strict';

  window.print = function print() {
    return window.__ZELVAR_INTERNALS__.invoke('plugin:webview|print');
  };
})();
