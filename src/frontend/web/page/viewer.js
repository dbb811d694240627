// The page's half of the viewer: it draws the emulated PC's screen on a canvas with its text over it
// (for the mouse to select, for assistive technology to read), turns the browser's keys into calls
// on the engine, wakes the engine when something happens, and hands files to the reader. The
// document's whole text is in the page too, for the browser's find, which brings the viewer to the
// line it finds; the page's address follows the view. The engine (the viewer core on the emulated
// PC, compiled to WebAssembly) calls the functions of `page`; while it waits for a key or a tick the
// browser has its event loop.
(function () {
  'use strict';

  const cellWidth = 9;   // the VGA's text mode: 8 pixels of glyph and a ninth column
  const cellHeight = 16;
  const cursorLines = [13, 14];
  const underlineLine = 14;
  // The address follows the view at most this often, as the browser wants of replaceState.
  const addressMilliseconds = 500;

  const data = JSON.parse(document.getElementById('document-data').textContent);
  const columns = data.columns;  // the viewer's screen, as the page's writer gives it
  const rows = data.rows;
  const windowRows = rows - 2;  // rows 1 to 23: the header bar above, the footer below
  const footerRow = rows - 1;
  const canvas = document.getElementById('screen');
  const screenBox = document.getElementById('screen-box');
  const overlay = document.getElementById('overlay');
  const textLayer = document.getElementById('text-layer');
  const cursorElement = document.getElementById('cursor');
  const spokenWindow = document.getElementById('spoken-window');
  const spokenStatus = document.getElementById('spoken-status');
  const hint = document.getElementById('turn-hint');
  let overlayScale = 1;
  const context = canvas.getContext('2d', { alpha: false });
  // Cells are drawn into one picture of the screen, and only the rectangle that changed goes to the
  // canvas: one putImageData a screen instead of one a cell.
  const picture = context.createImageData(canvas.width, canvas.height);
  let dirty = null;
  const font = bytesOf(data.font);
  // The code page's glyphs as Unicode, by byte: how the text of a cell reads.
  const glyphs = Array.from(data.glyphs);

  let engine = null;
  let colours = null;       // per attribute: text colour, background, underline (0xRRGGBB words)
  let imageAddress = 0;
  let imageSize = 0;
  const shown = new Uint8Array(columns * rows * 2);
  let shownValid = false;
  // Found text, marked over the screen until the next key: the cells to draw in reverse video, the
  // cells drawn so, and a notice shown in place of the prompt row (null for none).
  const marked = new Uint8Array(columns * rows);
  const drawnMarked = new Uint8Array(columns * rows);
  let notice = null;
  let markShown = false;
  let cursor = { row: -1, column: -1, colour: -1 };
  let textLayerShown = true;
  const textRows = [];
  for (let row = 0; row < rows; ++row) textRows.push(textLayer.appendChild(document.createElement('div')));
  let wake = null;
  let waitingForKey = false;  // the engine waits with no deadline: for the reader
  let running = false;

  function bytesOf(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let index = 0; index < text.length; ++index) bytes[index] = text.charCodeAt(index);
    return bytes;
  }

  async function gunzip(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // ---- Drawing.

  // A glyph row's ninth pixel: the line-drawing characters C0h to DFh continue their eighth, so
  // that their lines join; every other character leaves it blank.
  function ninthPixel(character, bits) {
    return character >= 0xC0 && character <= 0xDF ? bits & 1 : 0;
  }

  function drawCell(index) {
    const character = shown[index * 2];
    const attribute = shown[index * 2 + 1];
    const reversed = drawnMarked[index];
    const foreground = colours[attribute * 3 + (reversed ? 1 : 0)];
    const background = colours[attribute * 3 + (reversed ? 0 : 1)];
    const underline = colours[attribute * 3 + 2];
    const left = (index % columns) * cellWidth;
    const top = Math.floor(index / columns) * cellHeight;
    const pixels = picture.data;
    for (let y = 0; y < cellHeight; ++y) {
      const bits = font[character * cellHeight + y];
      let lit = (bits << 1) | ninthPixel(character, bits);
      if (underline && y === underlineLine) lit = 0x1FF;
      let at = ((top + y) * canvas.width + left) * 4;
      for (let x = 0; x < cellWidth; ++x, at += 4) {
        const colour = (lit >> (cellWidth - 1 - x)) & 1 ? foreground : background;
        pixels[at] = colour >> 16;
        pixels[at + 1] = (colour >> 8) & 0xFF;
        pixels[at + 2] = colour & 0xFF;
        pixels[at + 3] = 0xFF;
      }
    }
    if (!dirty) dirty = { left: left, top: top, right: left + cellWidth, bottom: top + cellHeight };
    dirty.left = Math.min(dirty.left, left);
    dirty.top = Math.min(dirty.top, top);
    dirty.right = Math.max(dirty.right, left + cellWidth);
    dirty.bottom = Math.max(dirty.bottom, top + cellHeight);
  }

  function flush() {
    if (!dirty) return;
    context.putImageData(picture, 0, 0, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top);
    dirty = null;
  }

  function cursorIndex() {
    const onScreen = cursor.row >= 0 && cursor.row < rows && cursor.column >= 0 && cursor.column < columns;
    return onScreen ? cursor.row * columns + cursor.column : -1;
  }

  // The screen with the notice over the prompt row: the notice left-aligned, blanks after it, all in
  // the attribute of the row's first cell.
  function withNotice(cells) {
    const screen = cells.slice();
    const start = footerRow * columns * 2;
    const attribute = screen[start + 1];
    for (let column = 0; column < columns; ++column) {
      screen[start + column * 2] = column < notice.length ? notice.charCodeAt(column) : 0x20;
      screen[start + column * 2 + 1] = attribute;
    }
    return screen;
  }

  // Draws the cells that differ from what is shown, the found text's mark included, and the cursor
  // where the BIOS put it; the rows whose characters changed get their new text.
  function present(cellsAddress, cursorRow, cursorColumn) {
    let cells = engine.HEAPU8.subarray(cellsAddress, cellsAddress + shown.length);
    if (notice !== null) cells = withNotice(cells);
    const changedRows = [];
    for (let row = 0; row < rows; ++row) {
      let rowChanged = false;
      for (let index = row * columns; index < (row + 1) * columns; ++index) {
        const characterChanged = !shownValid || cells[index * 2] !== shown[index * 2];
        const changed = characterChanged || cells[index * 2 + 1] !== shown[index * 2 + 1] ||
            marked[index] !== drawnMarked[index];
        if (!changed) continue;
        shown[index * 2] = cells[index * 2];
        shown[index * 2 + 1] = cells[index * 2 + 1];
        drawnMarked[index] = marked[index];
        drawCell(index);
        if (characterChanged) rowChanged = true;
      }
      if (rowChanged) changedRows.push(row);
    }
    flush();
    shownValid = true;
    placeCursor(cursorRow, cursorColumn);
    if (changedRows.length) showText(changedRows);
    if (!page.firstScreenAt) page.firstScreenAt = performance.now();
    followView();
  }

  // The cursor is an element over the canvas that blinks by a CSS animation, so that a page that
  // waits for the reader runs no timer.
  function placeCursor(row, column) {
    const moved = row !== cursor.row || column !== cursor.column;
    cursor.row = row;
    cursor.column = column;
    const index = cursorIndex();
    cursorElement.hidden = index < 0;
    if (index < 0) return;
    const colour = cursorColour();
    if (!moved && colour === cursor.colour) return;
    cursor.colour = colour;
    cursorElement.style.left = column * cellWidth + 'px';
    cursorElement.style.top = row * cellHeight + cursorLines[0] + 'px';
    cursorElement.style.height = cursorLines.length + 'px';
    cursorElement.style.background = '#' + cursor.colour.toString(16).padStart(6, '0');
    // A cursor that moves shows at once, as the PC's does.
    if (moved) blinkAgain();
  }

  // The blink starts again lit, for its few seconds: a blink under way is rewound, one that has
  // ended is replaced by a new one.
  function blinkAgain() {
    const blinking = cursorElement.getAnimations();
    if (blinking.length) for (const animation of blinking) animation.currentTime = 0;
    else cursorElement.classList.toggle('blinking-again');
  }

  // The cursor takes the text colour of the cell it is in.
  function cursorColour() {
    return colours[shown[cursorIndex() * 2 + 1] * 3];
  }

  // ---- The screen as text.

  function rowText(row) {
    let text = '';
    for (let column = 0; column < columns; ++column) text += glyphs[shown[(row * columns + column) * 2]];
    return text.replace(/[ \u00A0]+$/, '');
  }

  function windowText() {
    const lines = [];
    for (let row = 1; row <= windowRows; ++row) lines.push(rowText(row));
    return lines.join('\n');
  }

  // The rows that changed get their new text: in the text layer (a selection in the other rows
  // stays), and in the live regions that assistive technology reads out.
  function showText(changedRows) {
    if (textLayerShown)
      for (const row of changedRows) textRows[row].textContent = rowText(row);
    if (changedRows.some(function (row) { return row >= 1 && row <= windowRows; }))
      spokenWindow.textContent = windowText();
    if (changedRows.includes(footerRow)) spokenStatus.textContent = rowText(footerRow);
  }

  function setTextLayer(shownNow) {
    textLayerShown = shownNow;
    textLayer.hidden = !shownNow;
    for (let row = 0; row < rows; ++row) textRows[row].textContent = shownNow && shownValid ? rowText(row) : '';
  }

  // The text layer's rows take the canvas's cells: each row's 80 characters are stretched to the
  // 720 pixels of the row, whatever the width of the browser's monospace font.
  function fitTextLayer() {
    const probe = document.createElement('div');
    probe.textContent = 'M'.repeat(columns);
    probe.style.display = 'inline-block';
    textLayer.appendChild(probe);
    const width = probe.offsetWidth;  // as laid out, before any transform
    probe.remove();
    if (width > 0) textLayer.style.transform = 'scaleX(' + columns * cellWidth / width + ')';
  }

  // The largest whole number of device pixels per PC pixel that fits the window, placed on whole
  // device pixels.
  function fitToWindow() {
    const ratio = window.devicePixelRatio || 1;
    const reserved = document.getElementById('touch-keys').offsetHeight + hint.offsetHeight + 16;
    const height = window.innerHeight - reserved;
    const fit = Math.min(window.innerWidth * ratio / canvas.width, height * ratio / canvas.height);
    // Narrower than the screen (a phone), the screen takes the whole width, for the reader to zoom
    // into; otherwise whole device pixels keep the glyphs sharp.
    const scale = fit >= 1 && window.innerWidth >= canvas.width ? Math.floor(fit) : fit;
    const width = canvas.width * scale / ratio;
    const tall = canvas.height * scale / ratio;
    const wholePixels = function (length) { return Math.max(0, Math.floor(length * ratio / 2)) / ratio + 'px'; };
    screenBox.style.width = width + 'px';
    screenBox.style.height = tall + 'px';
    screenBox.style.marginLeft = wholePixels(window.innerWidth - width);
    screenBox.style.marginTop = wholePixels(height - tall);
    overlayScale = width / canvas.width;
    overlay.style.transform = 'scale(' + overlayScale + ')';
    fitTextLayer();
  }

  // ---- What the engine asks of the page.

  // What a search found, marked from the next present until the reader's next key.
  function markSearchOutcome(cells, shownNotice) {
    marked.fill(0);
    for (const cell of cells) if (cell < marked.length) marked[cell] = 1;
    notice = shownNotice ? shownNotice : null;
    markShown = cells.length > 0 || notice !== null;
  }

  // A key goes to the viewer: the mark goes, drawn away when the viewer next shows its screen.
  function clearMark() {
    if (!markShown) return;
    marked.fill(0);
    notice = null;
    markShown = false;
  }

  const page = {
    firstScreenAt: 0,
    present: present,
    markSearchOutcome: markSearchOutcome,
    waitForEvent: function (milliseconds) {
      return new Promise(function (resolve) {
        let timer = 0;
        waitingForKey = milliseconds < 0;
        wake = function () {
          wake = null;
          waitingForKey = false;
          clearTimeout(timer);
          resolve();
        };
        if (milliseconds >= 0) timer = setTimeout(wake, milliseconds);
      });
    },
    offerDownload: function (name, bytes) {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    },
    printText: function (text) {
      document.getElementById('printout').textContent = text;
      window.print();
    },
  };

  function wakeEngine() {
    if (wake) wake();
  }

  // ---- The view and the page's address.

  function topLine() {
    return engine && running ? engine._lecternTopLine() : -1;
  }

  // The viewer waits for a command key: nothing it is given goes into a prompt or a scroll.
  function waitsForCommand() {
    return running && waitingForKey && engine._lecternWaitsForCommandKey() !== 0;
  }

  // Brings the viewer to a document line (from 0) through its own go to line, as the reader would.
  function goToLine(line) {
    if (!waitsForCommand()) return;
    sendKey('KeyN', 'n', 0);
    paste(String(line + 1));
    sendKey('Enter', 'Enter', 0);
  }

  // A line found in the document's text: the viewer goes to it unless the window shows it already.
  function showLine(line) {
    const top = topLine();
    if (top >= 0 && (line < top || line >= top + windowRows)) goToLine(line);
  }

  // Finds a text through the viewer's own search, from where the view is.
  function findText(text) {
    if (!text || !waitsForCommand()) return;
    sendKey('KeyF', 'f', 0);
    paste(text);
    sendKey('Enter', 'Enter', 0);
  }

  // The address names the top line once the view has moved, and is rewritten at most every
  // addressMilliseconds, the last move always included.
  let addressLine = 0;
  let addressWrittenAt = -Infinity;
  let addressTimer = 0;
  function followView() {
    const top = topLine();
    if (top < 0 || top === addressLine || addressTimer) return;
    const writeAddress = function () {
      addressTimer = 0;
      const now = topLine();
      if (now < 0 || now === addressLine) return;
      addressLine = now;
      addressWrittenAt = performance.now();
      history.replaceState(history.state, '', '#line=' + (now + 1));
    };
    const wait = addressWrittenAt + addressMilliseconds - performance.now();
    if (wait <= 0) writeAddress();
    else addressTimer = setTimeout(writeAddress, wait);
  }

  // "#line=120" opens at line 120, "#find=word" at the first match of the word.
  // Line numbers past the go to line field's four digits cannot be asked for.
  function openAddress() {
    let hash = location.hash.slice(1);
    try {
      hash = decodeURIComponent(hash);
    } catch (error) {
      return;  // not an address this page wrote
    }
    const line = /^line=(\d{1,4})$/.exec(hash);
    if (line && Number(line[1]) > 1) goToLine(Number(line[1]) - 1);
    const find = /^find=(.+)$/.exec(hash);
    if (find) findText(find[1].slice(0, 63));
  }

  // ---- The browser's find.

  // The document's text, as the page carries it for a browser without JavaScript, is put where the
  // browser's find searches it; a match found there brings the viewer to its line. window.find()
  // selects the match; the find bar scrolls the element to it (one line of text every
  // findableLineHeight pixels).
  const findableLineHeight = 20;
  let findable = null;
  function makeFindable() {
    const copy = document.querySelector('noscript');
    if (!copy) return;
    const parsed = new DOMParser().parseFromString(copy.textContent, 'text/html');
    const text = parsed.getElementById('document-text');
    if (!text) return;
    findable = document.createElement('pre');
    findable.id = 'findable';
    findable.setAttribute('aria-hidden', 'true');
    findable.textContent = text.textContent;
    document.body.appendChild(findable);
    findable.addEventListener('scroll', function () {
      showLine(Math.floor((findable.scrollTop + findable.clientHeight / 2) / findableLineHeight));
    });
    document.addEventListener('selectionchange', function () {
      const selection = document.getSelection();
      if (!selection.rangeCount || selection.anchorNode !== findable.firstChild) return;
      const before = findable.firstChild.data.slice(0, selection.anchorOffset);
      let line = 0;
      for (let at = before.indexOf('\n'); at >= 0; at = before.indexOf('\n', at + 1)) ++line;
      showLine(line);
    });
  }

  // ---- Keys, pastes and touches.

  function withString(text, use) {
    const size = engine.lengthBytesUTF8(text) + 1;
    const address = engine._malloc(size);
    engine.stringToUTF8(text, address, size);
    try {
      return use(address);
    } finally {
      engine._free(address);
    }
  }

  function sendKey(code, key, modifiers) {
    if (!running) return false;
    const taken = withString(code, function (codeAddress) {
      return withString(key, function (keyAddress) {
        return engine._lecternKeyDown(codeAddress, keyAddress, modifiers);
      });
    });
    if (taken) {
      clearMark();
      blinkAgain();
    }
    wakeEngine();
    return taken !== 0;
  }

  function modifiersOf(event) {
    return (event.shiftKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.ctrlKey ? 4 : 0);
  }

  document.addEventListener('keydown', function (event) {
    // Paste, copy, find and the system's own shortcuts stay the browser's.
    if (event.metaKey || (event.ctrlKey && /^[vVcCfFgG]$/.test(event.key))) return;
    // In the touch keyboard's field, characters arrive as its input.
    if (event.target === typing && (event.key.length === 1 || event.key === 'Unidentified')) return;
    if (sendKey(event.code, event.key, modifiersOf(event))) event.preventDefault();
  });

  document.addEventListener('paste', function (event) {
    event.preventDefault();
    // More than a prompt can ever hold is of no use to it.
    paste((event.clipboardData || window.clipboardData).getData('text').slice(0, 4096));
  });

  function paste(text) {
    if (!running) return;
    if (text) {
      clearMark();
      blinkAgain();
    }
    withString(text, function (address) { engine._lecternPaste(address); });
    wakeEngine();
  }

  for (const button of document.querySelectorAll('#touch-keys button[data-code]')) {
    button.addEventListener('click', function () {
      sendKey(button.dataset.code, button.dataset.key, 0);
      canvas.focus();
    });
  }

  // A touch screen's keyboard types into a hidden field, whose input goes to the viewer as it comes.
  const typing = document.getElementById('typing');
  document.getElementById('keyboard').addEventListener('click', function () { typing.focus(); });
  typing.addEventListener('beforeinput', function (event) {
    event.preventDefault();
    if (event.inputType === 'insertText' && event.data) paste(event.data);
    else if (event.inputType === 'deleteContentBackward') sendKey('Backspace', 'Backspace', 0);
    else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') sendKey('Enter', 'Enter', 0);
  });

  // A swipe scrolls as the cursor keys do: a line or a column for every cell it crosses. Two fingers
  // are the browser's, to zoom.
  let touchStart = null;
  screenBox.addEventListener('touchstart', function (event) {
    if (event.touches.length !== 1) { touchStart = null; return; }
    const touch = event.touches[0];
    touchStart = { x: touch.clientX, y: touch.clientY };
  }, { passive: true });
  screenBox.addEventListener('touchmove', function (event) {
    if (!touchStart || event.touches.length !== 1) return;
    event.preventDefault();
    const touch = event.touches[0];
    const scale = canvas.getBoundingClientRect().width / canvas.width;
    const stepX = cellWidth * scale;
    const stepY = cellHeight * scale;
    while (touch.clientY - touchStart.y >= stepY) { sendKey('ArrowUp', 'ArrowUp', 0); touchStart.y += stepY; }
    while (touchStart.y - touch.clientY >= stepY) { sendKey('ArrowDown', 'ArrowDown', 0); touchStart.y -= stepY; }
    while (touch.clientX - touchStart.x >= stepX) { sendKey('ArrowLeft', 'ArrowLeft', 0); touchStart.x += stepX; }
    while (touchStart.x - touch.clientX >= stepX) { sendKey('ArrowRight', 'ArrowRight', 0); touchStart.x -= stepX; }
  }, { passive: false });
  screenBox.addEventListener('touchend', function () { touchStart = null; });

  // ---- Runs.

  async function run(onFirstWait) {
    document.getElementById('ended').hidden = true;
    running = true;
    canvas.focus();
    let fault = 0;
    try {
      if (onFirstWait) whenFirstWaiting(onFirstWait);
      fault = await engine.ccall('lecternRun', 'number', ['number', 'number', 'number'],
                                 [imageAddress, imageSize, data.monochrome ? 1 : 0], { async: true });
    } finally {
      running = false;
    }
    if (fault) {
      showFailure('The viewer stopped: ' + engine.UTF8ToString(engine._lecternFault()));
      return;
    }
    // The screen stays as DOS leaves it.
    document.getElementById('ended').hidden = false;
    document.getElementById('start-again').focus();
  }

  function showFailure(text) {
    const failed = document.getElementById('failed');
    failed.textContent = text;
    failed.hidden = false;
  }

  // A trap in the engine ends its run with an exception rather than a fault it reports.
  function runShowingFaults(onFirstWait) {
    run(onFirstWait).catch(function (error) { showFailure('The viewer stopped: ' + error); });
  }

  // Calls `then` once the viewer first waits for the reader, after the engine has given the page
  // its event loop.
  function whenFirstWaiting(then) {
    const waitForEvent = page.waitForEvent;
    page.waitForEvent = function (milliseconds) {
      const waiting = waitForEvent(milliseconds);
      if (milliseconds < 0) {
        page.waitForEvent = waitForEvent;
        setTimeout(then, 0);
      }
      return waiting;
    };
  }

  async function start() {
    if (typeof DecompressionStream === 'undefined') {
      showFailure('This browser is too old to show the document: it cannot unpack the viewer (DecompressionStream).');
      return;
    }
    const wasmBinary = await gunzip(bytesOf(data.engine));
    engine = await createLecternEngine({ wasmBinary: wasmBinary, page: page });
    colours = engine.HEAPU32.subarray(engine._lecternCellColours() >> 2, (engine._lecternCellColours() >> 2) + 256 * 3);
    const image = bytesOf(data.image);
    imageSize = image.length;
    imageAddress = engine._malloc(imageSize);
    engine.HEAPU8.set(image, imageAddress);
    // The document's text goes where the browser's find looks once the first screen is up: a long
    // document takes a moment to lay out.
    runShowingFaults(function () {
      makeFindable();
      openAddress();
    });
  }

  document.getElementById('start-again').addEventListener('click', function () { runShowingFaults(); });
  window.addEventListener('resize', fitToWindow);
  // The row of keys comes and goes with a touch screen, and takes room from the screen.
  window.matchMedia('(pointer: coarse)').addEventListener('change', fitToWindow);
  document.getElementById('viewer').hidden = false;
  fitToWindow();
  // For the page's tests and for anyone who wants to look: the screen as the page shows it.
  window.lecternPage = {
    page: page,
    running: function () { return running; },
    // The viewer has done all the keys asked of it and waits for the next.
    idle: function () { return running && waitingForKey; },
    cells: function () { return Array.from(shown); },
    // The cells drawn in reverse video as found text, by index.
    markedCells: function () {
      const cells = [];
      for (let index = 0; index < drawnMarked.length; ++index) if (drawnMarked[index]) cells.push(index);
      return cells;
    },
    topLine: topLine,
    // The text layer off and on, to measure what it costs.
    showTextLayer: setTextLayer,
  };
  start().catch(function (error) { showFailure('The viewer could not start: ' + error); });
})();
