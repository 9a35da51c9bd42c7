// The game's page in Chromium: the menu, the key definition, matches, sound and the ratings kept
// in the browser's storage, each screen compared with the headless machine's picture of it.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness.js');

const BUILD = process.env.WEB_BUILD;
const REFERENCE = process.env.WEB_REFERENCE;
let site;
before(async () => {
  site = await h.serve(BUILD, REFERENCE);
});
after(async () => {
  await site.close();
});

// The key definition screen's blinking triangle shows or not, as the time falls.
const BLINKING_MARK = [[49 * 8, 0, 4 * 8, 350]];
// Where the level puts its own things over the furniture: wells with their frames and names,
// level number, bomb reserves, next piece, speeds, scores.
const DRAWN_BY_THE_LEVEL = [[0, 0, 192, 350], [448, 0, 192, 350], [352, 13, 32, 16], [208, 56, 224, 14],
  [288, 113, 64, 28], [272, 174, 8, 14], [368, 174, 8, 14], [200, 225, 240, 16]];
const OUTSIDE_END_PICTURE = [[0, 0, 256, 350], [392, 0, 248, 350], [256, 0, 136, 92], [256, 168, 136, 182]];
const PLAY_KEYS = ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown', 'KeyP'];

// One empty level at the slowest speed: the left player's first piece, dropped, lands below the
// goal line and clears his well long before the right player's piece has fallen.
function oneEmptyLevel() {
  const record = Buffer.alloc(241);
  record[240] = 9;
  const file = path.join(fs.mkdtempSync(path.join(process.env.TEST_TMPDIR || '/tmp', 'web-level-')), 'level.dat');
  fs.writeFileSync(file, record);
  return file;
}

// Replaces the page's level.dat through its upload button; the page starts again on it.
async function uploadLevel(page, file) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('[data-upload="level.dat"]')]);
  // The page asks before it replaces the stored level set.
  page.once('dialog', (dialog) => dialog.accept());
  await Promise.all([page.waitForNavigation(), chooser.accept([file])]);
  await page.waitForFunction(() => window.programPage.frames > 0, {timeout: 20000});
}

// Once the level has started, the left player drops his first piece and wins the one level; the
// end picture shows and Enter goes on from it.
async function winByADrop(page) {
  await h.waitForFirstPieces(page);
  await h.press(page, ['KeyS']);
  assert.equal(await h.differingPixels(page, 'end-picture.png', OUTSIDE_END_PICTURE, 15000), 0, 'the end picture');
  await h.press(page, ['Enter']);
}

// A 21-byte entry of ratings.dat: the name in 13 bytes, the rating and three zero fields, big-endian.
function ratingEntry(name, rating) {
  const bytes = Buffer.alloc(21);
  Buffer.from(name, 'latin1').copy(bytes);
  bytes.writeInt16BE(rating, 13);
  return Array.from(bytes);
}

test('an unrated match from the menu is won by a drop and leads back to the menu, in silence', async () => {
  const browser = await h.launch(h.profile());
  try {
    const page = await h.open(browser, site.url);
    await uploadLevel(page, oneEmptyLevel());
    assert.equal(await h.differingPixels(page, 'menu.png'), 0, 'the menu');
    const statusLine = () => page.$eval('#status', (e) => e.textContent);
    assert.match(await statusLine(), /sound starts with your first key/);
    await h.press(page, ['ArrowDown', 'Enter']);
    assert.equal(await statusLine(), '');
    assert.equal(await h.differingPixels(page, 'sound-on.png'), 0, 'SOUND ON');
    // SOUND off again, SIGHT on, START GAME; the second "a" is refused and the fifth row waits.
    await h.press(page, ['Enter', 'ArrowDown', 'Enter', 'ArrowUp', 'ArrowUp', 'Enter']);
    await h.press(page, ['KeyQ', 'KeyA', 'KeyW', 'KeyA', 'KeyD', 'KeyS']);
    assert.equal(await h.differingPixels(page, 'key-definition.png', BLINKING_MARK), 0, 'the key definition screen');
    await h.press(page, PLAY_KEYS);
    assert.equal(await h.differingPixels(page, 'play-screen.png', DRAWN_BY_THE_LEVEL), 0, 'the play screen');
    await winByADrop(page);
    assert.equal(await h.differingPixels(page, 'menu-after-match.png'), 0, 'the menu after the match');
    const sounded = await page.evaluate(() => window.programPage.speakerChanges.filter(([, on]) => on).length);
    assert.equal(sounded, 0, 'the speaker sounded with SOUND OFF');
    // The first key started the page's sound, as browsers allow; a speaker silent for a few
    // seconds lets the browser's sound device stop.
    assert.equal(await page.evaluate(() => window.programPage.soundStarted), true);
    await page.waitForFunction(() => window.programPage.soundState() === 'suspended', {timeout: 6000});
  } finally {
    await browser.close();
  }
});

