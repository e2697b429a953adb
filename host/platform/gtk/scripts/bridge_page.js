// The page's side of the bridge. window.shellBridge.invoke(cmd, args) gives a promise of
// the command's answer. Calls travel as DOM events to the relay, which lives in a script
// world of its own and alone can reach the host; the two meet whichever starts first.
//
// Both events carry one text, so that each crossing costs one string and the page parses
// the answer once:
//   call:  the call's id, a space, then the JSON of { cmd, args }
//   reply: the call's id, a space, "1" then the answer's JSON, or "0" then the error's text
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

  const send = (text) => window.dispatchEvent(new CustomEvent('talvo-bridge-call', { detail: text }));

  window.addEventListener('talvo-bridge-ready', () => {
    relayReady = true;
    waiting.splice(0).forEach(send);
  });

  window.addEventListener('talvo-bridge-reply', (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    const space = text.indexOf(' ');
    const id = Number(text.slice(0, space));
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    const answer = text.slice(space + 2);
    if (text[space + 1] !== '1') {
      call.reject(answer);
      return;
    }
    try {
      call.resolve(JSON.parse(answer));
    } catch (e) {
      call.reject(String(e));
    }
  });

  window.shellBridge = {
    invoke(cmd, args) {
      return new Promise((resolve, reject) => {
        const id = ++lastId;
        const text = id + ' ' + JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args });
        pending.set(id, { resolve, reject });
        if (relayReady) send(text);
        else waiting.push(text);
      });
    },
  };

  window.dispatchEvent(new CustomEvent('talvo-bridge-hello'));
}
