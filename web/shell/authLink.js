// The landing page of a mailed sign-in link: "/connexion/ouvrir/<destination>#secret=…".
export const DESTINATIONS = ["web", "desktop", "mobile", "ios_corp"];

export function landingOf(pathname) {
  const match = /^\/connexion\/ouvrir\/([^/]+)\/?$/.exec(pathname ?? "");
  return match && DESTINATIONS.includes(match[1]) ? match[1] : null;
}

export function linkSecret(hash) {
  const match = /^#secret=([A-Za-z0-9_-]{20,100})$/.exec(hash ?? "");
  return match ? match[1] : null;
}

export function isHandheld(userAgent) {
  return /Android|iPhone|iPad|iPod|Mobile|Tablet|Silk|Kindle/i.test(userAgent ?? "");
}

// The desktop program's link, on a computer and an instance's own host only.
export function desktopLink({ destination, host, secret, userAgent }) {
  if (destination !== "desktop" || isHandheld(userAgent) || host.startsWith("api.")) return null;
  return `talvo://auth/login?cloud=${encodeURIComponent(host)}#secret=${secret}`;
}
