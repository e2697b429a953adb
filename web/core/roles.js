// Roles from the least to the most trusted; a capability belongs to one role and every role
// above it.
export const ROLES = ["occasional", "member", "admin", "integrator", "superadmin"];
const CAPABILITIES = { administer: "admin" };

export function can(me, capability) {
  const needed = ROLES.indexOf(CAPABILITIES[capability]);
  const held = ROLES.indexOf(me?.role);
  return needed >= 0 && held >= needed;
}
