// The page through pairfall-server: a match opened by the headless machine (the simulated player,
// as the network tests play it) and joined by the page's link, a match opened in one page and joined
// from another, and the lines the page says when no match comes about. Each test starts its own
// server on 127.0.0.1 at a free port; the pages name it in their storage's pairfall.ini.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const path = require('node:path');
const h = require('./harness.js');

const BUILD = process.env.WEB_BUILD;
const REFERENCE = process.env.WEB_REFERENCE;
const NATIVE = process.env.NATIVE_BUILD;
const TMP = process.env.TEST_TMPDIR || '/tmp';
let site;
before(async () => {
  site = await h.serve(BUILD, REFERENCE);
});
after(async () => {
  await site.close();
});

// A port free for TCP and UDP both on 127.0.0.1 at this moment, as the server takes both.
async function freePort() {
  for (;;) {
    const port = await new Promise((resolve) => {
      const server = net.createServer();
      server.listen(0, '127.0.0.1', () => {
        const chosen = server.address().port;
        server.close(() => resolve(chosen));
      });
    });
    const udpFree = await new Promise((resolve) => {
      const socket = require('node:dgram').createSocket('udp4');
      socket.once('error', () => resolve(false));
      socket.bind(port, '127.0.0.1', () => socket.close(() => resolve(true)));
    });
    if (udpFree) return port;
  }
}

// pairfall-server for one test (with its further arguments), waited for until it takes
// connections; stop() ends it.
async function startServer(further = []) {
  const port = await freePort();
  const server = childProcess.spawn(path.join(NATIVE, 'server', 'pairfall-server'),
                                    ['--bind', '127.0.0.1', '--port', String(port)].concat(further), {stdio: ['ignore', 'ignore', 'pipe']});
  let errors = '';
  server.stderr.on('data', (chunk) => { errors += chunk; });
  for (let attempt = 0; attempt < 100; ++attempt) {
    const up = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.destroy(); resolve(true); });
      socket.on('error', () => resolve(false));
    });
    if (up) break;
    await h.sleep(50);
  }
  return {port, errors: () => errors, stop: () => new Promise((resolve) => {
    if (server.exitCode !== null) return resolve();
    server.once('exit', resolve);
    server.kill('SIGTERM');
  })};
}

// One empty level at the slowest speed: the left player's first piece, dropped, wins the match.
function oneEmptyLevel() {
  const record = Buffer.alloc(241);
  record[240] = 9;
  const file = path.join(fs.mkdtempSync(path.join(TMP, 'web-level-')), 'level.dat');
  fs.writeFileSync(file, record);
  return file;
}

// The page's storage names the server, then the page starts again at the address given.
async function nameServer(page, port, address) {
  await page.evaluate((line) => {
    window.Module.FS.writeFile('/play/pairfall.ini', '[pairfall]\n' + line + '\n');
    window.Module.saveFiles();
  }, `server = 127.0.0.1:${port}`);
  await h.waitForSaves(page);
  await page.goto(address);
  await page.waitForFunction(() => window.programPage && window.programPage.frames > 0, {timeout: 20000})
    .catch(async () => assert.fail('the page shows nothing; it said: ' + await statusLine(page)));
}

// The key definition screen's blinking triangle shows or not, as the time falls.
const BLINKING_MARK = [[49 * 8, 0, 4 * 8, 350]];
const OUTSIDE_END_PICTURE = [[0, 0, 256, 350], [392, 0, 248, 350], [256, 0, 136, 92], [256, 168, 136, 182]];
const statusLine = (page) => page.$eval('#status', (e) => e.textContent);

// The headless side, which opens the match and writes its code on standard output; saying(line)
// waits for a line of it.
function startPeer(directory, port, levelFile, further = []) {
  const peer = childProcess.spawn(path.join(NATIVE, 'tests', 'web', 'web_peer'), [directory, String(port), levelFile].concat(further),
                                  {stdio: ['ignore', 'pipe', 'pipe']});
  let said = '', errors = '';
  peer.stderr.on('data', (chunk) => { errors += chunk; });
  const code = new Promise((resolve, reject) => {
    peer.stdout.on('data', (chunk) => {
      said += chunk;
      const line = /^code: \+([0-9A-Z]{4})-([0-9A-Z]{4})$/m.exec(said);
      if (line) resolve(line[1] + line[2]);
    });
    peer.once('exit', () => reject(new Error('the peer ended without a code: ' + errors)));
  });
  const ended = new Promise((resolve) => peer.once('exit', (status) => resolve(status)));
  const saying = (line) => new Promise((resolve, reject) => {
    const look = () => said.split('\n').includes(line) && resolve();
    peer.stdout.on('data', look);
    peer.once('exit', () => reject(new Error('the peer ended before it said "' + line + '": ' + errors)));
    look();
  });
  return {code, ended, saying, errors: () => errors, kill: () => peer.kill('SIGKILL')};
}

