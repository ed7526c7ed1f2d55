// korvandel's web page in headless Chromium, driven over DevTools with
// puppeteer-core: the page is loaded from a local server; its canvas must
// show, pixel for pixel, what the VGA raster makes of korvandel-sim's frames
// for the same keys; End must pass through intermediate positions; its text
// layer must hold the window's rows where the canvas shows them; Esc must
// leave the restored screen and words saying how to start again, and a key
// must start the program again; the downloads must be what korvandel
// --print --plain and --png write; axe-core must find no violation; the page
// must explain why it cannot start (a missing program, opened from a file,
// JavaScript off), act on keys typed while it loads, go on with a scroll
// where it stood after being out of sight, leave the browser its
// own gestures, and offer touch keys and a help panel; it must log no
// console errors where it starts.
//
//   node page_test.js SITE_DIR KORVANDEL_SIM RASTER_FRAMES KORVANDEL
"use strict";

const assert = require("node:assert/strict");
const { execFileSync, spawnSync } = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const Width = 720, Height = 400, PixelBytes = 4, Rows = 25, Columns = 80;
const PictureBytes = Width * Height * PixelBytes;
const WindowFirstRow = 2, WindowRows = 21;  // screen rows 3 to 23, from 1
const Chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const SettleTimeout = 30000;
const SlowProgramDelay = 1500;  // ms the server holds korvandel.wasm back for the slow load

const [site, sim, rasterFrames, korvandel] = process.argv.slice(2);
if (!site || !sim || !rasterFrames || !korvandel) {
  console.error("usage: node page_test.js SITE_DIR KORVANDEL_SIM RASTER_FRAMES KORVANDEL");
  process.exit(2);
}

const MimeTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

// The site, as a server would give it; `leave` names a file it answers 404
// for, `delay` holds korvandel.wasm back that many milliseconds.
function serve(directory, { leave = null, delay = 0 } = {}) {
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, "http://localhost").pathname;
    const file = path.join(directory, name === "/" ? "index.html" : path.normalize(name));
    if (!file.startsWith(directory) || !fs.existsSync(file) || path.basename(file) === leave) {
      response.writeHead(404);
      response.end();
      return;
    }
    const send = () => {
      response.writeHead(200, { "Content-Type": MimeTypes[path.extname(file)] || "application/octet-stream" });
      response.end(fs.readFileSync(file));
    };
    if (delay && file.endsWith(".wasm")) setTimeout(send, delay);
    else send();
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}
const addressOf = (server) => "http://127.0.0.1:" + server.address().port + "/";

// The pictures of korvandel-sim's frames for `keys`: one at each key the
// program takes, and one at the end.
function expectedPictures(keys, scratch) {
  const frames = path.join(scratch, "frames.bin"), pictures = path.join(scratch, "frames.rgba");
  const EscStatus = 255;  // the program's own way out
  const run = spawnSync(sim, ["--keys", keys, "--frames", frames]);
  assert.equal(run.status, EscStatus, "korvandel-sim's status");
  execFileSync(rasterFrames, [frames, pictures]);
  const bytes = fs.readFileSync(pictures);
  const list = [];
  for (let at = 0; at < bytes.length; at += PictureBytes) list.push(bytes.subarray(at, at + PictureBytes));
  return list;
}

// Counts the distinct pictures the canvas passes through, at each animation
// frame, until the program waits for a key again with at least `least`
// seen (window.seenPictures.size afterwards).
async function countPictures(page, least) {
  await page.evaluate((least) => {
    window.seenPictures = new Set();
    const canvas = document.getElementById("screen");
    const context = canvas.getContext("2d");
    const look = () => {
      const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let hash = 2166136261;
      for (let i = 0; i < data.length; i += 4) hash = Math.imul(hash ^ data[i] ^ data[i + 1] << 8 ^ data[i + 2] << 16, 16777619);
      window.seenPictures.add(hash >>> 0);
      if (document.body.dataset.state !== "waiting" || window.seenPictures.size < least) requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }, least);
}

async function canvasPixels(page) {
  const encoded = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let text = "";
    const Chunk = 0x8000;
    for (let at = 0; at < data.length; at += Chunk) text += String.fromCharCode.apply(null, data.subarray(at, at + Chunk));
    return btoa(text);
  });
  return Buffer.from(encoded, "base64");
}

