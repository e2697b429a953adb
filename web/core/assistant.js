// The assistant's face and name, from the settings rows of the signed-in user and company.
export const DEFAULT_AVATAR = "avatar-07";
export const DEFAULT_NAME = "l’assistant";
export const AVATARS = [
  "avatar-01",
  "avatar-02",
  "avatar-03",
  "avatar-04",
  "avatar-05",
  "avatar-06",
  "avatar-07",
];

function settingValue(rows, key, userId) {
  const own = rows.find((r) => r.key === key && r.user_id != null && r.user_id === userId);
  const company = rows.find((r) => r.key === key && r.user_id == null);
  return [own?.value, company?.value];
}

// rows: [{key, value, user_id}] with user_id null for the company's value.
export function assistantIdentity(rows, userId) {
  const list = Array.isArray(rows) ? rows : [];
  const [ownAvatar, companyAvatar] = settingValue(list, "assistant.avatar", userId);
  const avatar =
    [ownAvatar, companyAvatar].find((v) => typeof v === "string" && v) ?? DEFAULT_AVATAR;
  const [ownName, companyName] = settingValue(list, "assistant.name", userId);
  const name = [ownName, companyName]
    .map((v) => (typeof v === "string" ? v.trim() : ""))
    .find(Boolean);
  return { avatar, name: name || DEFAULT_NAME };
}

export function emitAssistantAvatar(identity) {
  window.dispatchEvent(
    new CustomEvent("assistant-avatar", {
      detail: { avatar: identity.avatar, name: identity.name },
    }),
  );
}
