// The page's wait for a consent in the browser: it ends as returned when the shell hands
// back the outcome, and as abandoned when the window comes back without one (focus lost,
// then regained) or when it never lost the focus within the time allowed.
import { cancelOAuthWait } from "../core/bridge.js";
import { whenReturned } from "./oauthReturn.js";

export const OAUTH_WAIT_MS = 10000;

export function waitForOAuthReturn({
  win = window,
  timeoutMs = OAUTH_WAIT_MS,
  cancel = cancelOAuthWait,
} = {}) {
  let finish;
  const promise = new Promise((resolve) => {
    finish = resolve;
  });
  let lostFocus = false;
  let done = false;
  let timer = null;
  const end = (how) => {
    if (done) return;
    done = true;
    clearTimeout(timer);
    win.removeEventListener("blur", onBlur);
    win.removeEventListener("focus", onFocus);
    stopListening();
    if (how === "abandoned") cancel();
    finish(how);
  };
  const onBlur = () => {
    lostFocus = true;
    clearTimeout(timer);
  };
  const onFocus = () => {
    if (lostFocus) end("abandoned");
  };
  win.addEventListener("blur", onBlur);
  win.addEventListener("focus", onFocus);
  const stopListening = whenReturned(() => end("returned"));
  timer = setTimeout(() => end("abandoned"), timeoutMs);
  // Given up by the caller without telling the shell (the consent never opened).
  const drop = () => {
    if (done) return;
    done = true;
    clearTimeout(timer);
    win.removeEventListener("blur", onBlur);
    win.removeEventListener("focus", onFocus);
    stopListening();
    finish("dropped");
  };
  return { promise, drop };
}
