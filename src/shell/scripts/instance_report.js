// Reports the server this instance's page talks to, at once and after every session change,
// so that the shell lists and titles the instance by it.
// Template: {{index}} is the instance's index as a decimal number.
(function () {
  'use strict';
  var index = {{index}};
  function report() {
    var server = '';
    try {
      server = localStorage.getItem('talvo.server') || '';
    } catch (e) {}
    try {
      window.shellBridge.invoke('learn_cloud', { index: index, server: server }).catch(function () {});
    } catch (e) {}
  }
  report();
  window.addEventListener('talvo-session', report);
})();
