// The signed-in app's frame. The call window's route draws its composer and nothing else.
import { lazy, Suspense, useCallback, useEffect, useState } from "react";
import { useApp } from "../core/AppProvider.jsx";
import { useMobile } from "../core/useMobile.js";
import { Notice } from "../design/components.jsx";
import { AssistantComposer } from "../conversations/AssistantComposer.jsx";
import { CallComposer } from "../conversations/CallComposer.jsx";
import { CommandPalette } from "../conversations/CommandPalette.jsx";
import { nextPaletteMode, paletteRefusal, paletteShortcut } from "../conversations/palette.js";
import { useStartConversation } from "../conversations/useStartConversation.js";

const ToolsScreen = lazy(() => import("../connectors/ToolsScreen.jsx"));

const NAV = [
  { screen: "home", label: "Accueil" },
  { screen: "docs", label: "Documents" },
  { screen: "tasks", label: "Tâches" },
  { screen: "outils", label: "Mes outils" },
];

function modalOpen() {
  return !!document.querySelector(
    "dialog[open], [role=dialog][aria-modal=true]:not([data-palette])",
  );
}

function Home() {
  const { assistant, me } = useApp();
  const first =
    typeof me?.name === "string" && me.name.trim() ? me.name.trim().split(/\s+/)[0] : "";
  return (
    <section className="screen home">
      <h1 className="screen-title">{first ? `Bonjour ${first}` : "Bonjour"}</h1>
      <p className="screen-lead">{`Que voulez-vous demander à ${assistant.name}\u00a0?`}</p>
      <AssistantComposer />
    </section>
  );
}

// The front does not read the run's answers: the screen says what happened, nothing more.
function Conversation({ conversationKey }) {
  const { wasSent } = useApp();
  const name = `«\u00a0${conversationKey}\u00a0»`;
  return (
    <section className="screen conv">
      <h1 className="screen-title">Discussion</h1>
      <p className="screen-lead">
        {wasSent(conversationKey)
          ? `Le fil ${name} est ouvert et votre message lui a été envoyé.`
          : `Le fil ${name} est ouvert.`}
      </p>
    </section>
  );
}

function Unavailable() {
  return (
    <section className="screen">
      <p className="screen-empty">
        Cet écran n’est pas disponible dans cette version de l’application.
      </p>
    </section>
  );
}

function Screen({ route }) {
  if (route.screen === "home" || route.screen === "homeEmpty") return <Home />;
  if (route.screen === "conv" && route.key) return <Conversation conversationKey={route.key} />;
  if (route.screen === "outils") {
    return (
      <Suspense fallback={<div className="screen" aria-busy="true" />}>
        <ToolsScreen />
      </Suspense>
    );
  }
  return <Unavailable />;
}

export function Shell() {
  const app = useApp();
  const { route, navigate, draft, setDraft, visit, signOut } = app;
  const mobile = useMobile();
  const start = useStartConversation();
  const [palette, setPalette] = useState(null);
  const isCall = route.screen === "call";

  useEffect(() => {
    const onCall = (event) => start(String(event.detail ?? ""));
    window.addEventListener("talvo-call", onCall);
    return () => window.removeEventListener("talvo-call", onCall);
  }, [start]);

  const ask = useCallback(
    (mode, toggle) => {
      setPalette((current) => {
        const refusal = paletteRefusal({
          mode,
          signedIn: true,
          route,
          onboarding: false,
          modalOpen: modalOpen(),
          paletteOpen: current !== null,
        });
        if (refusal) return current;
        return toggle ? nextPaletteMode(current, mode) : mode;
      });
    },
    [route],
  );

  useEffect(() => {
    const onOpen = (event) => ask(event.detail, false);
    const onKey = (event) => {
      const mode = paletteShortcut(event);
      if (!mode) return;
      event.preventDefault();
      ask(mode, true);
    };
    window.addEventListener("talvo-palette-open", onOpen);
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("talvo-palette-open", onOpen);
      window.removeEventListener("keydown", onKey);
    };
  }, [ask]);

  if (isCall) return <CallComposer />;

  return (
    <div className={`frame${mobile ? " is-mobile" : ""}`}>
      <nav className="frame-nav" aria-label="Navigation">
        <div className="frame-brand">Talvo</div>
        {NAV.map((item) => (
          <button
            key={item.screen}
            type="button"
            className={`frame-link${route.screen === item.screen ? " is-current" : ""}`}
            onClick={() => navigate({ screen: item.screen })}
          >
            {item.label}
          </button>
        ))}
        <button type="button" className="frame-link frame-signout" onClick={signOut}>
          Se déconnecter
        </button>
      </nav>
      <main className="frame-main">
        {draft.error && route.screen !== "home" ? (
          <Notice tone="error" onClose={() => setDraft({ ...draft, error: "" })}>
            {draft.error}
          </Notice>
        ) : null}
        <Screen key={visit} route={route} />
      </main>
      {palette ? <CommandPalette mode={palette} onClose={() => setPalette(null)} /> : null}
    </div>
  );
}
