// korvandel's page: the canvas the VGA raster draws into, scaled to the
// window at the monitor's 4:3 and kept crisp; the keyboard, the mouse wheel
// and touch swipes typed into the model as a terminal would send them; the
// program woken when a key comes or an animation frame is due. Put in front
// of emscripten's loader (--pre-js), so it shares the loader's Module.
(function () {
  "use strict";
  var Width = 720, Height = 400, Rows = 25, Aspect = 4 / 3;
  var PixelBytes = 4;
  var States = ["starting", "waiting", "scrolling", "ended"];
  var EndedState = 3;
  var KeyBufferBytes = 16;
  // Keys go to the module by the browser's names for them (event.key): the
  // program's key table (host/key_tables.h, NamedKeys) says which it knows.
  var Down = "ArrowDown", Up = "ArrowUp";

  var canvas = document.getElementById("screen");
  var context = canvas.getContext("2d", { alpha: false });
  var picture = context.createImageData(Width, Height);
  var notice = document.getElementById("notice");
  var keyWake = null;
  var frameWakes = [];
  var frameAsked = false;
  var blinkTimer = 0;
  var drawn = 0;  // pictures put on the canvas, for the tests
  var settles = 0;  // times the page showed the screen the program then waited on, for the tests
  var settledThisWait = false;

  function askForFrame() {
    if (frameAsked) return;
    frameAsked = true;
    requestAnimationFrame(onFrame);
  }

  function onFrame() {
    frameAsked = false;
    if (Module._DrawPageScreen()) {
      var at = Module._PageScreenPixels();
      picture.data.set(HEAPU8.subarray(at, at + Width * Height * PixelBytes));
      context.putImageData(picture, 0, 0);
      drawn += 1;
      canvas.dataset.drawn = String(drawn);
    }
    if (keyWake && !settledThisWait) {
      settledThisWait = true;
      settles += 1;
      document.body.dataset.settles = String(settles);
    }
    clearTimeout(blinkTimer);
    var blink = Module._PageNextBlink();
    if (blink > 0) blinkTimer = setTimeout(askForFrame, blink);
    var wakes = frameWakes;
    frameWakes = [];
    wakes.forEach(function (wake) { wake(); });
  }

  // Returns whether the module took it as a key.
  function typeKey(name) {
    stringToUTF8(name, Module._PageKeyBuffer(), KeyBufferBytes);
    if (!Module._TypePageKey()) return false;
    if (keyWake) {
      var wake = keyWake;
      keyWake = null;
      wake();
    }
    return true;
  }

  Module.korvandelPage = {
    sleepUntilKey: function (wake) {
      keyWake = wake;
      settledThisWait = false;
      askForFrame();
    },
    sleepUntilFrame: function (wake) { frameWakes.push(wake); askForFrame(); },
    askForRedraw: askForFrame,
    setState: function (state, status) {
      document.body.dataset.state = States[state];
      if (state === EndedState) {
        notice.textContent = "korvandel has ended (exit status " + status + "). Press any key to start it again.";
        notice.hidden = false;
      } else {
        notice.hidden = true;
      }
    },
    typeKey: typeKey
  };

  window.addEventListener("keydown", function (event) {
    if (event.ctrlKey || event.altKey || event.metaKey) return;  // the browser's own shortcuts
    if (typeKey(event.key)) event.preventDefault();
  });

  // The wheel and a swipe move by rows, as terminals turn the wheel into
  // arrow keys: one Down or Up per row's height moved.
  function rowHeight() { return canvas.clientHeight / Rows; }
  var pendingRows = 0;
  function moveRows(rows) {
    pendingRows += rows;
    for (; pendingRows >= 1; pendingRows -= 1) typeKey(Down);
    for (; pendingRows <= -1; pendingRows += 1) typeKey(Up);
  }
  window.addEventListener("wheel", function (event) {
    event.preventDefault();
    var LinesMode = 1, PagesMode = 2;
    var rows = event.deltaMode === LinesMode ? event.deltaY
             : event.deltaMode === PagesMode ? event.deltaY * Rows
             : event.deltaY / rowHeight();
    moveRows(rows);
  }, { passive: false });
  var touchY = null;
  window.addEventListener("touchstart", function (event) {
    touchY = event.touches[0].clientY;
    pendingRows = 0;
  }, { passive: true });
  window.addEventListener("touchmove", function (event) {
    if (touchY === null) return;
    event.preventDefault();
    var y = event.touches[0].clientY;
    moveRows((touchY - y) / rowHeight());  // the finger moving up brings later rows
    touchY = y;
  }, { passive: false });
  window.addEventListener("touchend", function () {
    touchY = null;
    if (document.body.dataset.state === States[EndedState]) typeKey(" ");  // a tap starts it again
  });

  function fit() {
    var width = Math.min(window.innerWidth, window.innerHeight * Aspect);
    canvas.style.width = width + "px";
    canvas.style.height = width / Aspect + "px";
  }
  window.addEventListener("resize", fit);
  fit();
})();
