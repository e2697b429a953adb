// Dictation through the Web Speech recognition the web view offers, when it offers one.
export function dictationAvailable(win = window) {
  return typeof (win.SpeechRecognition || win.webkitSpeechRecognition) === "function";
}

// Starts recognising French speech; each result gives the kept text followed by what was
// heard so far. Returns the function that stops it.
export function startDictation({ keep, onText, onEnd, win = window }) {
  const Recognition = win.SpeechRecognition || win.webkitSpeechRecognition;
  if (typeof Recognition !== "function") return null;
  const recognition = new Recognition();
  recognition.lang = "fr-FR";
  recognition.continuous = true;
  recognition.interimResults = true;
  const prefix = keep ? keep.replace(/\s+$/, "") + " " : "";
  recognition.onresult = (event) => {
    let heard = "";
    for (const result of event.results) heard += result[0].transcript;
    onText(prefix + heard.trim());
  };
  recognition.onend = () => onEnd?.();
  recognition.onerror = () => onEnd?.();
  try {
    recognition.start();
  } catch {
    return null;
  }
  return () => {
    recognition.onresult = null;
    try {
      recognition.stop();
    } catch {
      // Already stopped.
    }
    onEnd?.();
  };
}
