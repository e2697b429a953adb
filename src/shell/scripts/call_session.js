// The call window shares the principal instance's web storage: the page keeps its access
// token (or null) where the call composer looks for it.
window.__talvoSession = localStorage.getItem('talvo.access');
