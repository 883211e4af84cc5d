// The transport of page calls (template, rendered once per process). Calls go by the custom
// scheme "ipc" until one attempt fails; from then on the document uses the message channel.
(function () {
  'use strict';

  // The invoke key lives only in this closure: no member returns it and no exposed function's
  // source text contains it.
  const invokeKey = __ZELVAR_INVOKE_KEY__;
  const osName = __TEMPLATE_os_name__;
  // The bridge's own command for fetching large channel messages; it travels like any call.
  const channelFetchCommand = __TEMPLATE_channel_fetch_command__;
  const processIpcMessage = __TEMPLATE_payload_encoder__;

  // The envelope field shares its name with the key's template placeholder, so it is spelled
  // in two pieces to keep the renderer from substituting it.
  const INVOKE_KEY_FIELD = '__ZELVAR_' + 'INVOKE_KEY__';

  // The custom scheme is the first route on the platform whose rules the page follows; other
  // platforms start on the message channel.
  const startsOnScheme = osName === 'macos';
  let schemeFailed = false;

  function internals() {
    return window.__ZELVAR_INTERNALS__;
  }

  function plainHeaders(headers) {
    if (headers === undefined || headers === null) {
      return undefined;
    }
    const proto = Object.getPrototypeOf(headers);
    if (proto === Object.prototype || proto === null) {
      return headers;
    }
    // A Headers object or a list of pairs would not survive JSON as header fields.
    return Object.fromEntries(new Headers(headers));
  }

  function sendThroughChannel(message) {
    const options = message.options === undefined || message.options === null ? {} : message.options;
    const envelope = {
      cmd: message.cmd,
      callback: message.callback,
      error: message.error,
      payload: message.payload,
      options: Object.assign({}, options, {
        headers: plainHeaders(options.headers),
        customProtocolIpcBlocked: schemeFailed,
      }),
    };
    envelope[INVOKE_KEY_FIELD] = invokeKey;
    window.ipc.postMessage(processIpcMessage(envelope).data);
  }

  function readReply(response) {
    const ok = response.headers.get('Zelvar-Response') === 'ok';
    const type = (response.headers.get('Content-Type') || '').split(',')[0].trim();
    let body;
    if (type === 'application/json') {
      body = response.json();
    } else if (type === 'text/plain') {
      body = response.text();
    } else {
      body = response.arrayBuffer();
    }
    return body.then((value) => ({ ok, value }));
  }

  function fallBackToChannel(message, failure) {
    console.warn('The custom scheme "ipc" failed; this document sends its calls through the ' +
                 'message channel from now on.', failure);
    schemeFailed = true;
    try {
      sendThroughChannel(message);
    } catch (error) {
      internals().runCallback(message.error, String(error));
    }
  }

  // The call's own headers override the page's, whatever their case. A plain object: the
  // engine takes one faster than a Headers object, which only page headers need.
  function requestHeaders(pageHeaders, own) {
    if (pageHeaders === undefined || pageHeaders === null) {
      return own;
    }
    const merged = Object.fromEntries(new Headers(pageHeaders));
    for (const name of Object.keys(own)) {
      delete merged[name.toLowerCase()];
    }
    return Object.assign(merged, own);
  }

  function sendThroughScheme(message) {
    const { contentType, data } = processIpcMessage(message.payload);
    const options = message.options || {};
    const headers = requestHeaders(options.headers, {
      'Content-Type': contentType,
      'Zelvar-Callback': String(message.callback),
      'Zelvar-Error': String(message.error),
      'Zelvar-Invoke-Key': invokeKey,
    });
    // A plain array is raw bytes: each element is one byte value.
    const body = Array.isArray(data) ? new Uint8Array(data) : data;
    let request;
    try {
      request = window.fetch(internals().convertFileSrc(message.cmd, 'ipc'), {
        method: 'POST',
        body,
        headers,
      });
    } catch (failure) {
      fallBackToChannel(message, failure);
      return;
    }
    Promise.resolve(request)
      .then(readReply)
      .then(
        (reply) => internals().runCallback(reply.ok ? message.callback : message.error, reply.value),
        (failure) => fallBackToChannel(message, failure));
  }

  function postMessage(message) {
    if (startsOnScheme && !schemeFailed) {
      sendThroughScheme(message);
    } else {
      sendThroughChannel(message);
    }
  }

  Object.defineProperty(internals(), 'postMessage', {
    value: postMessage,
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
