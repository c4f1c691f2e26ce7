// The dialog plugin's replacement of window.alert and window.confirm: both
// show the native message dialog. The native side answers later, so both
// return a promise; confirm's settles to true for OK and false otherwise.
(function () {
  "use strict";
  var internals = window.__TINDRAL_INTERNALS__;
  if (!internals) return;

  function message(text, buttons) {
    return internals.invoke("plugin:dialog|message", {
      message: text === undefined ? "" : String(text),
      kind: buttons === "OkCancel" ? "warning" : "info",
      buttons: buttons
    });
  }

  window.alert = function (text) {
    return message(text, "Ok").then(function () { return undefined; }, function () { return undefined; });
  };
  window.confirm = function (text) {
    return message(text, "OkCancel").then(function (ok) { return ok === true; }, function () { return false; });
  };
})();
