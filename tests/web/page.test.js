// The page around the game: the choice of how to play, the options as switches, the picture in
// windows of every shape, and the page behaving as a page (the browser's keys, focus, a hidden tab).
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness.js');

const BUILD = process.env.WEB_BUILD;
const REFERENCE = process.env.WEB_REFERENCE;
const PAIRFALL = path.join(process.env.NATIVE_BUILD, 'game', 'pairfall');
const OUTSIDE_END_PICTURE = [[0, 0, 256, 350], [392, 0, 248, 350], [256, 0, 136, 92], [256, 168, 136, 182]];
let site;
before(async () => {
  site = await h.serve(BUILD, REFERENCE);
});
after(async () => {
  await site.close();
});

// One empty level at the slowest speed: the left player's first piece, dropped, clears his well.
function oneEmptyLevel() {
  const record = Buffer.alloc(241);
  record[240] = 9;
  const file = path.join(fs.mkdtempSync(path.join(process.env.TEST_TMPDIR || '/tmp', 'web-level-')), 'level.dat');
  fs.writeFileSync(file, record);
  return file;
}

async function uploadLevel(page, file) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('[data-upload="level.dat"]')]);
  // The page asks before it replaces the stored level set.
  page.once('dialog', (dialog) => dialog.accept());
  await Promise.all([page.waitForNavigation(), chooser.accept([file])]);
  await page.waitForFunction(() => window.programPage.frames > 0, {timeout: 20000});
}

// Chooses how to play in the page's form and starts; the page starts the game again with it.
async function choose(page, mode, fields = {}) {
  await page.click(`input[name="mode"][value="${mode}"]`);
  for (const [name, value] of Object.entries(fields)) await page.select(`select[name="${name}"]`, value);
  await Promise.all([page.waitForNavigation(), page.click('#start')]);
  await page.waitForFunction(() => window.programPage && window.programPage.frames > 0, {timeout: 20000});
}

test('the switches are the game\'s options of pairfall.ini, by the same names, all off at first', async () => {
  const help = execFileSync(PAIRFALL, ['--help'], {encoding: 'utf8'});
  const section = help.split('section [pairfall]')[1].split('Options of')[0];
  // The switches are the options that are on or off; one that takes a value (`server = ...`) is none.
  const names = section.split('\n').slice(1).filter((line) => !/^\s*\S+\s*=/.test(line))
    .map((line) => line.trim().split(/\s+/)[0]).filter((name) => name);
  const browser = await h.launch(h.profile());
  try {
    const page = await h.open(browser, site.url);
    const switches = await page.$$eval('#switches input[type=checkbox]', (boxes) => boxes.map((b) => [b.name, b.checked]));
    assert.deepEqual(switches, names.map((name) => [name, false]));
  } finally {
    await browser.close();
  }
});

test('a visitor chooses the computer at the right well, gets the keys in the picture and wins the match to the end picture', async () => {
  const browser = await h.launch(h.profile());
  try {
    const page = await h.open(browser, site.url);
    await uploadLevel(page, oneEmptyLevel());
    await choose(page, 'computer', {well: 'right', strength: '5'});
    assert.equal(await page.evaluate(() => document.activeElement.id), 'display', 'the keys go to the game');
    assert.equal(await page.$eval('input[name="mode"]:checked', (e) => e.value), 'computer');
    assert.equal(await page.$eval('select[name="strength"]', (e) => e.value), '5');
    // START GAME (unrated against the computer): the leave-play key, the person's four, PAUSE.
    await h.press(page, ['Enter']);
    await h.sleep(300);
    await h.press(page, ['KeyQ', 'KeyA', 'KeyW', 'KeyD', 'KeyS', 'KeyP']);
    await h.waitForFirstPieces(page);
    assert.equal(await page.evaluate(() => window.programPage.matchOn), true);
    await h.press(page, ['KeyS']);
    assert.equal(await h.differingPixels(page, 'end-picture.png', OUTSIDE_END_PICTURE, 15000), 0, 'the end picture');
    // The display shows the picture as it is after the frames of a whole level, each drawn only
    // where it changed.
    assert.equal(await h.displayDiffering(page), 0, 'the display differs from the picture');
    await h.press(page, ['Enter']);
    await page.waitForFunction(() => window.programPage.matchOn === false, {timeout: 5000});
  } finally {
    await browser.close();
  }
});

