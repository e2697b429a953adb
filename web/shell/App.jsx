// The root: decides the session at load, hears sign-in returns, and draws the sign-in pane,
// the failure page or the signed-in app.
import { useCallback, useEffect, useRef, useState } from "react";
import { takeDesktopSsoReturn } from "../core/bridge.js";
import { messageOf } from "../core/errors.js";
import { call, onSessionLost, send } from "../core/request.js";
import {
  clearTokens,
  hasSession,
  isTokenPair,
  sessionGeneration,
  storeTokens,
} from "../core/session.js";
import { readKey, removeKey } from "../core/storage.js";
import { AppProvider } from "../core/AppProvider.jsx";
import { FailurePage } from "./FailurePage.jsx";
import { secretFromHash } from "./magicLink.js";
import { NewPasswordPane, WelcomePane } from "./IntentPanes.jsx";
import { Shell } from "./Shell.jsx";
import { SignInPane } from "./SignInPane.jsx";
import { emitSession, INTENT_KEY, intentOf, removeFragment } from "./sessionEvent.js";
import { completeSso, parseSsoReturn } from "./sso.js";

// What the page load brought: a magic-link secret in the fragment, else a stored intent.
function takeLoadInputs() {
  const secret = secretFromHash(location.hash);
  if (secret !== null) {
    removeFragment();
    return { secret, intent: null };
  }
  const intent = intentOf(readKey(INTENT_KEY));
  removeKey(INTENT_KEY);
  return { secret: null, intent };
}

// The signed-in user's record, or null when the session is not valid: a 401, or an answer
// that is not a record (an empty body, a text, a list).
async function loadMe() {
  let me;
  try {
    me = await call("/auth/me");
  } catch (error) {
    if (error.status === 401 || error.code === "unauthorized") return null;
    throw error;
  }
  return me !== null && typeof me === "object" && !Array.isArray(me) ? me : null;
}

export function App() {
  // phase: checking, signedOut, signedIn, failed.
  const [state, setState] = useState({ phase: "checking" });
  const [notice, setNotice] = useState(null);
  const [pane, setPane] = useState(null);
  const inputs = useRef(null);
  if (inputs.current === null) inputs.current = takeLoadInputs();

  // Signed out, whatever the reason: the tokens go too, since the key is present exactly
  // while the front holds a session (a stored token would sign the next load in again).
  const signedOut = useCallback(() => {
    clearTokens();
    removeFragment();
    setState({ phase: "signedOut" });
  }, []);

  // A notice from before (the SSO's "finish in your browser") has served its purpose.
  const signedIn = useCallback((me, { clearFragment = false } = {}) => {
    if (clearFragment) removeFragment();
    setNotice(null);
    setState({ phase: "signedIn", me, generation: sessionGeneration() });
  }, []);

  // The user's own sign-out: the session ends in this page; the server is not called.
  const signOut = useCallback(() => {
    setPane(null);
    signedOut();
  }, [signedOut]);

  const failed = useCallback(
    (error) => setState({ phase: "failed", message: messageOf(error) }),
    [],
  );

  useEffect(() => onSessionLost(signedOut), [signedOut]);

  // The session check at load.
  useEffect(() => {
    const { secret, intent } = inputs.current;
    (async () => {
      let chosen = intent;
      if (secret !== null) {
        let pair;
        try {
          pair = await send("/auth/magic-link/validate", { method: "POST", json: { secret } });
        } catch (error) {
          if (error.status >= 400 && error.status < 500) {
            setNotice({
              kind: "error",
              text: "Ce lien de connexion a expiré ou a déjà servi. Demandez-en un nouveau.",
            });
            return signedOut();
          }
          return failed(error);
        }
        if (!isTokenPair(pair)) return signedOut();
        storeTokens(pair);
        chosen = intentOf(pair.intent) ?? "login";
      }
      if (!hasSession()) return signedOut();
      const me = await loadMe();
      if (!me) return signedOut();
      if (chosen === "reset") setPane("reset");
      else if (chosen === "invitation" && me.sign_in?.password !== false) setPane("welcome");
      signedIn(me, { clearFragment: secret !== null || chosen !== null });
    })().catch(failed);
  }, [signedIn, signedOut, failed]);

  // SSO returns, from the first render until the page unloads.
  useEffect(() => {
    const handle = async (detail) => {
      const parsed = parseSsoReturn(detail);
      if (!parsed) return;
      if (parsed.error) return setNotice({ kind: "sso", word: parsed.error });
      try {
        const outcome = await completeSso(parsed.code);
        if (outcome.notice) return setNotice({ kind: "sso", word: outcome.notice });
        const me = await loadMe();
        if (!me) return signedOut();
        signedIn(me, { clearFragment: true });
      } catch (error) {
        failed(error);
      }
    };
    const onReturn = (event) => handle(event.detail);
    window.addEventListener("talvo-sso-return", onReturn);
    takeDesktopSsoReturn().then((payload) => payload !== null && handle(payload));
    return () => window.removeEventListener("talvo-sso-return", onReturn);
  }, [signedIn, signedOut, failed]);

  // Said once the check has ended, and again whenever the user's record changes.
  useEffect(() => {
    if (state.phase === "signedIn") emitSession(true);
    else if (state.phase === "signedOut") emitSession(false);
  }, [state.phase, state.me]);

  const refreshMe = useCallback(async () => {
    const me = await loadMe();
    if (me) setState((s) => ({ ...s, me }));
    else signedOut();
  }, [signedOut]);

  const afterReset = useCallback(() => {
    setPane(null);
    setNotice({
      kind: "info",
      text: "Votre mot de passe est changé. Connectez-vous avec le nouveau.",
    });
    signedOut();
  }, [signedOut]);

  if (state.phase === "checking") {
    return (
      <div className="boot" aria-busy="true">
        <span className="boot-mark">Talvo</span>
      </div>
    );
  }
  if (state.phase === "failed") return <FailurePage message={state.message} />;
  if (state.phase === "signedOut") return <SignInPane notice={notice} onNotice={setNotice} />;
  if (pane === "reset") return <NewPasswordPane onDone={afterReset} />;
  if (pane === "welcome") return <WelcomePane me={state.me} onDone={() => setPane(null)} />;
  return (
    <AppProvider key={state.generation} me={state.me} refreshMe={refreshMe} signOut={signOut}>
      <Shell />
    </AppProvider>
  );
}
