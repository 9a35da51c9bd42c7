// Measures the web pages in the same headless Chromium as the browser tests (bench/web_bench.sh):
// what a static host sends for each page, compressed; the share of one core the game's page takes
// at its menu and with pieces falling, each beside what a bare page of the same browser takes for
// the same wakes; the time from a key event to the canvas frame that shows it; and how long a
// recording takes to play back in the page.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('../tests/web/harness.js');

const BUILD = process.env.WEB_BUILD;
const SECONDS = Number(process.env.WEB_BENCH_SECONDS || 5);

// The bytes sent for the files: as built, and the build's gzip and Brotli copies beside them, which
// ./play-web's server sends as they are (compressed here for an earlier build that made none).
function transfer(files) {
  let raw = 0, gzip = 0, brotli = 0;
  const copy = (file, suffix, compress) => {
    const made = path.join(BUILD, file + suffix);
    return fs.existsSync(made) ? fs.statSync(made).size : compress(fs.readFileSync(path.join(BUILD, file))).length;
  };
  for (const file of files) {
    raw += fs.statSync(path.join(BUILD, file)).size;
    gzip += copy(file, '.gz', (bytes) => zlib.gzipSync(bytes, {level: 9}));
    brotli += copy(file, '.br', (bytes) => zlib.brotliCompressSync(bytes));
  }
  const kb = (n) => (n / 1024).toFixed(0) + ' KiB';
  return `${kb(raw)} as built, ${kb(gzip)} with gzip, ${kb(brotli)} with Brotli`;
}

// The processor time of the page's main thread (the program, its JavaScript, the drawing) and of
// every process of the browser, each as a share of one core over the same seconds.
async function coreShare(browser, page, seconds) {
  return shareLine(await measureShare(browser, page, seconds));
}

function shareLine(share) {
  return `main thread ${share.main.toFixed(2)}%, all browser processes ${share.all.toFixed(2)}%, ${share.pictures.toFixed(1)} pictures a second`;
}

// The time on a processor of every thread of the browser and its children (the renderers, the GPU
// and utility processes), in nanoseconds by thread: finer than the processes' clock ticks, each of
// which would be a tenth of a percent of ten seconds.
function threadTimes(root) {
  // Process numbers wrap around on a busy machine: a child may have a smaller one than its parent.
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1];
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(entry);
    } catch (e) {
      // A process that ended meanwhile.
    }
  }
  const times = new Map();
  for (const pids = [String(root)]; pids.length > 0;) {
    const pid = pids.pop();
    pids.push(...(children.get(pid) || []));
    try {
      for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
        times.set(tid, Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]));
      }
    } catch (e) {
      // A process or thread that ended meanwhile.
    }
  }
  return times;
}

// The median of three spans of the given seconds each, for the main thread and for all processes
// apart, since the machine's other work comes in bursts.
async function measureShare(browser, page, seconds) {
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const task = async () => (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const root = browser.process().pid;
  const main = [], all = [];
  const frames = () => page.evaluate(() => window.programPage.frames);
  const frames0 = await frames(), begin = Date.now();
  threadTimes(root);
  for (let i = 0; i < 3; ++i) {
    const task0 = await task(), times0 = threadTimes(root), start = Date.now();
    await h.sleep(seconds * 1000);
    const task1 = await task(), times1 = threadTimes(root), wall = (Date.now() - start) / 1000;
    let ns = 0;
    for (const [tid, time] of times1) ns += time - (times0.get(tid) || 0);
    main.push(100 * (task1 - task0) / wall);
    all.push(100 * ns / 1e9 / wall);
  }
  const pictures = (await frames() - frames0) / ((Date.now() - begin) / 1000);
  await session.detach();
  const median = (v) => v.sort((a, b) => a - b)[1];
  return {main: median(main), all: median(all), pictures};
}

// Three floors of this browser on this machine, which say what any page pays for waking and drawing
// as the game does: a page whose script wakes once a tick (55 ms) and does nothing; one that also
// changes a falling piece's rectangle in each well of a 640 x 350 canvas a tick, in turn red and
// blue, the canvas shown at its own size; and one that wakes once a tick and draws as many
// pictures a second as the game does with pieces falling (one every tenth tick, each piece a cell
// of 14 lines further down) on a canvas as large as the game's picture on the screen
// (pictures.html?w=&h=, in CSS pixels), the cheapest of the shapes tried (a 640 x 350 canvas that
// the browser scales up costs more, one at the game's whole multiple as much as the game's).
const TICK_MS = 54.9;
const FLOORS = {
  'wake.html': `<!DOCTYPE html><title>wake</title><script>
    (function tick() { setTimeout(tick, ${TICK_MS}); })();
    window.programPage = {frames: 1};
  </script>`,
  'draw.html': `<!DOCTYPE html><title>draw</title><body style="margin:0;background:#000">
    <canvas id="c" width="640" height="350"></canvas><script>
    window.programPage = {frames: 0};
    var context = document.getElementById('c').getContext('2d');
    var red = false;
    (function tick() {
      red = !red;
      context.fillStyle = red ? '#f00' : '#00f';
      context.fillRect(80, 55, 32, 42);
      context.fillRect(528, 55, 32, 42);
      ++window.programPage.frames;
      setTimeout(tick, ${TICK_MS});
    })();
  </script>`,
  'pictures.html': `<!DOCTYPE html><title>pictures</title><body style="margin:0;background:#000">
    <canvas id="c"></canvas><script>
    window.programPage = {frames: 0};
    var canvas = document.getElementById('c'), query = new URLSearchParams(location.search);
    canvas.width = Number(query.get('w'));
    canvas.height = Number(query.get('h'));
    var context = canvas.getContext('2d');
    context.scale(canvas.width / 640, canvas.height / 350);
    var ticks = 0, row = 0;
    function pieces(colour) {
      context.fillStyle = colour;
      context.fillRect(80, 15 + 14 * row, 32, 42);
      context.fillRect(528, 15 + 14 * row, 32, 42);
    }
    (function tick() {
      if (++ticks % 10 === 0) {
        pieces('#000');
        row = (row + 1) % 20;
        pieces('#f00');
        ++window.programPage.frames;
      }
      setTimeout(tick, ${TICK_MS});
    })();
  </script>`,
};

async function floorShare(browser, url, seconds) {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 800});
  await page.goto(url);
  await h.sleep(3000);
  const share = await measureShare(browser, page, seconds);
  await page.close();
  return share;
}