// The middle of the screen, where pause_label writes PAUSE.
async function middle(page) {
  return page.evaluate(() => Array.from(document.getElementById('picture').getContext('2d').getImageData(296, 168, 40, 14).data));
}

// A match of two people paused: how many white pixels the middle of the screen holds.
async function whiteInPausedMiddle(page) {
  await h.press(page, ['ArrowDown', 'ArrowDown', 'Enter', 'ArrowUp', 'ArrowUp', 'Enter']);
  await h.press(page, ['KeyQ', 'KeyA', 'KeyW', 'KeyD', 'KeyS', 'ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown', 'KeyP']);
  await h.waitForFirstPieces(page);
  await h.press(page, ['KeyP']);
  await h.sleep(400);
  const paused = await middle(page);
  let white = 0;
  for (let i = 0; i < paused.length; i += 4) white += paused[i] === 255 && paused[i + 1] === 255 && paused[i + 2] === 255;
  return white;
}

test('a switch turned on is kept in the storage\'s pairfall.ini and changes the game from the next start; off changes nothing', async () => {
  const browser = await h.launch(h.profile());
  try {
    const page = await h.open(browser, site.url);
    await uploadLevel(page, oneEmptyLevel());
    assert.equal(await whiteInPausedMiddle(page), 0, 'with pause_label off nothing is written');
    // Leaving mid-match asks first.
    let asked = 0;
    page.on('dialog', (dialog) => {
      asked += dialog.type() === 'beforeunload';
      dialog.accept();
    });
    await page.reload();
    assert.equal(asked, 1, 'the reload in the match asked');
    await page.waitForFunction(() => window.programPage && window.programPage.frames > 0, {timeout: 20000});
    await page.click('#switches input[name="pause_label"]');
    await h.waitForSaves(page);
    const ini = Buffer.from(await h.storedFile(page, 'pairfall.ini')).toString('utf8');
    assert.match(ini, /^\[pairfall\][\s\S]*^pause_label = on$/m);
    assert.match(ini, /^remember_keys = off$/m);
    await choose(page, 'two');
    assert.equal(await page.$eval('#switches input[name="pause_label"]', (e) => e.checked), true, 'the switch read back');
    assert.ok(await whiteInPausedMiddle(page) > 20, 'with pause_label on PAUSE is written');
  } finally {
    await browser.close();
  }
});

// Whether the page kept each key from the browser (defaultPrevented), looked at after its own handler.
async function keptFromBrowser(page, keys) {
  await page.evaluate(() => {
    if (window.kept === undefined) window.addEventListener('keydown', (event) => window.kept.push(event.defaultPrevented));
    window.kept = [];
  });
  for (const {code, ctrl} of keys) {
    if (ctrl) await page.keyboard.down('ControlLeft');
    await page.keyboard.down(code);
    await page.keyboard.up(code);
    if (ctrl) await page.keyboard.up('ControlLeft');
    await h.sleep(50);
  }
  // Only the keys asked about, not the Ctrl held with them.
  return page.evaluate((ctrls) => window.kept.filter((_, i) => !ctrls.includes(i)), keys.reduce((list, key, i) => {
    const at = keys.slice(0, i).reduce((n, k) => n + (k.ctrl ? 2 : 1), 0);
    if (key.ctrl) list.push(at);
    return list;
  }, []));
}

