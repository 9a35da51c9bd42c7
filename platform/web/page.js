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
  // The largest file the page takes from the user: far above any real level or rating file.
  var MAX_UPLOAD_BYTES = 1 << 20;
  // A recording may be larger: its header with a rating file kept whole, then up to 2^21 records,
  // each at most 32 bytes (game/replay/recording_file.h). The program checks it again as it reads.
  var MAX_RECORDING_BYTES = 256 + (1 << 20) + 32 * (1 << 21);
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
  function fitDisplay() {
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
  new ResizeObserver(fitDisplay).observe(display);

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

  page.show = function(rgba) {
    picture.data.set(rgba);
    context.putImageData(picture, 0, 0);
    drawDisplay();
    ++page.frames;
    page.shownAt = performance.now();
  };
  page.pointerShown = function(shown) {
    display.style.cursor = shown ? 'none' : '';
  };

  // The speaker: a square wave whose pitch and gate follow the program's timer and port 61h.
  // Browsers start sound only after the user's first key or click. The program runs up to a tick
  // ahead of real time, so that each change is sounded when real time gets to it.
  var TIMER_CLOCK_HZ = 1193182, VOLUME = 0.15, AUDIBLE_HZ = 20000;
  var audio = null, oscillator = null, gain = null;
  var speaker = {divisor: 0, enabled: false, aheadMs: 0};
  function sound() {
    if (audio === null) return;
    var hz = TIMER_CLOCK_HZ / (speaker.divisor || 65536);
    var now = audio.currentTime + speaker.aheadMs / 1000;
    oscillator.frequency.setValueAtTime(Math.min(hz, AUDIBLE_HZ), now);
    gain.gain.setValueAtTime(speaker.enabled && hz < AUDIBLE_HZ ? VOLUME : 0, now);
  }
  var SOUND_HINT = 'The sound starts with your first key or click.';
  function startSound() {
    if (audio !== null) {
      if (audio.state === 'suspended') audio.resume();
      return;
    }
    if (status.textContent === SOUND_HINT) say('');
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context();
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
  window.addEventListener('keydown', function(event) {
    event.preventDefault();
    queue({kind: 1, code: event.code, repeat: event.repeat, shift: event.shiftKey, alt: event.altKey, text: typed(event)});
    // After the program has had the key: the first start of the sound takes a while.
    startSound();
  }, true);
  window.addEventListener('keyup', function(event) {
    event.preventDefault();
    queue({kind: 2, code: event.code, shift: event.shiftKey, alt: event.altKey});
  }, true);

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
  // Stores the user's file as name, then starts the program again, at the address given (the
  // page's own without one).
  function upload(name, file, limit, address) {
    if (!Module.saveFiles) {
      say('The files are not open yet: ' + name + ' was not uploaded.');
      return;
    }
    if (file.size > limit) {
      say(file.name + ' is too large to be a ' + name + ' (' + file.size + ' bytes).');
      return;
    }
    file.arrayBuffer().then(function(buffer) {
      Module.FS.writeFile('/play/' + name, new Uint8Array(buffer));
      Module.saveFiles();
      var wait = setInterval(function() {
        if (!Module.storage.running && !Module.storage.again) {
          clearInterval(wait);
          if (address === undefined) {
            location.reload();
          } else {
            location.assign(address);
          }
        }
      }, 50);
    });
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
  document.querySelectorAll('[data-download]').forEach(function(element) {
    element.addEventListener('click', function() { element.blur(); download(element.dataset.download); });
  });
  document.querySelectorAll('[data-upload]').forEach(function(element) {
    chooseFile(element, function(file) { upload(element.dataset.upload, file, MAX_UPLOAD_BYTES); });
  });
  // A recording (one of this page's, or of the desktop's game) is played back in the page.
  document.querySelectorAll('[data-replay]').forEach(function(element) {
    chooseFile(element, function(file) {
      upload(REPLAY_FILE, file, MAX_RECORDING_BYTES, location.pathname + '?replay');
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
      Module.ccall('main', 'number', ['number', 'number'], [args.length, argv], {async: true}).then(function() {
        if (!failed && (status.textContent === '' || status.textContent === SOUND_HINT)) {
          say(program + ' has ended. Reload the page to start it again.');
        }
        page.endedAt = performance.now();
        page.ended = true;
      }, function(error) {
        fail('The page stopped: ' + error);
      });
    },
  };
  // The page's address asks for the flags of a replay, and for no others: ?replay plays back the
  // recording the user gave (REPLAY_FILE in the storage), &speed=N at N times real time, &verify
  // checks it as fast as it goes and shows the verdict.
  function programArguments() {
    var args = [program];
    var query = new URLSearchParams(location.search);
    if (program !== 'pairfall' || !query.has('replay')) return args;
    args.push('--replay', REPLAY_FILE);
    var speed = query.get('speed');
    // The program checks the number; anything longer is no speed.
    if (speed !== null) args.push('--speed', speed.slice(0, 8));
    if (query.has('verify')) args.push('--verify');
    return args;
  }
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist();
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
  Promise.all(files.map(function(name) {
    return fetchFile('data/' + name).then(function(buffer) {
      page.bundled.push({name: name, bytes: new Uint8Array(buffer)});
    });
  }).concat(fetchFile(program + '.wasm').then(function(buffer) {
    Module.wasmBinary = buffer;
  }))).then(function() {
    var script = document.createElement('script');
    script.src = program + '.js';
    script.onerror = function() { fail('The page cannot start: ' + program + '.js is missing on the server.'); };
    document.body.appendChild(script);
  }, function(error) {
    fail('The page cannot start: ' + error.message + '.');
  });
})();
