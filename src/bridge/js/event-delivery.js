// Hands one event to the page's event dispatcher. The native side evaluates this expression
// called with the dispatcher's name, the event data {event, payload} and the ids of the
// listeners that should receive it. A document without the dispatcher (an embedded frame, a
// page mid-navigation) ignores the event.
(function (dispatcherName, eventData, ids) {
  const dispatch = globalThis[dispatcherName];
  if (typeof dispatch === 'function') {
    dispatch(eventData, ids);
  }
})
