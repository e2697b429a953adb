// The session event the desktop shell listens to: true while a user is signed in.
export function emitSession(signedIn) {
  window.dispatchEvent(new CustomEvent("talvo-session", { detail: signedIn === true }));
}

export const INTENT_KEY = "talvo.authIntent";
export const INTENTS = ["login", "reset", "invitation"];

export function intentOf(value) {
  return INTENTS.includes(value) ? value : null;
}

export function removeFragment() {
  if (location.hash) history.replaceState(history.state, "", location.pathname + location.search);
}
