// The outcome of an OAuth consent, as the shell hands it back. Listened to for the whole
// life of the page, so a return that arrives on another screen is kept for the notice.
const waiters = new Set();
const watchers = new Set();
let pending = null;

export function readOutcome(detail) {
  const text = String(detail ?? "");
  return { receipt: text.startsWith("result:") ? text.slice("result:".length) : null };
}

export function onOAuthReturn(event) {
  pending = readOutcome(event.detail);
  for (const done of [...waiters]) done();
  for (const watch of [...watchers]) watch();
}

export function installOAuthReturn(target = window) {
  target.addEventListener("talvo-oauth-return", onOAuthReturn);
  return () => target.removeEventListener("talvo-oauth-return", onOAuthReturn);
}

// The kept outcome, taken once.
export function takeOutcome() {
  const outcome = pending;
  pending = null;
  return outcome;
}

export function whenReturned(fn) {
  waiters.add(fn);
  return () => waiters.delete(fn);
}

export function watchOutcome(fn) {
  watchers.add(fn);
  return () => watchers.delete(fn);
}