// The page has drawn the screen the program waits on: `count` settles so far.
async function settles(page) {
  return page.evaluate(() => (window.korvandelCounts ? window.korvandelCounts.settles : 0));
}
async function settleAfter(page, before) {
  await page.waitForFunction((n) => window.korvandelCounts && window.korvandelCounts.settles > n,
                             { timeout: SettleTimeout }, before);
}
async function pressAndSettle(page, key) {
  const before = await settles(page);
  await page.keyboard.press(key);
  await settleAfter(page, before);
}

// `cursor`: the cell (column, row, first and last scan line) where the page
// may also show the blinking cursor, which korvandel-sim's frames lack.
function samePicture(actual, expected, what, cursor) {
  assert.equal(actual.length, expected.length, what + ": picture size");
  const CellWidth = 9, CellHeight = 16;
  const underCursor = (i) => {
    if (!cursor) return false;
    const x = (i / PixelBytes) % Width, y = Math.floor(i / PixelBytes / Width);
    return Math.floor(x / CellWidth) === cursor.column && Math.floor(y / CellHeight) === cursor.row &&
           y % CellHeight >= cursor.firstLine && y % CellHeight <= cursor.lastLine;
  };
  if (!actual.equals(expected)) {
    let differing = 0;
    for (let i = 0; i < actual.length; i += PixelBytes)
      if (actual.readUInt32LE(i) !== expected.readUInt32LE(i) && !underCursor(i)) differing += 1;
    if (differing === 0) return;
    assert.fail(what + ": the canvas differs from the raster of korvandel-sim's frame in " + differing + " pixels");
  }
}

// The text layer: the window's rows and the bar's percentage.
async function textLayer(page) {
  return page.evaluate(() => ({
    rows: [...document.querySelectorAll("#text div")].map((row) => row.textContent),
    bar: document.querySelector("#text span").textContent
  }));
}
// What the window shows with its top at `top` (1 at the start), as the
// lines of korvandel --print --plain; the bar's percentage as the program counts it.
function expectedText(lines, top) {
  const BottomOffset = 23, ContentRows = 161;
  return { rows: lines.slice(top - 1, top - 1 + WindowRows),
           bar: Math.min(100, Math.floor((top + BottomOffset) * 100 / ContentRows)) + "%" };
}
async function sameText(page, lines, top, what) {
  assert.deepEqual(await textLayer(page), expectedText(lines, top), what + ": the text layer");
}

async function noticeText(page) {
  return page.evaluate(() => {
    const line = document.getElementById("notice");
    return line.hidden ? "" : line.textContent;
  });
}

async function waitForFile(file) {
  const Poll = 50;
  for (let waited = 0; waited < SettleTimeout; waited += Poll) {
    if (fs.existsSync(file)) return fs.readFileSync(file);
    await new Promise((resolve) => setTimeout(resolve, Poll));
  }
  assert.fail(file + " was not downloaded");
}

async function checkAccessibility(page, what) {
  await page.addScriptTag({ path: require.resolve("axe-core/axe.min.js") });
  const violations = await page.evaluate(async () => (await window.axe.run(document)).violations.map(
    (v) => v.id + ": " + v.help + " (" + v.nodes.map((n) => n.target.join(" ")).join(", ") + ")"));
  assert.deepEqual(violations, [], what + ": axe-core's violations");
}

