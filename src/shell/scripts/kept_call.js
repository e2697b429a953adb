// A message from the call window, kept for a page that has only just loaded. Its front starts
// a conversation only from its signed-in screen, and says that screen is up with the page
// event "talvo-session" (detail true), by then listening for "talvo-call": the message is
// raised at that event, once.
// Template: {{text}} is a JSON string literal.
(function () {
  'use strict';
  window.addEventListener('talvo-session', function deliver(event) {
    if (!event.detail) return;
    window.removeEventListener('talvo-session', deliver);
    window.dispatchEvent(new CustomEvent('talvo-call', { detail: {{text}} }));
  });
})();