test('outside a match the browser\'s keys reach the browser; in a match every key is the game\'s, and losing the keys lets go of the held ones', async () => {
  const browser = await h.launch(h.profile());
  try {
    const page = await h.open(browser, site.url);
    await uploadLevel(page, oneEmptyLevel());
    const browserKeys = [{code: 'F5'}, {code: 'KeyR', ctrl: true}, {code: 'F12'}];
    assert.deepEqual(await keptFromBrowser(page, browserKeys), [false, false, false], 'at the menu');
    // Tab goes through the page's controls; a key on a control works the control, not the game.
    await page.keyboard.press('Tab');
    assert.notEqual(await page.evaluate(() => document.activeElement.tagName), 'BODY', 'Tab reached no control');
    await page.click('input[name="mode"][value="computer"]');
    await page.focus('select[name="strength"]');
    await h.press(page, ['ArrowDown', 'Enter']);
    assert.equal(await page.$eval('select[name="strength"]', (e) => e.value), '4', 'the control did not work');
    assert.equal(await h.differingPixels(page, 'menu.png', [], 500), 0, 'a key on a control moved the menu');
    // Esc at the menu ends the program, and the page starts it again at its menu.
    await page.focus('#display');
    await Promise.all([page.waitForNavigation({timeout: 10000}), h.press(page, ['Escape'])]);
    await page.waitForFunction(() => window.programPage && window.programPage.frames > 0, {timeout: 20000});
    assert.equal(await h.differingPixels(page, 'menu.png'), 0, 'the menu again after Esc');
    await h.press(page, ['ArrowDown', 'ArrowDown', 'Enter', 'ArrowUp', 'ArrowUp', 'Enter']);
    await h.press(page, ['KeyQ', 'ControlLeft', 'KeyW', 'KeyD', 'KeyS', 'ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown', 'KeyP']);
    await h.waitForFirstPieces(page);
    assert.deepEqual(await keptFromBrowser(page, browserKeys), [true, true, true], 'in the match');
    // The left player's LEFT held while the window loses the keys: its release reaches the program.
    await page.evaluate(() => {
      window.queued = [];
      const events = window.programPage.events;
      const push = events.push;
      events.push = function(event) {
        window.queued.push([event.kind, event.code]);
        return push.call(this, event);
      };
    });
    await page.keyboard.down('ControlLeft');
    await h.sleep(100);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await h.sleep(100);
    // The next press after coming back is a press, not a key already held.
    await page.keyboard.up('ControlLeft');
    await page.keyboard.down('ControlLeft');
    await page.keyboard.up('ControlLeft');
    assert.deepEqual(await page.evaluate(() => window.queued), [[1, 'ControlLeft'], [2, 'ControlLeft'], [1, 'ControlLeft'], [2, 'ControlLeft']]);
  } finally {
    await browser.close();
  }
});