// The first screen, the moves and their text, selection and copy, Esc and
// the restart, the downloads, axe-core.
async function checkBrowsing(browser, url, scratch, lines) {
  const page = await browser.newPage();
  const consoleErrors = [];
  page.on("console", (message) => { if (message.type() === "error") consoleErrors.push(message.text()); });
  page.on("pageerror", (error) => consoleErrors.push(String(error)));
  await page.setViewport({ width: 960, height: 720 });
  await page.goto(url, { waitUntil: "load" });
  await settleAfter(page, 0);

  const expected = expectedPictures("Down PgDn End Home Esc", scratch);
  assert.equal(expected.length, 6, "korvandel-sim's frames");
  samePicture(await canvasPixels(page), expected[0], "the first screen");
  await sameText(page, lines, 1, "the first screen");
  await checkAccessibility(page, "the first screen");
  await pressAndSettle(page, "ArrowDown");
  samePicture(await canvasPixels(page), expected[1], "after Down");
  await sameText(page, lines, 2, "after Down");
  await pressAndSettle(page, "PageDown");
  samePicture(await canvasPixels(page), expected[2], "after Page Down");
  await sameText(page, lines, 23, "after Page Down");

  // During End the canvas passes through the positions in between.
  await countPictures(page, 2);
  await pressAndSettle(page, "End");
  samePicture(await canvasPixels(page), expected[3], "after End");
  await sameText(page, lines, 140, "after End");
  const seen = await page.evaluate(() => window.seenPictures.size);
  assert.ok(seen >= 5, "End showed only " + seen + " different pictures on its way down");

  await pressAndSettle(page, "Home");
  samePicture(await canvasPixels(page), expected[4], "after Home");
  await sameText(page, lines, 1, "after Home");

  // A row selected with the mouse from its third cell to its 41st gives
  // those cells' text, as the canvas shows them, and that is what is copied.
  const box = await page.evaluate(() => {
    const rect = document.getElementById("screen").getBoundingClientRect();
    return { left: rect.left, top: rect.top, width: rect.width, height: rect.height };
  });
  const cellWidth = box.width / Columns, cellHeight = box.height / Rows;
  const SelectedRow = 3, FirstColumn = 2, EndColumn = 41;  // the window's 4th row: "Signature: ..."
  const rowY = box.top + (WindowFirstRow + SelectedRow + 0.5) * cellHeight;
  await page.evaluate(() => document.addEventListener("copy", () => { window.copiedText = String(getSelection()); }));
  await page.mouse.move(box.left + (FirstColumn + 0.1) * cellWidth, rowY);
  await page.mouse.down();
  await page.mouse.move(box.left + (EndColumn - 0.5) * cellWidth, rowY, { steps: 4 });
  await page.mouse.move(box.left + (EndColumn + 0.1) * cellWidth, rowY, { steps: 2 });
  await page.mouse.up();
  const wanted = lines[SelectedRow].slice(FirstColumn, EndColumn);
  assert.equal(wanted.length, EndColumn - FirstColumn, "the selected row has text to its 41st cell: " + JSON.stringify(wanted));
  assert.equal(await page.evaluate(() => String(getSelection())), wanted, "the selection of a row");
  await page.keyboard.down("Control");
  await page.keyboard.press("KeyC", { commands: ["copy"] });
  await page.keyboard.up("Control");
  assert.equal(await page.evaluate(() => window.copiedText), wanted, "what Ctrl+C copied");
  await page.evaluate(() => getSelection().removeAllRanges());

  // The browser's find lands in the text layer, and the accessibility tree
  // holds the window's text in a polite live region.
  const found = await page.evaluate(() => window.find("lower right") &&
                                          document.getElementById("text").contains(getSelection().anchorNode));
  assert.equal(found, true, "find in the page");
  await page.evaluate(() => getSelection().removeAllRanges());
  const tree = JSON.stringify(await page.accessibility.snapshot());
  assert.ok(tree.includes("Signature: a small yellow"), "the accessibility tree has the window's text");
  assert.equal(await page.$eval("#text", (layer) => layer.getAttribute("aria-live")), "polite");

  // Any key stops a scroll: End, then a key that does nothing, once the
  // canvas has moved on: the window stays between the top and the bottom.
  const settled = await settles(page);
  const drawnAtTop = await page.evaluate(() => window.korvandelCounts.drawn);
  await page.keyboard.press("End");
  await page.waitForFunction((n) => document.body.dataset.state === "scrolling" && window.korvandelCounts.drawn > n,
                             { timeout: SettleTimeout }, drawnAtTop);
  await page.keyboard.press("x");
  await settleAfter(page, settled);
  const stopped = await canvasPixels(page);
  assert.ok(!stopped.equals(expected[4]), "a key during End stops it below the top");
  assert.ok(!stopped.equals(expected[3]), "a key during End stops it above the bottom");
  await pressAndSettle(page, "Home");
  samePicture(await canvasPixels(page), expected[4], "Home after the stopped End");

  // The wheel and a swipe move by rows, what is left of a row kept for the
  // next: three and a half rows' worth of wheel are three Downs, a swipe up
  // by two rows two more, a swipe down by 1.7 rows an Up, and two
  // swipes up by 0.7 rows one Down.
  const rowsExpected = expectedPictures("Down Down Down Down Down Up Down Esc", scratch);
  // A row's height as the page has it now: the first touch brings the touch
  // keys, and the screen makes room for them.
  const rowHeight = () => page.evaluate(() => document.getElementById("screen").clientHeight / 25);
  const centre = { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  const swipe = async (rows) => {
    await page.touchscreen.touchStart(centre.x, centre.y);
    await page.touchscreen.touchMove(centre.x, centre.y - rows * await rowHeight());
    await page.touchscreen.touchEnd();
  };
  let before = await settles(page);
  await page.mouse.move(centre.x, centre.y);
  await page.mouse.wheel({ deltaY: 3.5 * await rowHeight() });
  await settleAfter(page, before);
  samePicture(await canvasPixels(page), rowsExpected[3], "after the wheel moved three and a half rows");
  before = await settles(page);
  await swipe(2);
  await settleAfter(page, before);
  samePicture(await canvasPixels(page), rowsExpected[5], "after a swipe up by two rows");
  before = await settles(page);
  await swipe(-1.7);
  await settleAfter(page, before);
  samePicture(await canvasPixels(page), rowsExpected[6], "after a swipe down by 1.7 rows");
  before = await settles(page);
  await swipe(0.7);
  await swipe(0.7);
  await settleAfter(page, before);
  samePicture(await canvasPixels(page), rowsExpected[7], "after two swipes up by 0.7 rows");
  await pressAndSettle(page, "Home");

  // The browser's own: Ctrl with the wheel (its zoom, a trackpad's pinch)
  // and Tab (focus) are neither prevented nor typed.
  const gestures = await page.evaluate(() => {
    const stage = document.getElementById("stage");
    const wheel = (ctrlKey) => {
      const event = new WheelEvent("wheel", { deltaY: 200, ctrlKey, bubbles: true, cancelable: true });
      stage.dispatchEvent(event);
      return event.defaultPrevented;
    };
    const settled = window.korvandelCounts.settles;
    return { ctrlWheelPrevented: wheel(true), settled, wheelPrevented: wheel(false) };
  });
  assert.deepEqual({ ...gestures, settled: 0 }, { ctrlWheelPrevented: false, settled: 0, wheelPrevented: true },
                   "which wheels the page takes");
  await settleAfter(page, gestures.settled);  // the plain wheel's rows
  await pressAndSettle(page, "Home");
  // Two fingers are a pinch, the browser's zoom: neither prevented nor a scroll.
  const pinch = await page.evaluate(() => {
    const stage = document.getElementById("stage");
    const at = (id, x, y) => new Touch({ identifier: id, target: stage, clientX: x, clientY: y });
    const send = (type, touches) => {
      const event = new TouchEvent(type, { touches, targetTouches: touches, changedTouches: touches,
                                           bubbles: true, cancelable: true });
      stage.dispatchEvent(event);
      return event.defaultPrevented;
    };
    const drawn = window.korvandelCounts.drawn;
    send("touchstart", [at(1, 400, 300), at(2, 500, 400)]);
    const prevented = send("touchmove", [at(1, 380, 200), at(2, 520, 500)]);
    send("touchend", []);
    return { prevented, drawn };
  });
  assert.equal(pinch.prevented, false, "a pinch is not prevented");
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.equal(await page.evaluate(() => window.korvandelCounts.drawn), pinch.drawn, "a pinch moved the window");
  await pressAndSettle(page, "Home");
  await page.evaluate(() => window.addEventListener("keydown", (event) => {
    if (event.key === "Tab") window.tabPrevented = event.defaultPrevented;
  }));
  const drawnBeforeTab = await page.evaluate(() => window.korvandelCounts.drawn);
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => window.tabPrevented), false, "Tab is not prevented");
  assert.notEqual(await page.evaluate(() => document.activeElement.tagName), "BODY", "Tab moved the focus into the page");
  await page.evaluate(() => document.activeElement.blur());
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.equal(await page.evaluate(() => window.korvandelCounts.drawn), drawnBeforeTab, "Tab reached the program");

  // Help: ? opens it, any key closes it and does nothing else; so does F1.
  await page.keyboard.press("?");
  assert.equal(await page.evaluate(() => document.getElementById("help").hidden), false, "? opens the help");
  const helpText = await page.evaluate(() => document.getElementById("help").innerText);
  for (const word of ["Page Down", "End", "Home", "Esc", "swipe", "wheel"]) assert.ok(helpText.includes(word), "the help names " + word);
  await checkAccessibility(page, "the help");
  await page.keyboard.press("PageDown");
  assert.equal(await page.evaluate(() => document.getElementById("help").hidden), true, "a key closes the help");
  await new Promise((resolve) => setTimeout(resolve, 200));
  samePicture(await canvasPixels(page), expected[4], "the key that closed the help did not move the window");
  await page.keyboard.press("F1");
  assert.equal(await page.evaluate(() => document.getElementById("help").hidden), false, "F1 opens the help");
  await page.keyboard.press("Escape");
  assert.equal(await page.evaluate(() => document.getElementById("help").hidden), true, "Esc closes the help");
  assert.equal(await page.evaluate(() => document.body.dataset.state), "waiting", "Esc that closed the help did not leave");

  // The downloads: the program's own text and PNG of the document.
  const downloads = path.join(scratch, "downloads");
  fs.mkdirSync(downloads);
  const session = await browser.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  await page.click("#text-link");
  const text = await waitForFile(path.join(downloads, "korvandel.txt"));
  assert.ok(text.equals(execFileSync(korvandel, ["--print", "--plain"])), "the text download is korvandel --print --plain");
  await page.click("#png-link");
  const png = await waitForFile(path.join(downloads, "korvandel.png"));
  execFileSync(korvandel, ["--png", path.join(scratch, "document.png")]);
  assert.ok(png.equals(fs.readFileSync(path.join(scratch, "document.png"))), "the picture download is korvandel --png");

  // Esc: the screen the program restored, and how to start again; the
  // blinking cursor redraws its own row alone.
  await pressAndSettle(page, "Escape");
  assert.equal(await page.evaluate(() => document.body.dataset.state), "ended");
  // The start state's cursor: top left, scan lines 6 and 7, blinking.
  samePicture(await canvasPixels(page), expected[5], "after Esc", { column: 0, row: 0, firstLine: 6, lastLine: 7 });
  assert.equal(await noticeText(page), "The interview has ended. Press any key or tap to start again.");
  assert.deepEqual(await textLayer(page), { rows: new Array(WindowRows).fill(""), bar: "" }, "the text layer after Esc");
  const drawnAtEnd = await page.evaluate(() => window.korvandelCounts.drawn);
  await page.waitForFunction((n) => window.korvandelCounts.drawn > n + 1, { timeout: SettleTimeout }, drawnAtEnd);
  assert.equal(await page.evaluate(() => Module._PageDirtyRowCount()), 1, "rows redrawn at a blink of the cursor");

  // A key starts the program again, at its first screen.
  await pressAndSettle(page, "x");
  samePicture(await canvasPixels(page), expected[0], "the first screen of the second run");
  assert.equal(await noticeText(page), "", "the notice after a restart");
  await sameText(page, lines, 1, "the second run");

  assert.deepEqual(consoleErrors, [], "console errors");
  await page.close();
  return seen;
}

