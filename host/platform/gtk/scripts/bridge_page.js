// The page's side of the bridge. window.shellBridge.invoke(cmd, args) gives a promise of
// the command's answer. Calls travel as DOM events to the relay, which lives in a script
// world of its own and alone can reach the host; the two meet whichever starts first.
//
// The backend calls this function with the local origin. The engine's URL patterns that
// choose where it runs ignore ports, so the page checks its own address: nothing is set up
// anywhere but on exactly the local origin (no port, no user name).
(localOrigin) => {
  if (window.location.origin !== localOrigin || !window.location.href.startsWith(localOrigin + '/')) return;

  const pending = new Map();
  const waiting = [];
  let relayReady = false;
  let lastId = 0;

  const send = (detail) => window.dispatchEvent(new CustomEvent('talvo-bridge-call', { detail }));

  window.addEventListener('talvo-bridge-ready', () => {
    relayReady = true;
    waiting.splice(0).forEach(send);
  });

  window.addEventListener('talvo-bridge-reply', (event) => {
    if (typeof event.detail !== 'string') return;
    let reply;
    try {
      reply = JSON.parse(event.detail);
    } catch (e) {
      return;
    }
    const call = pending.get(reply.id);
    if (!call) return;
    pending.delete(reply.id);
    if (!reply.ok) {
      call.reject(reply.error);
      return;
    }
    try {
      call.resolve(reply.json === undefined ? null : JSON.parse(reply.json));
    } catch (e) {
      call.reject(String(e));
    }
  });

  window.shellBridge = {
    invoke(cmd, args) {
      return new Promise((resolve, reject) => {
        const id = ++lastId;
        const detail = JSON.stringify({ id, cmd: String(cmd), args: args === undefined ? {} : args });
        pending.set(id, { resolve, reject });
        if (relayReady) send(detail);
        else waiting.push(detail);
      });
    },
  };

  window.dispatchEvent(new CustomEvent('talvo-bridge-hello'));
}
