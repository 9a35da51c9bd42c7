// The level editor's page in Chromium: a level edited with the mouse is saved in the browser's
// storage, and the game's page then plays it.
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

const COLOUR = 13;
const LIGHT_MAGENTA = 0xFF55FF;
// Well cell (2, 10) of the editor's grid: byte 132 of the level record, bottom row first.
const CELL = {column: 2, row: 10, offset: 132};
const FALL_TICKS_OFFSET = 240;

test('a level edited with the mouse is saved in the browser, and the game plays it', async () => {
  const original = Array.from(fs.readFileSync(path.join(BUILD, 'data', 'level.dat')));
  assert.notEqual(original[CELL.offset], COLOUR, 'the bundled level already has the colour there');
  const browser = await h.launch(h.profile());
  try {
    const editor = await h.open(browser, site.url + 'editor.html');
    assert.equal(await h.differingPixels(editor, 'editor-menu.png'), 0, 'the editor menu');
    await h.press(editor, ['Enter', 'Enter'], 150);   // EDIT LEVEL, level 1
    assert.equal(await h.differingPixels(editor, 'editor-level.png'), 0, 'the editing screen');
    await h.click(editor, 215, 3 + 14 * COLOUR + 6);
    await h.click(editor, 16 + 16 * CELL.column + 8, 3 + 14 * CELL.row + 6);
    await h.click(editor, 400, 100, 'right');   // the speed dialog
    await h.press(editor, ['ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'Enter', 'KeyY'], 150);   // speed 5
    // EXIT WITH SAVE: the editor ends, and its page starts it again at its menu once the file is kept.
    await Promise.all([editor.waitForNavigation({timeout: 10000}), h.press(editor, ['Escape', 'Enter'], 150)]);
    await editor.waitForFunction(() => window.programPage && window.programPage.frames > 0, {timeout: 20000});
    assert.equal(await h.differingPixels(editor, 'editor-menu.png'), 0, 'the editor menu again');
    const expected = original.slice();
    expected[CELL.offset] = COLOUR;
    expected[FALL_TICKS_OFFSET] = 5;
    assert.deepEqual(await h.storedFile(editor, 'level.dat'), expected);

    // The game's page finds the edited level in the same storage: SIGHT on, START GAME, the keys.
    const game = await h.open(browser, site.url);
    assert.deepEqual(await h.storedFile(game, 'level.dat'), expected);
    await h.press(game, ['ArrowDown', 'ArrowDown', 'Enter', 'ArrowUp', 'ArrowUp', 'Enter']);
    await h.press(game, ['KeyQ', 'KeyA', 'KeyW', 'KeyD', 'KeyS', 'ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown', 'KeyP']);
    await h.waitForFirstPieces(game);
    // Both wells show the square where the editor put it.
    for (const wellX of [16, 464]) {
      assert.equal(await h.pixel(game, wellX + 16 * CELL.column + 8, 14 * CELL.row + 7), LIGHT_MAGENTA, `the well at x ${wellX}`);
    }
  } finally {
    await browser.close();
  }
});

// The editor's page asks the editor's program, which reads level.dat as the game's does.
test('in the editor a bad level set is refused with its reader\'s line and a good one asks first', async () => {
  const browser = await h.launch(h.profile());
  try {
    const page = await h.open(browser, site.url + 'editor.html');
    const stored = await h.storedFile(page, 'level.dat');
    const folder = fs.mkdtempSync(path.join(process.env.TEST_TMPDIR || '/tmp', 'web-editor-upload-'));
    const random = path.join(folder, 'random.dat');
    fs.writeFileSync(random, Buffer.from(Array.from({length: 1000}, (_, i) => (i * 73 + 11) % 256)));
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('[data-upload="level.dat"]')]);
    await chooser.accept([random]);
    await page.waitForFunction(() => document.getElementById('status').textContent ===
      'random.dat: no level set (1000 bytes, not a whole number of 241-byte levels); nothing was replaced.', {timeout: 5000});
    assert.deepEqual(await h.storedFile(page, 'level.dat'), stored);
    const one = path.join(folder, 'one.dat');
    const level = Buffer.alloc(241);
    level[240] = 9;
    fs.writeFileSync(one, level);
    const questions = [];
    page.on('dialog', (dialog) => {
      questions.push(dialog.message());
      dialog.dismiss();
    });
    const [again] = await Promise.all([page.waitForFileChooser(), page.click('[data-upload="level.dat"]')]);
    await again.accept([one]);
    await page.waitForFunction(() => /level\.dat was not replaced/.test(document.getElementById('status').textContent), {timeout: 5000});
    assert.match(questions[0], /^Replace the stored level\.dat \(\d+ levels\) with one\.dat \(1 level\)\?/);
    assert.deepEqual(await h.storedFile(page, 'level.dat'), stored);
  } finally {
    await browser.close();
  }
});
