// A message written anywhere becomes a new conversation in the user's personal space, with
// the screen it came from as its context.
import { call } from "../core/request.js";

export const BUSY_MESSAGE =
  "Le fil est en train de s’ouvrir ; renvoyez ce message dans un instant.";
// Nothing in the front chooses another level yet; the server applies its own meaning.
export const NEW_CONVERSATION_LEVEL = "standard";

export function conversationTitle(text) {
  const chars = Array.from(text);
  return chars.length > 60 ? chars.slice(0, 57).join("") + "…" : text;
}

export function contextOf(route) {
  return `new:${route.screen}:${route.key ?? ""}`;
}

const opening = new Set();

// Resolves with the new conversation's key, or null for an empty text; rejects with an
// Error whose message can be shown.
export async function createConversation(text, route, request = call) {
  const message = String(text ?? "").trim();
  if (!message) return null;
  const context = contextOf(route);
  if (opening.has(context)) throw new Error(BUSY_MESSAGE);
  opening.add(context);
  try {
    const created = await request("/conversations", {
      method: "POST",
      json: { title: conversationTitle(message), context, space: "personal" },
    });
    const key = created?.key;
    if (typeof key !== "string" || !key) throw new Error("Le serveur n’a pas ouvert le fil.");
    await request(`/conversations/${encodeURIComponent(key)}/messages`, {
      method: "POST",
      json: { text: message, level: NEW_CONVERSATION_LEVEL },
    });
    return key;
  } finally {
    opening.delete(context);
  }
}
