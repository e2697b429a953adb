import { serverSetByShell } from "../core/server.js";
import { clearTokens } from "../core/session.js";
import { Button, Notice, Panel } from "../design/components.jsx";
import { InstanceForm, ShellInstanceHint } from "./InstanceChoice.jsx";

// The session could not be checked: try again, or move to another instance (which ends the
// session, since it belongs to this one).
export function FailurePage({ message }) {
  return (
    <main className="signin">
      <Panel title="Talvo ne répond pas" className="signin-panel">
        <Notice tone="error">{message}</Notice>
        <Button onClick={() => location.reload()}>Réessayer</Button>
        {serverSetByShell() ? (
          <ShellInstanceHint />
        ) : (
          <InstanceForm
            submitLabel="Changer d’instance"
            onChosen={() => {
              clearTokens();
              location.reload();
            }}
          />
        )}
      </Panel>
    </main>
  );
}
