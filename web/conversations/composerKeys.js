// Enter sends; Shift+Enter (and Enter while an input method composes) is a line break.
export function composerKeyAction(event) {
  if (event.key !== "Enter" || event.isComposing || event.keyCode === 229) return null;
  return event.shiftKey ? null : "send";
}
