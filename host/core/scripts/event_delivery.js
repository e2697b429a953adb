// One event for the page's handlers (events.js), called with { event, payload }.
(function (message) {
  window.dispatchEvent(new CustomEvent('host-event', { detail: message }));
})
