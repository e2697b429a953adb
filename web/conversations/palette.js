// When the command palette may open, and what the page's own keys do with it.
export const PALETTE_MODES = ["search", "discuss"];

// Why an opening request is refused, or null when it may open.
export function paletteRefusal({ mode, signedIn, route, onboarding, modalOpen, paletteOpen }) {
  if (!PALETTE_MODES.includes(mode)) return "mode";
  if (!signedIn) return "signed-out";
  if (route?.screen === "call") return "call";
  if (onboarding) return "onboarding";
  if (modalOpen && !paletteOpen) return "modal";
  return null;
}

export function isApple(platform = globalThis.navigator?.platform ?? "") {
  return /Mac|iPhone|iPad|iPod/.test(platform);
}

// Ctrl+K (search) and Ctrl+N (discuss), Cmd on Apple devices.
export function paletteShortcut(event, apple = isApple()) {
  const modifier = apple ? event.metaKey && !event.ctrlKey : event.ctrlKey && !event.metaKey;
  if (!modifier || event.altKey || event.shiftKey) return null;
  const key = event.key.toLowerCase();
  if (key === "k") return "search";
  if (key === "n") return "discuss";
  return null;
}

// The same mode again closes the palette; another mode switches to it.
export function nextPaletteMode(current, asked) {
  return current === asked ? null : asked;
}
