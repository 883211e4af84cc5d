// The core bundle (template): its parts run in this order inside one function scope.
(function () {
  'use strict';

  __TEMPLATE_freeze_prototype__
  __TEMPLATE_pattern__
  __TEMPLATE_dispatch__
  __TEMPLATE_core__
  __TEMPLATE_event_dispatcher__
})();
