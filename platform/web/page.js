// The page around a program (pairfall or leveledit, named by the body's data-program): the
// canvas, the input queue, the sound, the buttons for the files, and the one line that says what
// went wrong when the program cannot start.
(function() {
  'use strict';
  var program = document.body.dataset.program;
  var files = document.body.dataset.files.split(' ');
  var status = document.getElementById('status');
  var screen = document.getElementById('screen');
  // The program's picture, 640 x 350, and the canvas that shows it.
  var canvas = document.getElementById('picture');
  var display = document.getElementById('display');
  var WIDTH = 640, HEIGHT = 350;
  // Where the page keeps the recording the user gave it to play back.
  var REPLAY_FILE = 'replay.pfr';
  var failed = false;

  function say(line) {
    if (!failed) status.textContent = line;
  }
  function fail(line) {
    failed = true;
    status.textContent = line;
    status.className = 'error';
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('The page cannot start: this browser does not run WebAssembly.');
    return;
  }

  var context = canvas.getContext('2d');
  var picture = context.createImageData(WIDTH, HEIGHT);
  var displayContext = display.getContext('2d');

  // Scaled as in the desktop window: blown up by whole numbers, each pixel a sharp block, to at
  // least the size on the screen, and from there taken down the rest of the way by the browser's
  // smooth filter, so that every line of the picture is as high as the next at any size.
  function drawDisplay() {
    displayContext.imageSmoothingEnabled = false;
    displayContext.drawImage(canvas, 0, 0, display.width, display.height);
  }
  // The largest 4:3 picture that fits its place, or a whole multiple of 640 x 480 when one is within
  // a tenth of that (sharp throughout, as the desktop's window opens).
  var SHOWN_WIDTH = 640, SHOWN_HEIGHT = 480;
  function placeDisplay() {
    var ratio = window.devicePixelRatio || 1;
    var room = screen.getBoundingClientRect();
    var width = Math.max(1, Math.min(room.width, room.height * 4 / 3));
    var multiple = Math.floor(width * ratio / SHOWN_WIDTH);
    if (multiple >= 1 && multiple * SHOWN_WIDTH / ratio >= 0.9 * width) width = multiple * SHOWN_WIDTH / ratio;
    display.style.width = width + 'px';
    display.style.height = width * SHOWN_HEIGHT / SHOWN_WIDTH + 'px';
  }
  function fitDisplay() {
    placeDisplay();
    var box = display.getBoundingClientRect();
    var ratio = window.devicePixelRatio || 1;
    var width = WIDTH * Math.max(1, Math.ceil(box.width * ratio / WIDTH));
    var height = HEIGHT * Math.max(1, Math.ceil(box.height * ratio / HEIGHT));
    if (display.width !== width || display.height !== height) {
      display.width = width;
      display.height = height;
    }
    drawDisplay();
  }
  new ResizeObserver(fitDisplay).observe(screen);

  // The page as the program sees it (platform/web/page_bridge.js).
  var page = {
    events: [],
    bundled: [],
    frames: 0,
    shownAt: 0,
    speakerChanges: [],
    fail: fail,
    warn: say,
    waker: null,
    matchOn: false,
  };
  window.programPage = page;

  // Each wait has its number, so that the message of a zero wait that input ended first does not
  // end a later one.
  var waits = 0;
  var channel = new MessageChannel();
  channel.port1.onmessage = function(event) {
    if (event.data === waits && page.waker) page.waker();
  };
  page.sleep = function(ms, wakeUp) {
    var timer = null;
    ++waits;
    page.waker = function() {
      page.waker = null;
      if (timer !== null) clearTimeout(timer);
      wakeUp();
    };
    // A zero wait only lets the browser do what is pending; timers would wait for at least 4 ms.
    if (ms > 0) {
      // Timers count whole milliseconds and would cut the rest off: a wake before the moment
      // asked for would only wait again.
      timer = setTimeout(page.waker, Math.ceil(ms));
    } else {
      channel.port2.postMessage(waits);
    }
  };
  function queue(event) {
    // A program that has ended takes no more.
    if (page.ended) return;
    page.events.push(event);
    if (page.waker) page.waker();
  }

  // The machine's clock follows this one, which stands while the page is hidden: a match in a
  // hidden tab waits where it was, and goes on from there when the tab is shown again.
  var hiddenSince = document.hidden ? performance.now() : null;
  var hiddenMs = 0;
  page.now = function() {
    return (hiddenSince !== null ? hiddenSince : performance.now()) - hiddenMs;
  };
  document.addEventListener('visibilitychange', function() {
    if (document.hidden) {
      if (hiddenSince === null) hiddenSince = performance.now();
      releaseKeys();
      sound();
    } else if (hiddenSince !== null) {
      hiddenMs += performance.now() - hiddenSince;
      hiddenSince = null;
      sound();
      if (page.waker) page.waker();
    }
  });

  // During a match every key is the game's, the keys go to the picture, and leaving the page asks
  // first.
  page.inMatch = function(on) {
    page.matchOn = on;
    document.body.classList.toggle('in-match', on);
    if (on) display.focus();
  };
  window.addEventListener('beforeunload', function(event) {
    if (!page.matchOn || page.leaving) return;
    event.preventDefault();
    event.returnValue = '';
  });

  // The program sends only the rows that changed since the last picture (web_backend.cpp), as the
  // desktop's window updates only what changed: a falling piece redraws a strip, not the whole
  // canvas.
  var shownPixels = new Uint32Array(picture.data.buffer);
  page.show = function(rgba, first, count) {
    shownPixels.set(new Uint32Array(rgba.buffer, rgba.byteOffset, WIDTH * count), first * WIDTH);
    context.putImageData(picture, 0, 0, 0, first, WIDTH, count);
    drawRows(first, count);
    ++page.frames;
    page.shownAt = performance.now();
  };
  // The rows of the picture from first, count of them, on the display canvas.
  function drawRows(first, count) {
    var scaleY = display.height / HEIGHT;
    displayContext.imageSmoothingEnabled = false;
    displayContext.drawImage(canvas, 0, first, WIDTH, count, 0, first * scaleY, display.width, count * scaleY);
  }
  page.pointerShown = function(shown) {
    display.style.cursor = shown ? 'none' : '';
  };

  // The speaker: a square wave whose pitch and gate follow the program's timer and port 61h.
  // Browsers start sound only after the user's first key or click. The program runs up to a tick
  // ahead of real time, so that each change is sounded when real time gets to it.
  var TIMER_CLOCK_HZ = 1193182, VOLUME = 0.15, AUDIBLE_HZ = 20000;
  var audio = null, oscillator = null, gain = null;
  var speaker = {divisor: 0, enabled: false, aheadMs: 0};
  // A speaker silent for a while lets the browser's sound device stop, which costs the browser a
  // few percent of a core while it runs, sounding or not; the next note starts it again.
  var QUIET_MS = 3000, quietTimer = null, quieted = false;
  function sound() {
    if (audio === null) return;
    var hz = TIMER_CLOCK_HZ / (speaker.divisor || 65536);
    // A hidden page's machine stands, and its speaker is silent until it goes on.
    var sounding = speaker.enabled && hz < AUDIBLE_HZ && !document.hidden;
    if (sounding) {
      clearTimeout(quietTimer);
      quietTimer = null;
      if (quieted) {
        quieted = false;
        audio.resume();
      }
    } else if (quietTimer === null && !quieted) {
      quietTimer = setTimeout(function() {
        quietTimer = null;
        quieted = true;
        audio.suspend();
      }, QUIET_MS);
    }
    var now = audio.currentTime + speaker.aheadMs / 1000;
    oscillator.frequency.setValueAtTime(Math.min(hz, AUDIBLE_HZ), now);
    gain.gain.setValueAtTime(sounding ? VOLUME : 0, now);
  }
  var SOUND_HINT = 'The sound starts with your first key or click.';
  function startSound() {
    if (audio !== null) {
      if (audio.state === 'suspended' && !quieted) audio.resume();
      return;
    }
    if (status.textContent === SOUND_HINT) say('');
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context();
    // Whether the browser let the sound start: it may hold a context back until the user acts.
    audio.addEventListener('statechange', function() {
      if (audio.state === 'running') page.soundStarted = true;
    });
    if (audio.state === 'running') page.soundStarted = true;
    oscillator = audio.createOscillator();
    oscillator.type = 'square';
    gain = audio.createGain();
    gain.gain.value = 0;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start();
    sound();
  }
  page.speaker = function(divisor, enabled, aheadMs) {
    speaker.divisor = divisor;
    speaker.enabled = enabled;
    speaker.aheadMs = aheadMs || 0;
    page.speakerChanges.push([divisor, enabled]);
    if (page.speakerChanges.length > 1000) page.speakerChanges.shift();
    sound();
  };
  page.soundState = function() {
    return audio === null ? 'none' : audio.state;
  };

  // Keys by their place on the keyboard; the character a key types in the user's layout comes
  // along for the BIOS keyboard. The program decides what a key does, Alt+Enter too, which
  // switches the full screen as in the desktop window (page.toggleFullScreen).
  function typed(event) {
    return Array.from(event.key).length === 1 ? event.key : '';
  }
  function fullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (screen.requestFullscreen) {
      screen.requestFullscreen();
    }
  }
  page.toggleFullScreen = fullScreen;
  // Which keys are the browser's rather than the game's: outside a match its own shortcuts (those
  // with Ctrl or the system key, reload, full screen, its tools) and Tab where no control has the
  // keys, so that every control can be reached; a key on one of the page's controls works that
  // control. During a match every key is the game's.
  var MODIFIERS = ['ControlLeft', 'ControlRight', 'ShiftLeft', 'ShiftRight', 'AltLeft', 'AltRight', 'MetaLeft', 'MetaRight'];
  var BROWSER_KEYS = ['F5', 'F11', 'F12', 'BrowserBack', 'BrowserForward', 'BrowserRefresh'];
  function onControl(event) {
    var target = event.target;
    return target !== display && target !== document.body && target !== document.documentElement &&
      target !== window && target !== document;
  }
  function forBrowser(event) {
    if (page.matchOn) return false;
    if (onControl(event)) return true;
    if (BROWSER_KEYS.indexOf(event.code) >= 0) return true;
    if ((event.ctrlKey || event.metaKey) && MODIFIERS.indexOf(event.code) < 0) return true;
    return event.code === 'Tab' && (document.activeElement !== display || event.shiftKey);
  }
  // The keys the program has been told are down, to be let go of when the page loses the keys.
  var heldKeys = new Map();
  window.addEventListener('keydown', function(event) {
    if (forBrowser(event)) return;
    event.preventDefault();
    heldKeys.set(event.code, true);
    queue({kind: 1, code: event.code, repeat: event.repeat, shift: event.shiftKey, alt: event.altKey, text: typed(event)});
    // After the program has had the key: the first start of the sound takes a while.
    startSound();
  }, true);
  window.addEventListener('keyup', function(event) {
    if (!heldKeys.has(event.code)) return;
    event.preventDefault();
    heldKeys.delete(event.code);
    queue({kind: 2, code: event.code, shift: event.shiftKey, alt: event.altKey});
  }, true);
  // A key held while the window loses the keys never sends its release: the program is told of it
  // there, so that it does not go on as held, and its next press counts.
  function releaseKeys() {
    heldKeys.forEach(function(value, code) {
      if (typeof value === 'function') {
        value();
      } else {
        queue({kind: 2, code: code, shift: false, alt: false});
      }
    });
    heldKeys.clear();
  }
  window.addEventListener('blur', releaseKeys);

  // The on-screen keys of a touch screen: a touch presses its key and holds it until the finger
  // leaves, each finger on its own, so that two players press at once. A held key repeats at the
  // PC keyboard's rate (500 ms, then about 11 a second), as a held key of the keyboard does.
  var REPEAT_DELAY_MS = 500, REPEAT_PERIOD_MS = 92;
  var touchScreen = navigator.maxTouchPoints > 0 || (window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
  document.querySelectorAll('.pad').forEach(function(pad) {
    pad.hidden = !touchScreen;
    pad.addEventListener('contextmenu', function(event) { event.preventDefault(); });
  });
  if (touchScreen) requestAnimationFrame(fitDisplay);
  document.querySelectorAll('.pad [data-key]').forEach(function(element) {
    var code = element.dataset.key;
    var pointers = 0, repeat = null;
    function release() {
      element.classList.remove('held');
      clearTimeout(repeat);
      clearInterval(repeat);
      repeat = null;
      if (heldKeys.delete(code)) queue({kind: 2, code: code, shift: false, alt: false});
    }
    element.addEventListener('pointerdown', function(event) {
      event.preventDefault();
      element.setPointerCapture(event.pointerId);
      ++pointers;
      if (pointers > 1) return;
      element.classList.add('held');
      heldKeys.set(code, release);
      queue({kind: 1, code: code, repeat: false, shift: false, alt: false, text: ''});
      startSound();
      repeat = setTimeout(function() {
        repeat = setInterval(function() {
          queue({kind: 1, code: code, repeat: true, shift: false, alt: false, text: ''});
        }, REPEAT_PERIOD_MS);
      }, REPEAT_DELAY_MS);
    });
    function up(event) {
      if (pointers === 0) return;
      event.preventDefault();
      if (--pointers === 0) release();
    }
    element.addEventListener('pointerup', up);
    element.addEventListener('pointercancel', up);
    // A capture lost otherwise (the pad hidden, say) lets the key go too.
    element.addEventListener('lostpointercapture', function(event) { up(event); });
  });

  // The mouse on the picture, in its own pixels.
  var BUTTON_BITS = [1, 0, 2];
  var held = 0;
  function pointer(event) {
    var box = display.getBoundingClientRect();
    var x = Math.floor((event.clientX - box.left) * WIDTH / box.width);
    var y = Math.floor((event.clientY - box.top) * HEIGHT / box.height);
    return {x: Math.max(0, Math.min(WIDTH - 1, x)), y: Math.max(0, Math.min(HEIGHT - 1, y))};
  }
  display.addEventListener('mousemove', function(event) {
    var at = pointer(event);
    queue({kind: 3, x: at.x, y: at.y});
  });
  function button(event, down) {
    var bit = BUTTON_BITS[event.button] || 0;
    if (bit === 0) return;
    event.preventDefault();
    startSound();
    held = down ? held | bit : held & ~bit;
    var at = pointer(event);
    queue({kind: 4, x: at.x, y: at.y, buttons: held});
  }
  display.addEventListener('mousedown', function(event) { button(event, true); });
  window.addEventListener('mouseup', function(event) { if (held !== 0) button(event, false); });
  display.addEventListener('contextmenu', function(event) { event.preventDefault(); });

  // The files in the browser's storage: each can be downloaded, and the data files replaced by
  // one of the user's (the page then starts the program again on it).
  function download(name) {
    var bytes;
    try {
      bytes = Module.FS.readFile('/play/' + name);
    } catch (e) {
      say(name + ' does not exist yet.');
      return;
    }
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    link.download = name;
    link.click();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 0);
  }
  // Starts the program again, at the address given (the page's own without one), once everything it
  // wrote is kept.
  function restart(address) {
    var wait = setInterval(function() {
      if (!Module.storage || (!Module.storage.running && !Module.storage.again)) {
        clearInterval(wait);
        page.leaving = true;
        if (address === undefined) {
          location.reload();
        } else {
          location.assign(address);
        }
      }
    }, 50);
  }
  // Stores the user's file as name, then starts the program again, at the address given (the
  // page's own without one). The program's own readers say first whether they would take it
  // (readerVerdict); a stored file is replaced only when the user says so, and kept as NAME.old.
  function upload(name, file, address) {
    // The storage is read and the program's readers are there once it runs.
    if (!Module.saveFiles || !Module.calledRun) {
      say('The files are not open yet: ' + name + ' was not uploaded.');
      return;
    }
    // Nothing larger than the reader would read is held in memory.
    if (file.size > Module._page_upload_limit(cString(name))) {
      say(file.name + ': too large (' + file.size + ' bytes); nothing was replaced.');
      return;
    }
    file.arrayBuffer().then(function(buffer) {
      var bytes = new Uint8Array(buffer);
      var verdict = readerVerdict(name, bytes);
      if (verdict.fault) {
        say(file.name + ': ' + verdict.fault + '; nothing was replaced.');
        return;
      }
      // The recording to play back is the page's copy of the user's file, not one of his own.
      var stored = name === REPLAY_FILE ? null : storedBytes(name);
      if (stored !== null) {
        var before = readerVerdict(name, stored).contents || stored.length + ' bytes';
        if (!window.confirm('Replace the stored ' + name + ' (' + before + ') with ' + file.name + ' (' + verdict.contents +
                            ')? The stored one is kept as ' + name + '.old.')) {
          say(name + ' was not replaced.');
          return;
        }
        Module.FS.writeFile('/play/' + name + '.old', stored);
      }
      Module.FS.writeFile('/play/' + name, bytes);
      Module.saveFiles();
      restart(address);
    });
  }
  function storedBytes(name) {
    try {
      return Module.FS.readFile('/play/' + name);
    } catch (e) {
      return null;
    }
  }
  // What the program's readers make of bytes given as the file name (game/upload_check.h): why they
  // would not take it, or what it holds.
  var cStrings = {};
  function cString(text) {
    if (!cStrings[text]) {
      var size = Module.lengthBytesUTF8(text) + 1;
      cStrings[text] = Module._malloc(size);
      Module.stringToUTF8(text, cStrings[text], size);
    }
    return cStrings[text];
  }
  function readerVerdict(name, bytes) {
    var copy = Module._malloc(Math.max(1, bytes.length));
    Module.HEAPU8.set(bytes, copy);
    var fault = Module.UTF8ToString(Module._page_check_upload(cString(name), copy, bytes.length));
    var contents = fault ? '' : Module.UTF8ToString(Module._page_upload_contents(cString(name), copy, bytes.length));
    Module._free(copy);
    return {fault: fault, contents: contents};
  }
  function chooseFile(element, chosen) {
    var chooser = document.createElement('input');
    chooser.type = 'file';
    chooser.addEventListener('change', function() {
      if (chooser.files.length === 1) chosen(chooser.files[0]);
      chooser.value = '';
    });
    element.addEventListener('click', function() { element.blur(); chooser.click(); });
  }
  // A file the game sets aside (a ratings.dat it could not read) can be downloaded once it is there.
  var ifStored = Array.from(document.querySelectorAll('[data-if-stored]'));
  page.saved = function() {
    ifStored.forEach(function(element) {
      element.hidden = storedBytes(element.dataset.download) === null;
    });
  };
  page.saved();
  document.querySelectorAll('[data-download]').forEach(function(element) {
    element.addEventListener('click', function() { element.blur(); download(element.dataset.download); });
  });
  document.querySelectorAll('[data-upload]').forEach(function(element) {
    chooseFile(element, function(file) { upload(element.dataset.upload, file); });
  });
  // A recording (one of this page's, or of the desktop's game) is played back in the page.
  document.querySelectorAll('[data-replay]').forEach(function(element) {
    chooseFile(element, function(file) {
      upload(REPLAY_FILE, file, location.pathname + '?replay');
    });
  });
  // How to play, in the page's address as ?play=MODE and the mode's own fields: each mode gives
  // the program its arguments, as the command line would. Online play and watching add their
  // modes here (page.modes) and show their choice (the label with data-mode="online" or "watch").
  var WELLS = ['right', 'left', 'both'];
  var modes = {
    two: function() { return []; },
    computer: function(query) {
      var well = WELLS.indexOf(query.get('well')) >= 0 ? query.get('well') : 'right';
      var strength = /^[1-5]$/.test(query.get('strength') || '') ? query.get('strength') : '3';
      return ['--computer', well, '--strength', strength];
    },
  };
  page.modes = modes;
  page.refusals = {};
  function modeArguments(query) {
    var mode = query.get('play') || page.linkedMode || 'two';
    return Object.prototype.hasOwnProperty.call(modes, mode) ? modes[mode](query) : [];
  }
  var choice = document.getElementById('choice');
  function showDetails() {
    var mode = choice.elements.mode.value;
    choice.querySelectorAll('.detail').forEach(function(detail) {
      detail.hidden = detail.dataset.for !== mode;
    });
  }
  if (choice) {
    var query = new URLSearchParams(location.search);
    if (query.has('play')) {
      Array.from(choice.elements.mode).forEach(function(radio) {
        radio.checked = radio.value === query.get('play');
      });
      ['well', 'strength'].forEach(function(name) {
        if (query.has(name)) choice.elements[name].value = query.get(name);
      });
    }
    showDetails();
    choice.addEventListener('change', showDetails);
    choice.addEventListener('submit', function(event) {
      event.preventDefault();
      var asked = new URLSearchParams();
      var mode = choice.elements.mode.value || 'two';
      // A mode may refuse what its fields hold: its line, and the page stays at its choice.
      var refusal = page.refusals[mode] ? page.refusals[mode](choice) : '';
      if (refusal) {
        say(refusal);
        return;
      }
      asked.set('play', mode);
      choice.querySelectorAll('.detail[data-for="' + mode + '"] :is(select, input:checked, input[type=text])').forEach(function(field) {
        asked.set(field.name, field.value);
      });
      restart(location.pathname + '?' + asked.toString());
    });
  }

  // The options of pairfall.ini as switches: the page keeps them in the storage's pairfall.ini,
  // which the game reads as it starts, as on the desktop. Only the page's own lines of the file
  // change; every other line stays as it was.
  var INI_FILE = '/play/pairfall.ini', INI_SECTION = 'pairfall';
  var switches = Array.from(document.querySelectorAll('#switches input[type=checkbox]'));
  function iniLines() {
    try {
      return Module.FS.readFile(INI_FILE, {encoding: 'utf8'}).split('\n');
    } catch (e) {
      return [];
    }
  }
  // Calls each(line, index, name) on each "name = value" line of the game's section.
  function eachIniOption(lines, each) {
    var section = '';
    lines.forEach(function(line, index) {
      var text = line.replace(/[;#].*/, '').trim();
      var header = /^\[(.*)\]$/.exec(text);
      if (header) {
        section = header[1].trim();
        return;
      }
      var option = /^([^=]+)=(.*)$/.exec(text);
      if (section === INI_SECTION && option) each(option[2].trim(), index, option[1].trim());
    });
  }
  function readSwitches() {
    eachIniOption(iniLines(), function(value, index, name) {
      switches.forEach(function(box) {
        if (box.name === name) box.checked = value === 'on';
      });
    });
  }
  function writeSwitches() {
    var lines = iniLines();
    var written = {};
    eachIniOption(lines, function(value, index, name) {
      switches.forEach(function(box) {
        if (box.name === name) {
          lines[index] = name + ' = ' + (box.checked ? 'on' : 'off');
          written[name] = true;
        }
      });
    });
    var missing = switches.filter(function(box) { return !written[box.name]; }).map(function(box) {
      return box.name + ' = ' + (box.checked ? 'on' : 'off');
    });
    if (missing.length > 0) {
      var header = lines.findIndex(function(line) { return line.trim() === '[' + INI_SECTION + ']'; });
      if (header < 0) {
        lines = ['[' + INI_SECTION + ']'].concat(missing, [''], lines);
      } else {
        Array.prototype.splice.apply(lines, [header + 1, 0].concat(missing));
      }
    }
    Module.FS.writeFile(INI_FILE, lines.join('\n'));
    Module.saveFiles();
    say('The options count from the next Start.');
  }
  switches.forEach(function(box) {
    box.addEventListener('change', function() {
      if (Module.saveFiles) writeSwitches();
    });
  });

  document.getElementById('full-screen').addEventListener('click', function(event) {
    event.target.blur();
    fullScreen();
  });

  // Start-up: the bundled data files and the program's WebAssembly, then its script.
  window.Module = {
    page: page,
    print: function(line) { console.log(line); say(line); },
    // What the program says on its standard error is its one line on what went wrong.
    printErr: function(line) { console.warn(line); say(line); },
    onAbort: function(what) { fail('The page stopped: ' + what); },
    onRuntimeInitialized: function() {
      say(audio === null ? SOUND_HINT : '');
      readSwitches();
      // A recording fetched from its link is played as one the user gave.
      if (page.replayBytes) Module.FS.writeFile('/play/' + REPLAY_FILE, page.replayBytes);
      // Started by the choice of how to play: the keys go to the game.
      if (new URLSearchParams(location.search).has('play')) display.focus();
      // main(argc, argv), argv ending in NULL.
      var args = programArguments();
      var argv = Module._malloc(4 * (args.length + 1));
      args.forEach(function(arg, i) {
        var size = Module.lengthBytesUTF8(arg) + 1;
        var copy = Module._malloc(size);
        Module.stringToUTF8(arg, copy, size);
        Module.HEAPU32[(argv >> 2) + i] = copy;
      });
      Module.HEAPU32[(argv >> 2) + args.length] = 0;
      // When the program ran, for the measurements (bench/web_bench.js).
      page.startedAt = performance.now();
      Module.ccall('main', 'number', ['number', 'number'], [args.length, argv], {async: true}).then(function(exitStatus) {
        page.endedAt = performance.now();
        page.ended = true;
        page.inMatch(false);
        // A program that ended as it should starts again at its menu once its files are kept; one
        // that failed, or a replay, stays with what it said.
        if (!failed && exitStatus === 0 && !replaying() && !page.keepsEnd) {
          say(program + ' has ended; it starts again.');
          restart();
          return;
        }
        if (!failed && (status.textContent === '' || status.textContent === SOUND_HINT)) {
          say(program + ' has ended. Reload the page to start it again.');
        }
      }, function(error) {
        fail('The page stopped: ' + error);
      });
    },
  };
  // The page's address asks for the flags of a replay, and for no others: ?replay plays back the
  // recording the user gave (REPLAY_FILE in the storage), ?replay=ADDRESS the one at that address
  // of this same site, &speed=N at N times real time, &verify checks it as fast as it goes and
  // shows the verdict.
  function replaying() {
    return program === 'pairfall' && new URLSearchParams(location.search).has('replay');
  }
  // The address of the recording to fetch, '' for the one in the storage, null for one of
  // another site, which the page does not fetch.
  function replayLink() {
    var asked = new URLSearchParams(location.search).get('replay');
    if (!asked) return '';
    var address = new URL(asked, location.href);
    return address.origin === location.origin ? address.href : null;
  }
  if (replaying()) {
    var note = document.getElementById('replay-note');
    if (note) {
      var link = replayLink();
      note.hidden = false;
      note.firstChild.textContent = 'Replay of ' + (link ? decodeURIComponent(new URL(link).pathname.split('/').pop()) : 'your recording') + ': ';
    }
    document.body.classList.add('replay');
  }
  function programArguments() {
    var args = [program];
    var query = new URLSearchParams(location.search);
    if (program !== 'pairfall') return args;
    if (!query.has('replay')) return args.concat(modeArguments(query));
    args.push('--replay', REPLAY_FILE);
    var speed = query.get('speed');
    // The program checks the number; anything longer is no speed.
    if (speed !== null) args.push('--speed', speed.slice(0, 8));
    if (query.has('verify')) args.push('--verify');
    return args;
  }
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist();
  // The pages kept for a visit without a network, and installable (service-worker.js).
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('service-worker.js').catch(function(error) {
      console.warn('The page is not kept for offline play: ' + error);
    });
  }
  say('Loading ' + program + '…');
  // Everything the program needs is fetched before it starts, so that a file missing on the
  // server is named in the page's line.
  function fetchFile(url) {
    return fetch(url).then(function(response) {
      if (!response.ok) throw new Error(url + ' is missing on the server (HTTP ' + response.status + ')');
      return response.arrayBuffer();
    }, function() {
      throw new Error(url + ' could not be fetched');
    });
  }
  var fetches = files.map(function(name) {
    return fetchFile('data/' + name).then(function(buffer) {
      page.bundled.push({name: name, bytes: new Uint8Array(buffer)});
    });
  }).concat(fetchFile(program + '.wasm').then(function(buffer) {
    Module.wasmBinary = buffer;
  }));
  if (replaying()) {
    var link = replayLink();
    if (link === null) {
      fail('The page plays recordings of this site only: ' + new URLSearchParams(location.search).get('replay').slice(0, 200) + ' is not one.');
      return;
    }
    if (link) {
      // The program's reader bounds and checks it as it starts, as it does the user's.
      fetches.push(fetchFile(link).then(function(buffer) {
        page.replayBytes = new Uint8Array(buffer);
      }));
    }
  }
  Promise.all(fetches).then(function() {
    var script = document.createElement('script');
    script.src = program + '.js';
    script.onerror = function() { fail('The page cannot start: ' + program + '.js is missing on the server.'); };
    document.body.appendChild(script);
  }, function(error) {
    fail('The page cannot start: ' + error.message + '.');
  });
})();
