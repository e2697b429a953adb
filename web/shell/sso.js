// Single sign-on with PKCE: the verifier stays in this page's session storage, only its
// SHA-256 digest goes to the server.
import { IN_DESKTOP_SHELL, openOAuthConsent } from "../core/bridge.js";
import { send } from "../core/request.js";
import { getBase, setServer } from "../core/server.js";
import { isTokenPair, storeTokens } from "../core/session.js";
import { readKey, removeKey, writeKey } from "../core/storage.js";

export const SSO_FLOW_KEY = "talvo.sso-flow";
export const SSO_ERRORS = [
  "cancelled",
  "wrong_tenant",
  "refused",
  "invitation_expired",
  "idp_error",
];

export function base64url(bytes) {
  let text = "";
  for (const b of bytes) text += String.fromCharCode(b);
  return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

export async function pkcePair(random = (n) => crypto.getRandomValues(new Uint8Array(n))) {
  const verifier = base64url(random(32));
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(verifier));
  return { verifier, challenge: base64url(new Uint8Array(digest)) };
}

// "sso_code=…" or "sso_error=…", with an optional leading "?" or "#"; null when neither.
export function parseSsoReturn(detail) {
  if (typeof detail !== "string") return null;
  const params = new URLSearchParams(detail.replace(/^[?#]/, ""));
  const code = params.get("sso_code");
  if (code) return { code };
  if (params.has("sso_error")) {
    const error = params.get("sso_error");
    return { error: SSO_ERRORS.includes(error) ? error : "idp_error" };
  }
  return null;
}

export async function startSso({ invitation } = {}) {
  const { verifier, challenge } = await pkcePair();
  const body = { target: IN_DESKTOP_SHELL ? "desktop" : "web", code_challenge: challenge };
  if (invitation) body.invitation = invitation;
  const { authorize_url: url } =
    (await send("/auth/sso/start", { method: "POST", json: body })) ?? {};
  if (typeof url !== "string") throw new Error("Le serveur n’a pas donné d’adresse de connexion.");
  writeKey(SSO_FLOW_KEY, JSON.stringify({ verifier, server: getBase() }), "sessionStorage");
  if (IN_DESKTOP_SHELL) await openOAuthConsent(url);
  else location.assign(url);
}

function takeFlow() {
  const text = readKey(SSO_FLOW_KEY, "sessionStorage");
  removeKey(SSO_FLOW_KEY, "sessionStorage");
  try {
    const flow = JSON.parse(text);
    return flow && typeof flow.verifier === "string" ? flow : null;
  } catch {
    return null;
  }
}

// Completes the flow this page started. Answers {tokens: true}, or {notice: <error word>};
// a failure that is not the server's refusal is thrown.
export async function completeSso(code) {
  const flow = takeFlow();
  if (!flow) return { notice: "failed" };
  if (typeof flow.server === "string" && flow.server && flow.server !== getBase())
    setServer(flow.server);
  let pair;
  try {
    pair = await send("/auth/sso/exchange", {
      method: "POST",
      json: { sso_code: code, code_verifier: flow.verifier },
    });
  } catch (error) {
    if (error.status >= 400 && error.status < 500) return { notice: "failed" };
    throw error;
  }
  if (!isTokenPair(pair)) return { notice: "failed" };
  storeTokens(pair);
  return { tokens: true };
}
