import { useState } from "react";
import { setServer } from "../core/server.js";
import { clearTokens } from "../core/session.js";
import { Button, Field, Notice, Panel } from "../design/components.jsx";

// The session could not be checked: try again, or move to another instance (which ends the
// session, since it belongs to this one).
export function FailurePage({ message }) {
  const [host, setHost] = useState("");
  const [refused, setRefused] = useState(false);
  const change = (event) => {
    event.preventDefault();
    if (!setServer(host)) return setRefused(true);
    clearTokens();
    location.reload();
  };
  return (
    <main className="signin">
      <Panel title="Talvo ne répond pas" className="signin-panel">
        <Notice tone="error">{message}</Notice>
        <Button onClick={() => location.reload()}>Réessayer</Button>
        <form className="signin-form" onSubmit={change}>
          <Field
            id="failure-host"
            label="Autre instance"
            name="instance"
            value={host}
            onChange={(e) => {
              setHost(e.target.value);
              setRefused(false);
            }}
            placeholder="entreprise.talvo.app"
          />
          {refused ? <Notice tone="error">Cette adresse d’instance n’est pas valable.</Notice> : null}
          <Button tone="secondary" type="submit">
            Changer d’instance
          </Button>
        </form>
      </Panel>
    </main>
  );
}
