// The bridge's relay. It runs in a script world of its own, in the top frame of the local
// origin only, and is the only script that holds the host's message handler: frames and
// page scripts cannot reach the handler except through the page's shellBridge. It tells the
// host the origin and frame it runs in.
//
// The backend calls this function with the local origin, and, as for the page's side, it
// listens for nothing unless the page is exactly on that origin (the engine's URL patterns
// ignore ports).
(localOrigin) => {
  if (window.location.origin !== localOrigin || !window.location.href.startsWith(localOrigin + '/')) return;

  const handler = window.webkit.messageHandlers.shellBridge;

  const answer = (reply) =>
    window.dispatchEvent(new CustomEvent('talvo-bridge-reply', { detail: JSON.stringify(reply) }));

  window.addEventListener('talvo-bridge-call', (event) => {
    if (typeof event.detail !== 'string') return;
    let call;
    try {
      call = JSON.parse(event.detail);
    } catch (e) {
      return;
    }
    const message = JSON.stringify({
      cmd: String(call.cmd),
      args: call.args === undefined ? {} : call.args,
      origin: window.location.origin,
      top: window === window.top,
    });
    handler.postMessage(message).then(
      (json) => answer({ id: call.id, ok: true, json }),
      (error) => answer({ id: call.id, ok: false, error: error instanceof Error ? error.message : String(error) }),
    );
  });

  const ready = () => window.dispatchEvent(new CustomEvent('talvo-bridge-ready'));
  window.addEventListener('talvo-bridge-hello', ready);
  ready();
}
