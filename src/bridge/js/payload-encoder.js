// The payload encoder shared by both transports: raw bytes go as they are, everything else as
// JSON text, with the conversions the native side expects for maps, byte buffers and objects
// that know how to serialise themselves.
function processIpcMessage(message) {
  if (message instanceof ArrayBuffer || ArrayBuffer.isView(message) || Array.isArray(message)) {
    return { contentType: 'application/octet-stream', data: message };
  }
  const data = JSON.stringify(message, function (_key, value) {
    if (value instanceof Map) {
      return Object.fromEntries(value.entries());
    }
    if (value instanceof Uint8Array) {
      return Array.from(value);
    }
    if (value instanceof ArrayBuffer) {
      return Array.from(new Uint8Array(value));
    }
    if (value !== null && typeof value === 'object' &&
        typeof value.__ZELVAR_TO_IPC__ === 'function') {
      return value.__ZELVAR_TO_IPC__();
    }
    return value;
  });
  return { contentType: 'application/json', data };
}
