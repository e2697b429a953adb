// Web storage that may be missing or refuse (private modes, a full disk): reads give null,
// writes give false, nothing throws.
function area(name) {
  try {
    return globalThis[name] ?? null;
  } catch {
    return null;
  }
}

export function readKey(key, where = "localStorage") {
  try {
    return area(where)?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeKey(key, value, where = "localStorage") {
  try {
    area(where)?.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function removeKey(key, where = "localStorage") {
  try {
    area(where)?.removeItem(key);
  } catch {
    // Nothing to undo.
  }
}
