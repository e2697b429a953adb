import { useEffect, useRef, useState } from "react";
import { messageOf } from "../core/errors.js";
import { Button, Field, Notice, Panel } from "../design/components.jsx";
import { InstanceChoice } from "./InstanceChoice.jsx";
import { requestMagicLink } from "./magicLink.js";
import { SSO_NOTICES } from "./ssoNotices.js";
import { startSso } from "./sso.js";

function noticeOf(notice) {
  if (!notice) return null;
  if (notice.kind === "sso")
    return { tone: "error", text: SSO_NOTICES[notice.word] ?? SSO_NOTICES.idp_error };
  return { tone: notice.kind === "error" ? "error" : "info", text: notice.text };
}

export function SignInPane({ notice, onNotice }) {
  const [email, setEmail] = useState("");
  const [busy, setBusy] = useState(false);
  const shown = noticeOf(notice);
  // An answer that comes after the pane has gone (the sign-in completed meanwhile) is not
  // kept for the next time the pane shows.
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const tell = (next) => mounted.current && onNotice(next);

  const ask = async (event) => {
    event.preventDefault();
    const address = email.trim();
    if (!address) return;
    setBusy(true);
    try {
      await requestMagicLink(address, "login");
      tell({
        kind: "info",
        text: `Un lien de connexion a été envoyé à ${address}. Ouvrez-le sur cet ordinateur.`,
      });
    } catch (error) {
      tell({ kind: "error", text: messageOf(error) });
    } finally {
      if (mounted.current) setBusy(false);
    }
  };

  const sso = async () => {
    setBusy(true);
    try {
      await startSso();
      tell({
        kind: "info",
        text: "Terminez la connexion dans votre navigateur, puis revenez ici.",
      });
    } catch (error) {
      tell({ kind: "error", text: messageOf(error) });
    } finally {
      if (mounted.current) setBusy(false);
    }
  };

  return (
    <main className="signin">
      <Panel title="Connexion" className="signin-panel">
        <InstanceChoice disabled={busy} />
        {shown ? <Notice tone={shown.tone}>{shown.text}</Notice> : null}
        <form className="signin-form" onSubmit={ask}>
          <Field
            id="signin-email"
            label="Adresse e-mail"
            type="email"
            name="email"
            autoComplete="email"
            value={email}
            onChange={(e) => setEmail(e.target.value)}
            placeholder="prenom.nom@entreprise.fr"
            autoFocus
          />
          <Button type="submit" disabled={busy}>
            Recevoir un lien de connexion
          </Button>
        </form>
        <div className="signin-or">ou</div>
        <Button tone="secondary" onClick={sso} disabled={busy}>
          Se connecter avec l’authentification unique (SSO)
        </Button>
      </Panel>
    </main>
  );
}