// Keys typed while the program is still on its way act once it runs.
async function checkSlowLoad(browser, scratch) {
  const server = await serve(path.resolve(site), { delay: SlowProgramDelay });
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    await page.setViewport({ width: 960, height: 720 });
    await page.goto(addressOf(server), { waitUntil: "domcontentloaded" });
    await page.keyboard.press("End");
    await page.mouse.move(480, 300);
    assert.equal(await settles(page), 0, "the program was not yet running when End was typed");
    // The bar's percentage at the bottom: End has acted.
    await page.waitForFunction(() => document.body.dataset.state === "waiting" &&
                               document.querySelector("#text span").textContent === "100%", { timeout: SettleTimeout });
    samePicture(await canvasPixels(page), expectedPictures("End Esc", scratch)[1], "End typed while the program loaded");
    assert.deepEqual(errors, [], "errors of keys typed during the load");
    await page.close();
  } finally {
    server.close();
  }
}

// The page says why it cannot start: the program missing, opened from a
// file, JavaScript turned off.
async function checkFailures(browser) {
  const server = await serve(path.resolve(site), { leave: "korvandel.wasm" });
  try {
    const page = await browser.newPage();
    await page.goto(addressOf(server), { waitUntil: "load" });
    await page.waitForFunction(() => document.body.dataset.state === "failed", { timeout: SettleTimeout });
    const missing = await noticeText(page);
    assert.match(missing, /could not be started: its program \(korvandel\.wasm\) could not be fetched/, "a missing program");
    assert.match(missing, /Reload the page/);
    assert.equal(await page.evaluate(() => document.getElementById("notice").getAttribute("role")), "alert");
    await page.keyboard.press("End");  // nothing to type into, and no error for it
    await page.close();
  } finally {
    server.close();
  }

  const fromFile = await browser.newPage();
  await fromFile.goto("file://" + path.resolve(site, "index.html"), { waitUntil: "load" });
  await fromFile.waitForFunction(() => document.body.dataset.state === "failed", { timeout: SettleTimeout });
  assert.match(await noticeText(fromFile), /Opened from a file.*make serve-web/, "the page opened from a file");
  await fromFile.close();

  const noScript = await browser.newPage();
  await noScript.setJavaScriptEnabled(false);
  await noScript.goto("file://" + path.resolve(site, "index.html"), { waitUntil: "load" });
  const shown = await noScript.$eval("main", (main) => main.innerText);
  assert.match(shown, /with JavaScript turned off the page cannot show the interview/, "the page without JavaScript");
  await noScript.close();
}