// A share of the game's beside the floor's: the pictures a second say how much drawing each did.
function beside(share, floor) {
  return `main thread ${share.main.toFixed(2)}% (floor ${floor.main.toFixed(2)}%), ` +
    `all browser processes ${share.all.toFixed(2)}% (floor ${floor.all.toFixed(2)}%, ${(share.all / floor.all).toFixed(1)} times it), ` +
    `${share.pictures.toFixed(1)} pictures a second (floor ${floor.pictures.toFixed(1)})`;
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
  const floorDir = fs.mkdtempSync(path.join(os.tmpdir(), 'web-floor-'));
  for (const [name, text] of Object.entries(FLOORS)) fs.writeFileSync(path.join(floorDir, name), text);
  const floorSite = await h.serve(floorDir, floorDir);
  const browser = await h.launch(h.profile());
  try {
    console.log(`== The share of one core (the median of three spans of ${SECONDS} s)`);
    const wake = await floorShare(browser, floorSite.url + 'wake.html', SECONDS);
    console.log('floor: a bare page waking once a tick:             ' + shareLine(wake));
    const draw = await floorShare(browser, floorSite.url + 'draw.html', SECONDS);
    console.log('floor: a bare page changing two rectangles a tick: ' + shareLine(draw));
    const page = await browser.newPage();
    await page.setViewport({width: 1280, height: 800});
    await page.evaluateOnNewDocument(recordLatencies);
    await page.goto(site.url);
    await page.waitForFunction(() => window.programPage && window.programPage.frames > 0);
    // Past the service worker's first copying of the site.
    await h.sleep(3000);
    console.log('at the menu:          ' + beside(await measureShare(browser, page, SECONDS), wake));
    console.log('== Key to frame, at the menu');
    console.log(await keyToFrame(page, 20));
    // Round to START GAME with SIGHT on: an unrated match, whose pieces fall unplayed.
    await page.reload();
    await page.waitForFunction(() => window.programPage.frames > 0);
    await h.press(page, ['ArrowDown', 'ArrowDown', 'Enter', 'ArrowUp', 'ArrowUp', 'Enter']);
    await h.press(page, ['KeyQ', 'KeyA', 'KeyW', 'KeyD', 'KeyS', 'ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown', 'KeyP']);
    await h.waitForFirstPieces(page);
    const pieces = await measureShare(browser, page, SECONDS);
    const shown = await page.$eval('#display', (e) => [e.getBoundingClientRect().width, e.getBoundingClientRect().height].map(Math.round));
    // Every page of the browser counts: the game's is closed before the floor is measured.
    await page.close();
    const pictures = await floorShare(browser, `${floorSite.url}pictures.html?w=${shown[0]}&h=${shown[1]}`, SECONDS);
    console.log(`floor: a bare page drawing as often, at ${shown[0]} x ${shown[1]}: ` + shareLine(pictures));
    console.log('with pieces falling:  ' + beside(pieces, pictures));
    console.log('   beside the floor changing two rectangles a tick: all browser processes ' +
      `${pieces.all.toFixed(2)}% (floor ${draw.all.toFixed(2)}%, ${draw.pictures.toFixed(1)} pictures a second)`);
    const editor = await h.open(browser, site.url + 'editor.html');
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
    await floorSite.close();
    fs.rmSync(floorDir, {recursive: true, force: true});
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