test('in a hidden tab the machine\'s clock stands and the match waits where it was', async () => {
  const browser = await h.launch(h.profile());
  try {
    const page = await h.open(browser, site.url);
    await uploadLevel(page, oneEmptyLevel());
    await h.press(page, ['ArrowDown', 'ArrowDown', 'Enter', 'ArrowUp', 'ArrowUp', 'Enter']);
    await h.press(page, ['KeyQ', 'KeyA', 'KeyW', 'KeyD', 'KeyS', 'ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown', 'KeyP']);
    await h.waitForFirstPieces(page);
    const visibility = (hidden) => page.evaluate((hidden) => {
      Object.defineProperty(document, 'hidden', {value: hidden, configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const wells = () => page.evaluate(() => Array.from(document.getElementById('picture').getContext('2d').getImageData(0, 0, 640, 350).data).join());
    await visibility(true);
    await h.sleep(200);
    const clock = await page.evaluate(() => window.programPage.now());
    const picture = await wells();
    // Long enough for the slowest piece to fall a row.
    await h.sleep(1500);
    assert.equal(await page.evaluate(() => window.programPage.now()), clock, 'the clock went on');
    assert.ok(await wells() === picture, 'the picture changed while hidden');
    await visibility(false);
    await h.sleep(1500);
    assert.ok(await page.evaluate(() => window.programPage.now()) > clock + 1000, 'the clock stood after the tab came back');
    assert.ok(await wells() !== picture, 'the match did not go on');
  } finally {
    await browser.close();
  }
});

// The whole picture in view, without scrolling, in windows of every shape.
const WINDOWS = [
  {width: 1024, height: 600, touch: false},
  {width: 1920, height: 1080, touch: false},
  {width: 390, height: 844, touch: true},
  {width: 1024, height: 600, touch: false, address: 'editor.html'},
];
for (const size of WINDOWS) {
  test(`at ${size.width} x ${size.height} the whole picture ${size.address ? 'of ' + size.address + ' ' : ''}is in view at 4:3, without scrolling`, async () => {
    const browser = await h.launch(h.profile());
    try {
      const page = await h.open(browser, site.url + (size.address || ''));
      await page.setViewport({width: size.width, height: size.height, hasTouch: size.touch, isMobile: size.touch});
      await h.sleep(300);
      const box = await page.evaluate(() => {
        const r = document.getElementById('display').getBoundingClientRect();
        return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height,
          innerWidth: window.innerWidth, innerHeight: window.innerHeight,
          scrolls: document.documentElement.scrollHeight > window.innerHeight || document.documentElement.scrollWidth > window.innerWidth};
      });
      assert.ok(box.left >= 0 && box.top >= 0 && box.right <= box.innerWidth + 0.5 && box.bottom <= box.innerHeight + 0.5, JSON.stringify(box));
      assert.ok(Math.abs(box.width * 3 - box.height * 4) < 4, JSON.stringify(box));
      assert.ok(box.width >= size.width * 0.5 || box.height >= size.height * 0.5, `the picture is small: ${JSON.stringify(box)}`);
      assert.equal(box.scrolls, false, 'the page scrolls');
      // Nothing beside the editor's picture: it stands in the middle.
      if (size.address) assert.ok(Math.abs(box.left - (box.innerWidth - box.right)) < 2, JSON.stringify(box));
    } finally {
      await browser.close();
    }
  });
}

// Uploads as the user gives them: the file written under its name in a folder of the test's.
function fileOf(name, bytes) {
  const file = path.join(fs.mkdtempSync(path.join(process.env.TEST_TMPDIR || '/tmp', 'web-upload-')), name);
  fs.writeFileSync(file, bytes);
  return file;
}

// A recording whose header says it holds more level ends than follow: cut in its records.
function damagedRecording() {
  const bytes = fs.readFileSync(path.join(__dirname, '..', 'replays', 'drops.pfr'));
  return bytes.subarray(0, bytes.length - 40);
}

// Each refused with the line of the reader the game reads the file with (game/upload_check.h).
const BAD_UPLOADS = [
  {button: '[data-upload="ratings.dat"]', stored: 'ratings.dat', bytes: Buffer.from('7 bytes'),
   line: /^ratings\.dat: no rating list \(7 bytes, not a whole number of 21-byte entries\); nothing was replaced\.$/},
  {button: '[data-upload="level.dat"]', stored: 'level.dat', bytes: Buffer.from(Array.from({length: 1000}, (_, i) => (i * 73 + 11) % 256)),
   line: /^level\.dat: no level set \(1000 bytes, not a whole number of 241-byte levels\); nothing was replaced\.$/},
  {button: '[data-upload="level.dat"]', stored: 'level.dat', bytes: Buffer.concat([Buffer.alloc(241 + 17), Buffer.from([50]), Buffer.alloc(241 - 18)]),
   line: /^level\.dat: no level set \(level 2 holds the value 50, which is no square\); nothing was replaced\.$/},
  {button: '[data-upload="secret.dat"]', stored: 'secret.dat', bytes: Buffer.from('a'.repeat(63) + '\n'),
   line: /^secret\.dat: no secret \(64 bytes, not 64 hexadecimal digits\); nothing was replaced\.$/},
  {button: '[data-replay]', stored: 'replay.pfr', name: 'damaged.pfr', bytes: damagedRecording(),
   line: /^damaged\.pfr: cut short in its events; nothing was replaced\.$/},
];

test('a bad upload is refused with its reader\'s line and replaces nothing; a good one asks first, and the stored one is kept', async () => {
  const browser = await h.launch(h.profile());
  try {
    const page = await h.open(browser, site.url);
    const storedLevel = await h.storedFile(page, 'level.dat');
    // A recording played before, which a damaged one must leave in place.
    await page.evaluate(() => {
      Module.FS.writeFile('/play/replay.pfr', new Uint8Array([1, 2, 3]));
      Module.saveFiles();
    });
    await h.waitForSaves(page);
    const address = page.url();
    for (const bad of BAD_UPLOADS) {
      const stored = await h.storedFile(page, bad.stored);
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click(bad.button)]);
      await chooser.accept([fileOf(bad.name || bad.stored, bad.bytes)]);
      await page.waitForFunction((source) => new RegExp(source).test(document.getElementById('status').textContent), {timeout: 5000}, bad.line.source)
        .catch(async (error) => {
          throw new Error(`${bad.stored}: ${await page.$eval('#status', (e) => e.textContent)} (${error.message})`);
        });
      assert.deepEqual(await h.storedFile(page, bad.stored), stored, `${bad.stored} replaced`);
      assert.equal(page.url(), address, 'the page started again');
    }
    // A good level set: refused at the question, then taken, the stored one kept as level.dat.old.
    const good = Buffer.alloc(241 * 2);
    good[240] = good[481] = 9;
    const questions = [];
    let answer = false;
    page.on('dialog', (dialog) => {
      questions.push(dialog.message());
      if (answer) dialog.accept(); else dialog.dismiss();
    });
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('[data-upload="level.dat"]')]);
    await chooser.accept([fileOf('two.dat', good)]);
    await page.waitForFunction(() => /level\.dat was not replaced/.test(document.getElementById('status').textContent), {timeout: 5000});
    assert.match(questions[0], /Replace the stored level\.dat \(\d+ levels\) with two\.dat \(2 levels\)\?/);
    assert.deepEqual(await h.storedFile(page, 'level.dat'), storedLevel);
    answer = true;
    const [again] = await Promise.all([page.waitForFileChooser(), page.click('[data-upload="level.dat"]')]);
    await Promise.all([page.waitForNavigation(), again.accept([fileOf('two.dat', good)])]);
    await page.waitForFunction(() => window.programPage.frames > 0, {timeout: 20000});
    assert.deepEqual(await h.storedFile(page, 'level.dat'), Array.from(good));
    assert.deepEqual(await h.storedFile(page, 'level.dat.old'), storedLevel);
    // What was set aside can be taken back.
    await page.waitForFunction(() => !document.querySelector('[data-download="level.dat.old"]').hidden, {timeout: 5000});
  } finally {
    await browser.close();
  }
});

