(function () {
  "use strict";
  var handler = window.webkit.messageHandlers.velmora;
  var key = null;
  var callbacks = new Map();
  var nextCallback = 1;
  Object.defineProperty(window, "__VELMORA_BRIDGE__", {
    value: Object.freeze({
      setKey: function (k) { if (key === null) key = k; },
      post: function (cmd, args) {
        return handler.postMessage(String(key) + JSON.stringify({ cmd: cmd, args: args }));
      },
      transformCallback: function (fn) {
        var id = nextCallback++;
        callbacks.set(id, fn);
        return id;
      },
      unregisterCallback: function (id) { callbacks.delete(id); },
      callback: function (id, value) {
        var fn = callbacks.get(id);
        if (fn) fn(value);
      }
    })
  });
})();
