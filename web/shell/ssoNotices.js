export const SSO_NOTICES = {
  cancelled: "La connexion par authentification unique a été annulée.",
  refused: "Votre organisation a refusé cette connexion.",
  wrong_tenant: "Ce compte n’appartient pas à cette instance.",
  invitation_expired: "Votre invitation a expiré. Demandez-en une nouvelle.",
  idp_error: "Le fournisseur d’identité a rencontré une erreur. Réessayez dans un instant.",
  failed: "La connexion n’a pas pu aboutir. Recommencez depuis cette fenêtre.",
};
