// Measures the web pages in the same headless Chromium as the browser tests (bench/web_bench.sh):
// what a static host sends for each page, compressed; the share of one core the game's page takes
// at its menu and with pieces falling; the time from a key event to the canvas frame that shows
// it; and how long a recording takes to play back in the page.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('../tests/web/harness.js');

const BUILD = process.env.WEB_BUILD;
const SECONDS = Number(process.env.WEB_BENCH_SECONDS || 10);

function transfer(files) {
  let raw = 0, gzip = 0, brotli = 0;
  for (const file of files) {
    const bytes = fs.readFileSync(path.join(BUILD, file));
    raw += bytes.length;
    gzip += zlib.gzipSync(bytes, {level: 9}).length;
    brotli += zlib.brotliCompressSync(bytes).length;
  }
  const kb = (n) => (n / 1024).toFixed(0) + ' KiB';
  return `${kb(raw)} as built, ${kb(gzip)} with gzip -9, ${kb(brotli)} with Brotli`;
}

// The processor time of the page's main thread (the program, its JavaScript, the drawing) and of
// every process of the browser, each as a share of one core over the same seconds.
async function coreShare(browser, page, seconds) {
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const task = async () => (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const pids = [browser.process().pid];
  const processTicks = () => {
    // The browser and all its children: the renderer, the GPU and utility processes.
    let total = 0;
    for (const entry of fs.readdirSync('/proc')) {
      if (!/^\d+$/.test(entry)) continue;
      try {
        const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        const ppid = Number(fields[1]);
        if (pids.includes(Number(entry)) || pids.includes(ppid)) {
          if (!pids.includes(Number(entry))) pids.push(Number(entry));
          total += Number(fields[11]) + Number(fields[12]);
        }
      } catch (e) {
        // A process that ended meanwhile.
      }
    }
    return total;
  };
  processTicks();
  const task0 = await task(), ticks0 = processTicks(), start = Date.now();
  await h.sleep(seconds * 1000);
  const task1 = await task(), ticks1 = processTicks(), wall = (Date.now() - start) / 1000;
  const hz = 100;
  return `main thread ${(100 * (task1 - task0) / wall).toFixed(2)}%, all browser processes ${(100 * (ticks1 - ticks0) / hz / wall).toFixed(1)}%`;
}

// From the keydown event to the display frame after the canvas got the new picture: each Down
// moves the menu's highlight. The page's own listener runs the program at once, so this one is
// put before it, as the page's document starts.
function recordLatencies() {
  window.latencies = [];
  window.addEventListener('keydown', (event) => {
    const frames = window.programPage ? window.programPage.frames : 0;
    const start = event.timeStamp;
    const look = (now) => {
      if (window.programPage.frames > frames) {
        // The frame being prepared now is the first to show the canvas as it stands.
        window.latencies.push([window.programPage.shownAt - start, now - start]);
      } else if (now - start < 1000) {
        requestAnimationFrame(look);
      }
    };
    // Once the page's listener has run (and with it, the program).
    setTimeout(() => requestAnimationFrame(look), 0);
  }, true);
}

async function keyToFrame(page, presses) {
  for (let i = 0; i < presses; ++i) {
    await h.press(page, ['ArrowDown'], 150);
  }
  await h.sleep(300);
  const latencies = await page.evaluate(() => window.latencies);
  const column = (i) => latencies.map((l) => l[i]).sort((a, b) => a - b);
  const median = (v) => v[Math.floor(v.length / 2)].toFixed(1);
  const drawn = column(0), shown = column(1);
  return `${latencies.length} of ${presses} keys: to the canvas median ${median(drawn)} ms, max ${drawn[drawn.length - 1].toFixed(1)} ms; ` +
    `to the display frame median ${median(shown)} ms, max ${shown[shown.length - 1].toFixed(1)} ms`;
}

// The time from the program's start to its end, a recording checked as fast as it goes (?verify)
// and shown at the fastest pace (&speed=1024), each the median of three.
const REPLAY = 'tests/replays/drops.pfr';
async function replays(browser, url) {
  const page = await h.open(browser, url);
  const bytes = Array.from(fs.readFileSync(path.join(__dirname, '..', REPLAY)));
  await page.evaluate((bytes) => {
    Module.FS.writeFile('/play/replay.pfr', new Uint8Array(bytes));
    Module.saveFiles();
  }, bytes);
  await h.waitForSaves(page);
  const runs = async (query) => {
    const times = [];
    let line = '';
    for (let i = 0; i < 3; ++i) {
      await page.goto(url + query);
      await page.waitForFunction(() => window.programPage && window.programPage.ended === true, {timeout: 60000, polling: 20});
      times.push(await page.evaluate(() => window.programPage.endedAt - window.programPage.startedAt));
      line = await page.$eval('#status', (e) => e.textContent);
    }
    times.sort((a, b) => a - b);
    return `${times[1].toFixed(0)} ms (${line})`;
  };
  const checked = await runs('?replay&verify');
  const shown = await runs('?replay&speed=1024');
  await page.close();
  return `checked: ${checked}\nshown at 1024 times real time: ${shown}`;
}

(async () => {
  const data = ['data/level.dat', 'data/prim.pic', 'data/fone.dat', 'data/font.dat'];
  console.log('== Transfer size');
  console.log('game page:   ' + transfer(['index.html', 'page.js', 'page.css', 'pairfall.js', 'pairfall.wasm', ...data]));
  console.log('editor page: ' + transfer(['editor.html', 'page.js', 'page.css', 'leveledit.js', 'leveledit.wasm', 'data/level.dat', 'data/font.dat']));
  const site = await h.serve(BUILD, BUILD);
  const browser = await h.launch(h.profile());
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(recordLatencies);
    await page.goto(site.url);
    await page.waitForFunction(() => window.programPage && window.programPage.frames > 0);
    await h.sleep(1000);
    console.log(`== The share of one core (${SECONDS} s each)`);
    console.log('at the menu:          ' + await coreShare(browser, page, SECONDS));
    console.log('== Key to frame, at the menu');
    console.log(await keyToFrame(page, 20));
    // Round to START GAME with SIGHT on: an unrated match, whose pieces fall unplayed.
    await page.reload();
    await page.waitForFunction(() => window.programPage.frames > 0);
    await h.press(page, ['ArrowDown', 'ArrowDown', 'Enter', 'ArrowUp', 'ArrowUp', 'Enter']);
    await h.press(page, ['KeyQ', 'KeyA', 'KeyW', 'KeyD', 'KeyS', 'ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown', 'KeyP']);
    await h.waitForFirstPieces(page);
    console.log('with pieces falling:  ' + await coreShare(browser, page, SECONDS));
    const editor = await h.open(browser, site.url + 'editor.html');
    await page.close();
    await h.press(editor, ['Enter', 'Enter'], 150);
    await h.sleep(1000);
    console.log('the editor, editing:  ' + await coreShare(browser, editor, SECONDS));
    console.log('== A recording played back in the page (' + REPLAY + ')');
    // An earlier build, measured beside this one, has no replays.
    const replaying = fs.readFileSync(path.join(BUILD, 'index.html'), 'utf8').includes('data-replay');
    console.log(replaying ? await replays(browser, site.url) : 'this build plays no recordings back');
  } finally {
    await browser.close();
    await site.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
