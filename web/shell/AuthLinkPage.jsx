import { useEffect, useState } from "react";
import { Button, Notice, Panel } from "../design/components.jsx";
import { desktopLink, linkSecret } from "./authLink.js";

// The fragment is followed, not read once: a later "#secret=…" (another link opened in the
// same tab) replaces the secret in both buttons.
function useHash() {
  const [hash, setHash] = useState(() => location.hash);
  useEffect(() => {
    const onChange = () => setHash(location.hash);
    window.addEventListener("hashchange", onChange);
    onChange();
    return () => window.removeEventListener("hashchange", onChange);
  }, []);
  return hash;
}

export function AuthLinkPage({ destination }) {
  const secret = linkSecret(useHash());
  const appLink =
    secret &&
    desktopLink({ destination, host: location.host, secret, userAgent: navigator.userAgent });
  return (
    <main className="signin">
      <Panel title="Connexion à Talvo" className="signin-panel">
        {secret ? (
          <>
            <p>Ce lien vous connecte à {location.host}.</p>
            {appLink ? (
              <a className="ds-button ds-button-primary" href={appLink}>
                {`Ouvrir l’application ${"Talvo"}`}
              </a>
            ) : null}
            <Button
              tone={appLink ? "secondary" : "primary"}
              onClick={() => location.assign("/#secret=" + secret)}
            >
              Continuer dans le navigateur
            </Button>
          </>
        ) : (
          <Notice tone="error">Ce lien est incomplet</Notice>
        )}
      </Panel>
    </main>
  );
}
