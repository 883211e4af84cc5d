// A thin, framework-free wrapper over the shell's bridge, as a hosted page would write it.
const internals = window.__ZELVAR_INTERNALS__;

export const inShell = Boolean(window.isZelvar && internals);

export function invoke(cmd, payload = {}, options) {
  if (!inShell) return Promise.reject('not running inside the Zelvar shell');
  return internals.invoke(cmd, payload, options);
}

// Registers `fn` as a channel: returns the "__CHANNEL__:<id>" value a command takes.
export function channel(fn) {
  const id = internals.transformCallback((data) => {
    if (data && data.end) return;
    fn(data.message, data.index);
  });
  return `__CHANNEL__:${id}`;
}

// Listens to an event from the shell or the page; resolves to an unlisten function.
export async function listen(event, handler, target = { kind: 'Any' }) {
  const handlerId = internals.transformCallback(handler);
  const eventId = await invoke('plugin:event|listen', { event, target, handler: handlerId });
  return async () => {
    window.__ZELVAR_EVENT_INTERNALS__.unregisterListener(event, eventId);
    await invoke('plugin:event|unlisten', { event, eventId });
  };
}

export const emit = (event, payload) => invoke('plugin:event|emit', { event, payload });
