// Play through the relay server (pairfall-server): "Online" in the choice of how to play opens a
// match there and shows its code with a link to give to the other player; the link
// (index.html#join=CODE) joins that match, and index.html#watch=CODE watches it, a few seconds
// behind its players, the recording kept for download at its end. A rated match (the choice's
// "Rated", ?play=online&rated=on) is rated by the server on its list: its link carries &rated,
// and the page that joins by it asks the server to rate it too; the player's secret.dat, which
// binds his names there, is kept in the storage beside his other files. "Watch a match" in the
// choice watches the match of the code typed in its field as the link does. Beside the canvas, a player
// sees how many watch him. The program speaks to the server over the browser's WebSocket; the
// page only chooses its arguments and shows what it says.
(function() {
  'use strict';
  var page = window.programPage;
  if (!page || document.body.dataset.program !== 'pairfall') return;
  // The server is the page's own host, unless the storage's pairfall.ini names one in its server
  // line (host or host:port), which the program checks as it checks --server.
  var SERVER_PORT = 7451;
  function serverArguments() {
    var named = '';
    try {
      var section = '';
      Module.FS.readFile('/play/pairfall.ini', {encoding: 'utf8'}).split('\n').forEach(function(line) {
        var text = line.replace(/[;#].*/, '').trim();
        var header = /^\[(.*)\]$/.exec(text);
        var server = /^server\s*=\s*(\S.*)$/.exec(text);
        if (header) section = header[1].trim();
        else if (section === 'pairfall' && server) named = server[1].trim().slice(0, 300);
      });
    } catch (e) {
      // No pairfall.ini yet: the page's host.
    }
    return ['--server', named || (location.hostname || 'localhost') + ':' + SERVER_PORT];
  }

  // A code as the game reads one: its eight characters, with or without the plus and the dash
  // between the halves, in either case; O, I and L are read as 0, 1 and 1, and only U is none.
  var CODE = /^\+?([0-9A-TV-Z]{4})-?([0-9A-TV-Z]{4})$/i;
  function readCode(text) {
    var read = CODE.exec(text.trim());
    return read ? (read[1] + read[2]).toUpperCase() : null;
  }
  var linked = /^#(join|watch)=(.*?)(&rated)?$/.exec(location.hash);
  var linkedCode = linked ? readCode(linked[2]) : null;
  if (linked) {
    // The link is used once: the page that comes back after the match is at its choice.
    history.replaceState(null, '', location.pathname + location.search);
    if (linkedCode === null) page.warn('The link carries no code of a match: ' + linked[2].slice(0, 40));
  }

  // The program itself refuses --rated where nobody would rate the match.
  var RATED = ['--rated'];
  var hostRated = false;
  page.modes.online = function(query) {
    hostRated = query.get('rated') === 'on';
    return ['--online'].concat(hostRated ? RATED : [], serverArguments());
  };
  if (linkedCode !== null && linked[1] === 'join') {
    var joinRated = linked[3] !== undefined;
    page.modes.join = function() { return ['--join', '+' + linkedCode].concat(joinRated ? RATED : [], serverArguments()); };
    page.linkedMode = 'join';
    if (joinRated) {
      // Said once the program runs, whose start clears the line.
      var started = Module.onRuntimeInitialized;
      Module.onRuntimeInitialized = function() {
        started();
        page.warn('The link asks for a rated match: the server rates it on its list, under the names you choose.');
      };
    }
  }
  var ratedBox = document.querySelector('#choice [name="rated"]');
  if (ratedBox) ratedBox.checked = new URLSearchParams(location.search).get('rated') === 'on';
  // Watching, by the link or by the code typed in the choice of how to play. The watch ends with
  // its line, and the recording stays to be downloaded.
  var NO_CODE = 'That is no code of a match: eight letters and digits, as +K7Q2-XW4M.';
  page.modes.watch = function(query) {
    var code = query.has('play') ? readCode(query.get('code') || '') : linkedCode;
    if (code === null) {
      page.warn(NO_CODE);
      return [];
    }
    page.keepsEnd = true;
    return ['--watch', '+' + code].concat(serverArguments());
  };
  if (linkedCode !== null && linked[1] === 'watch') page.linkedMode = 'watch';
  var form = document.getElementById('choice');
  var codeField = form && form.elements.code;
  if (codeField) {
    page.refusals.watch = function() {
      if (readCode(codeField.value) !== null) return '';
      codeField.focus();
      return NO_CODE;
    };
    var asked = new URLSearchParams(location.search);
    if (asked.get('play') === 'watch') codeField.value = (asked.get('code') || '').slice(0, 12);
    var watchChoice = document.querySelector('[data-mode="watch"]');
    if (watchChoice) watchChoice.hidden = false;
  }
  var choice = document.querySelector('[data-mode="online"]');
  if (choice) choice.hidden = false;

  // The code of the match opened, as the program says it ("code: +K7Q2-XW4M"), with the link that
  // joins it.
  var shown = document.getElementById('online');
  var print = Module.print;
  Module.print = function(line) {
    var opened = /^code: \+([0-9A-Z]{4})-([0-9A-Z]{4})$/.exec(line);
    if (!opened || !shown) {
      print(line);
      return;
    }
    console.log(line);
    var link = new URL(location.pathname + '#join=' + opened[1] + opened[2] + (hostRated ? '&rated' : ''), location.href).href;
    shown.querySelector('.code').textContent = '+' + opened[1] + '-' + opened[2];
    var anchor = shown.querySelector('a');
    anchor.href = link;
    anchor.textContent = link;
    shown.hidden = false;
    page.warn(hostRated ? 'Give the other player the link, which asks for a rated match; the match starts when he comes.'
                        : 'Give the other player the code or the link; the match starts when he comes.');
  };
  // Once the other player is there (or the match did not come about), the code has served.
  var inMatch = page.inMatch;
  page.inMatch = function(on) {
    if (on && shown) shown.hidden = true;
    inMatch(on);
  };
  // What the desktop's window says in its title: how many watch the match, or what is watched.
  var watchers = document.getElementById('watchers');
  page.titled = function(title) {
    if (!watchers) return;
    var count = /^pairfall: (\d+) watching$/.exec(title);
    var watched = /^pairfall: watching (\+[0-9A-Z]{4}-[0-9A-Z]{4})$/.exec(title);
    watchers.textContent = count ? count[1] + ' watching' : watched ? 'Watching ' + watched[1] + ' (Space stops, Up and Down change the speed)' : '';
    watchers.hidden = watchers.textContent === '';
  };
  page.onlineCode = function() { return shown && !shown.hidden ? shown.querySelector('.code').textContent : ''; };
})();
