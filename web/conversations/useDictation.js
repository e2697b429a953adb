import { useCallback, useEffect, useRef, useState } from "react";
import { dictationAvailable, startDictation } from "./dictation.js";

// Dictation into a text; stops whenever the page becomes hidden.
export function useDictation(setText) {
  const stopRef = useRef(null);
  const [listening, setListening] = useState(false);
  const available = dictationAvailable();

  const stop = useCallback(() => {
    const stopIt = stopRef.current;
    stopRef.current = null;
    stopIt?.();
    setListening(false);
  }, []);

  const start = useCallback(
    (keep) => {
      if (stopRef.current) return;
      const stopIt = startDictation({
        keep,
        onText: setText,
        onEnd: () => {
          stopRef.current = null;
          setListening(false);
        },
      });
      if (stopIt) {
        stopRef.current = stopIt;
        setListening(true);
      }
    },
    [setText],
  );

  useEffect(() => {
    const onVisibility = () => document.visibilityState === "hidden" && stop();
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      document.removeEventListener("visibilitychange", onVisibility);
      stop();
    };
  }, [stop]);

  return { available, listening, start, stop };
}