// The pixels of the left well's first column in its top rows.
async function firstColumnTop(page) {
  return page.evaluate(() => Array.from(document.getElementById('picture').getContext('2d').getImageData(17, 0, 14, 126).data));
}

test('a held Ctrl, which browsers do not repeat, repeats at the keyboard\'s own rate', async () => {
  const browser = await h.launch(h.profile());
  try {
    const page = await h.open(browser, site.url);
    await uploadLevel(page, oneEmptyLevel());
    // SIGHT on, START GAME; the left player's LEFT is the left Ctrl.
    await h.press(page, ['ArrowDown', 'ArrowDown', 'Enter', 'ArrowUp', 'ArrowUp', 'Enter']);
    await h.press(page, ['KeyQ', 'ControlLeft', 'KeyW', 'KeyD', 'KeyS', ...PLAY_KEYS]);
    await h.waitForFirstPieces(page);
    const before = await firstColumnTop(page);
    // One keydown from the browser; the repeats after 500 ms and then every 92 ms take the new
    // piece to the wall, where one move alone leaves the first column empty.
    await page.keyboard.down('ControlLeft');
    await h.sleep(900);
    await page.keyboard.up('ControlLeft');
    const after = await firstColumnTop(page);
    const changed = before.filter((value, i) => value !== after[i]).length;
    assert.ok(changed > 100, `${changed} values of the first column changed`);
  } finally {
    await browser.close();
  }
});

test('with SOUND ON the level start plays through the speaker, and the leave-play key ends the game, which starts again at its menu', async () => {
  const browser = await h.launch(h.profile());
  try {
    const page = await h.open(browser, site.url);
    await uploadLevel(page, oneEmptyLevel());
    // SOUND on, SIGHT on (an unrated match), START GAME.
    await h.press(page, ['ArrowDown', 'Enter', 'ArrowDown', 'Enter', 'ArrowUp', 'ArrowUp', 'Enter']);
    await h.press(page, ['KeyQ', 'KeyA', 'KeyW', 'KeyD', 'KeyS', ...PLAY_KEYS]);
    await h.waitForFirstPieces(page);
    const notes = await page.evaluate(() => window.programPage.speakerChanges.filter(([d, on]) => on && d > 0).length);
    assert.ok(notes >= 2, `${notes} notes played before the first pieces`);
    assert.equal(await page.evaluate(() => window.programPage.soundStarted), true);
    // The next note starts a stopped sound device again.
    await page.waitForFunction(() => window.programPage.soundState() === 'suspended', {timeout: 6000});
    await page.evaluate(() => window.programPage.speaker(1193, true, 0));
    await page.waitForFunction(() => window.programPage.soundState() === 'running', {timeout: 2000});
    await page.evaluate(() => window.programPage.speaker(1193, false, 0));
    // Mid-match, leaving the page would ask first; the leave-play key leaves without a question.
    assert.equal(await page.evaluate(() => window.programPage.matchOn), true);
    let asked = false;
    page.on('dialog', (dialog) => { asked = true; dialog.accept(); });
    await Promise.all([page.waitForNavigation({timeout: 10000}), h.press(page, ['KeyQ'])]);
    await page.waitForFunction(() => window.programPage && window.programPage.frames > 0, {timeout: 20000});
    assert.equal(await h.differingPixels(page, 'menu.png'), 0, 'the menu again');
    assert.equal(asked, false, 'the leave-play key asked before leaving');
  } finally {
    await browser.close();
  }
});

