// The front's error record. Every failed request becomes one, with a French message that can
// be shown as it is and a word on whether trying again makes sense.
export class PublicError extends Error {
  constructor({
    code,
    message,
    retry = false,
    tone = "error",
    status = 0,
    payload = null,
    retryAfter = null,
  }) {
    super(message);
    this.name = "PublicError";
    this.code = code;
    this.retry = retry;
    this.tone = tone;
    this.status = status;
    this.payload = payload;
    this.retryAfter = retryAfter;
  }
}

export const MESSAGES = {
  network: "Le serveur est injoignable. Vérifiez votre connexion et réessayez.",
  timeout: "Le serveur met trop de temps à répondre. Réessayez dans un instant.",
  server: "Le serveur a rencontré une erreur. Réessayez dans un instant.",
  refused: "La demande a été refusée.",
  unauthorized: "Votre session a expiré. Connectez-vous à nouveau.",
  stale: "La session a changé pendant la demande.",
};

export function networkError() {
  return new PublicError({ code: "network", message: MESSAGES.network, retry: true });
}

export function timeoutError() {
  return new PublicError({ code: "timeout", message: MESSAGES.timeout, retry: true });
}

function retryAfterOf(response) {
  const value = Number.parseInt(response.headers?.get?.("retry-after") ?? "", 10);
  return Number.isFinite(value) ? value : null;
}

export function httpError(response, payload) {
  const status = response.status;
  const retryAfter = retryAfterOf(response);
  if (status >= 500) {
    return new PublicError({
      code: "server",
      message: MESSAGES.server,
      retry: true,
      status,
      payload,
      retryAfter,
    });
  }
  const told =
    payload && typeof payload.message === "string" && payload.message.trim()
      ? payload.message
      : null;
  const code = status === 401 ? "unauthorized" : payload?.code || "refused";
  const fallback = status === 401 ? MESSAGES.unauthorized : MESSAGES.refused;
  return new PublicError({
    code,
    message: told ?? fallback,
    retry: status === 429,
    tone: payload?.tone === "warning" ? "warning" : "error",
    status,
    payload,
    retryAfter,
  });
}

// What a failure reads as for people: a shell refusal is its own text (a string), a fetch
// that never reached the server is the network message.
export function messageOf(reason) {
  if (typeof reason === "string") return looksLikeNetwork(reason) ? MESSAGES.network : reason;
  if (reason instanceof PublicError) return reason.message;
  if (reason instanceof TypeError || looksLikeNetwork(reason?.message ?? ""))
    return MESSAGES.network;
  return typeof reason?.message === "string" && reason.message ? reason.message : MESSAGES.server;
}

function looksLikeNetwork(text) {
  return /failed to fetch|load failed|networkerror|network error|network request failed/i.test(
    text,
  );
}
