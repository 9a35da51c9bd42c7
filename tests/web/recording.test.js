// Recordings between the page and the desktop's program: a match played in the page with real key
// events is kept as last-match.pfr in the browser's storage, downloaded, and verifies with the
// native pairfall; a recording made natively plays back in the page, checked as fast as it goes and
// shown at speed, to the same level ends.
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
const REPLAYS = path.join(__dirname, '..', 'replays');
const PLAY_KEYS = ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown', 'KeyP'];
const DATA_FILES = ['level.dat', 'prim.pic', 'fone.dat', 'font.dat'];
const OUTSIDE_END_PICTURE = [[0, 0, 256, 350], [392, 0, 248, 350], [256, 0, 136, 92], [256, 168, 136, 182]];
let site;
before(async () => {
  site = await h.serve(BUILD, REFERENCE);
});
after(async () => {
  await site.close();
});

function scratch(name) {
  return fs.mkdtempSync(path.join(process.env.TEST_TMPDIR || '/tmp', `web-${name}-`));
}

// The native program's verdict on a recording, in a play directory holding the page's bundled data
// files and those of files (name to bytes) in their place: its status and its line.
function nativeVerify(recording, files = {}) {
  const play = scratch('play');
  for (const name of DATA_FILES) fs.copyFileSync(path.join(BUILD, 'data', name), path.join(play, name));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(play, name), bytes);
  try {
    const line = execFileSync(PAIRFALL, ['--here', '--replay', recording, '--verify'], {cwd: play, encoding: 'utf8', timeout: 20000});
    return {status: 0, line: line.trim()};
  } catch (error) {
    return {status: error.status, line: `${error.stdout}${error.stderr}`.trim()};
  }
}

// A page of the game at address, once its program has ended: the line under its picture.
async function verdictAt(page, address, timeoutMs) {
  await page.goto(address);
  await page.waitForFunction(() => window.programPage && window.programPage.ended === true, {timeout: timeoutMs, polling: 50});
  return page.$eval('#status', (e) => e.textContent);
}

test('a match played in the page is kept as last-match.pfr, downloaded, and verifies with the desktop\'s program', async () => {
  // One empty level at the slowest speed: the left player's first piece, dropped, wins it.
  const level = Buffer.alloc(241);
  level[240] = 9;
  const levelFile = path.join(scratch('level'), 'level.dat');
  fs.writeFileSync(levelFile, level);
  const browser = await h.launch(h.profile());
  try {
    const page = await h.open(browser, site.url);
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('[data-upload="level.dat"]')]);
    // The page asks before it replaces the stored level set.
    page.once('dialog', (dialog) => dialog.accept());
    await Promise.all([page.waitForNavigation(), chooser.accept([levelFile])]);
    await page.waitForFunction(() => window.programPage.frames > 0, {timeout: 20000});
    // SIGHT on, START GAME, the keys, and the drop that wins.
    await h.press(page, ['ArrowDown', 'ArrowDown', 'Enter', 'ArrowUp', 'ArrowUp', 'Enter']);
    await h.press(page, ['KeyQ', 'KeyA', 'KeyW', 'KeyD', 'KeyS', ...PLAY_KEYS]);
    await h.waitForFirstPieces(page);
    await h.press(page, ['KeyS']);
    // The end picture, and Enter after it ends the match.
    assert.equal(await h.differingPixels(page, 'end-picture.png', OUTSIDE_END_PICTURE, 15000), 0, 'the end picture');
    await h.press(page, ['Enter']);
    await page.waitForFunction(() => {
      try {
        return Module.FS.stat('/play/last-match.pfr').size > 0;
      } catch (e) {
        return false;
      }
    }, {timeout: 15000, polling: 50});
    await h.waitForSaves(page);
    const downloads = scratch('downloads');
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    await page.click('[data-download="last-match.pfr"]');
    const recording = path.join(downloads, 'last-match.pfr');
    for (let waited = 0; waited < 5000 && !fs.existsSync(recording); waited += 100) await h.sleep(100);
    assert.deepEqual(Array.from(fs.readFileSync(recording)), await h.storedFile(page, 'last-match.pfr'), 'the downloaded recording');

    const verified = nativeVerify(recording, {'level.dat': level});
    assert.equal(verified.line, 'the recording verifies: 1 level ends met');
    assert.equal(verified.status, 0);
    // The same recording on the bundled level.dat is refused: the check is real.
    const refused = nativeVerify(recording);
    assert.notEqual(refused.status, 0, refused.line);
  } finally {
    await browser.close();
  }
});

test('a recording made natively plays back in the page to the same level ends, checked and shown', async () => {
  const recording = path.join(REPLAYS, 'drops.pfr');
  const native = nativeVerify(recording);
  assert.match(native.line, /^the recording verifies: \d+ level ends met$/);
  const browser = await h.launch(h.profile());
  try {
    const page = await h.open(browser, site.url);
    // Replay a recording stores it and starts the replay.
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('[data-replay]')]);
    await Promise.all([page.waitForNavigation(), chooser.accept([recording])]);
    assert.match(page.url(), /\?replay$/);
    await page.waitForFunction(() => window.programPage.frames > 0, {timeout: 20000});
    assert.deepEqual(await h.storedFile(page, 'replay.pfr'), Array.from(fs.readFileSync(recording)));
    assert.equal(await verdictAt(page, site.url + '?replay&verify', 20000), native.line, 'checked in the page');
    // Shown on the page's own machine, at the fastest pace.
    assert.equal(await verdictAt(page, site.url + '?replay&speed=1024', 30000), native.line, 'shown in the page');
    // A recording that is none is refused in one line.
    await page.evaluate(() => {
      Module.FS.writeFile('/play/replay.pfr', new Uint8Array([1, 2, 3]));
      Module.saveFiles();
    });
    await h.waitForSaves(page);
    assert.match(await verdictAt(page, site.url + '?replay&verify', 10000), /^pairfall: replay\.pfr: /);
  } finally {
    await browser.close();
  }
});

test('a link to a recording of the same site plays it back, said to be a replay; one of another site is not fetched', async () => {
  const recording = path.join(REPLAYS, 'drops.pfr');
  const native = nativeVerify(recording);
  // The reference pictures' folder is served as golden/: the recording is put there as a file of the site.
  fs.copyFileSync(recording, path.join(REFERENCE, 'linked.pfr'));
  const browser = await h.launch(h.profile());
  try {
    const page = await browser.newPage();
    assert.equal(await verdictAt(page, site.url + '?replay=golden/linked.pfr&speed=1024', 30000), native.line, 'shown in the page');
    assert.equal(await page.$eval('#replay-note', (e) => e.hidden), false);
    assert.match(await page.$eval('#replay-note', (e) => e.textContent), /^Replay of linked\.pfr: Space stops/);
    const requests = [];
    page.on('request', (request) => requests.push(request.url()));
    await page.goto(site.url + '?replay=http://192.0.2.1/other.pfr');
    await page.waitForFunction(() => document.getElementById('status').className === 'error', {timeout: 10000});
    assert.match(await page.$eval('#status', (e) => e.textContent), /plays recordings of this site only/);
    assert.ok(!requests.some((url) => url.startsWith('http://192.0.2.1')), 'the other site was asked');
  } finally {
    await browser.close();
  }
});
