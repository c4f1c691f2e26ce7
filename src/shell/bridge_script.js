(function (key) {
  "use strict";
  // The page's way to the native side, in two halves that the shell injects
  // at document start into the top frame of its own pages only:
  // - applied to the run's key, in a script world of the shell's own, where
  //   the message channel lives; page scripts cannot reach that world, and
  //   no frame but the top one has the script, so no other frame can post;
  // - applied to null, in the page's world, where it gives the page
  //   __TINDRAL_INTERNALS__.invoke. It never sees the key.
  // The halves meet on an event target of their own, handed over once, before
  // any page script runs. What passes on it, and between the channel half and
  // the native side, is written down once, in the table of
  // src/shell/gtk/reply_pieces.h.
  // Everything either half calls is taken here, at
  // install time, so a page script that later replaces a built-in or a
  // prototype's method sees neither the key nor the calls.
  var CONNECT = "tindral-bridge-connect";
  var READY = "tindral-bridge-ready";
  var apply = Reflect.apply;
  var create = Object.create;
  var defineProperty = Object.defineProperty;
  var freeze = Object.freeze;
  var getDescriptor = Object.getOwnPropertyDescriptor;
  var toText = String;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var slice = String.prototype.slice;
  var indexOf = String.prototype.indexOf;
  var join = Array.prototype.join;
  var addListener = EventTarget.prototype.addEventListener;
  var removeListener = EventTarget.prototype.removeEventListener;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var EventTargetType = EventTarget;
  var MessageEventType = MessageEvent;
  var MouseEventType = MouseEvent;
  var dataOf = getDescriptor(MessageEvent.prototype, "data").get;
  var idOf = getDescriptor(MessageEvent.prototype, "lastEventId").get;
  var relatedTargetOf = getDescriptor(MouseEvent.prototype, "relatedTarget").get;
  var doc = document;

  // A message on the shared target: the text and the call's id, both strings,
  // which pass between the worlds as they are.
  function send(target, type, text, id) {
    var init = create(null);
    init.data = text;
    init.lastEventId = id;
    apply(dispatch, target, [new MessageEventType(type, init)]);
  }

  function errorText(error) {
    try {
      return toText(error && error.message !== undefined ? error.message : error);
    } catch (ignored) {
      return "the call could not be sent";
    }
  }

  if (typeof key === "string") {
    var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tindral;
    if (!channel) return;
    var post = channel.postMessage;
    var then = Promise.prototype.then;
    var connected = null;
    // Pieces asked for and not yet come, at most: enough that the next is
    // made while the page takes in the last.
    var PIECES_AHEAD = 3;

    function onCall(event) {
      var text = apply(dataOf, event, []);
      var id = apply(idOf, event, []);
      // The page side writes an object's JSON; the key goes in front of its
      // members, so the page's world never holds it.
      if (typeof text !== "string" || text[0] !== "{") {
        send(connected, "reply", "eCall refused: malformed message", id);
        return;
      }
      var message = "{\"key\":" + stringify(key) + "," + apply(slice, text, [1]);
      var answered;
      try {
        answered = apply(post, channel, [message]);
      } catch (error) {
        send(connected, "reply", "e" + errorText(error), id);
        return;
      }
      apply(then, answered, [function (answer) {
        var text = toText(answer);
        if (text[0] === "t" || text[0] === "j") {
          takePieces(text, id);
          return;
        }
        send(connected, "reply", text, id);
      }, function (error) {
        send(connected, "reply", "e" + errorText(error), id);
      }]);
    }

    // A long reply's pieces, a few asked for ahead of the one in use. Text
    // pieces are joined here; JSON pieces are handed on in their order as
    // they come, after the name of the member they fill, so that the page
    // parses one while the next is on its way. The native side makes each
    // piece on the window's own thread: asked for all at once, they would
    // keep that thread from showing a frame, or anything the page drew from
    // the first pieces, until the last was made.
    function takePieces(head, id) {
      var colon = apply(indexOf, head, [":"]);
      var count = +apply(slice, head, [1, colon]);
      var token = apply(slice, head, [colon + 1]);
      var list = head[0] === "j";
      var name = null;
      if (list) {
        var second = apply(indexOf, token, [":"]);
        name = apply(slice, token, [second + 1]);
        token = apply(slice, token, [0, second]);
      }
      var pieces = [];
      var next = 0;
      var failed = false;
      function fail(error) {
        if (failed) return;
        failed = true;
        send(connected, "reply", "e" + errorText(error), id);
      }
      function arrive(index, piece) {
        pieces[index] = piece;
        if (!list) {
          if (++next === count) send(connected, "reply", apply(join, pieces, [""]), id);
          return;
        }
        while (next < count && pieces[next] !== undefined) {
          send(connected, "part", pieces[next], id);
          pieces[next++] = null;
        }
        if (next === count) send(connected, "parts-end", "", id);
      }
      function ask(index) {
        var answered;
        try {
          answered = apply(post, channel, ["piece:" + token + ":" + index]);
        } catch (error) {
          fail(error);
          return;
        }
        apply(then, answered, [function (piece) {
          if (failed) return;
          arrive(index, toText(piece));
          if (asked < count) ask(asked++);
        }, fail]);
      }
      if (!(count > 0)) {
        fail("the reply could not be read");
        return;
      }
      if (list) send(connected, "parts-begin", name, id);
      var asked = 0;
      while (asked < count && asked < PIECES_AHEAD && !failed) ask(asked++);
    }

    function onConnect(event) {
      var target = apply(relatedTargetOf, event, []);
      if (connected !== null || !target) return;
      connected = target;
      apply(removeListener, doc, [CONNECT, onConnect]);
      apply(addListener, connected, ["call", onCall]);
      send(connected, "connected", "", "");
    }

    apply(addListener, doc, [CONNECT, onConnect]);
    // The page side may be installed already: it connects when it hears this.
    apply(dispatch, doc, [new MouseEventType(READY)]);
    return;
  }

  var port = new EventTargetType();
  var pending = create(null);
  var lastId = 0;
  var isConnected = false;
  var byteLengthOf = getDescriptor(ArrayBuffer.prototype, "byteLength").get;
  var isView = ArrayBuffer.isView;
  var Uint8ArrayType = Uint8Array;
  var bufferOf = getDescriptor(Object.getPrototypeOf(Uint8Array.prototype), "buffer").get;
  var viewOffsetOf = getDescriptor(Object.getPrototypeOf(Uint8Array.prototype), "byteOffset").get;
  var viewLengthOf = getDescriptor(Object.getPrototypeOf(Uint8Array.prototype), "byteLength").get;
  var dataViewBufferOf = getDescriptor(DataView.prototype, "buffer").get;
  var dataViewOffsetOf = getDescriptor(DataView.prototype, "byteOffset").get;
  var dataViewLengthOf = getDescriptor(DataView.prototype, "byteLength").get;
  var PromiseType = Promise;
  var arraySlice = Array.prototype.slice;
  var clock = performance;
  var now = Performance.prototype.now;
  // How often at most a caller that draws a long list while it comes in is
  // handed the rows so far: often enough that the list visibly grows, and
  // each copy of the rows so far costs little beside a quarter second's
  // parsing.
  var PARTIAL_INTERVAL_MS = 250;

  function isArrayBuffer(value) {
    try {
      apply(byteLengthOf, value, []);
      return true;
    } catch (notABuffer) {
      return false;
    }
  }

  // "[1,2,3]" for the bytes of `buffer` from `offset`, written without arrays
  // or iterators a page script could have replaced.
  function bytesText(buffer, offset, length) {
    var bytes = new Uint8ArrayType(buffer, offset, length);
    var text = "[";
    for (var i = 0; i < length; ++i) text += (i === 0 ? "" : ",") + bytes[i];
    return text + "]";
  }

  function viewBytesText(view) {
    try {
      return bytesText(apply(bufferOf, view, []), apply(viewOffsetOf, view, []), apply(viewLengthOf, view, []));
    } catch (notATypedArray) {
      return bytesText(apply(dataViewBufferOf, view, []), apply(dataViewOffsetOf, view, []),
                       apply(dataViewLengthOf, view, []));
    }
  }

  // The call's JSON object without the key: the command, then the arguments
  // as a byte buffer under "bytes" or a JSON value under "args".
  function messageText(command, args) {
    var text = "{\"command\":" + stringify(toText(command));
    if (isArrayBuffer(args)) return text + ",\"bytes\":" + bytesText(args, 0, apply(byteLengthOf, args, [])) + "}";
    if (isView(args)) return text + ",\"bytes\":" + viewBytesText(args) + "}";
    var json = stringify(args === undefined ? {} : args);
    return json === undefined ? text + "}" : text + ",\"args\":" + json + "}";
  }

  // A long reply's parts begin: the data names the member that holds the
  // list, as JSON text, or is null when the list is the reply itself.
  function onPartsBegin(event) {
    var call = pending[apply(idOf, event, [])];
    if (call === undefined || call.error !== null) return;
    try {
      call.member = parse(toText(apply(dataOf, event, [])));
    } catch (error) {
      call.error = errorText(error);
    }
  }

  // `list` under the member `name` of `value`, in the member's own place,
  // or `list` itself for a null name.
  function withList(value, name, list) {
    if (name === null) return list;
    var member = create(null);
    member.value = list;
    member.writable = true;
    member.enumerable = true;
    member.configurable = true;
    defineProperty(value, name, member);
    return value;
  }

  // The rows so far, as a reply of their own, for a caller that draws a long
  // list while the rest is on its way. Each is a new value, so that the
  // caller can tell it from the last. A caller that fails to take one does
  // not fail the call.
  function showPartial(call) {
    call.lastPartialAt = apply(now, clock, []);
    try {
      var head = call.member === null ? null : parse(call.headText);
      call.onPartial(withList(head, call.member, apply(arraySlice, call.list, [0, call.rows])));
    } catch (ignored) {
      // The whole reply still comes, and with it the caller's own errors.
    }
  }

  // A part of a long reply: JSON of its own, parsed as it comes. The first
  // is the reply with its list empty, the others runs of the list, whose
  // elements join the list at once.
  function onPart(event) {
    var call = pending[apply(idOf, event, [])];
    if (call === undefined || call.error !== null) return;
    var text = toText(apply(dataOf, event, []));
    try {
      var value = parse(text);
      if (call.headText === null) {
        call.head = value;
        call.headText = text;
        return;
      }
      for (var i = 0; i < value.length; ++i) call.list[call.rows++] = value[i];
    } catch (error) {
      call.error = errorText(error);
      return;
    }
    if (call.onPartial !== null && call.rows > 0 &&
        (call.lastPartialAt === null || apply(now, clock, []) - call.lastPartialAt >= PARTIAL_INTERVAL_MS)) {
      showPartial(call);
    }
  }

  // Takes the call that `event` answers out of the calls waiting.
  function answeredCall(event) {
    var id = apply(idOf, event, []);
    var call = pending[id];
    if (call !== undefined) delete pending[id];
    return call;
  }

  // The whole reply: "s" + the JSON text of the value, or "e" + the error.
  function onReply(event) {
    var call = answeredCall(event);
    if (call === undefined) return;
    var text = toText(apply(dataOf, event, []));
    if (text[0] === "e") {
      call.reject(apply(slice, text, [1]));
      return;
    }
    var value;
    try {
      if (text[0] !== "s") throw "the reply could not be read";
      value = parse(apply(slice, text, [1]));
    } catch (error) {
      call.reject(errorText(error));
      return;
    }
    call.resolve(value);
  }

  // Every part has come: the list is whole.
  function onPartsEnd(event) {
    var call = answeredCall(event);
    if (call === undefined) return;
    var value;
    try {
      if (call.error !== null) throw call.error;
      if (call.headText === null) throw "the reply could not be read";
      value = withList(call.head, call.member, call.list);
    } catch (error) {
      call.reject(errorText(error));
      return;
    }
    call.resolve(value);
  }

  // `onPartial`, when a function, is also handed the rows of a long list
  // that have come so far, before the promise gives the whole reply.
  function invoke(command, args, onPartial) {
    return new PromiseType(function (resolve, reject) {
      if (!isConnected) {
        reject("the bridge is not connected");
        return;
      }
      var text;
      try {
        text = messageText(command, args);
      } catch (error) {
        reject(errorText(error));
        return;
      }
      var id = toText(++lastId);
      var call = create(null);
      call.resolve = resolve;
      call.reject = reject;
      call.onPartial = typeof onPartial === "function" ? onPartial : null;
      call.member = null;
      call.head = null;
      call.headText = null;
      call.list = [];
      call.rows = 0;
      call.lastPartialAt = null;
      call.error = null;
      pending[id] = call;
      send(port, "call", text, id);
    });
  }

  function connect() {
    var init = create(null);
    init.relatedTarget = port;
    apply(dispatch, doc, [new MouseEventType(CONNECT, init)]);
  }

  function onConnected() {
    isConnected = true;
    apply(removeListener, port, ["connected", onConnected]);
    apply(removeListener, doc, [READY, connect]);
  }

  apply(addListener, port, ["reply", onReply]);
  apply(addListener, port, ["parts-begin", onPartsBegin]);
  apply(addListener, port, ["part", onPart]);
  apply(addListener, port, ["parts-end", onPartsEnd]);
  apply(addListener, port, ["connected", onConnected]);
  // The channel's side may come second: it says so, and this side connects.
  apply(addListener, doc, [READY, connect]);
  connect();

  defineProperty(window, "__TINDRAL_INTERNALS__", {
    value: freeze({ invoke: invoke }),
    writable: false,
    configurable: false,
    enumerable: false
  });
})
