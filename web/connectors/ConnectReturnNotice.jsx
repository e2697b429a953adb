// Tells the user how a connection ended, once its outcome has come back.
import { useEffect, useState } from "react";
import { messageOf } from "../core/errors.js";
import { call } from "../core/request.js";
import { Notice } from "../design/components.jsx";
import { takeOutcome, watchOutcome } from "./oauthReturn.js";

export async function reportOutcome(outcome, request = call) {
  const answer = await request("/auth/connections/result", {
    method: "POST",
    json: { receipt: outcome.receipt },
  });
  return {
    tone: answer?.tone === "error" ? "error" : "success",
    text: typeof answer?.message === "string" ? answer.message : "",
  };
}

export function ConnectReturnNotice({ onReported }) {
  const [shown, setShown] = useState(null);
  useEffect(() => {
    let live = true;
    const take = () => {
      const outcome = takeOutcome();
      if (!outcome) return;
      reportOutcome(outcome)
        .then(
          (told) => live && setShown(told),
          (failure) => live && setShown({ tone: "error", text: messageOf(failure) }),
        )
        .finally(() => live && onReported?.());
    };
    take();
    const stop = watchOutcome(take);
    return () => {
      live = false;
      stop();
    };
  }, [onReported]);
  if (!shown || !shown.text) return null;
  if (shown.tone === "error") return <Notice tone="error">{shown.text}</Notice>;
  return (
    <Notice tone="success" onClose={() => setShown(null)} closeLabel="Fermer">
      {shown.text}
    </Notice>
  );
}