// A player moves his names on a server's lists to this browser with his secret.dat: taken where
// there is none, and where there is one only after a question, the stored one kept.
test('a secret.dat from another machine is taken into the storage, a stored one replaced only when asked and kept', async () => {
  const browser = await h.launch(h.profile());
  try {
    const page = await h.open(browser, site.url);
    assert.equal(await page.$eval('[data-download="secret.dat"]', (e) => e.hidden), true, 'no secret to download yet');
    const first = Buffer.from('0123456789abcdef'.repeat(4) + '\n');
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('[data-upload="secret.dat"]')]);
    await Promise.all([page.waitForNavigation(), chooser.accept([fileOf('secret.dat', first)])]);
    await page.waitForFunction(() => window.programPage.frames > 0, {timeout: 20000});
    assert.deepEqual(await h.storedFile(page, 'secret.dat'), Array.from(first));
    await page.waitForFunction(() => !document.querySelector('[data-download="secret.dat"]').hidden, {timeout: 5000});
    // Another, with a DOS line end: asked first, and the stored one kept as secret.dat.old.
    const second = Buffer.from('F'.repeat(64) + '\r\n');
    const questions = [];
    page.on('dialog', (dialog) => {
      questions.push(dialog.message());
      dialog.accept();
    });
    const [again] = await Promise.all([page.waitForFileChooser(), page.click('[data-upload="secret.dat"]')]);
    await Promise.all([page.waitForNavigation(), again.accept([fileOf('moved.dat', second)])]);
    await page.waitForFunction(() => window.programPage.frames > 0, {timeout: 20000});
    assert.deepEqual(questions, ['Replace the stored secret.dat (a secret) with moved.dat (a secret)? The stored one is kept as secret.dat.old.']);
    assert.deepEqual(await h.storedFile(page, 'secret.dat'), Array.from(second));
    assert.deepEqual(await h.storedFile(page, 'secret.dat.old'), Array.from(first));
    await page.waitForFunction(() => !document.querySelector('[data-download="secret.dat.old"]').hidden, {timeout: 5000});
  } finally {
    await browser.close();
  }
});

test('a ratings.dat the game set aside can be downloaded', async () => {
  const browser = await h.launch(h.profile());
  try {
    const page = await h.open(browser, site.url);
    const bad = '[data-download="ratings.dat.bad"]';
    assert.equal(await page.$eval(bad, (e) => e.hidden), true);
    // A ratings.dat of 7 bytes in the storage, as an older page could leave one.
    await page.evaluate(() => {
      Module.FS.writeFile('/play/ratings.dat', new Uint8Array(7));
      Module.saveFiles();
    });
    await h.waitForSaves(page);
    await h.press(page, ['Enter']);   // START GAME: the rating list sets the file aside
    await page.waitForFunction((bad) => !document.querySelector(bad).hidden, {timeout: 5000}, bad);
    assert.deepEqual(await h.storedFile(page, 'ratings.dat.bad'), [0, 0, 0, 0, 0, 0, 0]);
  } finally {
    await browser.close();
  }
});

