// korvandel's page: the canvas the VGA raster draws into, scaled to the
// window at the monitor's 4:3 and kept crisp, with the window's text laid
// over it cell by cell (unseen, but selected, copied, found and read); the
// keyboard, the mouse wheel, touch swipes and the touch keys typed into the
// model; the program woken when a key comes or an animation frame is due;
// the help, the downloads and the messages when it cannot start. Put in
// front of emscripten's loader (--pre-js), so it shares the loader's Module.
(function () {
  "use strict";
  var Width = 720, Height = 400, Columns = 80, Rows = 25, Aspect = 4 / 3;
  var CellHeight = 16, PixelBytes = 4;
  var RowPixelBytes = Width * CellHeight * PixelBytes;
  var States = ["starting", "waiting", "scrolling", "ended"];
  var EndedState = 3;
  var EscStatus = 255;  // the program's own way out
  var KeyBufferBytes = 16;
  // The window: screen rows 3 to 23 (from 1); the bar's percentage over row 1, columns 42 to 56.
  var WindowFirstRow = 2, WindowRows = 21, BarRow = 0, BarColumn = 41;
  // Keys go to the module by the browser's names for them (event.key): the
  // program's key table (host/key_tables.h, NamedKeys) says which it knows.
  var Down = "ArrowDown", Up = "ArrowUp";
  var ModifierKeys = { Shift: 1, Control: 1, Alt: 1, Meta: 1, AltGraph: 1, CapsLock: 1 };

  var stage = document.getElementById("stage");
  var canvas = document.getElementById("screen");
  var context = canvas.getContext("2d", { alpha: false });
  var picture = context.createImageData(Width, Height);
  var textLayer = document.getElementById("text");
  var notice = document.getElementById("notice");
  var hint = document.getElementById("hint");
  var help = document.getElementById("help");
  var touchKeys = document.getElementById("touch-keys");
  var controls = document.getElementById("controls");
  var textLink = document.getElementById("text-link");
  var pngLink = document.getElementById("png-link");
  var keyWake = null;
  var frameWakes = [];
  var frameAsked = false;
  var blinkTimer = 0;
  var running = false;  // the program has started and yields to the page
  var queuedKeys = [];  // typed before it did
  var failed = false;
  var state = "loading";
  var focusBeforeHelp = null;
  // For the tests: pictures put on the canvas, and the times the page
  // showed the screen the program then waited on.
  var counts = window.korvandelCounts = { drawn: 0, settles: 0 };
  var settledThisWait = false;

  function askForFrame() {
    if (frameAsked) return;
    frameAsked = true;
    requestAnimationFrame(onFrame);
  }

  function onFrame() {
    frameAsked = false;
    if (Module._DrawPageScreen()) {
      // Only the rows the module redrew: a blinking cursor is one row.
      var first = Module._PageDirtyFirstRow(), count = Module._PageDirtyRowCount();
      var at = Module._PageScreenPixels() + first * RowPixelBytes;
      picture.data.set(HEAPU8.subarray(at, at + count * RowPixelBytes), first * RowPixelBytes);
      context.putImageData(picture, 0, 0, 0, first * CellHeight, Width, count * CellHeight);
      counts.drawn += 1;
    }
    if (keyWake && !settledThisWait) {
      settledThisWait = true;
      // The text and the links after the picture is shown, outside the frame.
      setTimeout(settle, 0);
    }
    clearTimeout(blinkTimer);
    var blink = Module._PageNextBlink();
    if (blink > 0) blinkTimer = setTimeout(askForFrame, blink);
    var wakes = frameWakes;
    frameWakes = [];
    wakes.forEach(function (wake) { wake(); });
  }

  function settle() {
    showText();
    counts.settles += 1;
    if (!textLink.href) offerText();
  }

  // ---- the text over the canvas

  var textRows = [];
  var barText = document.createElement("span");
  for (var row = 0; row < WindowRows; ++row) {
    var line = document.createElement("div");
    textRows.push(line);
    textLayer.appendChild(line);
  }
  textLayer.appendChild(barText);

  function setText(element, text) {
    if (element.textContent !== text) element.textContent = text;
  }

  // The screen the program waits on, as text: read once it settles, not at
  // every step of a scroll.
  function showText() {
    var lines = [];
    var pointer = Module._PageWindowText();
    if (pointer) lines = UTF8ToString(pointer, Module._PageTextBytes()).split("\n");
    for (var row = 0; row < WindowRows; ++row) setText(textRows[row], lines[row] || "");
    var percentage = Module._PageBarPercentage();
    setText(barText, percentage >= 0 ? percentage + "%" : "");
  }

  // The font's advance as a share of its size, so that each row can be
  // stretched to the cells' width whatever monospace font the browser has.
  var advance = (function () {
    var MeasureSize = 100, MeasureLength = 80;
    var probe = document.createElement("span");
    probe.style.cssText = "position:absolute;visibility:hidden;white-space:pre;font:" + MeasureSize + "px monospace";
    probe.textContent = new Array(MeasureLength + 1).join("0");
    document.body.appendChild(probe);
    var width = probe.getBoundingClientRect().width / MeasureLength / MeasureSize;
    document.body.removeChild(probe);
    return width || 0.6;
  })();

  function layText(width, height) {
    var cellWidth = width / Columns, cellHeight = height / Rows;
    var transform = "scaleX(" + cellWidth / (advance * cellHeight) + ")";
    textLayer.style.fontSize = cellHeight + "px";
    textLayer.style.lineHeight = cellHeight + "px";
    // Each row as wide as the screen, so that a pointer past its last
    // character still lands on the row.
    var rowWidth = Columns * advance * cellHeight + "px";
    textRows.forEach(function (line, row) {
      line.style.top = (WindowFirstRow + row) * cellHeight + "px";
      line.style.width = rowWidth;
      line.style.transform = transform;
    });
    barText.style.top = BarRow * cellHeight + "px";
    barText.style.left = BarColumn * cellWidth + "px";
    barText.style.transform = transform;
  }

  // ---- keys

  function wakeForKey() {
    if (!keyWake) return;
    var wake = keyWake;
    keyWake = null;
    wake();
  }

  // Returns whether the module took it as a key. Keys typed before the
  // program runs wait for it.
  function typeKey(name) {
    if (!running) {
      if (!failed) queuedKeys.push(name);
      return false;
    }
    stringToUTF8(name, Module._PageKeyBuffer(), KeyBufferBytes);
    if (!Module._TypePageKey()) return false;
    wakeForKey();
    return true;
  }

  function typeQueuedKeys() {
    var keys = queuedKeys;
    queuedKeys = [];
    keys.forEach(function (name) {
      stringToUTF8(name, Module._PageKeyBuffer(), KeyBufferBytes);
      Module._TypePageKey();
    });
    if (keys.length) wakeForKey();
  }

  function startRunning() {
    if (running) return;
    running = true;
    // Outside the module's sleep, which is still being entered.
    setTimeout(typeQueuedKeys, 0);
  }

  // ---- what the page says

  function say(text, isError) {
    notice.textContent = text;
    notice.className = isError ? "message" : "";
    notice.setAttribute("role", isError ? "alert" : "status");
    notice.hidden = !text;
  }

  function setState(next, status) {
    state = States[next];
    document.body.dataset.state = state;
    if (next === EndedState) {
      showText();
      say(status === EscStatus ? "The interview has ended. Press any key or tap to start again."
                               : "korvandel stopped with exit status " + status + ". Press any key or tap to start it again.");
    } else {
      say("");
    }
  }

  function fail(reason) {
    if (failed) return;
    failed = true;
    queuedKeys = [];
    hint.hidden = true;
    document.body.dataset.state = "failed";
    var text = "korvandel could not be started: its program (korvandel.wasm) could not be fetched or run";
    if (location.protocol === "file:") {
      text += ". Opened from a file, the page cannot fetch it: browsers load WebAssembly only from a web server. " +
              "Serve this folder (make serve-web does) and open the page at its address, such as http://127.0.0.1:8080/.";
    } else {
      text += (reason ? " (" + reason + ")" : "") + ". Reload the page to try again.";
    }
    say(text, true);
  }

  Module.korvandelPage = {
    sleepUntilKey: function (wake) {
      keyWake = wake;
      settledThisWait = false;
      startRunning();
      askForFrame();
    },
    sleepUntilFrame: function (wake) { frameWakes.push(wake); startRunning(); askForFrame(); },
    askForRedraw: askForFrame,
    setState: setState,
    typeKey: typeKey
  };
  Module.onAbort = function (what) { fail(String(what || "")); };
  // The page fetches and starts the program itself, so that every way this
  // fails (a missing file, a page opened from a file, a broken download)
  // ends in its message.
  Module.instantiateWasm = function (imports, started) {
    var ProgramFile = "korvandel.wasm";
    fetch(ProgramFile).then(function (response) {
      if (!response.ok) throw new Error(ProgramFile + ": " + response.status + " " + response.statusText);
      var whole = function () {
        return response.arrayBuffer().then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
      };
      // Compiled as it arrives, or whole where the server names it otherwise than application/wasm.
      if (!WebAssembly.instantiateStreaming) return whole();
      return WebAssembly.instantiateStreaming(response.clone(), imports).catch(whole);
    }).then(function (result) {
      started(result.instance, result.module);
    }).catch(function (error) {
      fail(String(error && error.message || error));
    });
    return {};  // the exports come later, through started
  };

  // ---- help

  function openHelp() {
    focusBeforeHelp = document.activeElement;
    help.hidden = false;
    help.focus();
  }
  function closeHelp() {
    help.hidden = true;
    if (focusBeforeHelp && focusBeforeHelp.focus) focusBeforeHelp.focus();
  }
  document.getElementById("help-button").addEventListener("click", openHelp);
  help.addEventListener("click", closeHelp);

  window.addEventListener("keydown", function (event) {
    if (!help.hidden) {
      if (ModifierKeys[event.key]) return;
      event.preventDefault();  // any key closes it, and does only that
      closeHelp();
      return;
    }
    if (event.ctrlKey || event.altKey || event.metaKey) return;  // the browser's own shortcuts
    if (event.key === "Tab") return;  // focus moves on through the page
    if (event.key === "?" || event.key === "F1") {
      event.preventDefault();
      openHelp();
      return;
    }
    // Enter and Space work the focused link or button.
    if ((event.key === "Enter" || event.key === " ") && event.target.closest && event.target.closest("a, button")) return;
    if (typeKey(event.key)) event.preventDefault();
  });

  // ---- the wheel, swipes and the touch keys

  // The wheel and a swipe move by rows, as terminals turn the wheel into
  // arrow keys: one Down or Up per row's height moved; the fraction left
  // over is kept for the next.
  function rowHeight() { return canvas.clientHeight / Rows; }
  var pendingRows = 0;
  function moveRows(rows) {
    pendingRows += rows;
    for (; pendingRows >= 1; pendingRows -= 1) typeKey(Down);
    for (; pendingRows <= -1; pendingRows += 1) typeKey(Up);
  }
  stage.addEventListener("wheel", function (event) {
    if (event.ctrlKey || event.metaKey) return;  // the browser's zoom (and a trackpad's pinch)
    event.preventDefault();
    var LinesMode = 1, PagesMode = 2;
    var rows = event.deltaMode === LinesMode ? event.deltaY
             : event.deltaMode === PagesMode ? event.deltaY * Rows
             : event.deltaY / rowHeight();
    moveRows(rows);
  }, { passive: false });
  var touchY = null;
  var swiped = false;
  function showTouchKeys() {
    if (!touchKeys.hidden) return;
    touchKeys.hidden = false;
    document.getElementById("hint-text").textContent = "Swipe up or down to scroll, or use the keys above.";
    fit();
  }
  stage.addEventListener("touchstart", function (event) {
    showTouchKeys();
    touchY = event.touches.length === 1 ? event.touches[0].clientY : null;  // two fingers: the browser's pinch
    swiped = false;
  }, { passive: true });
  stage.addEventListener("touchmove", function (event) {
    if (touchY === null || event.touches.length !== 1) {
      touchY = null;
      return;
    }
    event.preventDefault();
    var y = event.touches[0].clientY;
    moveRows((touchY - y) / rowHeight());  // the finger moving up brings later rows
    touchY = y;
    swiped = true;
  }, { passive: false });
  stage.addEventListener("touchend", function () {
    touchY = null;
    if (state === States[EndedState] && !swiped) typeKey(" ");  // a tap starts it again
  });
  touchKeys.addEventListener("click", function (event) {
    var button = event.target.closest("button");
    if (button) typeKey(button.dataset.key);
  });
  if (window.matchMedia && window.matchMedia("(pointer: coarse)").matches) showTouchKeys();

  // ---- downloads, made by the program in the page

  function enableLink(link, blob) {
    link.href = URL.createObjectURL(blob);
    link.removeAttribute("aria-disabled");
  }
  function offerText() {
    if (textLink.href) return;
    var pointer = Module._PageDocumentText(), bytes = Module._PageTextBytes();
    if (!bytes) return;
    enableLink(textLink, new Blob([HEAPU8.slice(pointer, pointer + bytes)], { type: "text/plain;charset=utf-8" }));
    pngLink.href = "#";  // made when first asked for: a few tens of milliseconds
    pngLink.removeAttribute("aria-disabled");
  }
  textLink.addEventListener("click", function (event) { if (!textLink.href) event.preventDefault(); });
  pngLink.addEventListener("click", function (event) {
    if (!pngLink.href || pngLink.getAttribute("href") !== "#") {
      if (!pngLink.href) event.preventDefault();
      return;
    }
    event.preventDefault();
    var pointer = Module._PageDocumentPng(), bytes = Module._PagePngBytes();
    if (!bytes) return;
    enableLink(pngLink, new Blob([HEAPU8.slice(pointer, pointer + bytes)], { type: "image/png" }));
    pngLink.click();
  });

  // ---- out of sight

  // A hidden page gets no animation frames, so a scroll waits; when it is
  // seen again the scroll goes on from there instead of jumping to its end.
  document.addEventListener("visibilitychange", function () {
    if (!document.hidden && running) Module._RestartPagePacing();
  });

  function fit() {
    var below = controls.offsetHeight + (notice.hidden ? 0 : notice.offsetHeight);
    var width = Math.min(window.innerWidth, Math.max(0, window.innerHeight - below) * Aspect);
    var height = width / Aspect;
    stage.style.width = width + "px";
    stage.style.height = height + "px";
    layText(width, height);
  }
  window.addEventListener("resize", fit);
  new MutationObserver(fit).observe(notice, { attributes: true, attributeFilter: ["hidden"] });
  fit();
})();
