// Replays a press or release of the extra mouse buttons (3 "back", 4 "forward"), which the web
// view keeps from its own handling, as a DOM mouse event on the element under the pointer.
// The native side evaluates this expression called with one record:
//   {type: 'mousedown' | 'mouseup', button, buttons, detail, x, y, screenX, screenY,
//    ctrlKey, metaKey, shiftKey, altKey}
// After a "mouseup" whose default the page did not prevent, the history moves: back for
// button 3, forward for button 4.
(function (init) {
  const target = document.elementFromPoint(init.x, init.y) || document.body || document;
  const event = new MouseEvent(init.type, {
    bubbles: true,
    composed: true,
    cancelable: true,
    view: window,
    detail: init.detail,
    button: init.button,
    buttons: init.buttons,
    clientX: init.x,
    clientY: init.y,
    screenX: init.screenX,
    screenY: init.screenY,
    ctrlKey: init.ctrlKey,
    metaKey: init.metaKey,
    shiftKey: init.shiftKey,
    altKey: init.altKey,
  });
  // The constructor derives these from scrolling and layout; the event reports the pointer
  // position in the web view for all of them.
  for (const name of ['x', 'pageX', 'layerX']) Object.defineProperty(event, name, { value: init.x });
  for (const name of ['y', 'pageY', 'layerY']) Object.defineProperty(event, name, { value: init.y });
  const proceed = target.dispatchEvent(event);
  if (init.type === 'mouseup' && proceed) {
    if (init.button === 3) window.history.back();
    if (init.button === 4) window.history.forward();
  }
})
