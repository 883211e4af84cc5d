// Records one page listener in the page's listener registry. The native side's listen
// command evaluates this expression called with the registry's name, the event name, the
// event id and the listener record {target, handlerId}. The registry and its per-event
// entries are created once, non-writable and without a prototype, so the page cannot swap
// them out or reach them through Object.prototype; the record itself stays configurable.
(function (registryName, eventName, eventId, listener) {
  const own = (object, key) => Object.prototype.hasOwnProperty.call(object, key);
  if (!own(globalThis, registryName)) {
    Object.defineProperty(globalThis, registryName, { value: Object.create(null) });
  }
  const registry = globalThis[registryName];
  if (!own(registry, eventName)) {
    Object.defineProperty(registry, eventName, { value: Object.create(null) });
  }
  Object.defineProperty(registry[eventName], eventId, { value: listener, configurable: true });
})
