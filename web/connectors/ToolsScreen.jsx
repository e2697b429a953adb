// The user's own tools ("outils"), loaded on demand with the connector wrappers.
import { useCallback, useEffect, useState } from "react";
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

  const connect = async (tool) => {
    setError("");
    try {
      await startConnection(tool.provider, { another: tool.connected === true });
    } catch (reason) {
      setError(messageOf(reason));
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
              <Button tone={tool.connected ? "secondary" : "primary"} onClick={() => connect(tool)}>
                {tool.connected ? "Ajouter un compte" : "Connecter"}
              </Button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
