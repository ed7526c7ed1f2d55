// korvandel's web page in headless Chromium, driven over DevTools with
// puppeteer-core: the page is loaded from a local server; its canvas must
// show, pixel for pixel, what the VGA raster makes of korvandel-sim's frames
// for the same keys; End must pass through intermediate positions; Esc must
// leave the restored screen and a line saying how to start again, and a key
// must start the program again; the page must log no console errors.
//
//   node page_test.js SITE_DIR KORVANDEL_SIM RASTER_FRAMES
"use strict";

const assert = require("node:assert/strict");
const { execFileSync, spawnSync } = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const Width = 720, Height = 400, PixelBytes = 4;
const PictureBytes = Width * Height * PixelBytes;
const Chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const SettleTimeout = 30000;

const [site, sim, rasterFrames] = process.argv.slice(2);
if (!site || !sim || !rasterFrames) {
  console.error("usage: node page_test.js SITE_DIR KORVANDEL_SIM RASTER_FRAMES");
  process.exit(2);
}

const MimeTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

function serve(directory) {
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, "http://localhost").pathname;
    const file = path.join(directory, name === "/" ? "index.html" : path.normalize(name));
    if (!file.startsWith(directory) || !fs.existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { "Content-Type": MimeTypes[path.extname(file)] || "application/octet-stream" });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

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
  return Number(await page.evaluate(() => document.body.dataset.settles || "0"));
}
async function pressAndSettle(page, key) {
  const before = await settles(page);
  await page.keyboard.press(key);
  await page.waitForFunction((n) => Number(document.body.dataset.settles || "0") > n, { timeout: SettleTimeout }, before);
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

async function main() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "korvandel-web-"));
  const server = await serve(path.resolve(site));
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--user-data-dir=" + path.join(scratch, "profile")];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: Chromium, headless: true, args,
                                           userDataDir: path.join(scratch, "profile") });
  const consoleErrors = [];
  let failed = false;
  try {
    const page = await browser.newPage();
    page.on("console", (message) => { if (message.type() === "error") consoleErrors.push(message.text()); });
    page.on("pageerror", (error) => consoleErrors.push(String(error)));
    await page.setViewport({ width: 960, height: 720 });
    await page.goto("http://127.0.0.1:" + server.address().port + "/", { waitUntil: "load" });
    await page.waitForFunction(() => Number(document.body.dataset.settles || "0") > 0, { timeout: SettleTimeout });

    const expected = expectedPictures("Down PgDn End Home Esc", scratch);
    assert.equal(expected.length, 6, "korvandel-sim's frames");
    samePicture(await canvasPixels(page), expected[0], "the first screen");
    await pressAndSettle(page, "ArrowDown");
    samePicture(await canvasPixels(page), expected[1], "after Down");
    await pressAndSettle(page, "PageDown");
    samePicture(await canvasPixels(page), expected[2], "after Page Down");

    // During End the canvas passes through the positions in between.
    await page.evaluate(() => {
      window.seenPictures = new Set();
      const canvas = document.getElementById("screen");
      const context = canvas.getContext("2d");
      const look = () => {
        const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
        let hash = 2166136261;
        for (let i = 0; i < data.length; i += 4) hash = Math.imul(hash ^ data[i] ^ data[i + 1] << 8 ^ data[i + 2] << 16, 16777619);
        window.seenPictures.add(hash >>> 0);
        if (document.body.dataset.state !== "waiting" || window.seenPictures.size < 2) requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    });
    await pressAndSettle(page, "End");
    samePicture(await canvasPixels(page), expected[3], "after End");
    const seen = await page.evaluate(() => window.seenPictures.size);
    assert.ok(seen >= 5, "End showed only " + seen + " different pictures on its way down");

    await pressAndSettle(page, "Home");
    samePicture(await canvasPixels(page), expected[4], "after Home");


    // Any key stops a scroll: End, then a key that does nothing, once the
    // canvas has moved on: the window stays between the top and the bottom.
    const settled = await settles(page);
    await page.keyboard.press("End");
    await page.waitForFunction(() => document.body.dataset.state === "scrolling", { timeout: SettleTimeout });
    await page.keyboard.press("x");
    await page.waitForFunction((n) => Number(document.body.dataset.settles || "0") > n, { timeout: SettleTimeout }, settled);
    const stopped = await canvasPixels(page);
    assert.ok(!stopped.equals(expected[4]) && !stopped.equals(expected[3]), "a key during End stops it between top and bottom");
    await pressAndSettle(page, "Home");
    samePicture(await canvasPixels(page), expected[4], "Home after the stopped End");

    // The wheel and a swipe move by rows: three rows' worth of wheel are
    // three Downs, a swipe up by two rows two more, a swipe down by one an Up.
    const rowsExpected = expectedPictures("Down Down Down Down Down Up Esc", scratch);
    const rowHeight = await page.evaluate(() => document.getElementById("screen").clientHeight / 25);
    let before = await settles(page);
    await page.mouse.move(480, 360);
    await page.mouse.wheel({ deltaY: 3 * rowHeight });
    await page.waitForFunction((n) => Number(document.body.dataset.settles || "0") > n, { timeout: SettleTimeout }, before);
    samePicture(await canvasPixels(page), rowsExpected[3], "after the wheel moved three rows");
    before = await settles(page);
    await page.touchscreen.touchStart(480, 400);
    await page.touchscreen.touchMove(480, 400 - rowHeight);
    await page.touchscreen.touchMove(480, 400 - 2 * rowHeight);
    await page.touchscreen.touchEnd();
    await page.waitForFunction((n) => Number(document.body.dataset.settles || "0") > n, { timeout: SettleTimeout }, before);
    samePicture(await canvasPixels(page), rowsExpected[5], "after a swipe up by two rows");
    before = await settles(page);
    await page.touchscreen.touchStart(480, 300);
    await page.touchscreen.touchMove(480, 300 + rowHeight);
    await page.touchscreen.touchEnd();
    await page.waitForFunction((n) => Number(document.body.dataset.settles || "0") > n, { timeout: SettleTimeout }, before);
    samePicture(await canvasPixels(page), rowsExpected[6], "after a swipe down by one row");
    await pressAndSettle(page, "Home");

    // Esc: the screen the program restored, and how to start again.
    await pressAndSettle(page, "Escape");
    assert.equal(await page.evaluate(() => document.body.dataset.state), "ended");
    // The start state's cursor: top left, scan lines 6 and 7, blinking.
    samePicture(await canvasPixels(page), expected[5], "after Esc", { column: 0, row: 0, firstLine: 6, lastLine: 7 });
    const notice = await page.evaluate(() => {
      const line = document.getElementById("notice");
      return line.hidden ? "" : line.textContent;
    });
    assert.match(notice, /Press any key to start it again/);

    // A key starts the program again, at its first screen.
    await pressAndSettle(page, "x");
    samePicture(await canvasPixels(page), expected[0], "the first screen of the second run");
    assert.equal(await page.evaluate(() => document.getElementById("notice").hidden), true, "the notice after a restart");

    assert.deepEqual(consoleErrors, [], "console errors");
    console.log("web page: first screen, Down, Page Down, End (" + seen + " pictures), Home, Esc and restart as korvandel-sim shows them");
  } catch (error) {
    failed = true;
    console.error(error.message || error);
    if (consoleErrors.length) console.error("console errors:\n" + consoleErrors.join("\n"));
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
