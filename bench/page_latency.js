// The page's side of scripts/page-latency: node bench/page_latency.js CODE SERVER RESULT_FILE
// opens the game's page in Chromium, names SERVER in its storage's pairfall.ini, joins the match
// of CODE by its link, defines the right player's keys when the key definition screen asks for
// them, and stays until the other side has written RESULT_FILE at the match's end.
'use strict';
const fs = require('node:fs');
const h = require('../tests/web/harness.js');

const [code, server, resultFile] = process.argv.slice(2);
const BLINKING_MARK = [[49 * 8, 0, 4 * 8, 350]];

(async () => {
  const site = await h.serve(process.env.WEB_BUILD, process.env.WEB_REFERENCE);
  const browser = await h.launch(h.profile());
  let status = 1;
  try {
    const page = await h.open(browser, site.url);
    await page.evaluate((line) => {
      window.Module.FS.writeFile('/play/pairfall.ini', '[pairfall]\n' + line + '\n');
      window.Module.saveFiles();
    }, 'server = ' + server);
    await h.waitForSaves(page);
    await page.goto(site.url + 'index.html#join=' + code);
    await page.waitForFunction(() => window.programPage && window.programPage.frames > 0, {timeout: 20000});
    if (await h.differingPixels(page, 'key-definition.png', BLINKING_MARK, 30000) !== 0) {
      throw new Error('no key definition screen; the page said: ' + await page.$eval('#status', (e) => e.textContent));
    }
    await h.press(page, ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown'], 60);
    const deadline = Date.now() + 10 * 60 * 1000;
    while (!fs.existsSync(resultFile) && Date.now() < deadline) await h.sleep(500);
    status = fs.existsSync(resultFile) ? 0 : 1;
  } catch (error) {
    console.error('page-latency: ' + error.message);
  } finally {
    await browser.close();
    await site.close();
  }
  process.exit(status);
})();
