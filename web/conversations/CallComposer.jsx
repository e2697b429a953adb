// The call window's composer: one field, sent to the principal instance's window.
import { useCallback, useEffect, useRef, useState } from "react";
import { useApp } from "../core/AppProvider.jsx";
import { sendFromCallWindow } from "../core/bridge.js";
import { messageOf } from "../core/errors.js";
import { composerKeyAction } from "./composerKeys.js";
import { useDictation } from "./useDictation.js";

export function CallComposer() {
  const { assistant } = useApp();
  const [text, setText] = useState("");
  const [error, setError] = useState("");
  const field = useRef(null);
  const textRef = useRef(text);
  textRef.current = text;
  const dictation = useDictation(setText);
  const { start: startDictation, stop: stopDictation } = dictation;

  const open = useCallback(() => {
    field.current?.focus();
    if (location.hash.startsWith("#call/voice")) startDictation(textRef.current);
    else stopDictation();
  }, [startDictation, stopDictation]);

  // On the shell's "talvo-call-open", and when the window is first shown.
  useEffect(() => {
    window.addEventListener("talvo-call-open", open);
    let shown = false;
    const onVisible = () => {
      if (shown || document.visibilityState !== "visible") return;
      shown = true;
      open();
    };
    onVisible();
    document.addEventListener("visibilitychange", onVisible);
    return () => {
      window.removeEventListener("talvo-call-open", open);
      document.removeEventListener("visibilitychange", onVisible);
    };
  }, [open]);

  const send = async () => {
    const message = text.trim();
    if (!message) return;
    dictation.stop();
    setText("");
    setError("");
    try {
      await sendFromCallWindow(message);
    } catch (reason) {
      setText(message);
      setError(messageOf(reason));
    }
  };

  const onKeyDown = (event) => {
    if (composerKeyAction(event) !== "send") return;
    event.preventDefault();
    send();
  };

  return (
    <main className="call">
      <div className="call-row">
        <textarea
          ref={field}
          name="draft"
          className="call-draft"
          rows={3}
          value={text}
          placeholder={`Écrivez à ${assistant.name}, ou dictez…`}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={onKeyDown}
        />
        {dictation.available ? (
          <button
            type="button"
            className={`call-dictate${dictation.listening ? " is-listening" : ""}`}
            aria-pressed={dictation.listening}
            onClick={() => (dictation.listening ? dictation.stop() : dictation.start(text))}
          >
            {dictation.listening ? "Arrêter la dictée" : "Dicter"}
          </button>
        ) : null}
      </div>
      {error ? (
        <p className="call-error" role="alert">
          {error}
        </p>
      ) : (
        <p className="call-hint">Entrée pour envoyer, Maj+Entrée pour aller à la ligne</p>
      )}
    </main>
  );
}