test('a rated match stores the new ratings, still there to be listed and printed when the browser comes back', async () => {
  const userDataDir = h.profile();
  const year = new Date().getFullYear();
  const IVAN = '\x88\xA2\xA0\xAD';   // Иван in code page 866
  const stored = ratingEntry(IVAN, year + 11).concat(ratingEntry('PETR', year - 11));
  let browser = await h.launch(userDataDir);
  try {
    const page = await h.open(browser, site.url);
    await uploadLevel(page, oneEmptyLevel());
    // START GAME: each player's list, empty; F1 and a name; then "Correctly ?" answered with y.
    await h.press(page, ['Enter']);
    await h.sleep(500);
    // The left player types "Иван" on the Russian layout: the keys B (with Shift), D, F and Y.
    await h.press(page, ['F1']);
    await h.typeInLayout(page, [{code: 'KeyB', key: 'И', shift: true}, {code: 'KeyD', key: 'в'},
      {code: 'KeyF', key: 'а'}, {code: 'KeyY', key: 'н'}]);
    await h.press(page, ['Enter']);
    await h.sleep(300);
    await h.press(page, ['F1']);
    await page.keyboard.type('PETR', {delay: 60});
    await h.press(page, ['Enter']);
    await h.sleep(300);
    await h.press(page, ['KeyY']);
    await h.sleep(500);
    await h.press(page, ['KeyQ', 'KeyA', 'KeyW', 'KeyD', 'KeyS', ...PLAY_KEYS]);
    // 12 points to 0: with ratings equal, t = -12 / 10 - 10 = -11.
    await winByADrop(page);
    await page.waitForFunction((expected) => {
      try {
        return Array.from(Module.FS.readFile('/play/ratings.dat')).join() === expected;
      } catch (e) {
        return false;
      }
    }, {timeout: 10000}, stored.join());
    await h.waitForSaves(page);
  } finally {
    await browser.close();
  }
  browser = await h.launch(userDataDir);
  try {
    const page = await h.open(browser, site.url);
    assert.deepEqual(await h.storedFile(page, 'ratings.dat'), stored);
    // START GAME shows the left player's list again, with both; F2 prints it into printer.txt.
    await h.press(page, ['Enter']);
    await h.sleep(500);
    await h.press(page, ['F2']);
    await page.waitForFunction(() => {
      try {
        return new TextDecoder().decode(Module.FS.readFile('/play/printer.txt')).includes('2.PETR');
      } catch (e) {
        return false;
      }
    }, {timeout: 10000});
    const printed = Buffer.from(await h.storedFile(page, 'printer.txt')).toString('utf8');
    // The download buttons hand out the stored files as they are.
    const downloads = fs.mkdtempSync(path.join(process.env.TEST_TMPDIR || '/tmp', 'web-downloads-'));
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    for (const name of ['ratings.dat', 'printer.txt']) {
      await page.click(`[data-download="${name}"]`);
      const file = path.join(downloads, name);
      for (let waited = 0; waited < 5000 && !fs.existsSync(file); waited += 100) await h.sleep(100);
      assert.deepEqual(Array.from(fs.readFileSync(file)), await h.storedFile(page, name), `the downloaded ${name}`);
    }
    assert.match(printed, new RegExp(`RATING-LIST[\\s\\S]*1\\.Иван +- ${year + 11}\\n\\n +2\\.PETR +- ${year - 11}\\n`));
  } finally {
    await browser.close();
  }
});

