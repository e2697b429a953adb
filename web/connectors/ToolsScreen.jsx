// The user's own tools ("outils"), loaded on demand with the connector wrappers.
import { useCallback, useEffect, useRef, useState } from "react";
import { messageOf } from "../core/errors.js";
import { call } from "../core/request.js";
import { Button, Notice } from "../design/components.jsx";
import { ConnectReturnNotice } from "./ConnectReturnNotice.jsx";
import { startConnection } from "./startConnection.js";

export default function ToolsScreen() {
  const [tools, setTools] = useState(null);
  const [error, setError] = useState("");
  const reload = useCallback(() => {
    call("/auth/connections").then(
      (list) => setTools(Array.isArray(list) ? list : []),
      (failure) => setError(messageOf(failure)),
    );
  }, []);
  useEffect(reload, [reload]);

  // One connection at a time: until the wait for the consent ends, a further click (on this
  // tool or another) starts nothing. The ref holds before the disabled buttons are drawn.
  const [busy, setBusy] = useState(null);
  const connecting = useRef(false);
  const connect = async (tool) => {
    if (connecting.current) return;
    connecting.current = true;
    setBusy(tool.provider);
    setError("");
    try {
      await startConnection(tool.provider, { another: tool.connected === true });
    } catch (reason) {
      setError(messageOf(reason));
    } finally {
      connecting.current = false;
      setBusy(null);
    }
  };

  return (
    <section className="screen tools">
      <h1 className="screen-title">Mes outils</h1>
      <ConnectReturnNotice onReported={reload} />
      {error ? <Notice tone="error">{error}</Notice> : null}
      {tools === null ? null : tools.length === 0 ? (
        <p className="screen-empty">Aucun outil n’est proposé sur cette instance.</p>
      ) : (
        <ul className="tools-list">
          {tools.map((tool) => (
            <li key={tool.provider} className="tools-item">
              <span className="tools-name">{tool.name || tool.provider}</span>
              <span className="tools-state">{tool.connected ? "Connecté" : "Non connecté"}</span>
              <Button
                tone={tool.connected ? "secondary" : "primary"}
                onClick={() => connect(tool)}
                disabled={busy !== null}
                aria-busy={busy === tool.provider ? true : undefined}
              >
                {busy === tool.provider
                  ? "Connexion…"
                  : tool.connected
                    ? "Ajouter un compte"
                    : "Connecter"}
              </Button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
