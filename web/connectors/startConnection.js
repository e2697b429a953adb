import { IN_DESKTOP_SHELL, openOAuthConsent } from "../core/bridge.js";
import { call } from "../core/request.js";
import { waitForOAuthReturn } from "./oauthWait.js";

export function startPath(provider, { another = false, redirect }) {
  const query = new URLSearchParams();
  if (IN_DESKTOP_SHELL) query.set("desktop", "1");
  if (another) query.set("another", "1");
  query.set("redirect", redirect);
  return `/auth/connections/${encodeURIComponent(provider)}/start?${query}`;
}

// Connects an outside tool through the user's browser. Resolves with how the wait ended;
// rejects with the shell's refusal (its text is for the user).
export async function startConnection(provider, { another = false } = {}) {
  const startHash = location.hash;
  const redirect = location.pathname + location.search + location.hash;
  const answer = await call(startPath(provider, { another, redirect }), { method: "POST" });
  const url = answer?.url;
  if (typeof url !== "string")
    throw new Error("Le serveur n’a pas donné d’adresse de consentement.");
  if (!IN_DESKTOP_SHELL) {
    location.assign(url);
    return "left";
  }
  const wait = waitForOAuthReturn();
  try {
    await openOAuthConsent(url);
  } catch (reason) {
    wait.drop();
    throw reason;
  }
  const how = await wait.promise;
  if (how === "returned" && location.hash !== startHash) location.hash = startHash;
  return how;
}
