import { Button, Notice, Panel } from "../design/components.jsx";
import { desktopLink, linkSecret } from "./authLink.js";

export function AuthLinkPage({ destination }) {
  const secret = linkSecret(location.hash);
  const appLink = secret && desktopLink({ destination, host: location.host, secret, userAgent: navigator.userAgent });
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
            <Button tone={appLink ? "secondary" : "primary"} onClick={() => location.assign("/#secret=" + secret)}>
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
