(function (key) {
  "use strict";
  // The page's way to the native side. The shell injects this script at
  // document start into the top frame of its own pages only, applied to the
  // run's key; the key stays inside this closure.
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tindral;
  if (!channel) return;
  var post = channel.postMessage.bind(channel);

  function encodeArgs(args) {
    if (args instanceof ArrayBuffer) return { bytes: Array.from(new Uint8Array(args)) };
    if (ArrayBuffer.isView(args)) {
      return { bytes: Array.from(new Uint8Array(args.buffer, args.byteOffset, args.byteLength)) };
    }
    return { args: args === undefined ? {} : args };
  }

  function invoke(command, args) {
    return new Promise(function (resolve, reject) {
      var message = encodeArgs(args);
      message.key = key;
      message.command = String(command);
      var text;
      try {
        text = JSON.stringify(message);
      } catch (error) {
        reject(String(error && error.message !== undefined ? error.message : error));
        return;
      }
      post(text).then(function (answer) {
        // "s" + JSON text of the value, or "e" + the error text.
        var text = String(answer);
        if (text.charAt(0) === "s") resolve(JSON.parse(text.slice(1)));
        else reject(text.slice(1));
      }, function (error) {
        reject(String(error && error.message !== undefined ? error.message : error));
      });
    });
  }

  Object.defineProperty(window, "__TINDRAL_INTERNALS__", {
    value: Object.freeze({ invoke: invoke }),
    writable: false,
    configurable: false,
    enumerable: false
  });
})