test('the picture fills the screen at 4:3 in full screen, by the button or Alt+Enter', async () => {
  const browser = await h.launch(h.profile());
  try {
    const page = await h.open(browser, site.url);
    const box = () => page.evaluate(() => {
      const r = document.getElementById('display').getBoundingClientRect();
      return {width: r.width, height: r.height, screen: window.innerHeight, full: document.fullscreenElement !== null};
    });
    const windowed = await box();
    assert.ok(Math.abs(windowed.width * 3 - windowed.height * 4) < 4, `${windowed.width} x ${windowed.height}`);
    await page.click('#full-screen');
    await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 5000});
    await page.waitForFunction(() => Math.abs(document.getElementById('display').getBoundingClientRect().height - window.innerHeight) < 1, {timeout: 5000});
    const full = await box();
    assert.ok(Math.abs(full.width * 3 - full.height * 4) < 4, `${full.width} x ${full.height}`);
    // The canvas holds whole multiples of the picture, at least as many pixels as it shows.
    const size = await page.evaluate(() => [document.getElementById('display').width, document.getElementById('display').height]);
    assert.ok(size[0] % 640 === 0 && size[1] % 350 === 0 && size[0] >= full.width && size[1] >= full.height, `${size}`);
    // The menu is the same picture however it is shown.
    assert.equal(await h.differingPixels(page, 'menu.png'), 0, 'the menu in full screen');
    // Alt+Enter leaves the full screen and enters it again, as in the desktop window; its Enter
    // never reaches the program, whose menu would start the game.
    for (const full of [false, true]) {
      await page.keyboard.down('AltLeft');
      await h.press(page, ['Enter']);
      await page.keyboard.up('AltLeft');
      await page.waitForFunction((full) => (document.fullscreenElement !== null) === full, {timeout: 5000}, full);
    }
    assert.equal(await h.differingPixels(page, 'menu.png', [], 1000), 0, 'the menu after Alt+Enter');
  } finally {
    await browser.close();
  }
});

// A page that cannot start says why in its one line instead of showing a blank picture.
const CANNOT_START = [
  {what: 'a data file missing', missing: ['data/prim.pic'], line: /cannot start: data\/prim\.pic is missing on the server \(HTTP 404\)/},
  {what: 'the WebAssembly missing', missing: ['pairfall.wasm'], line: /cannot start: pairfall\.wasm is missing on the server \(HTTP 404\)/},
  {what: 'the script missing', missing: ['pairfall.js'], line: /cannot start: pairfall\.js is missing on the server/},
  {what: 'no WebAssembly', script: () => { delete window.WebAssembly; }, line: /does not run WebAssembly/},
  {what: 'storage refused', script: () => { Object.defineProperty(window, 'indexedDB', {value: undefined}); }, line: /refused it the storage/},
];
for (const c of CANNOT_START) {
  test(`with ${c.what} the page says so in one line`, async () => {
    const own = c.missing ? await h.serve(BUILD, REFERENCE, c.missing) : site;
    const browser = await h.launch(h.profile());
    try {
      const page = await browser.newPage();
      if (c.script) await page.evaluateOnNewDocument(c.script);
      await page.goto(own.url);
      await page.waitForFunction(() => document.getElementById('status').className === 'error', {timeout: 10000});
      assert.match(await page.$eval('#status', (e) => e.textContent), c.line);
      assert.equal(await page.evaluate(() => window.programPage ? window.programPage.frames : 0), 0);
    } finally {
      await browser.close();
      if (own !== site) await own.close();
    }
  });
}

test('an upload too large to be a level file is refused in one line and the stored one kept', async () => {
  const browser = await h.launch(h.profile());
  try {
    const page = await h.open(browser, site.url);
    const before = await h.storedFile(page, 'level.dat');
    const file = path.join(fs.mkdtempSync(path.join(process.env.TEST_TMPDIR || '/tmp', 'web-level-')), 'level.dat');
    fs.writeFileSync(file, Buffer.alloc((1 << 20) + 1));
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('[data-upload="level.dat"]')]);
    await chooser.accept([file]);
    await page.waitForFunction(() => /too large/.test(document.getElementById('status').textContent), {timeout: 5000});
    assert.deepEqual(await h.storedFile(page, 'level.dat'), before);
  } finally {
    await browser.close();
  }
});
