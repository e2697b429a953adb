// The front's entry module. It boots from the local origin as it is, with or without a
// fragment (the page's inline script has already marked the call window).
import { createRoot } from "react-dom/client";
import { installExternalLinks } from "../core/links.js";
import { installOAuthReturn } from "../connectors/oauthReturn.js";
import { App } from "../shell/App.jsx";
import { AuthLinkPage } from "../shell/AuthLinkPage.jsx";
import { landingOf } from "../shell/authLink.js";

installOAuthReturn();
installExternalLinks();

const landing = landingOf(location.pathname);
createRoot(document.getElementById("root")).render(
  landing ? <AuthLinkPage destination={landing} /> : <App />,
);
