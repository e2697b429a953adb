// The home screen's composer. A compose mode from the fragment ("home/text", "home/voice")
// focuses it, and voice starts dictation after what is already written.
import { useEffect, useRef, useState } from "react";
import { useApp } from "../core/AppProvider.jsx";
import { composerKeyAction } from "./composerKeys.js";
import { useDictation } from "./useDictation.js";
import { useStartConversation } from "./useStartConversation.js";

export function AssistantComposer() {
  const { assistant, composeMode, consumeComposeMode, draft, setDraft } = useApp();
  const [text, setText] = useState(draft.text);
  const field = useRef(null);
  const textRef = useRef(text);
  textRef.current = text;
  const dictation = useDictation(setText);
  const startDictation = dictation.start;
  const start = useStartConversation();

  useEffect(() => {
    if (draft.text) setText(draft.text);
  }, [draft]);

  useEffect(() => {
    if (!composeMode) return;
    field.current?.focus();
    if (composeMode === "voice") startDictation(textRef.current);
    consumeComposeMode();
  }, [composeMode, consumeComposeMode, startDictation]);

  const send = async () => {
    const message = text.trim();
    if (!message) return;
    dictation.stop();
    setText("");
    setDraft({ text: "", error: "" });
    await start(message);
  };

  return (
    <div className="composer">
      <textarea
        ref={field}
        name="draft"
        className="composer-draft"
        rows={3}
        value={text}
        placeholder={`Écrivez à ${assistant.name}, ou dictez…`}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(event) => {
          if (composerKeyAction(event) !== "send") return;
          event.preventDefault();
          send();
        }}
      />
      <div className="composer-actions">
        {dictation.available ? (
          <button
            type="button"
            className="ds-button ds-button-secondary"
            onClick={() => (dictation.listening ? dictation.stop() : dictation.start(text))}
          >
            {dictation.listening ? "Arrêter la dictée" : "Dicter"}
          </button>
        ) : null}
        <button type="button" className="ds-button ds-button-primary" onClick={send}>
          Envoyer
        </button>
      </div>
      {draft.error ? (
        <p className="composer-error" role="alert">
          {draft.error}
        </p>
      ) : null}
    </div>
  );
}
