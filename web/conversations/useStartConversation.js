import { useCallback } from "react";
import { useApp } from "../core/AppProvider.jsx";
import { messageOf } from "../core/errors.js";
import { createConversation } from "./startConversation.js";

// What a message from the call window or the palette's discuss mode runs.
export function useStartConversation() {
  const app = useApp();
  const { navigate, setDraft, markSent } = app;
  return useCallback(
    async (text, route = app.route) => {
      try {
        const key = await createConversation(text, route);
        if (key) {
          markSent(key);
          navigate({ screen: "conv", key });
        }
        return key;
      } catch (error) {
        setDraft({ text: String(text).trim(), error: messageOf(error) });
        return null;
      }
    },
    [app.route, navigate, setDraft, markSent],
  );
}