// A scroll in a page out of sight waits, and when the page is seen again
// goes on from where it stood instead of jumping to its end.
async function checkHiddenPage(browser, url, scratch) {
  const page = await browser.newPage();
  await page.setViewport({ width: 960, height: 720 });
  await page.goto(url, { waitUntil: "load" });
  await settleAfter(page, 0);
  const settled = await settles(page);
  const drawn = await page.evaluate(() => window.korvandelCounts.drawn);
  await page.keyboard.press("End");
  await page.waitForFunction((n) => window.korvandelCounts.drawn > n + 2, { timeout: SettleTimeout }, drawn);
  const other = await browser.newPage();
  await other.bringToFront();
  assert.equal(await page.evaluate(() => document.visibilityState), "hidden", "the page behind another");
  const EndMilliseconds = 480;  // End's scroll from the top at the default speed
  await new Promise((resolve) => setTimeout(resolve, 3 * EndMilliseconds));
  assert.equal(await settles(page), settled, "the scroll went on out of sight");
  await countPictures(page, 0);
  await page.bringToFront();
  await other.close();
  await settleAfter(page, settled);
  samePicture(await canvasPixels(page), expectedPictures("End Esc", scratch)[1], "End, seen again");
  const seen = await page.evaluate(() => window.seenPictures.size);
  assert.ok(seen >= 4, "seen again, End showed only " + seen + " pictures on the rest of its way");
  await page.close();
}

