import { useEffect, useRef, useState } from "react";
import { useApp } from "../core/AppProvider.jsx";
import { IN_DESKTOP_SHELL } from "../core/bridge.js";
import { messageOf } from "../core/errors.js";
import { call } from "../core/request.js";
import { composerKeyAction } from "./composerKeys.js";
import { isApple } from "./palette.js";
import { useStartConversation } from "./useStartConversation.js";

function SearchMode({ onClose }) {
  const { navigate } = useApp();
  const [query, setQuery] = useState("");
  const [results, setResults] = useState([]);
  const [error, setError] = useState("");
  useEffect(() => {
    const q = query.trim();
    if (!q) return setResults([]);
    let live = true;
    const timer = setTimeout(() => {
      call("/search?q=" + encodeURIComponent(q)).then(
        (answer) =>
          live && (setResults(Array.isArray(answer?.results) ? answer.results : []), setError("")),
        (failure) => live && setError(messageOf(failure)),
      );
    }, 150);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [query]);
  return (
    <>
      <input
        className="palette-input"
        autoFocus
        value={query}
        onChange={(e) => setQuery(e.target.value)}
        placeholder="Rechercher un document…"
        aria-label="Rechercher un document"
      />
      {error ? (
        <p className="palette-error" role="alert">
          {error}
        </p>
      ) : null}
      <ul className="palette-results">
        {results.map((r) => (
          <li key={r.key}>
            <button
              type="button"
              onClick={() => {
                navigate({ screen: r.type === "conversation" ? "conv" : "fiche", key: r.key });
                onClose();
              }}
            >
              {r.title || r.key}
            </button>
          </li>
        ))}
      </ul>
    </>
  );
}

function DiscussMode({ onClose }) {
  const { assistant } = useApp();
  const start = useStartConversation();
  const [text, setText] = useState("");
  return (
    <textarea
      className="palette-input"
      name="draft"
      autoFocus
      rows={3}
      value={text}
      placeholder={`Écrivez à ${assistant.name}…`}
      onChange={(e) => setText(e.target.value)}
      onKeyDown={(event) => {
        if (composerKeyAction(event) !== "send") return;
        event.preventDefault();
        const message = text;
        onClose();
        start(message);
      }}
    />
  );
}

export function CommandPalette({ mode, onClose }) {
  const box = useRef(null);
  const key = isApple() ? "Cmd" : "Ctrl";
  useEffect(() => {
    const onKey = (e) => e.key === "Escape" && onClose();
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);
  return (
    <div
      className="palette-backdrop"
      onMouseDown={(e) => e.target === e.currentTarget && onClose()}
    >
      <div
        ref={box}
        className="palette"
        role="dialog"
        aria-label="Palette de commandes"
        data-palette=""
      >
        {mode === "search" ? <SearchMode onClose={onClose} /> : <DiscussMode onClose={onClose} />}
        <p className="palette-hint">
          {`${key}+K\u00a0: rechercher`}
          {IN_DESKTOP_SHELL ? ` · ${key}+N\u00a0: nouvelle discussion` : ""}
          {" · Échap\u00a0: fermer"}
        </p>
      </div>
    </div>
  );
}
