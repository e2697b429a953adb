// The session's tokens. `talvo.access` is read once per page load and then kept in memory:
// a change made by another script is seen only after a reload. The key is present exactly
// while the front holds a session.
import { getBase } from "./server.js";
import { readKey, removeKey, writeKey } from "./storage.js";

export const ACCESS_KEY = "talvo.access";
export const REFRESH_KEY = "talvo.refresh";
export const SESSION_SERVER_KEY = "talvo.sessionServer";

let access = readKey(ACCESS_KEY) || null;
let refresh = readKey(REFRESH_KEY) || null;
// Bumped whenever the session is replaced or ends, so an answer to an older session's
// request is not taken for the current one.
let generation = 0;

function sessionServer() {
  return getBase() || location.origin;
}

if (access && !readKey(SESSION_SERVER_KEY)) writeKey(SESSION_SERVER_KEY, sessionServer());

// The payload of a JWT, or null when the token is not one.
export function jwtPayload(token) {
  if (typeof token !== "string") return null;
  const part = token.split(".")[1];
  if (!part) return null;
  try {
    const text = atob(
      part
        .replace(/-/g, "+")
        .replace(/_/g, "/")
        .padEnd(Math.ceil(part.length / 4) * 4, "="),
    );
    const bytes = Uint8Array.from(text, (c) => c.charCodeAt(0));
    const payload = JSON.parse(new TextDecoder().decode(bytes));
    return payload && typeof payload === "object" ? payload : null;
  } catch {
    return null;
  }
}

// A token without a readable `exp` is taken as valid: the server says otherwise with a 401.
export function isExpired(token, nowMs = Date.now()) {
  const exp = jwtPayload(token)?.exp;
  return typeof exp === "number" && exp * 1000 <= nowMs;
}

export function sessionId(token = access) {
  const sid = jwtPayload(token)?.sid;
  return typeof sid === "string" ? sid : null;
}

export function accessToken() {
  return access;
}

export function refreshToken() {
  return refresh;
}

export function hasSession() {
  return access !== null;
}

export function sessionGeneration() {
  return generation;
}

// A sign-in, magic-link validation or SSO exchange: a new session.
export function storeTokens(pair) {
  access = pair.access_token;
  refresh = pair.refresh_token;
  generation += 1;
  writeKey(ACCESS_KEY, access);
  writeKey(REFRESH_KEY, refresh);
  writeKey(SESSION_SERVER_KEY, sessionServer());
}

// A refresh keeps the session: same generation, new pair.
export function replaceTokens(pair) {
  access = pair.access_token;
  refresh = pair.refresh_token;
  writeKey(ACCESS_KEY, access);
  writeKey(REFRESH_KEY, refresh);
}

export function clearTokens() {
  access = null;
  refresh = null;
  generation += 1;
  removeKey(ACCESS_KEY);
  removeKey(REFRESH_KEY);
  removeKey(SESSION_SERVER_KEY);
}

export function isTokenPair(value) {
  return (
    !!value && typeof value.access_token === "string" && typeof value.refresh_token === "string"
  );
}
