// The page's half of the viewer: it draws the emulated PC's screen on a canvas, turns the browser's
// keys into calls on the engine, wakes the engine when something happens, and hands files to the
// reader. The engine (the viewer core on the emulated PC, compiled to WebAssembly) calls the
// functions of `page`; while it waits for a key or a tick the browser has its event loop.
(function () {
  'use strict';

  const cellWidth = 9;   // the VGA's text mode: 8 pixels of glyph and a ninth column
  const cellHeight = 16;
  const cursorLines = [13, 14];
  const underlineLine = 14;
  const blinkMilliseconds = 229;  // 16 frames at 70 Hz

  const data = JSON.parse(document.getElementById('document-data').textContent);
  const columns = data.columns;  // the viewer's screen, as the page's writer gives it
  const rows = data.rows;
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  // Cells are drawn into one picture of the screen, and only the rectangle that changed goes to the
  // canvas: one putImageData a screen instead of one a cell.
  const picture = context.createImageData(canvas.width, canvas.height);
  let dirty = null;
  const font = bytesOf(data.font);

  let engine = null;
  let colours = null;       // per attribute: text colour, background, underline (0xRRGGBB words)
  let imageAddress = 0;
  let imageSize = 0;
  const shown = new Uint8Array(columns * rows * 2);
  let shownValid = false;
  let cursor = { row: -1, column: -1, visible: false };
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

  function drawCell(index, withCursor) {
    const character = shown[index * 2];
    const attribute = shown[index * 2 + 1];
    const foreground = colours[attribute * 3];
    const background = colours[attribute * 3 + 1];
    const underline = colours[attribute * 3 + 2];
    const left = (index % columns) * cellWidth;
    const top = Math.floor(index / columns) * cellHeight;
    const pixels = picture.data;
    for (let y = 0; y < cellHeight; ++y) {
      const bits = font[character * cellHeight + y];
      let lit = (bits << 1) | ninthPixel(character, bits);
      if ((underline && y === underlineLine) || (withCursor && cursorLines.includes(y))) lit = 0x1FF;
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

  // Draws the cells that differ from what is shown, and the cursor where the BIOS put it.
  function present(cellsAddress, cursorRow, cursorColumn) {
    const cells = engine.HEAPU8.subarray(cellsAddress, cellsAddress + shown.length);
    const oldCursor = cursorIndex();
    cursor.row = cursorRow;
    cursor.column = cursorColumn;
    const newCursor = cursorIndex();
    if (newCursor !== oldCursor) cursor.visible = true;
    for (let index = 0; index < columns * rows; ++index) {
      const changed = !shownValid || cells[index * 2] !== shown[index * 2] ||
          cells[index * 2 + 1] !== shown[index * 2 + 1];
      if (!changed && index !== oldCursor && index !== newCursor) continue;
      shown[index * 2] = cells[index * 2];
      shown[index * 2 + 1] = cells[index * 2 + 1];
      drawCell(index, index === newCursor && cursor.visible);
    }
    flush();
    shownValid = true;
    if (!page.firstScreenAt) page.firstScreenAt = performance.now();
  }

  function blinkCursor() {
    const index = cursorIndex();
    if (index < 0 || !shownValid) return;
    cursor.visible = !cursor.visible;
    drawCell(index, cursor.visible);
    flush();
  }

  // The largest whole number of device pixels per PC pixel that fits the window (on a window
  // narrower than the screen, the screen is shrunk to its width), placed on whole device pixels.
  function fitToWindow() {
    const ratio = window.devicePixelRatio || 1;
    const reserved = document.getElementById('touch-keys').offsetHeight + 16;
    const height = window.innerHeight - reserved;
    const fit = Math.min(window.innerWidth * ratio / canvas.width, height * ratio / canvas.height);
    const scale = fit >= 1 ? Math.floor(fit) : fit;
    const width = canvas.width * scale / ratio;
    const tall = canvas.height * scale / ratio;
    const wholePixels = function (length) { return Math.max(0, Math.floor(length * ratio / 2)) / ratio + 'px'; };
    canvas.style.width = width + 'px';
    canvas.style.height = tall + 'px';
    canvas.style.marginLeft = wholePixels(window.innerWidth - width);
    canvas.style.marginTop = wholePixels(height - tall);
  }

  // ---- What the engine asks of the page.

  const page = {
    firstScreenAt: 0,
    present: present,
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
    wakeEngine();
    return taken !== 0;
  }

  function modifiersOf(event) {
    return (event.shiftKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.ctrlKey ? 4 : 0);
  }

  document.addEventListener('keydown', function (event) {
    // Paste and the system's own shortcuts stay the browser's.
    if (event.metaKey || (event.ctrlKey && (event.key === 'v' || event.key === 'V'))) return;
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

  // A swipe scrolls as the cursor keys do: a line or a column for every cell it crosses.
  let touchStart = null;
  canvas.addEventListener('touchstart', function (event) {
    const touch = event.touches[0];
    touchStart = { x: touch.clientX, y: touch.clientY };
  }, { passive: true });
  canvas.addEventListener('touchmove', function (event) {
    if (!touchStart) return;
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
  canvas.addEventListener('touchend', function () { touchStart = null; });

  // ---- Runs.

  async function run() {
    document.getElementById('ended').hidden = true;
    running = true;
    canvas.focus();
    let fault = 0;
    try {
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
  function runShowingFaults() {
    run().catch(function (error) { showFailure('The viewer stopped: ' + error); });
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
    runShowingFaults();
  }

  document.getElementById('start-again').addEventListener('click', runShowingFaults);
  window.addEventListener('resize', fitToWindow);
  // The row of keys comes and goes with a touch screen, and takes room from the screen.
  window.matchMedia('(pointer: coarse)').addEventListener('change', fitToWindow);
  fitToWindow();
  setInterval(blinkCursor, blinkMilliseconds);
  // For the page's tests and for anyone who wants to look: the screen as the page shows it.
  window.lecternPage = {
    page: page,
    running: function () { return running; },
    // The viewer has done all the keys asked of it and waits for the next.
    idle: function () { return running && waitingForKey; },
    cells: function () { return Array.from(shown); },
  };
  start().catch(function (error) { showFailure('The viewer could not start: ' + error); });
})();
