// Drag regions (template: operating-system name). A left press on an element marked with the
// drag-region attribute moves the window; a double click toggles maximisation.
(function () {
  'use strict';

  const osName = __TEMPLATE_os_name__;
  const ATTRIBUTE = 'data-zelvar-drag-region';

  // Only the element under the pointer counts, not its ancestors.
  function isDragRegion(target) {
    return (
      target !== null &&
      typeof target === 'object' &&
      typeof target.hasAttribute === 'function' &&
      target.hasAttribute(ATTRIBUTE) &&
      target.getAttribute(ATTRIBUTE) !== 'false'
    );
  }

  function invokeWindow(command) {
    return window.__ZELVAR_INTERNALS__.invoke('plugin:window|' + command);
  }

  // On macOS a double click toggles on release, and only when the pointer did not move
  // between the second press and its release.
  let secondPressPosition = null;

  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || !isDragRegion(event.target)) {
      return;
    }
    if (event.detail !== 1 && event.detail !== 2) {
      return;
    }
    if (osName === 'macos' && event.detail === 2) {
      secondPressPosition = { x: event.clientX, y: event.clientY };
      return;
    }
    event.preventDefault();
    event.stopImmediatePropagation();
    invokeWindow(event.detail === 2 ? 'internal_toggle_maximize' : 'start_dragging');
  });

  if (osName === 'macos') {
    document.addEventListener('mouseup', (event) => {
      if (event.button !== 0 || event.detail !== 2 || !isDragRegion(event.target)) {
        return;
      }
      const pressed = secondPressPosition;
      secondPressPosition = null;
      if (pressed && pressed.x === event.clientX && pressed.y === event.clientY) {
        invokeWindow('internal_toggle_maximize');
      }
    });
  }
})();
