// The bridge's relay. It runs in a script world of its own, in the top frame of the local
// origin only, and is the only script that holds the host's message handler: frames and
// page scripts cannot reach the handler except through the page's shellBridge. It tells the
// host the origin and frame it runs in.
//
// The call's text goes on to the host as the page wrote it (the host reads it); the relay
// only takes the id off its front and puts it before the host's answer (bridge_page.js
// tells the two texts).
//
// The backend calls this function with the local origin. As for the page's side, it
// listens for nothing unless the page is exactly on that origin (the engine's URL patterns
// ignore ports).
(localOrigin) => {
  if (window.location.origin !== localOrigin || !window.location.href.startsWith(localOrigin + '/')) return;

  const handler = window.webkit.messageHandlers.shellBridge;

  const answer = (text) => window.dispatchEvent(new CustomEvent('talvo-bridge-reply', { detail: text }));

  window.addEventListener('talvo-bridge-call', (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    const space = text.indexOf(' ');
    if (space < 1) return;
    const id = text.slice(0, space);
    const message = {
      call: text.slice(space + 1),
      origin: window.location.origin,
      top: window === window.top,
    };
    handler.postMessage(message).then(
      (json) => answer(id + ' 1' + json),
      (error) => answer(id + ' 0' + (error instanceof Error ? error.message : String(error))),
    );
  });

  const ready = () => window.dispatchEvent(new CustomEvent('talvo-bridge-ready'));
  window.addEventListener('talvo-bridge-hello', ready);
  ready();
}