test('a visitor who came once starts the game again without a network, and plays', async () => {
  const own = await h.serve(BUILD, REFERENCE);
  const browser = await h.launch(h.profile());
  try {
    const page = await h.open(browser, own.url);
    // Everything the page needs is kept once its service worker runs.
    await page.waitForFunction(async () => {
      const registration = await navigator.serviceWorker.ready;
      const cache = await caches.open('pairfall-pages');
      return registration.active !== null && (await cache.keys()).length >= 16;
    }, {timeout: 20000, polling: 200});
    const manifest = await page.evaluate(async () => (await fetch(document.querySelector('link[rel=manifest]').href)).json());
    assert.equal(manifest.name, 'pairfall');
    assert.ok(manifest.icons.some((icon) => icon.sizes === '256x256'));
    // The network cut: the server is gone.
    const closing = own.close();
    own.server.closeAllConnections();
    await closing;
    await page.reload();
    await page.waitForFunction(() => window.programPage && window.programPage.frames > 0, {timeout: 20000});
    assert.equal(await page.$eval('#status', (e) => e.className), '', await page.$eval('#status', (e) => e.textContent));
    await h.press(page, ['ArrowDown', 'ArrowDown', 'Enter', 'ArrowUp', 'ArrowUp', 'Enter']);
    await h.press(page, ['KeyQ', 'KeyA', 'KeyW', 'KeyD', 'KeyS', 'ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown', 'KeyP']);
    await h.waitForFirstPieces(page);
  } finally {
    await browser.close();
  }
});

// A phone or a tablet: the page opened with a touch screen of that size.
async function openTouch(browser, url, width, height) {
  const page = await browser.newPage();
  await page.setViewport({width, height, hasTouch: true, isMobile: true});
  page.on('pageerror', (error) => console.log('page error:', error.message));
  await page.goto(url);
  await page.waitForFunction(() => window.programPage && window.programPage.frames > 0, {timeout: 20000});
  return page;
}

// The middle of an on-screen key, in the page's pixels.
async function keyCentre(page, code) {
  return page.$eval(`.pad [data-key="${code}"]`, (e) => {
    const r = e.getBoundingClientRect();
    return {x: r.left + r.width / 2, y: r.top + r.height / 2, width: r.width, height: r.height};
  });
}

// Touches the on-screen keys one after another, each for a moment.
async function tap(page, codes, gapMs = 150) {
  const session = await page.createCDPSession();
  for (const code of codes) {
    const at = await keyCentre(page, code);
    await session.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: at.x, y: at.y, id: 1}]});
    await h.sleep(40);
    await session.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await h.sleep(gapMs);
  }
  await session.detach();
}

test('on a phone the on-screen keys, beside the picture, play a level against the computer', async () => {
  const browser = await h.launch(h.profile());
  try {
    let page = await openTouch(browser, site.url, 390, 844);
    await uploadLevel(page, oneEmptyLevel());
    await Promise.all([page.waitForNavigation(), page.goto(site.url + '?play=computer&well=right&strength=1')]);
    await page.waitForFunction(() => window.programPage && window.programPage.frames > 0, {timeout: 20000});
    // Large enough for thumbs, and all in view below the picture.
    const picture = await page.$eval('#display', (e) => e.getBoundingClientRect().bottom);
    for (const code of ['KeyA', 'KeyW', 'KeyD', 'KeyS', 'Enter', 'ArrowUp']) {
      const at = await keyCentre(page, code);
      assert.ok(at.width >= 44 && at.height >= 44, `${code}: ${at.width} x ${at.height}`);
      assert.ok(at.y > picture && at.y < 844, `${code} at ${at.y}`);
    }
    // START GAME by Enter, the keys by touch: leave-play, the left well's four, PAUSE.
    await tap(page, ['Enter']);
    await h.sleep(300);
    await tap(page, ['KeyQ', 'KeyA', 'KeyW', 'KeyD', 'KeyS', 'KeyP']);
    await h.waitForFirstPieces(page);
    await tap(page, ['KeyS']);
    assert.equal(await h.differingPixels(page, 'end-picture.png', OUTSIDE_END_PICTURE, 15000), 0, 'the end picture');
  } finally {
    await browser.close();
  }
});

// The top rows of a well's first column.
async function wellColumnTop(page, x) {
  return page.evaluate((x) => Array.from(document.getElementById('picture').getContext('2d').getImageData(x, 0, 14, 126).data), x);
}

