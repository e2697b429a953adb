import { useEffect, useState } from "react";

export const MOBILE_QUERY = "(max-width: 1179px)";

// Phone layout while the viewport is at most 1,179 CSS pixels wide, following it live.
export function useMobile() {
  const [mobile, setMobile] = useState(() => window.matchMedia(MOBILE_QUERY).matches);
  useEffect(() => {
    const query = window.matchMedia(MOBILE_QUERY);
    const onChange = () => setMobile(query.matches);
    onChange();
    query.addEventListener("change", onChange);
    return () => query.removeEventListener("change", onChange);
  }, []);
  return mobile;
}
