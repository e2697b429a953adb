// The page's side of the framework's events, added to the page's shellBridge:
//   const stop = await shellBridge.listen('name', (e) => use(e.payload));
//   shellBridge.emit('name', payload);              // every page listening
//   shellBridge.emitTo('cloud-3', 'name', payload); // that window's pages only
// The handlers stay in this page; the host only learns which events the page listens to
// and hands each event over as a 'host-event' on the window (event_delivery.js).
(function () {
  "use strict";
  var bridge = window.shellBridge;
  if (!bridge || typeof bridge.invoke !== "function") return;

  var handlers = new Map(); // handler id -> { event, handler }
  var lastId = 0;

  window.addEventListener("host-event", function (e) {
    var message = e.detail;
    if (!message || typeof message.event !== "string") return;
    // A copy: a handler may stop listening while the event is handed round.
    Array.from(handlers.entries()).forEach(function (entry) {
      var id = entry[0];
      var listener = entry[1];
      if (listener.event !== message.event || !handlers.has(id)) return;
      try {
        listener.handler({ event: message.event, id: id, payload: message.payload });
      } catch (err) {
        // One failing handler must not keep the event from the others.
        setTimeout(function () {
          throw err;
        });
      }
    });
  });

  function unlisten(event, id) {
    if (!handlers.delete(id)) return Promise.resolve();
    return bridge.invoke("host:event.unlisten", { event: event, handler: id });
  }

  bridge.listen = function (event, handler) {
    if (typeof handler !== "function")
      return Promise.reject(new TypeError("the handler must be a function"));
    var id = ++lastId;
    // Kept before the host hears of it: an event may arrive before the answer does.
    handlers.set(id, { event: String(event), handler: handler });
    return bridge.invoke("host:event.listen", { event: String(event), handler: id }).then(
      function () {
        return function () {
          return unlisten(String(event), id);
        };
      },
      function (err) {
        handlers.delete(id);
        throw err;
      },
    );
  };

  bridge.emit = function (event, payload) {
    return bridge.invoke("host:event.emit", {
      event: String(event),
      payload: payload === undefined ? null : payload,
    });
  };

  bridge.emitTo = function (target, event, payload) {
    return bridge.invoke("host:event.emit_to", {
      target: String(target),
      event: String(event),
      payload: payload === undefined ? null : payload,
    });
  };
})();