// A recording checked natively as the desktop checks one, and the level ends it holds.
function verify(file) {
  const run = childProcess.spawnSync(path.join(NATIVE, 'game', 'pairfall'), ['--replay', file, '--verify'],
                                     {cwd: path.dirname(file), encoding: 'utf8', timeout: 20000});
  const checks = childProcess.spawnSync(path.join(NATIVE, 'tests', 'web', 'web_peer'), ['--checks', file], {encoding: 'utf8'});
  return {status: run.status, said: (run.stdout || '') + (run.stderr || ''), checks: checks.stdout};
}

// The recordings the page keeps of its matches, as a guest or as a host: the play directory's.
async function pageRecording(page) {
  await page.waitForFunction(() => window.Module && window.Module.FS && window.Module.FS.analyzePath('/play/last-match.pfr').exists, {timeout: 10000})
    .catch(async () => assert.fail('the page kept no last-match.pfr; it said: ' + await statusLine(page)));
  return Buffer.from(await page.evaluate(() => Array.from(window.Module.FS.readFile('/play/last-match.pfr'))));
}

// Both sides' recordings verify natively and hold the same level ends.
function assertSameMatch(hostFile, guestFile, levels) {
  const host = verify(hostFile);
  const guest = verify(guestFile);
  assert.equal(host.status, 0, host.said);
  assert.equal(guest.status, 0, guest.said);
  assert.equal(host.checks.trim().split('\n').length, levels, host.checks);
  assert.equal(guest.checks, host.checks, 'the level ends of both sides');
}

test('a page joins by the link a match that the headless machine opened, and both recordings verify', {timeout: 50000}, async () => {
  const server = await startServer();
  const directory = fs.mkdtempSync(path.join(TMP, 'web-online-host-'));
  const peer = startPeer(directory, server.port, oneEmptyLevel());
  const browser = await h.launch(h.profile());
  try {
    const code = await peer.code;
    const page = await h.open(browser, site.url);
    await nameServer(page, server.port, site.url + 'index.html#join=' + code);
    // The host chooses SIGHT and START GAME and defines the leave key and the left player's keys;
    // then the page defines the right player's, before the host's PAUSE.
    const differing = await h.differingPixels(page, 'key-definition.png', BLINKING_MARK, 15000);
    assert.equal(differing, 0, 'the key definition screen: ' + await statusLine(page) + ' / ' + peer.errors());
    await h.press(page, ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown'], 60);
    const status = await peer.ended;
    assert.equal(status, 0, 'the host finished: ' + peer.errors());
    await page.waitForFunction(() => !window.programPage.matchOn, {timeout: 15000});
    const guestFile = path.join(directory, 'page-last-match.pfr');
    fs.writeFileSync(guestFile, await pageRecording(page));
    assertSameMatch(path.join(directory, 'last-match.pfr'), guestFile, 1);
  } finally {
    peer.kill();
    await browser.close();
    await server.stop();
  }
});

// Replaces the page's level.dat through its upload button; the page starts again on it.
async function uploadLevel(page, file) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('[data-upload="level.dat"]')]);
  page.once('dialog', (dialog) => dialog.accept());
  await Promise.all([page.waitForNavigation(), chooser.accept([file])]);
  await page.waitForFunction(() => window.programPage.frames > 0, {timeout: 20000});
}

