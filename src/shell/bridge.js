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
      // Events arrive several to a script: a callback that throws is reported as uncaught
      // without keeping the rest of the script from running.
      callback: function (id, value) {
        var fn = callbacks.get(id);
        if (!fn) return;
        try {
          fn(value);
        } catch (e) {
          setTimeout(function () { throw e; });
        }
      }
    })
  });
})();
