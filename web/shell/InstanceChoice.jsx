// Another instance, named by the user: on the sign-in pane, and on the failure page where it
// also ends the session. The host is judged before anything is stored; a refused text stays
// in the field with the reason beside it.
import { useState } from "react";
import { chooseServer, instanceHost, serverSetByShell } from "../core/server.js";
import { Button, Field, Notice } from "../design/components.jsx";

export const REFUSALS = {
  empty: "Indiquez l’adresse de l’instance, par exemple entreprise.talvo.app.",
  space: "L’adresse d’une instance ne contient ni espace ni caractère de contrôle.",
  invalid:
    "Cette adresse d’instance n’est pas valable. Indiquez un nom d’hôte, comme entreprise.talvo.app.",
  storage:
    "Le choix de l’instance n’a pas pu être enregistré\u00a0: le stockage de cette fenêtre refuse l’écriture.",
};

// The shell sets this window's server at every page load, so a choice made here would not
// outlast the reload it needs: another instance gets a window of its own.
export function ShellInstanceHint() {
  return (
    <p className="signin-hint">
      Pour une autre instance, choisissez «{"\u00a0"}Nouvelle fenêtre{"\u00a0"}» dans le menu
      Instances.
    </p>
  );
}

export function InstanceForm({ submitLabel, onChosen, onCancel }) {
  const [text, setText] = useState("");
  const [refusal, setRefusal] = useState("");
  const submit = (event) => {
    event.preventDefault();
    const chosen = chooseServer(text);
    if (chosen.refused) return setRefusal(REFUSALS[chosen.refused]);
    onChosen(chosen.host);
  };
  return (
    <form className="signin-form" onSubmit={submit} noValidate>
      <Field
        id="instance-host"
        label="Autre instance"
        name="instance"
        autoComplete="off"
        spellCheck={false}
        value={text}
        onChange={(e) => {
          setText(e.target.value);
          setRefusal("");
        }}
        placeholder="entreprise.talvo.app"
        autoFocus={onCancel !== undefined}
        aria-invalid={refusal ? true : undefined}
      />
      {refusal ? <Notice tone="error">{refusal}</Notice> : null}
      <div className="signin-actions">
        <Button tone="secondary" type="submit">
          {submitLabel}
        </Button>
        {onCancel ? (
          <Button tone="secondary" onClick={onCancel}>
            Annuler
          </Button>
        ) : null}
      </div>
    </form>
  );
}

// The sign-in pane's line: the instance it signs in to, and the way to another one. The
// page reloads on the new server; the shell then learns it from the page's report.
export function InstanceChoice({ disabled }) {
  const [open, setOpen] = useState(false);
  const host = instanceHost();
  return (
    <div className="signin-instance-choice">
      <p className="signin-instance">
        Instance <strong>{host}</strong>
      </p>
      {serverSetByShell() ? (
        <ShellInstanceHint />
      ) : open ? (
        <InstanceForm
          submitLabel="Choisir cette instance"
          onChosen={(chosen) => (chosen === host ? setOpen(false) : location.reload())}
          onCancel={() => setOpen(false)}
        />
      ) : (
        <Button tone="secondary" onClick={() => setOpen(true)} disabled={disabled}>
          Changer d’instance
        </Button>
      )}
    </div>
  );
}
