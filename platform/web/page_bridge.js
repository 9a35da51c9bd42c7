// The program's side of the page: the functions of page_bridge.h. The page itself (page.js) is
// Module.page: its input queue, its canvas and its sound.
mergeInto(LibraryManager.library, {
  page_peek_event: function() {
    var queue = Module['page'].events;
    return queue.length === 0 ? 0 : queue[0].kind;
  },

  page_take_event: function(out) {
    var event = Module['page'].events.shift();
    if (event === undefined) return 0;
    HEAP32[out >> 2] = event.kind;
    HEAP32[(out >> 2) + 1] = event.repeat ? 1 : 0;
    HEAP32[(out >> 2) + 2] = event.shift ? 1 : 0;
    HEAP32[(out >> 2) + 3] = event.x | 0;
    HEAP32[(out >> 2) + 4] = event.y | 0;
    HEAP32[(out >> 2) + 5] = event.buttons | 0;
    HEAP32[(out >> 2) + 6] = event.alt ? 1 : 0;
    stringToUTF8(event.code || '', out + 28, 32);
    stringToUTF8(event.text || '', out + 60, 8);
    return 1;
  },

  page_wait__deps: ['$Asyncify'],
  page_wait: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module['page'].sleep(ms, wakeUp);
    });
  },

  page_show_rows: function(rgba, firstRow, rows) {
    var ROW_BYTES = 640 * 4;
    Module['page'].show(HEAPU8.subarray(rgba + firstRow * ROW_BYTES, rgba + (firstRow + rows) * ROW_BYTES), firstRow, rows);
  },

  page_pointer_shown: function(shown) {
    Module['page'].pointerShown(!!shown);
  },

  page_speaker: function(divisor, enabled, aheadMs) {
    Module['page'].speaker(divisor, !!enabled, aheadMs);
  },

  page_in_match: function(inMatch) {
    Module['page'].inMatch(!!inMatch);
  },

  page_now_ms: function() {
    return Module['page'].now();
  },

  page_toggle_full_screen: function() {
    Module['page'].toggleFullScreen();
  },

  page_set_title: function(title) {
    document.title = UTF8ToString(title);
    if (Module['page'].titled) Module['page'].titled(document.title);
  },
});
