// Optional hardening of the page: plain objects can no longer be given new shared members.
(function () {
  'use strict';

  Object.freeze(Object.prototype);
})();
