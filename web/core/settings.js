// Values fixed at build time (build.mjs defines them from the same cache variables as the
// shell): the fallback instance and the product's own API host.
/* global __TALVO_FALLBACK_HOST__, __TALVO_API_HOST__ */
export const FALLBACK_HOST =
  typeof __TALVO_FALLBACK_HOST__ === "string" ? __TALVO_FALLBACK_HOST__ : "talvo.app";
export const PRODUCT_API_HOST =
  typeof __TALVO_API_HOST__ === "string" ? __TALVO_API_HOST__ : "api.talvo.app";
