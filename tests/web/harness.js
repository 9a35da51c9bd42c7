// The browser tests' tools: the pages served on the loopback address, the system's Chromium
// driven over the DevTools protocol, and the canvas read back and compared with the headless
// machine's pictures of the same moments.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm', '.png': 'image/png', '.webmanifest': 'application/manifest+json'};

// Serves the files under root (and the reference pictures under /golden/) on 127.0.0.1; missing
// names the paths to answer with 404 as if they were not there.
async function serve(root, golden, missing = []) {
  const server = http.createServer((request, response) => {
    const url = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const base = url.startsWith('/golden/') ? golden : root;
    const relative = url.startsWith('/golden/') ? url.slice('/golden/'.length) : url.slice(1) || 'index.html';
    const file = path.join(base, relative);
    if (!file.startsWith(base + path.sep) || missing.includes(relative) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store'});
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {server, url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((resolve) => server.close(resolve))};
}

// A fresh browser profile each time; the same profile again for a reload across browser starts.
function profile() {
  return fs.mkdtempSync(path.join(process.env.TEST_TMPDIR || os.tmpdir(), 'web-profile-'));
}

async function launch(userDataDir) {
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--disable-dev-shm-usage'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // The DevTools protocol over a pipe: the browser listens on no port.
  return puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, pipe: true, userDataDir, args});
}

// Opens a page and waits until its program runs (or the page says it cannot).
async function open(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 800});
  page.on('pageerror', (error) => console.log('page error:', error.message));
  await page.goto(url);
  await page.waitForFunction(() => window.programPage && (window.programPage.frames > 0 || document.getElementById('status').className === 'error'), {timeout: 20000});
  return page;
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Presses and releases keys one after another, by their KeyboardEvent.code.
async function press(page, codes, gapMs = 120) {
  for (const code of codes) {
    await page.keyboard.down(code);
    await sleep(30);
    await page.keyboard.up(code);
    await sleep(gapMs);
  }
}

// Compares the canvas with a reference picture of /golden/ (or one given as a data: address),
// pixel for pixel, leaving out the
// rectangles of skip ([x, y, width, height]); waits for up to timeoutMs for them to agree.
// Gives the count of differing pixels at the last look (0 when they agree).
async function differingPixels(page, name, skip = [], timeoutMs = 10000) {
  return page.evaluate(async (name, skip, timeoutMs) => {
    const response = await fetch(name.startsWith('data:') ? name : 'golden/' + name);
    if (!response.ok) return -1;
    const bitmap = await createImageBitmap(await response.blob(), {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
    const scratch = document.createElement('canvas');
    scratch.width = bitmap.width;
    scratch.height = bitmap.height;
    const scratchContext = scratch.getContext('2d');
    scratchContext.drawImage(bitmap, 0, 0);
    const expected = scratchContext.getImageData(0, 0, 640, 350).data;
    const skipped = (x, y) => skip.some(([sx, sy, w, h]) => x >= sx && x < sx + w && y >= sy && y < sy + h);
    const canvas = document.getElementById('picture');
    const deadline = performance.now() + timeoutMs;
    let differing = 0;
    for (;;) {
      const actual = canvas.getContext('2d').getImageData(0, 0, 640, 350).data;
      differing = 0;
      for (let y = 0; y < 350; ++y) {
        for (let x = 0; x < 640; ++x) {
          const i = (y * 640 + x) * 4;
          if ((actual[i] !== expected[i] || actual[i + 1] !== expected[i + 1] || actual[i + 2] !== expected[i + 2]) && !skipped(x, y)) ++differing;
        }
      }
      if (differing === 0 || performance.now() > deadline) return differing;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }, name, skip, timeoutMs);
}


// Types as a user of another keyboard layout does: each key by its place (code) with the character
// the layout gives it (key), Shift held where asked.
async function typeInLayout(page, keys) {
  const session = await page.createCDPSession();
  const SHIFT = 8;
  for (const {code, key, shift} of keys) {
    const modifiers = shift ? SHIFT : 0;
    if (shift) await session.send('Input.dispatchKeyEvent', {type: 'rawKeyDown', code: 'ShiftLeft', key: 'Shift', modifiers});
    await session.send('Input.dispatchKeyEvent', {type: 'keyDown', code, key, text: key, modifiers});
    await sleep(30);
    await session.send('Input.dispatchKeyEvent', {type: 'keyUp', code, key, modifiers});
    if (shift) await session.send('Input.dispatchKeyEvent', {type: 'keyUp', code: 'ShiftLeft', key: 'Shift'});
    await sleep(60);
  }
  await session.detach();
}

// Clicks the picture's pixel (x, y) with the left or right button.
async function click(page, x, y, button = 'left') {
  const box = await page.evaluate(() => {
    const r = document.getElementById('display').getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  await page.mouse.click(box.left + (x + 0.5) * box.width / 640, box.top + (y + 0.5) * box.height / 350, {button, delay: 40});
  await sleep(150);
}

// How many of the picture's pixels the display canvas shows in another colour, each looked at in
// the middle of its block (the display holds whole multiples of the picture).
async function displayDiffering(page) {
  return page.evaluate(() => {
    const picture = document.getElementById('picture').getContext('2d').getImageData(0, 0, 640, 350).data;
    const display = document.getElementById('display');
    const shown = display.getContext('2d').getImageData(0, 0, display.width, display.height).data;
    const sx = display.width / 640, sy = display.height / 350;
    let differing = 0;
    for (let y = 0; y < 350; ++y) {
      for (let x = 0; x < 640; ++x) {
        const i = (y * 640 + x) * 4;
        const j = (Math.floor(y * sy + sy / 2) * display.width + Math.floor(x * sx + sx / 2)) * 4;
        differing += picture[i] !== shown[j] || picture[i + 1] !== shown[j + 1] || picture[i + 2] !== shown[j + 2];
      }
    }
    return differing;
  });
}

// The colour (0xRRGGBB) of the canvas's pixel (x, y).
async function pixel(page, x, y) {
  return page.evaluate((x, y) => {
    const d = document.getElementById('picture').getContext('2d').getImageData(x, y, 1, 1).data;
    return (d[0] << 16) | (d[1] << 8) | d[2];
  }, x, y);
}

// The level has started when its speed is shown and the first pieces stand at the top of the empty
// wells: only then do the players' keys count. Before, the opening animation fills the wells.
async function waitForFirstPieces(page, timeoutMs = 20000) {
  await page.waitForFunction(() => {
    const context = document.getElementById('picture').getContext('2d');
    const black = (x, y, w, h) => {
      const d = context.getImageData(x, y, w, h).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) n += d[i] === 0 && d[i + 1] === 0 && d[i + 2] === 0;
      return n;
    };
    return black(20, 60, 8, 220) === 8 * 220 && black(94, 60, 1, 220) === 220 && black(20, 2, 152, 38) < 152 * 38 &&
      black(272, 174, 8, 14) < 8 * 14;
  }, {timeout: timeoutMs, polling: 50});
}

// A file of the page's storage, as the program sees it; null when it is not there.
async function storedFile(page, name) {
  return page.evaluate((name) => {
    try {
      return Array.from(Module.FS.readFile('/play/' + name));
    } catch (e) {
      return null;
    }
  }, name);
}

// Waits until everything the program wrote is in the browser's storage.
async function waitForSaves(page) {
  await page.waitForFunction(() => Module.storage && !Module.storage.running && !Module.storage.again, {polling: 20});
}

module.exports = {displayDiffering, serve, profile, launch, open, press, typeInLayout, sleep, differingPixels, click, pixel, waitForFirstPieces, storedFile, waitForSaves};
