// The request layer: where a path goes, the bearer token, one refresh at a time, time-outs,
// and answers dropped when the session changed while they travelled.
import { httpError, MESSAGES, networkError, PublicError, timeoutError } from "./errors.js";
import { getBase } from "./server.js";
import {
  accessToken,
  clearTokens,
  isExpired,
  isTokenPair,
  refreshToken,
  replaceTokens,
  sessionGeneration,
} from "./session.js";

const TIMEOUT_MS = 30000;

// "/db" and what lies under it go to the base itself; everything else under "/api".
export function endpoint(path, base = getBase()) {
  const bare = path.split(/[?#]/, 1)[0];
  if (bare === "/db" || bare.startsWith("/db/")) return base + path;
  return base + "/api" + path;
}

let sessionLost = () => {};
// The root hears about a session that a refresh could not save.
export function onSessionLost(listener) {
  sessionLost = listener;
}

async function readBody(response) {
  const text = await response.text();
  if (!text) return null;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

// One fetch with a time-out; failures become PublicErrors, the body is parsed when it is JSON.
export async function send(
  path,
  { method = "GET", json, form, headers = {}, token, timeout = TIMEOUT_MS } = {},
) {
  const init = { method, headers: { ...headers } };
  if (json !== undefined) {
    init.headers["content-type"] = "application/json";
    init.body = JSON.stringify(json);
  } else if (form !== undefined) {
    init.body = form;
  }
  if (token) init.headers.authorization = "Bearer " + token;
  const abort = new AbortController();
  init.signal = abort.signal;
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    abort.abort();
  }, timeout);
  try {
    let response;
    try {
      response = await fetch(endpoint(path), init);
    } catch {
      throw timedOut ? timeoutError() : networkError();
    }
    let payload;
    try {
      payload = await readBody(response);
    } catch {
      throw timedOut ? timeoutError() : networkError();
    }
    if (!response.ok) throw httpError(response, payload);
    return payload;
  } finally {
    clearTimeout(timer);
  }
}

let refreshing = null;

// Trades the refresh token for a new pair. Concurrent callers share the one request.
export function refreshSession() {
  if (!refreshing) {
    refreshing = (async () => {
      const token = refreshToken();
      if (!token) throw lost();
      const generation = sessionGeneration();
      let pair;
      try {
        pair = await send("/auth/refresh", { method: "POST", json: { refresh_token: token } });
      } catch (error) {
        if (error instanceof PublicError && error.status >= 400 && error.status < 500) throw lost();
        throw error;
      }
      if (generation !== sessionGeneration()) throw stale();
      if (!isTokenPair(pair)) throw lost();
      replaceTokens(pair);
    })().finally(() => {
      refreshing = null;
    });
  }
  return refreshing;
}

function lost() {
  clearTokens();
  sessionLost();
  return new PublicError({ code: "unauthorized", message: MESSAGES.unauthorized, status: 401 });
}

function stale() {
  return new PublicError({ code: "stale", message: MESSAGES.stale, tone: "info" });
}

// An authorised call: refreshes an expired token first, and once more on a 401.
export async function call(path, options = {}) {
  const generation = sessionGeneration();
  if (accessToken() && isExpired(accessToken())) await refreshSession();
  let answer;
  try {
    answer = await send(path, { ...options, token: accessToken() });
  } catch (error) {
    if (!(error instanceof PublicError) || error.status !== 401 || !accessToken()) throw error;
    await refreshSession();
    try {
      answer = await send(path, { ...options, token: accessToken() });
    } catch (again) {
      if (again instanceof PublicError && again.status === 401) throw lost();
      throw again;
    }
  }
  if (generation !== sessionGeneration()) throw stale();
  return answer;
}