// On a touch screen: the keys the phone lacks, as buttons; a tap after Esc starts again.
async function checkTouchKeys(browser, url, scratch) {
  const page = await browser.newPage();
  await page.emulate({ viewport: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
                       userAgent: "Mozilla/5.0 (Linux; Android 14) Mobile" });
  await page.goto(url, { waitUntil: "load" });
  await settleAfter(page, 0);
  const buttons = await page.$$eval("#touch-keys button", (list) => list.map((button) => ({
    key: button.dataset.key, label: button.textContent, shown: button.getBoundingClientRect().height > 0 })));
  assert.deepEqual(buttons.map((button) => button.key), ["PageUp", "PageDown", "Home", "End", "Escape"], "the touch keys");
  assert.ok(buttons.every((button) => button.shown), "the touch keys are shown");
  const expected = expectedPictures("PgDn End Home PgUp Esc", scratch);
  let before = await settles(page);
  await page.tap('#touch-keys [data-key="PageDown"]');
  await settleAfter(page, before);
  samePicture(await canvasPixels(page), expected[1], "after the Page Down button");
  before = await settles(page);
  await page.tap('#touch-keys [data-key="End"]');
  await settleAfter(page, before);
  samePicture(await canvasPixels(page), expected[2], "after the End button");
  before = await settles(page);
  await page.tap('#touch-keys [data-key="Home"]');
  await settleAfter(page, before);
  samePicture(await canvasPixels(page), expected[3], "after the Home button");
  await checkAccessibility(page, "the page on a phone");
  before = await settles(page);
  await page.tap('#touch-keys [data-key="Escape"]');
  await settleAfter(page, before);
  assert.equal(await page.evaluate(() => document.body.dataset.state), "ended", "after the Esc button");
  before = await settles(page);
  await page.tap("#stage");
  await settleAfter(page, before);
  samePicture(await canvasPixels(page), expected[0], "a tap after Esc starts again");
  await page.close();
}

async function main() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "korvandel-web-"));
  const server = await serve(path.resolve(site));
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--user-data-dir=" + path.join(scratch, "profile")];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: Chromium, headless: true, args,
                                           userDataDir: path.join(scratch, "profile") });
  let failed = false;
  try {
    const lines = execFileSync(korvandel, ["--print", "--plain"]).toString("utf8").split("\n");
    const seen = await checkBrowsing(browser, addressOf(server), scratch, lines);
    await checkSlowLoad(browser, scratch);
    await checkHiddenPage(browser, addressOf(server), scratch);
    await checkFailures(browser);
    await checkTouchKeys(browser, addressOf(server), scratch);
    console.log("web page: first screen, Down, Page Down, End (" + seen + " pictures), Home, their text, selection " +
                "and copy, the wheel and swipes, the browser's gestures, help, downloads, Esc and restart, axe-core, " +
                "a slow load, a page out of sight, a missing program, a file, no JavaScript, the touch keys");
  } catch (error) {
    failed = true;
    console.error(error.stack || error);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
