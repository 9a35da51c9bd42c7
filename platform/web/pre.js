// Runs before the program: its current directory /play lives in the browser's storage
// (IndexedDB), is read back from there first, gets the bundled data files that it lacks, and is
// saved back after every file the program writes, renames or deletes there.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  var page = Module['page'];
  var PLAY = '/play';
  var saving = {running: false, again: false, saves: 0};
  Module['storage'] = saving;

  function save() {
    if (saving.running) {
      saving.again = true;
      return;
    }
    saving.running = true;
    FS.syncfs(false, function(err) {
      saving.running = false;
      if (err) {
        page.warn('The browser did not keep the game\'s files: ' + err);
      } else {
        ++saving.saves;
        if (page.saved) page.saved();
      }
      if (saving.again) {
        saving.again = false;
        save();
      }
    });
  }
  Module['saveFiles'] = save;

  // The programs name their files relative to /play.
  function inPlay(path) {
    if (typeof path !== 'string') return false;
    var absolute = path.charAt(0) === '/' ? path : FS.cwd() + '/' + path;
    return absolute.indexOf(PLAY + '/') === 0;
  }
  function savesAfter(name, changes) {
    var original = FS[name];
    FS[name] = function() {
      var changing = changes.apply(this, arguments);
      var result = original.apply(this, arguments);
      if (changing) save();
      return result;
    };
  }
  function exists(path) {
    try {
      FS.stat(path);
      return true;
    } catch (e) {
      return false;
    }
  }

  FS.mkdir(PLAY);
  FS.mount(IDBFS, {}, PLAY);
  addRunDependency('play-directory');
  FS.syncfs(true, function(err) {
    if (err) {
      page.fail('The page cannot start: the browser refused it the storage where the files are kept (' + err + ').');
      return;
    }
    page.bundled.forEach(function(file) {
      if (!exists(PLAY + '/' + file.name)) FS.writeFile(PLAY + '/' + file.name, file.bytes);
    });
    FS.chdir(PLAY);
    var O_ACCMODE = 3;
    savesAfter('close', function(stream) { return (stream.flags & O_ACCMODE) !== 0 && inPlay(stream.path); });
    savesAfter('rename', function(from, to) { return inPlay(from) || inPlay(to); });
    savesAfter('unlink', inPlay);
    save();
    removeRunDependency('play-directory');
  });
});
