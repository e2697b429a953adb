// The signed-in app's context: the current route (kept in the fragment), navigation, the
// signed-in user, the assistant's identity and the window's draft.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
} from "react";
import { assistantIdentity, emitAssistantAvatar } from "./assistant.js";
import { call } from "./request.js";
import { can } from "./roles.js";
import { composeModeOf, formatRoute, parseRoute, sameRoute } from "./route.js";

const AppContext = createContext(null);

export function useApp() {
  return useContext(AppContext);
}

const HOME = { screen: "home" };

function allowed(route, me) {
  if (route.screen === "users" && !can(me, "administer")) return HOME;
  return route;
}

function startRoute(me) {
  const fromHash = parseRoute(location.hash);
  if (fromHash) return fromHash;
  return (typeof me?.start_page === "string" && parseRoute(me.start_page)) || HOME;
}

function writeFragment(route) {
  const canonical = "#" + formatRoute(route);
  if (location.hash !== canonical) history.replaceState(history.state, "", canonical);
}

export async function loadAssistantSettings(me) {
  const rows = await call(
    "/db/settings?select=key,value,user_id&key=in.(assistant.avatar,assistant.name)",
  );
  return assistantIdentity(rows, me?.id);
}

export function AppProvider({ me, refreshMe, signOut, children }) {
  const [stack, setStack] = useState(() => [allowed(startRoute(me), me)]);
  const [visit, setVisit] = useState(0);
  const [composeMode, setComposeMode] = useState(() => composeModeOf(location.hash));
  const [identity, setIdentity] = useState(null);
  const [draft, setDraft] = useState({ text: "", error: "" });
  const route = stack[stack.length - 1];
  const meRef = useRef(me);
  meRef.current = me;
  // The conversations this window opened with a message of its own.
  const sentTo = useRef(new Set());
  const markSent = useCallback((key) => sentTo.current.add(key), []);
  const wasSent = useCallback((key) => sentTo.current.has(key), []);

  const navigate = useCallback((next) => {
    const target = allowed(next, meRef.current);
    setStack((current) => {
      if (sameRoute(current[current.length - 1], target)) return current;
      setVisit((v) => v + 1);
      return [...current, target];
    });
  }, []);

  const back = useCallback(() => {
    setStack((current) => (current.length > 1 ? current.slice(0, -1) : current));
    setVisit((v) => v + 1);
  }, []);

  useEffect(() => {
    const onHashChange = () => {
      setComposeMode(composeModeOf(location.hash));
      const next = parseRoute(location.hash);
      if (!next) return writeFragment(route);
      navigate(next);
      // A route that falls back to the one shown ("users" for a user who may not
      // administer) changes nothing, yet the address must not name what is not shown.
      const target = allowed(next, meRef.current);
      if (!sameRoute(target, next) && sameRoute(target, route)) writeFragment(route);
    };
    window.addEventListener("hashchange", onHashChange);
    return () => window.removeEventListener("hashchange", onHashChange);
  }, [navigate, route]);

  // The fragment always says where the window is, without a history entry of its own; a
  // pending compose mode keeps its "home/…" form until the composer has taken it.
  useEffect(() => {
    if (!composeMode) writeFragment(route);
  }, [route, composeMode]);

  const consumeComposeMode = useCallback(() => {
    setComposeMode(null);
    writeFragment(HOME);
  }, []);

  useEffect(() => {
    let live = true;
    loadAssistantSettings(me).then(
      (found) => live && setIdentity(found),
      () => live && setIdentity(assistantIdentity([], me?.id)),
    );
    return () => {
      live = false;
    };
  }, [me]);

  // Each start of the signed-in app, and each change of the face or name.
  useEffect(() => {
    if (identity) emitAssistantAvatar(identity);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a new identity object with the same face and name is no change to announce
  }, [identity?.avatar, identity?.name]);

  const value = useMemo(
    () => ({
      route,
      visit,
      navigate,
      back,
      me,
      refresh: refreshMe,
      signOut,
      markSent,
      wasSent,
      assistant: identity ?? assistantIdentity([], me?.id),
      setAssistant: setIdentity,
      composeMode,
      consumeComposeMode,
      draft,
      setDraft,
    }),
    [
      route,
      visit,
      navigate,
      back,
      me,
      refreshMe,
      signOut,
      markSent,
      wasSent,
      identity,
      composeMode,
      consumeComposeMode,
      draft,
    ],
  );
  return <AppContext.Provider value={value}>{children}</AppContext.Provider>;
}