test('a match opened in one page is joined by its link in another, played to its end, and both recordings verify', {timeout: 55000}, async () => {
  const server = await startServer();
  const directory = fs.mkdtempSync(path.join(TMP, 'web-online-pages-'));
  const hostBrowser = await h.launch(h.profile());
  const guestBrowser = await h.launch(h.profile());
  try {
    const host = await h.open(hostBrowser, site.url);
    await uploadLevel(host, oneEmptyLevel());
    await nameServer(host, server.port, site.url + 'index.html?play=online');
    await host.waitForFunction(() => window.programPage.onlineCode() !== '', {timeout: 10000})
      .catch(async () => assert.fail('no code; the page said: ' + await statusLine(host)));
    const shown = await host.evaluate(() => ({code: window.programPage.onlineCode(), link: document.querySelector('#online a').href}));
    assert.match(shown.code, /^\+[0-9A-Z]{4}-[0-9A-Z]{4}$/);
    assert.equal(shown.link, site.url + 'index.html#join=' + shown.code.slice(1).replace('-', ''));
    const guest = await h.open(guestBrowser, site.url);
    await nameServer(guest, server.port, shown.link);
    // The host's SIGHT, START GAME, the leave key and the left player's keys; the guest's four;
    // the host's PAUSE.
    assert.equal(await h.differingPixels(guest, 'menu.png', [], 15000), 0, 'the menu in the guest\'s page: ' + await statusLine(guest));
    await h.press(host, ['ArrowDown', 'ArrowDown', 'Enter', 'ArrowUp', 'ArrowUp', 'Enter']);
    await h.press(host, ['KeyQ', 'KeyA', 'KeyW', 'KeyD', 'KeyS']);
    assert.equal(await h.differingPixels(guest, 'key-definition.png', BLINKING_MARK, 15000), 0, 'the guest\'s key definition screen');
    await h.press(guest, ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown']);
    await h.sleep(500);
    await h.press(host, ['KeyP']);
    await h.waitForFirstPieces(host);
    assert.equal(await host.evaluate(() => document.getElementById('online').hidden), true, 'the code has served');
    await h.press(host, ['KeyS']);
    assert.equal(await h.differingPixels(guest, 'end-picture.png', OUTSIDE_END_PICTURE, 15000), 0, 'the end picture in the guest\'s page');
    assert.equal(await h.differingPixels(host, 'end-picture.png', OUTSIDE_END_PICTURE, 15000), 0, 'the end picture in the host\'s page');
    await h.press(host, ['Enter']);
    assert.equal(await h.differingPixels(host, 'menu-after-match.png', [], 15000), 0, 'the host\'s menu after the match');
    // The host leaves the game; its page starts again with everything kept.
    await Promise.all([host.waitForNavigation({timeout: 15000}), h.press(host, ['Escape'])]);
    await host.waitForFunction(() => window.programPage && window.programPage.frames > 0, {timeout: 20000});
    const hostFile = path.join(directory, 'host-last-match.pfr');
    const guestFile = path.join(directory, 'guest-last-match.pfr');
    fs.writeFileSync(hostFile, await pageRecording(host));
    fs.writeFileSync(guestFile, await pageRecording(guest));
    // Verified where both sides' files are: the bundled ones, and the one empty level.
    for (const name of ['prim.pic', 'fone.dat', 'font.dat']) fs.copyFileSync(path.join(BUILD, 'data', name), path.join(directory, name));
    fs.copyFileSync(oneEmptyLevel(), path.join(directory, 'level.dat'));
    assertSameMatch(hostFile, guestFile, 1);
  } finally {
    await hostBrowser.close();
    await guestBrowser.close();
    await server.stop();
  }
});

// Where no match comes about, the page says why in one line and goes on at the game's menu.
test('a link whose match is unknown, or with no server to reach, is one line in the page, which plays on', {timeout: 40000}, async () => {
  const server = await startServer();
  const nobody = await freePort();
  const cases = [
    {port: server.port, line: 'pairfall: No match: the server knows no match of that code (it may have been used or have expired).'},
    {port: nobody, line: `pairfall: No match: no answer from the server 127.0.0.1:${nobody}.`},
  ];
  const browser = await h.launch(h.profile());
  try {
    for (const c of cases) {
      const page = await h.open(browser, site.url);
      await nameServer(page, c.port, site.url + 'index.html#join=K7Q2XW4M');
      await page.waitForFunction((line) => document.getElementById('status').textContent === line, {timeout: 15000}, c.line)
        .catch(async () => assert.fail('the page said: ' + await statusLine(page)));
      // The link has served: the address is the page's own again, and the game plays on here.
      assert.equal(await page.evaluate(() => location.hash), '');
      assert.equal(await h.differingPixels(page, 'menu.png', [], 15000), 0, 'the menu');
      await page.close();
    }
  } finally {
    await browser.close();
    await server.stop();
  }
});

// A running match of the headless host and a player's page, watched by a page that beginWatching
// brings to it: the players' page shows that one watches, and at the match's end the watcher's page
// says so and keeps the recording, whose level ends are the players'.
async function watchARunningMatch(name, beginWatching) {
  const server = await startServer();
  const directory = fs.mkdtempSync(path.join(TMP, name));
  const peer = startPeer(directory, server.port, oneEmptyLevel());
  const playerBrowser = await h.launch(h.profile());
  const watcherBrowser = await h.launch(h.profile());
  try {
    const code = await peer.code;
    const player = await h.open(playerBrowser, site.url);
    await nameServer(player, server.port, site.url + 'index.html#join=' + code);
    assert.equal(await h.differingPixels(player, 'key-definition.png', BLINKING_MARK, 15000), 0, 'the key definition screen');
    const watcher = await h.open(watcherBrowser, site.url);
    await beginWatching(watcher, code, server.port);
    await player.waitForFunction(() => document.getElementById('watchers').textContent === '1 watching', {timeout: 10000});
    await h.press(player, ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown'], 60);
    assert.equal(await peer.ended, 0, 'the host finished: ' + peer.errors());
    // The host leaves the game at once after the match: the watched program follows him out, or
    // the server's word that the match is over comes first.
    await watcher.waitForFunction(() => /^(the match is over|the players left the game); the recording is kept as watched-match\.pfr$/
      .test(document.getElementById('status').textContent), {timeout: 20000})
      .catch(async () => assert.fail('the watcher\'s page said: ' + await statusLine(watcher)));
    await watcher.waitForFunction(() => !document.querySelector('[data-download="watched-match.pfr"]').hidden, {timeout: 10000});
    const watched = path.join(directory, 'watched-match.pfr');
    fs.writeFileSync(watched, Buffer.from(await watcher.evaluate(() => Array.from(window.Module.FS.readFile('/play/watched-match.pfr')))));
    assertSameMatch(path.join(directory, 'last-match.pfr'), watched, 1);
  } finally {
    peer.kill();
    await playerBrowser.close();
    await watcherBrowser.close();
    await server.stop();
  }
}

// A watcher's page opened by its link while the match runs follows it a few seconds behind.
test('a page watching by its link a running match reaches the players\' level ends and keeps the recording', {timeout: 55000}, async () => {
  await watchARunningMatch('web-online-watch-', async (watcher, code, port) => {
    await nameServer(watcher, port, site.url + 'index.html#watch=' + code);
    await watcher.waitForFunction(() => /^Watching \+/.test(document.getElementById('watchers').textContent), {timeout: 10000})
      .catch(async () => assert.fail('the watcher\'s page said: ' + await statusLine(watcher)));
  });
});

// The same watch chosen in the page by its code, by keyboard alone: a code the game cannot read is
// refused with a line and the page stays at its choice; the players' code, typed in small letters
// with its dash, watches the match to the players' level ends.
test('a code typed into the choice of how to play watches a running match, and a malformed one is refused', {timeout: 60000}, async () => {
  await watchARunningMatch('web-online-watch-code-', async (watcher, code, port) => {
    await nameServer(watcher, port, site.url + 'index.html');
    const started = await watcher.evaluate(() => location.href);
    // From the choice's first control: its radios by the arrows, on to the field by Tab.
    await watcher.focus('input[name=mode]:checked');
    const watchChoice = async () => watcher.evaluate(() => document.activeElement.name === 'mode' && document.activeElement.value === 'watch');
    for (let step = 0; step < 8 && !await watchChoice(); ++step) await watcher.keyboard.press('ArrowDown');
    assert.ok(await watchChoice(), 'the arrows reach "Watch a match"');
    await watcher.keyboard.press('Tab');
    assert.equal(await watcher.evaluate(() => document.activeElement.name), 'code', 'Tab reaches the code\'s field');
    const refusals = [code.slice(0, 7), code.slice(0, 4) + '-U' + code.slice(5), code + 'X', '+' + code.slice(0, 4) + '--' + code.slice(4), ''];
    for (const typed of refusals) {
      await watcher.evaluate(() => { document.activeElement.value = ''; });
      await watcher.keyboard.type(typed);
      await watcher.keyboard.press('Enter');
      await watcher.waitForFunction(() => /^That is no code of a match/.test(document.getElementById('status').textContent), {timeout: 5000})
        .catch(async () => assert.fail(`"${typed}": the page said: ` + await statusLine(watcher)));
      await h.sleep(300);
      assert.equal(await watcher.evaluate(() => location.href), started, `"${typed}" leaves the page at its choice`);
      assert.equal(await watcher.evaluate(() => document.activeElement.name), 'code', `"${typed}": the field keeps the keys`);
      await watcher.evaluate(() => { document.getElementById('status').textContent = ''; });
    }
    await watcher.evaluate(() => { document.activeElement.value = ''; });
    await watcher.keyboard.type(code.slice(0, 4).toLowerCase() + '-' + code.slice(4).toLowerCase());
    await watcher.keyboard.press('Enter');
    await watcher.waitForFunction(() => /^Watching \+/.test(document.getElementById('watchers').textContent), {timeout: 20000})
      .catch(async () => assert.fail('the watcher\'s page said: ' + await statusLine(watcher)));
    assert.equal(await watcher.$eval('#watchers', (e) => e.textContent.split(' ')[1]), '+' + code.slice(0, 4) + '-' + code.slice(4));
  });
});

// A rating file's entries by name (ratings.dat: 13 name bytes, the rating big-endian, three
// reserved fields).
function ratingsIn(file) {
  const bytes = fs.readFileSync(file);
  const ratings = {};
  for (let at = 0; at + 21 <= bytes.length; at += 21) {
    const name = bytes.subarray(at, at + 13);
    ratings[name.subarray(0, name.indexOf(0) < 0 ? 13 : name.indexOf(0)).toString('latin1')] = bytes.readInt16BE(at + 13);
  }
  return ratings;
}

// The server's list, as its database holds it.
function serverRatings(database) {
  const listed = childProcess.spawnSync(path.join(NATIVE, 'tests', 'web', 'web_peer'), ['--ratings', database], {encoding: 'utf8'});
  assert.equal(listed.status, 0, listed.stderr);
  const ratings = {};
  for (const line of listed.stdout.trim().split('\n').filter((l) => l !== '')) {
    const [name, rating] = line.split(' ');
    ratings[name] = Number(rating);
  }
  return ratings;
}

// A rated match: the headless machine opens it ("ada" on the left), the page joins by the rated
// link and names the right player "bob"; the server checks it, rates it on its list by the game's
// rule, and the page shows that list in the game's own list screen, as the headless side shows it;
// the page keeps its secret.dat, and both recordings verify.
test('a page that joins by a rated link plays a rated match, which the server rates, and shows the server\'s list as the game\'s own', {timeout: 55000}, async () => {
  const database = path.join(fs.mkdtempSync(path.join(TMP, 'web-rated-server-')), 'ratings.sqlite');
  const server = await startServer(['--max-rate', '1000000', '--database', database, '--game-data', path.join(NATIVE, 'data')]);
  const directory = fs.mkdtempSync(path.join(TMP, 'web-online-rated-'));
  const peer = startPeer(directory, server.port, oneEmptyLevel(), ['--rated']);
  const browser = await h.launch(h.profile());
  try {
    const code = await peer.code;
    const page = await h.open(browser, site.url);
    const asking = peer.saying('the right player\'s name is asked');
    await nameServer(page, server.port, site.url + 'index.html#join=' + code + '&rated');
    assert.equal(await statusLine(page), 'The link asks for a rated match: the server rates it on its list, under the names you choose.');
    await asking;
    await h.press(page, ['F1', 'KeyB', 'KeyO', 'KeyB', 'Enter']);
    // The host says yes to the players and defines his keys; then the page defines the right
    // player's, before the host's PAUSE.
    assert.equal(await h.differingPixels(page, 'key-definition.png', BLINKING_MARK, 15000), 0,
                 'the key definition screen: ' + await statusLine(page) + ' / ' + peer.errors());
    await h.press(page, ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown'], 60);
    await page.waitForFunction(() => document.getElementById('status').textContent === 'the server rated the match', {timeout: 30000})
      .catch(async () => assert.fail('the page said: ' + await statusLine(page) + ' / ' + peer.errors() + ' / ' + server.errors()));
    assert.equal(await peer.ended, 0, 'the host finished: ' + peer.errors());
    // The same list on both sides, in the game's own list screen.
    const shown = 'data:image/png;base64,' + fs.readFileSync(path.join(directory, 'after.png')).toString('base64');
    assert.equal(await h.differingPixels(page, shown, [], 5000), 0, 'the server\'s list in the page');
    const result = fs.readFileSync(path.join(directory, 'result.txt'), 'latin1');
    assert.match(result, /RATING - LIST/);
    assert.match(result, /ada/);
    assert.match(result, /bob/);
    // The server rated it as the host's own ratings.dat rated it, from the server's year.
    const byGame = ratingsIn(path.join(directory, 'ratings.dat'));
    assert.deepEqual(Object.keys(byGame).sort(), ['ada', 'bob']);
    assert.notEqual(byGame.ada, byGame.bob);
    const gameStart = Math.trunc((byGame.ada + byGame.bob) / 2);
    const serverStart = new Date().getUTCFullYear();
    assert.deepEqual(serverRatings(database), {ada: byGame.ada - gameStart + serverStart, bob: byGame.bob - gameStart + serverStart});
    // The page's secret, made at its first rated match, is in its storage and can be downloaded.
    assert.match(Buffer.from(await h.storedFile(page, 'secret.dat')).toString('latin1'), /^[0-9a-f]{64}\n$/);
    assert.equal(await page.$eval('[data-download="secret.dat"]', (e) => e.hidden), false);
    const guestFile = path.join(directory, 'page-last-match.pfr');
    fs.writeFileSync(guestFile, await pageRecording(page));
    assertSameMatch(path.join(directory, 'last-match.pfr'), guestFile, 1);
    // The list leaves with Esc, and the page starts again at its menu.
    await Promise.all([page.waitForNavigation({timeout: 15000}), h.press(page, ['Escape'])]);
  } finally {
    peer.kill();
    await browser.close();
    await server.stop();
  }
});

// "Rated" beside "Online" in the choice: the address keeps it for the page that starts again, the
// program asks the server for a rated match (which one that keeps no list refuses at once), and the
// link that the code comes with asks the other player for one too.
async function chooseRated(page, port) {
  await nameServer(page, port, site.url + 'index.html');
  assert.equal(await page.$eval('#choice [name="rated"]', (box) => box.offsetParent === null), true, 'hidden until Online is chosen');
  await page.click('input[name="mode"][value="online"]');
  await page.click('#choice [name="rated"]');
  await Promise.all([page.waitForNavigation(), page.click('#start')]);
  assert.equal(await page.evaluate(() => location.search), '?play=online&rated=on');
  assert.equal(await page.$eval('#choice [name="rated"]', (box) => box.checked), true, 'the choice shows what was chosen');
}

test('the choice\'s Rated beside Online opens a rated match, whose link asks for a rated match', {timeout: 40000}, async () => {
  const database = path.join(fs.mkdtempSync(path.join(TMP, 'web-rated-server-')), 'ratings.sqlite');
  const rating = await startServer(['--database', database, '--game-data', path.join(NATIVE, 'data')]);
  const listless = await startServer();
  const browser = await h.launch(h.profile());
  try {
    const page = await h.open(browser, site.url);
    await chooseRated(page, rating.port);
    await page.waitForFunction(() => window.programPage && window.programPage.onlineCode() !== '', {timeout: 15000})
      .catch(async () => assert.fail('no code; the page said: ' + await statusLine(page)));
    const shown = await page.evaluate(() => ({code: window.programPage.onlineCode(), link: document.querySelector('#online a').href}));
    assert.equal(shown.link, site.url + 'index.html#join=' + shown.code.slice(1).replace('-', '') + '&rated');
    assert.equal(await statusLine(page), 'Give the other player the link, which asks for a rated match; the match starts when he comes.');
    await page.close();
    const refused = await h.open(browser, site.url);
    await chooseRated(refused, listless.port);
    await refused.waitForFunction((line) => document.getElementById('status').textContent === line, {timeout: 15000},
                                  'pairfall: No match: this server keeps no rating list: play without --rated.')
      .catch(async () => assert.fail('the page said: ' + await statusLine(refused)));
  } finally {
    await browser.close();
    await rating.stop();
    await listless.stop();
  }
});
