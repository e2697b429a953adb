import { useState } from "react";
import { messageOf } from "../core/errors.js";
import { call } from "../core/request.js";
import { Button, Field, Notice, Panel } from "../design/components.jsx";

// A reset link: the new password first; the session ends once it is saved.
export function NewPasswordPane({ onDone }) {
  const [password, setPassword] = useState("");
  const [error, setError] = useState("");
  const save = async (event) => {
    event.preventDefault();
    if (!password) return;
    try {
      await call("/auth/password", { method: "POST", json: { password } });
      onDone();
    } catch (failure) {
      setError(messageOf(failure));
    }
  };
  return (
    <main className="signin">
      <Panel title="Nouveau mot de passe" className="signin-panel">
        {error ? <Notice tone="error">{error}</Notice> : null}
        <form className="signin-form" onSubmit={save}>
          <Field
            id="new-password"
            label="Mot de passe"
            type="password"
            autoComplete="new-password"
            value={password}
            onChange={(e) => setPassword(e.target.value)}
            autoFocus
          />
          <Button type="submit">Enregistrer</Button>
        </form>
      </Panel>
    </main>
  );
}

export function WelcomePane({ me, onDone }) {
  return (
    <main className="signin">
      <Panel title="Bienvenue sur Talvo" className="signin-panel">
        <p>Votre compte {me?.email} est prêt.</p>
        <Button onClick={onDone}>Commencer</Button>
      </Panel>
    </main>
  );
}