test('on a tablet two touches at once move both wells', async () => {
  const browser = await h.launch(h.profile());
  try {
    const page = await openTouch(browser, site.url, 1024, 768);
    await uploadLevel(page, oneEmptyLevel());
    // As on a PC keyboard only the key pressed last repeats, unless each player's key repeats on its own.
    await page.click('#switches input[name="independent_repeat"]');
    await choose(page, 'two');
    // SIGHT on, START GAME; the keys by touch: the left pad's, the right pad's.
    await tap(page, ['ArrowDown', 'ArrowDown', 'Enter', 'ArrowUp', 'ArrowUp', 'Enter']);
    await tap(page, ['KeyQ', 'KeyA', 'KeyW', 'KeyD', 'KeyS', 'ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown', 'KeyP']);
    await h.waitForFirstPieces(page);
    const before = [await wellColumnTop(page, 17), await wellColumnTop(page, 465)];
    // Both LEFTs held at once: each repeats and takes its well's piece to the wall.
    const left = await keyCentre(page, 'KeyA');
    const right = await keyCentre(page, 'ArrowLeft');
    const session = await page.createCDPSession();
    await session.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: left.x, y: left.y, id: 1}, {x: right.x, y: right.y, id: 2}]});
    await h.sleep(1000);
    await session.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await session.detach();
    const after = [await wellColumnTop(page, 17), await wellColumnTop(page, 465)];
    for (const well of [0, 1]) {
      const changed = before[well].filter((value, i) => value !== after[well][i]).length;
      assert.ok(changed > 100, `well ${well}: ${changed} values of the first column changed`);
    }
  } finally {
    await browser.close();
  }
});

test('the pages are served from their compressed copies, Brotli where the browser takes it, the game\'s whole transfer under 400 KiB as a browser that takes Brotli gets it', async () => {
  const {spawn} = require('node:child_process');
  const zlib = require('node:zlib');
  const server = spawn('python3', [path.join(__dirname, '..', '..', 'platform', 'web', 'serve.py'), BUILD, '0'], {stdio: ['ignore', 'pipe', 'inherit']});
  try {
    const port = await new Promise((resolve, reject) => {
      server.stdout.on('data', (chunk) => {
        const found = /serving on port (\d+)/.exec(chunk.toString());
        if (found) resolve(Number(found[1]));
      });
      server.on('exit', () => reject(new Error('serve.py ended')));
    });
    const GAME_FILES = ['index.html', 'page.js', 'page_online.js', 'page.css', 'pairfall.js', 'pairfall.wasm', 'data/level.dat', 'data/prim.pic', 'data/fone.dat', 'data/font.dat'];
    // What the browser says it takes, and the copy it is sent.
    const ASKED = [
      {accept: 'gzip, deflate, br', coding: 'br'},
      {accept: 'gzip', coding: 'gzip'},
      {accept: 'br;q=0, gzip', coding: 'gzip'},
      {accept: 'identity', coding: null},
    ];
    const sent = {};
    for (const asked of ASKED) {
      sent[asked.accept] = 0;
      for (const name of GAME_FILES) {
        const response = await fetch(`http://127.0.0.1:${port}/${name}`, {headers: {'Accept-Encoding': asked.accept}});
        assert.equal(response.status, 200, name);
        assert.equal(response.headers.get('content-encoding'), asked.coding, `${name} for ${asked.accept}`);
        // fetch undoes the compression; the length on the wire is the header's.
        sent[asked.accept] += Number(response.headers.get('content-length'));
        assert.deepEqual(Buffer.from(await response.arrayBuffer()), fs.readFileSync(path.join(BUILD, name)), name);
      }
    }
    assert.equal((await fetch(`http://127.0.0.1:${port}/pairfall.wasm`)).headers.get('content-type'), 'application/wasm');
    // Every browser of today takes Brotli; gzip is for the rest, and larger.
    assert.ok(sent['gzip, deflate, br'] < 400 * 1024, `${(sent['gzip, deflate, br'] / 1024).toFixed(0)} KiB with Brotli`);
    assert.ok(sent['gzip, deflate, br'] < sent.gzip, `Brotli ${sent['gzip, deflate, br']} bytes, gzip ${sent.gzip}`);
    const wasm = fs.readFileSync(path.join(BUILD, 'pairfall.wasm'));
    assert.ok(zlib.gunzipSync(fs.readFileSync(path.join(BUILD, 'pairfall.wasm.gz'))).equals(wasm));
    assert.ok(zlib.brotliDecompressSync(fs.readFileSync(path.join(BUILD, 'pairfall.wasm.br'))).equals(wasm));
  } finally {
    server.kill();
  }
});
